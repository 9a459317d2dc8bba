// Arbitrary bytes saved as a picture file and opened through the program's
// own loading path: the file list's click, with the real decoder. The form
// first holds a known picture, moved, with a node list and playback running.
// A file that does not load must leave all of that as it was; one that loads
// must give a holder within the size limits and a consistent picture.

#include "FormChecks.h"

#include "frame/PictureDecoder.h"

#include <QCoreApplication>
#include <QImage>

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

// Everything a failed load must leave as it was.
struct Snapshot {
    explicit Snapshot(const Form1& form)
    {
        const FormControls& c = form.Controls();
        Picture = c.Picture2.GetPicture();
        Left = c.Picture2.Left();
        Top = c.Picture2.Top();
        Width = c.Picture2.Width();
        Height = c.Picture2.Height();
        HScroll1 = c.HScroll1.Value();
        VScroll1 = c.VScroll1.Value();
        HScroll2 = c.HScroll2.Value();
        List = c.Text1.Text();
        Running = c.Timer1.Enabled();
        Command1 = c.Command1.Caption();
        MarkerVisible = c.Image1.Visible();
        MarkerLeft = c.Image1.Left();
        MarkerTop = c.Image1.Top();
    }
    bool operator==(const Snapshot&) const = default;

    PictureHandle Picture;
    float Left, Top, Width, Height;
    int HScroll1, VScroll1, HScroll2;
    std::string List;
    bool Running;
    std::string Command1;
    bool MarkerVisible;
    float MarkerLeft, MarkerTop;
};

float ExpectedHolderSize(int pixels, float limit, float cut)
{
    const float twips = static_cast<float>(pixels * TwipsPerPixel);
    return twips > limit ? cut : twips;
}

void CheckLoaded(const Form1& form)
{
    const FormControls& c = form.Controls();
    const Picture& picture = *c.Picture2.GetPicture();
    LUMIVEX_RULE(picture.Width > 0 && picture.Height > 0);
    LUMIVEX_RULE(picture.Width <= picture.FullWidth && picture.Height <= picture.FullHeight);
    LUMIVEX_RULE(
        picture.Pixels.size() == static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height));
    LUMIVEX_RULE(c.Picture2.Width() == ExpectedHolderSize(picture.FullWidth, HolderWidthLimit, HolderWidthCut));
    LUMIVEX_RULE(c.Picture2.Height() == ExpectedHolderSize(picture.FullHeight, HolderHeightLimit, HolderHeightCut));
    LUMIVEX_RULE(c.Picture2.Left() == 0 && c.Picture2.Top() == 0);
    LUMIVEX_RULE(c.Text1.Text().empty() && !c.Timer1.Enabled() && c.Command1.Caption() == StartCaption);
    LUMIVEX_RULE(c.Image1.Visible());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Image plugins are found through the application object; it lives for
    // the whole run.
    static QCoreApplication* application = new QCoreApplication(*argc, *argv);
    (void)application;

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
    Form1 form(desktop, DecodePicture, Directory);
    // The state a user has reached before opening the next file.
    Deliver(form, [&] { form.File1Click("known.png"); });
    LUMIVEX_RULE(form.Controls().Picture2.GetPicture() != nullptr);
    Deliver(form, [&] { form.SetHScroll1(4000); });
    Deliver(form, [&] { form.SetHScroll2(7); });
    Deliver(form, [&] { form.Text1Change("0,0,3\r\n-300,-150,5\r\n"); });
    Deliver(form, [&] { form.Command1Click(); });
    Deliver(form, [&] { form.Timer1Timer(); });
    const Snapshot before(form);

    Deliver(form, [&] { form.File1Click(name); });

    if (form.Controls().Picture2.GetPicture() == before.Picture)
        LUMIVEX_RULE(Snapshot(form) == before);
    else
        CheckLoaded(form);
    std::remove((Directory + "/" + name).c_str());
    return 0;
}
