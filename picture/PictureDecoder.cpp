#include "picture/PictureDecoder.h"

#include "controls/Failure.h"
#include "picture/PictureFailures.h"
#include "picture/PictureRegion.h"
#include "picture/PictureRegionSource.h"
#include "picture/PngRowReader.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <cerrno>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumivex {

namespace {

void CheckLimits(const PictureSourceFacts& facts)
{
    if (SaturatingProduct(facts.Width, facts.Height) > PicturePixelLimit || facts.WorkingBytes > DecodeWorkingLimit)
        throw PictureFailure(PictureRefusal::TooLarge,
            "the picture is too large to load: " + std::to_string(facts.Width) + " x " + std::to_string(facts.Height));
    if (!facts.Complete)
        throw PictureFailure(PictureRefusal::CutShort, "the picture file is cut short");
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

// The decoded part and where it lies among the stored pixels.
struct Layout {
    int StoredWidth;
    int StoredHeight;
    Orientation Turn;
    PixelRect Shown; // upright
    PixelRect Needed; // the stored pixels the shown region comes from
};

Layout LayoutOf(int storedWidth, int storedHeight, Orientation o, const ShownLimits& limits)
{
    const PixelRect upright = UprightRect(storedWidth, storedHeight, o);
    const PixelRect shown = ShownRegion(upright.Width, upright.Height, limits);
    return {storedWidth, storedHeight, o, shown, StoredRect(shown, storedWidth, storedHeight, o)};
}

std::shared_ptr<Picture> NewPicture(const Layout& layout)
{
    auto picture = std::make_shared<Picture>();
    const PixelRect upright = UprightRect(layout.StoredWidth, layout.StoredHeight, layout.Turn);
    picture->FullWidth = upright.Width;
    picture->FullHeight = upright.Height;
    picture->Width = layout.Shown.Width;
    picture->Height = layout.Shown.Height;
    picture->Pixels.resize(
        static_cast<std::size_t>(layout.Shown.Width) * static_cast<std::size_t>(layout.Shown.Height));
    return picture;
}

QRect ToQRect(PixelRect r)
{
    return {r.X, r.Y, r.Width, r.Height};
}

// Fills the picture's pixels from decoded stored pixels lying at area. Other
// formats than 32-bit ones are first cut to the needed part, then converted,
// so that a whole decoded picture is let go before the conversion.
void FillPicture(QImage source, PixelRect area, const Layout& layout, Picture& picture)
{
    if (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32_Premultiplied) {
        if (!(area == layout.Needed)) {
            source = source.copy(ToQRect(
                {layout.Needed.X - area.X, layout.Needed.Y - area.Y, layout.Needed.Width, layout.Needed.Height}));
            area = layout.Needed;
        }
        source.convertTo(QImage::Format_ARGB32_Premultiplied);
        if (source.isNull())
            throw std::bad_alloc();
    }
    // Each pixel of RGB32 is 0xFFRRGGBB: already premultiplied ARGB32.
    const StoredBlock block {
        reinterpret_cast<const std::uint32_t*>(source.constBits()), source.bytesPerLine() / 4, area};
    CopyUpright(block, layout.Shown, layout.StoredWidth, layout.StoredHeight, layout.Turn, picture.Pixels.data());
}

// A JPEG is clipped while it is decoded: the reader stops after the last
// needed row and keeps only the needed columns.
PictureHandle DecodeClipped(
    QImageReader& reader, const PictureSourceFacts& facts, Orientation o, const ShownLimits& limits)
{
    const QSize stored = reader.size();
    if (stored.width() != facts.Width || stored.height() != facts.Height)
        Undecodable();
    const Layout layout = LayoutOf(stored.width(), stored.height(), o, limits);
    auto picture = NewPicture(layout);
    if (!(layout.Needed == PixelRect {0, 0, stored.width(), stored.height()}))
        reader.setClipRect(ToQRect(layout.Needed));
    // When no turn is needed the reader writes straight into the picture's
    // pixels: it keeps an image it is given if the size and format match.
    QImage image;
    auto* pixels = reinterpret_cast<uchar*>(picture->Pixels.data());
    if (o.IsIdentity())
        image
            = QImage(pixels, layout.Needed.Width, layout.Needed.Height, layout.Needed.Width * 4, QImage::Format_RGB32);
    if (!reader.read(&image) || image.width() != layout.Needed.Width || image.height() != layout.Needed.Height)
        Undecodable();
    if (image.constBits() != pixels)
        FillPicture(std::move(image), layout.Needed, layout, *picture);
    return picture;
}

// A PNG that is not interlaced is read row by row down to the last needed
// row, keeping only the needed columns.
PictureHandle DecodePngRows(QIODevice& file, const PictureSourceFacts& facts, Orientation o, const ShownLimits& limits)
{
    PngRowReader png(file);
    if (png.Width() != facts.Width || png.Height() != facts.Height || png.Interlaced())
        Undecodable();
    const Layout layout = LayoutOf(png.Width(), png.Height(), o, limits);
    auto picture = NewPicture(layout);
    // Upright as stored, the needed rectangle is the picture's pixels.
    if (o.IsIdentity()) {
        png.Read(layout.Needed, picture->Pixels.data(), layout.Needed.Width);
        return picture;
    }
    std::vector<std::uint32_t> block(
        static_cast<std::size_t>(layout.Needed.Width) * static_cast<std::size_t>(layout.Needed.Height));
    png.Read(layout.Needed, block.data(), layout.Needed.Width);
    CopyUpright({block.data(), layout.Needed.Width, layout.Needed}, layout.Shown, layout.StoredWidth,
        layout.StoredHeight, layout.Turn, picture->Pixels.data());
    return picture;
}

// BMP and GIF readers cannot clip, nor can an interlaced PNG be read row by
// row (each of its seven passes spans the whole picture): the whole picture
// is decoded, then the region is cut from it.
PictureHandle DecodeWhole(QImageReader& reader, Orientation o, const ShownLimits& limits)
{
    QImage whole;
    if (!reader.read(&whole))
        Undecodable();
    const Layout layout = LayoutOf(whole.width(), whole.height(), o, limits);
    auto picture = NewPicture(layout);
    FillPicture(std::move(whole), {0, 0, layout.StoredWidth, layout.StoredHeight}, layout, *picture);
    return picture;
}

// Opens the file by the path's own bytes, so that a name in any encoding
// opens. The open does not block, so that a pipe at the path cannot hang it,
// and only a plain file is read: a device could never end.
void OpenPlainFile(const std::string& path, QFile& file)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        throw PictureFailure(PictureRefusal::NotFound, "no picture file at this path");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            throw PictureFailure(PictureRefusal::NotFound, "no picture file at this path");
        throw PictureFailure(PictureRefusal::Unreadable, "the picture file cannot be opened");
    }
    struct stat status { };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw PictureFailure(PictureRefusal::NotFound, "no picture file at this path");
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw PictureFailure(PictureRefusal::Unreadable, "the picture file cannot be opened");
    }
}

PictureHandle DecodeFile(const std::string& path, const ShownLimits& limits)
{
    QFile file;
    OpenPlainFile(path, file);
    const PictureSourceFacts facts = InspectPictureSource(file);
    CheckLimits(facts);
    if (!file.seek(0))
        throw PictureFailure(PictureRefusal::Unreadable, "the picture file cannot be read");
    // The kind is already known from the content: the reader is told it, so
    // neither the file's name nor any other format's reader plays a part.
    // The reader's process-wide limit guards the same whole decodes as
    // DecodeWorkingLimit; set once, before the first read, to that value.
    static const bool limitSet = [] {
        QImageReader::setAllocationLimit(static_cast<int>(DecodeWorkingLimit >> 20));
        return true;
    }();
    (void)limitSet;
    QImageReader reader(&file, ReaderFormat(facts.Kind));
    reader.setAutoTransform(false);
    const Orientation o = OrientationOf(reader.transformation());
    if (facts.Kind == PictureKind::Png && !facts.Interlaced) {
        if (!file.seek(0))
            throw PictureFailure(PictureRefusal::Unreadable, "the picture file cannot be read");
        return DecodePngRows(file, facts, o, limits);
    }
    return facts.Kind == PictureKind::Jpeg ? DecodeClipped(reader, facts, o, limits) : DecodeWhole(reader, o, limits);
}

} // namespace

PictureHandle DecodePicture(const std::string& path, const ShownLimits& limits)
{
    try {
        return DecodeFile(path, limits);
    } catch (const std::bad_alloc&) {
        throw PictureFailure(PictureRefusal::OutOfMemory, "not enough memory to load the picture");
    }
}

} // namespace lumivex
