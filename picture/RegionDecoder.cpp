// Decoding a region of a picture file at a smaller size, row by row.
#include "base/Failure.h"
#include "picture/AreaResampler.h"
#include "picture/ColourProfile.h"
#include "picture/DecodeStop.h"
#include "picture/JpegRowReader.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureFailures.h"
#include "picture/PictureFile.h"
#include "picture/PngRowReader.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace lumivex {

PictureFacts FactsOf(const PictureFile& file)
{
    PictureFacts facts;
    facts.Kind = file.Facts.Kind;
    // The limits checked on opening keep each side within an int.
    facts.StoredWidth = static_cast<int>(file.Facts.Width);
    facts.StoredHeight = static_cast<int>(file.Facts.Height);
    facts.Turn = file.Turn;
    const PixelRect upright = UprightRect(facts.StoredWidth, facts.StoredHeight, facts.Turn);
    facts.UprightWidth = upright.Width;
    facts.UprightHeight = upright.Height;
    facts.WorkingBytes = file.Facts.WorkingBytes;
    facts.Identity = file.Identity;
    return facts;
}

namespace {

std::string SizeText(std::int64_t width, std::int64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

void CheckRequest(const PictureFacts& facts, PixelRect region, int outWidth, int outHeight)
{
    if (region.X < 0 || region.Y < 0 || region.Width <= 0 || region.Height <= 0
        || region.X > facts.UprightWidth - region.Width || region.Y > facts.UprightHeight - region.Height)
        throw Failure(FailureKind::Refused, "the region " + SizeText(region.Width, region.Height) + " at " + std::to_string(region.X) + ", "
            + std::to_string(region.Y) + " lies outside the picture of "
            + SizeText(facts.UprightWidth, facts.UprightHeight));
    if (outWidth < 1 || outHeight < 1 || outWidth > region.Width || outHeight > region.Height)
        throw Failure(FailureKind::Refused, "a region of " + SizeText(region.Width, region.Height) + " cannot be decoded at "
            + SizeText(outWidth, outHeight) + ": each side must be between 1 and the region's");
    const std::int64_t bytes = DecodeRegionBytes(facts, region, outWidth, outHeight);
    if (bytes > DecodeWorkingLimit)
        throw Failure(PictureRefusal::OutOfMemory,
            "the picture region of " + SizeText(region.Width, region.Height) + " at " + SizeText(outWidth, outHeight)
                + " needs about " + std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB, more than the "
                + std::to_string(DecodeWorkingLimit >> 20) + " MiB a decode may take");
}

// The largest of 8, 4 and 2 by which the JPEG decoder may reduce the stored
// region while each side stays at least the output's; else 1.
int ReductionFor(PixelRect stored, int outWidth, int outHeight)
{
    for (int d : {8, 4, 2})
        if (static_cast<std::int64_t>(outWidth) * d <= stored.Width
            && static_cast<std::int64_t>(outHeight) * d <= stored.Height)
            return d;
    return 1;
}

// Places rows of the output as stored (before the turn) into the upright
// picture.
struct UprightPlacer {
    Picture& Out;
    Orientation Turn;
    int StoredOutWidth;
    int StoredOutHeight;

    void operator()(int row, const std::uint32_t* pixels) const
    {
        const auto width = static_cast<std::size_t>(Out.Width);
        if (Turn.IsIdentity()) {
            std::memcpy(Out.Pixels.data() + static_cast<std::size_t>(row) * width, pixels, width * sizeof *pixels);
            return;
        }
        // Undo the flip and the mirror, then the quarter turn.
        const int y = Turn.Flip ? StoredOutHeight - 1 - row : row;
        for (int x = 0; x < StoredOutWidth; ++x) {
            const int sx = Turn.Mirror ? StoredOutWidth - 1 - x : x;
            const int ux = Turn.QuarterTurn ? StoredOutHeight - 1 - y : sx;
            const int uy = Turn.QuarterTurn ? sx : y;
            Out.Pixels[static_cast<std::size_t>(uy) * width + static_cast<std::size_t>(ux)] = pixels[x];
        }
    }
};

// Hands the needed rows of a whole decoded picture to the resampler,
// converted to premultiplied ARGB32 a few rows at a time.
void FeedWhole(const QImage& whole, AreaResampler& resampler)
{
    const int x = resampler.FirstColumn();
    const int width = resampler.ColumnCount();
    const int top = resampler.FirstRow();
    const int bottom = top + resampler.RowCount();
    const bool ready = whole.format() == QImage::Format_RGB32 || whole.format() == QImage::Format_ARGB32_Premultiplied;
    constexpr int Batch = 32;
    for (int y = top; y < bottom; y += Batch) {
        StopDecodeIfAsked();
        const int rows = std::min(Batch, bottom - y);
        if (ready) {
            // Each pixel of RGB32 is 0xFFRRGGBB: already premultiplied ARGB32.
            for (int i = 0; i < rows; ++i)
                resampler.AddRow(reinterpret_cast<const std::uint32_t*>(whole.constScanLine(y + i)) + x);
            continue;
        }
        QImage part = whole.copy(x, y, width, rows);
        part.convertTo(QImage::Format_ARGB32_Premultiplied);
        if (part.isNull())
            NoMemory();
        for (int i = 0; i < rows; ++i)
            resampler.AddRow(reinterpret_cast<const std::uint32_t*>(part.constScanLine(i)));
    }
}

} // namespace

std::shared_ptr<Picture> DecodeOpenRegion(PictureFile& file, PixelRect region, int outWidth, int outHeight)
{
    const PictureFacts facts = FactsOf(file);
    CheckRequest(facts, region, outWidth, outHeight);

    auto picture = std::make_shared<Picture>();
    picture->FullWidth = facts.UprightWidth;
    picture->FullHeight = facts.UprightHeight;
    picture->Width = outWidth;
    picture->Height = outHeight;
    picture->Source = file.Identity;
    picture->Pixels.resize(static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight));

    // Resampled as stored, then turned upright row by row.
    const PixelRect stored = StoredRect(region, facts.StoredWidth, facts.StoredHeight, facts.Turn);
    const int storedOutWidth = facts.Turn.QuarterTurn ? outHeight : outWidth;
    const int storedOutHeight = facts.Turn.QuarterTurn ? outWidth : outHeight;
    const UprightPlacer placer {*picture, facts.Turn, storedOutWidth, storedOutHeight};
    const int reduction = facts.Kind == PictureKind::Jpeg ? ReductionFor(stored, storedOutWidth, storedOutHeight)
        : file.Vips                                      ? file.Vips->ReductionFor(stored, storedOutWidth, storedOutHeight)
                                                         : 1;
    AreaResampler resampler({stored.X, stored.Width, storedOutWidth, reduction, facts.StoredWidth},
        {stored.Y, stored.Height, storedOutHeight, reduction, facts.StoredHeight}, placer);
    const auto add = [&resampler](const std::uint32_t* row) { resampler.AddRow(row); };
    // The result is turned into sRGB once resampled: fewer pixels to convert.
    ToSrgb colour;

    if (file.Vips) {
        colour = file.Vips->Colour();
        file.Vips->Read(reduction, resampler.FirstRow(), resampler.RowCount(), resampler.FirstColumn(),
            resampler.ColumnCount(), add);
    } else if (facts.Kind == PictureKind::Jpeg) {
        file.Rewind();
        JpegRowReader jpeg(file.File);
        if (jpeg.Width() != facts.StoredWidth || jpeg.Height() != facts.StoredHeight)
            Undecodable();
        colour = ToSrgb::OfProfile(jpeg.IccProfile());
        jpeg.Read(reduction, resampler.FirstRow(), resampler.RowCount(), resampler.FirstColumn(),
            resampler.ColumnCount(), add);
    } else if (facts.Kind == PictureKind::Png && !file.Facts.Interlaced) {
        file.Rewind();
        PngRowReader png(file.File);
        if (png.Width() != facts.StoredWidth || png.Height() != facts.StoredHeight || png.Interlaced())
            Undecodable();
        colour = ToSrgb::OfProfile(png.IccProfile());
        png.ReadRows(
            {resampler.FirstColumn(), resampler.FirstRow(), resampler.ColumnCount(), resampler.RowCount()}, add);
    } else {
        // BMP and GIF readers cannot clip, nor can an interlaced PNG be read
        // row by row: the whole picture is decoded first.
        StopDecodeIfAsked();
        QImage whole;
        const bool read = file.Reader.read(&whole);
        StopDecodeIfAsked();
        if (!read || whole.width() != facts.StoredWidth || whole.height() != facts.StoredHeight)
            Undecodable();
        colour = ToSrgb(whole.colorSpace());
        FeedWhole(whole, resampler);
    }
    if (!resampler.Done())
        Undecodable();
    colour.Apply(*picture);
    return picture;
}

PictureFacts ReadPictureFacts(const std::string& path)
{
    try {
        const PictureFile file(path);
        return FactsOf(file);
    } catch (const std::bad_alloc&) {
        NoMemory();
    }
}

std::int64_t DecodeRegionBytes(const PictureFacts& facts, PixelRect uprightRegion, int outWidth, int outHeight)
{
    const std::int64_t result = SaturatingProduct(SaturatingProduct(outWidth, outHeight), 4);
    // A TIFF's band of tiles or strips spans only the region's columns.
    std::int64_t working = facts.WorkingBytes;
    const int across = std::max(facts.StoredWidth, 1);
    if (facts.Kind == PictureKind::Tiff)
        working = SaturatingProduct(working, std::min(std::max(uprightRegion.Width, uprightRegion.Height), across)) / across;
    // A decoded row and its conversion, a batch of converted rows of a whole
    // decoded picture, and the resampler's rows of four sums per pixel.
    const std::int64_t rows = SaturatingProduct(std::max(facts.StoredWidth, facts.StoredHeight), 4 * 40)
        + SaturatingProduct(std::max(outWidth, outHeight), 16 * 4);
    return result + working + rows;
}

PictureHandle DecodeRegion(const std::string& path, PixelRect uprightRegion, int outWidth, int outHeight)
{
    try {
        PictureFile file(path);
        return DecodeOpenRegion(file, uprightRegion, outWidth, outHeight);
    } catch (const std::bad_alloc&) {
        NoMemory();
    }
}

} // namespace lumivex
