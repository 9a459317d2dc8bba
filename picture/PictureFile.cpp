#include "picture/PictureFile.h"

#include "picture/PictureDecoder.h"
#include "picture/PictureFailures.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumivex {

namespace {

void CheckLimits(const PictureSourceFacts& facts)
{
    if (SaturatingProduct(facts.Width, facts.Height) > PicturePixelLimit || facts.WorkingBytes > DecodeWorkingLimit)
        throw Failure(PictureRefusal::TooLarge,
            "the picture is too large to load: " + std::to_string(facts.Width) + " x " + std::to_string(facts.Height));
    if (!facts.Complete)
        throw Failure(PictureRefusal::CutShort, "the picture file is cut short");
    if (facts.Width <= 0 || facts.Height <= 0)
        Damaged();
}

const char* ReaderFormat(PictureKind kind)
{
    switch (kind) {
    case PictureKind::Jpeg:
        return "jpeg";
    case PictureKind::Png:
        return "png";
    case PictureKind::Bmp:
        return "bmp";
    case PictureKind::Gif:
        break;
    }
    return "gif";
}

Orientation OrientationOf(QImageIOHandler::Transformations t)
{
    return {t.testFlag(QImageIOHandler::TransformationMirror), t.testFlag(QImageIOHandler::TransformationFlip),
        t.testFlag(QImageIOHandler::TransformationRotate90)};
}

// Opens the file by the path's own bytes, so that a name in any encoding
// opens. The open does not block, so that a pipe at the path cannot hang it,
// and only a plain file is read: a device could never end.
void OpenPlainFile(const std::string& path, QFile& file)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        throw Failure(PictureRefusal::NotFound, "no picture file at this path");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            throw Failure(PictureRefusal::NotFound, "no picture file at this path");
        throw Failure(PictureRefusal::Unreadable, "the picture file cannot be opened");
    }
    struct stat status { };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw Failure(PictureRefusal::NotFound, "no picture file at this path");
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Failure(PictureRefusal::Unreadable, "the picture file cannot be opened");
    }
}

} // namespace

PictureFile::PictureFile(const std::string& path)
{
    OpenPlainFile(path, File);
    Facts = InspectPictureSource(File);
    CheckLimits(Facts);
    Rewind();
    // The reader's process-wide limit guards the same whole decodes as
    // DecodeWorkingLimit; set once, before the first read, to that value.
    static const bool limitSet = [] {
        QImageReader::setAllocationLimit(static_cast<int>(DecodeWorkingLimit >> 20));
        return true;
    }();
    (void)limitSet;
    Reader.setDevice(&File);
    Reader.setFormat(ReaderFormat(Facts.Kind));
    Reader.setAutoTransform(false);
    Turn = OrientationOf(Reader.transformation());
}

void PictureFile::Rewind()
{
    if (!File.seek(0))
        throw Failure(PictureRefusal::Unreadable, "the picture file cannot be read");
}

} // namespace lumivex
