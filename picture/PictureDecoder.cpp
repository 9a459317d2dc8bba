#include "picture/PictureDecoder.h"

#include "base/Failure.h"
#include "picture/ColourProfile.h"
#include "picture/DecodeStop.h"
#include "picture/JpegRowReader.h"
#include "picture/PictureFailures.h"
#include "picture/PictureFile.h"
#include "picture/PictureRegion.h"
#include "picture/PictureRegionSource.h"
#include "picture/PngRowReader.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstring>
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
            NoMemory();
    }
    // Each pixel of RGB32 is 0xFFRRGGBB: already premultiplied ARGB32.
    const StoredBlock block {
        reinterpret_cast<const std::uint32_t*>(source.constBits()), source.bytesPerLine() / 4, area};
    CopyUpright(block, layout.Shown, layout.StoredWidth, layout.StoredHeight, layout.Turn, picture.Pixels.data());
}

// A JPEG is clipped while it is decoded: the reader stops after the last
// needed row and keeps only the needed columns. It reads no more of the file
// than those rows need, and refuses a file whose data ends before them.
std::shared_ptr<Picture> DecodeClipped(
    QIODevice& file, const PictureSourceFacts& facts, Orientation o, const ShownLimits& limits)
{
    JpegRowReader jpeg(file);
    if (jpeg.Width() != facts.Width || jpeg.Height() != facts.Height)
        Undecodable();
    const Layout layout = LayoutOf(jpeg.Width(), jpeg.Height(), o, limits);
    auto picture = NewPicture(layout);
    const PixelRect& needed = layout.Needed;
    // Upright as stored, the needed rectangle is the picture's pixels.
    std::vector<std::uint32_t> block(
        o.IsIdentity() ? 0 : static_cast<std::size_t>(needed.Width) * static_cast<std::size_t>(needed.Height));
    std::uint32_t* out = o.IsIdentity() ? picture->Pixels.data() : block.data();
    std::size_t row = 0;
    jpeg.Read(1, needed.Y, needed.Height, needed.X, needed.Width, [&](const std::uint32_t* pixels) {
        std::memcpy(out + row++ * static_cast<std::size_t>(needed.Width), pixels,
            static_cast<std::size_t>(needed.Width) * sizeof(std::uint32_t));
    });
    if (!o.IsIdentity())
        CopyUpright({block.data(), needed.Width, needed}, layout.Shown, layout.StoredWidth, layout.StoredHeight,
            layout.Turn, picture->Pixels.data());
    ToSrgb::OfProfile(jpeg.IccProfile()).Apply(*picture);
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
    const ToSrgb colour = ToSrgb::OfProfile(png.IccProfile());
    if (o.IsIdentity()) {
        png.Read(layout.Needed, picture->Pixels.data(), layout.Needed.Width);
        colour.Apply(*picture);
        return picture;
    }
    std::vector<std::uint32_t> block(
        static_cast<std::size_t>(layout.Needed.Width) * static_cast<std::size_t>(layout.Needed.Height));
    png.Read(layout.Needed, block.data(), layout.Needed.Width);
    CopyUpright({block.data(), layout.Needed.Width, layout.Needed}, layout.Shown, layout.StoredWidth,
        layout.StoredHeight, layout.Turn, picture->Pixels.data());
    colour.Apply(*picture);
    return picture;
}

// BMP and GIF readers cannot clip, nor can an interlaced PNG be read row by
// row (each of its seven passes spans the whole picture): the whole picture
// is decoded, then the region is cut from it.
std::shared_ptr<Picture> DecodeWhole(QImageReader& reader, Orientation o, const ShownLimits& limits)
{
    StopDecodeIfAsked();
    QImage whole;
    const bool read = reader.read(&whole);
    StopDecodeIfAsked();
    if (!read)
        Undecodable();
    const Layout layout = LayoutOf(whole.width(), whole.height(), o, limits);
    auto picture = NewPicture(layout);
    const ToSrgb colour(whole.colorSpace());
    FillPicture(std::move(whole), {0, 0, layout.StoredWidth, layout.StoredHeight}, layout, *picture);
    colour.Apply(*picture);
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
    if (picture.Vips) {
        // The shown part at full detail: a region of the size it is decoded at.
        const PictureFacts facts = FactsOf(picture);
        const PixelRect shown = ShownRegion(facts.UprightWidth, facts.UprightHeight, limits);
        return DecodeOpenRegion(picture, shown, shown.Width, shown.Height);
    }
    if (picture.Facts.Kind == PictureKind::Png && !picture.Facts.Interlaced) {
        picture.Rewind();
        return DecodePngRows(picture.File, picture.Facts, picture.Turn, limits);
    }
    if (picture.Facts.Kind == PictureKind::Jpeg) {
        picture.Rewind();
        return DecodeClipped(picture.File, picture.Facts, picture.Turn, limits);
    }
    return DecodeWhole(picture.Reader, picture.Turn, limits);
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
        NoMemory();
    }
}

PictureHandle DecodePicture(const std::string& path, const ShownLimits& limits, const HeldSizeRule& rule)
{
    try {
        return DecodeFile(path, limits, &rule);
    } catch (const std::bad_alloc&) {
        NoMemory();
    }
}

} // namespace lumivex
