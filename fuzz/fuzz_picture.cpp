// Arbitrary bytes saved as a picture file and opened through the program's
// own loading path: the file list's click, with the real decoder. The form
// first holds a known picture, moved, with a node list and playback running.
// A file that does not load must leave all of that as it was; one that loads
// must give a holder within the size limits and a consistent picture. Every
// other file is loaded with Check1 checked (a large picture shown whole), and
// a region of each is decoded at a smaller size.

#include "FormChecks.h"
#include "LoadOutcome.h"

#include "base/Failure.h"
#include "frame/Loading.h"
#include "picture/PictureDecoder.h"

#include <QCoreApplication>
#include <QImage>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace lumivex;
using namespace lumivex::fuzzing;

namespace {

std::string Directory; // where the files are written, made once

void RemoveDirectory()
{
    for (const char* name : {"known.png", "input.png", "input.jpg", "input.gif", "input.bmp"})
        std::remove((Directory + "/" + name).c_str());
    std::remove(Directory.c_str());
}

// The file list shows only these suffixes. A damaged picture usually keeps
// the suffix of what it was, so the name follows the leading bytes; bytes
// that look like no picture take a suffix picked by their length.
std::string FileNameFor(const std::uint8_t* data, std::size_t size)
{
    const auto startsWith = [&](const char* magic) {
        const std::size_t length = std::strlen(magic);
        return size >= length && std::memcmp(data, magic, length) == 0;
    };
    if (startsWith("\x89PNG"))
        return "input.png";
    if (startsWith("\xFF\xD8"))
        return "input.jpg";
    if (startsWith("GIF"))
        return "input.gif";
    if (startsWith("BM"))
        return "input.bmp";
    static const char* const names[] = {"input.jpg", "input.bmp", "input.gif", "input.png"};
    return names[size % 4];
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

// Decodes a region of the file, chosen by its last bytes, at a smaller size:
// it either gives a picture of that size or refuses with a Failure.
void DecodeSomeRegion(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    const auto byte = [&](std::size_t back) { return size > back ? data[size - 1 - back] : std::uint8_t {0}; };
    try {
        const PictureFacts facts = ReadPictureFacts(path);
        // A share (of 256ths) of a side, in whole numbers that cannot overflow.
        const auto share
            = [](int side, int parts) { return static_cast<int>(static_cast<std::int64_t>(side) * parts / 256); };
        PixelRect region {share(facts.UprightWidth, byte(1) / 2), share(facts.UprightHeight, byte(2) / 2), 0, 0};
        region.Width = std::max(1, share(facts.UprightWidth - region.X, 1 + byte(3)));
        region.Height = std::max(1, share(facts.UprightHeight - region.Y, 1 + byte(4)));
        const int outWidth = std::max(1, share(region.Width, 1 + byte(5)));
        const int outHeight = std::max(1, share(region.Height, 1 + byte(6)));
        const PictureHandle picture = DecodeRegion(path, region, outWidth, outHeight);
        LUMIVEX_RULE(picture->Width == outWidth && picture->Height == outHeight
            && picture->Pixels.size() == static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight));
    } catch (const Failure&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Image plugins are found through the application object; it lives for
    // the whole run.
    static QCoreApplication* application = new QCoreApplication(*argc, *argv);
    (void)application;
    // Decoders talk a lot about damaged files; writing it all out only slows the fuzzer.
    QLoggingCategory::setFilterRules("qt.gui.imageio*=false");

    char pattern[] = "/tmp/lumivex-fuzz-picture-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    Directory = pattern;
    std::atexit(RemoveDirectory);
    QImage known(40, 30, QImage::Format_RGB32);
    known.fill(0xFF336699u);
    if (!known.save(QString::fromStdString(Directory + "/known.png"), "PNG"))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string name = FileNameFor(data, size);
    WriteFile(Directory + "/" + name, data, size);

    NoDesktop desktop;
    Form1 form(desktop, DecodeHolderPicture, Directory);
    // The state a user has reached before opening the next file.
    Deliver(form, [&] { form.File1Click("known.png"); });
    LUMIVEX_RULE(form.Controls().Picture2.GetPicture() != nullptr);
    Deliver(form, [&] { form.SetHScroll1(4000); });
    Deliver(form, [&] { form.SetHScroll2(7); });
    Deliver(form, [&] { form.Text1Change("0,0,3\r\n-300,-150,5\r\n"); });
    Deliver(form, [&] { form.Command1Click(); });
    Deliver(form, [&] { form.Timer1Timer(); });
    // Every other input is loaded to be shown whole.
    const bool whole = size > 0 && (data[size - 1] & 1) != 0;
    Deliver(form, [&] { form.Check1Click(whole); });
    const evidence::FormSnapshot before(form);

    Deliver(form, [&] { form.File1Click(name); });

    const evidence::LoadOutcome outcome = evidence::JudgeLoad(before, form);
    if (!outcome.Problem.empty())
        Broken(outcome.Problem.c_str(), __FILE__, __LINE__);
    DecodeSomeRegion(Directory + "/" + name, data, size);
    std::remove((Directory + "/" + name).c_str());
    return 0;
}
