#include "picture/PictureDecoder.h"

#include "base/Failure.h"
#include "picture/PictureFailures.h"
#include "picture/PictureFile.h"
#include "picture/PictureRegion.h"
#include "picture/PictureRegionSource.h"
#include "picture/PngRowReader.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <new>
#include <vector>

namespace lumivex {

namespace {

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
std::shared_ptr<Picture> DecodeClipped(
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
std::shared_ptr<Picture> DecodePngRows(
    QIODevice& file, const PictureSourceFacts& facts, Orientation o, const ShownLimits& limits)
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
std::shared_ptr<Picture> DecodeWhole(QImageReader& reader, Orientation o, const ShownLimits& limits)
{
    QImage whole;
    if (!reader.read(&whole))
        Undecodable();
    const Layout layout = LayoutOf(whole.width(), whole.height(), o, limits);
    auto picture = NewPicture(layout);
    FillPicture(std::move(whole), {0, 0, layout.StoredWidth, layout.StoredHeight}, layout, *picture);
    return picture;
}

std::shared_ptr<Picture> DecodeOpenFile(PictureFile& picture, const ShownLimits& limits, const HeldSizeRule* rule)
{
    if (rule) {
        const PictureFacts facts = FactsOf(picture);
        const HeldSize size = (*rule)(facts.UprightWidth, facts.UprightHeight);
        if (size.Scaled) {
            auto whole
                = DecodeOpenRegion(picture, {0, 0, facts.UprightWidth, facts.UprightHeight}, size.Width, size.Height);
            whole->Fitted = true;
            return whole;
        }
    }
    if (picture.Facts.Kind == PictureKind::Png && !picture.Facts.Interlaced) {
        picture.Rewind();
        return DecodePngRows(picture.File, picture.Facts, picture.Turn, limits);
    }
    return picture.Facts.Kind == PictureKind::Jpeg ? DecodeClipped(picture.Reader, picture.Facts, picture.Turn, limits)
                                                   : DecodeWhole(picture.Reader, picture.Turn, limits);
}

PictureHandle DecodeFile(const std::string& path, const ShownLimits& limits, const HeldSizeRule* rule)
{
    PictureFile file(path);
    auto picture = DecodeOpenFile(file, limits, rule);
    picture->Source = file.Identity;
    return picture;
}

} // namespace

PictureHandle DecodePicture(const std::string& path, const ShownLimits& limits)
{
    try {
        return DecodeFile(path, limits, nullptr);
    } catch (const std::bad_alloc&) {
        throw Failure(PictureRefusal::OutOfMemory, "not enough memory to load the picture");
    }
}

PictureHandle DecodePicture(const std::string& path, const ShownLimits& limits, const HeldSizeRule& rule)
{
    try {
        return DecodeFile(path, limits, &rule);
    } catch (const std::bad_alloc&) {
        throw Failure(PictureRefusal::OutOfMemory, "not enough memory to load the picture");
    }
}

} // namespace lumivex
