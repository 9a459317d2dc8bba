#include "picture/PngRowReader.h"

#include "base/Failure.h"
#include "picture/DecodeStop.h"
#include "picture/PictureFailures.h"

#include <QIODevice>
#include <QImage>
#include <QList>

#include <png.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

namespace lumivex {

struct PngRowReader::State {
    QIODevice* File = nullptr;
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    png_infop EndInfo = nullptr;
    // Reading the chunks after the pixels (see ReadPngBytes).
    bool ReadingEnd = false;
    // The place in the file just past the chunk libpng reads.
    qint64 AfterChunk = -1;

    ~State()
    {
        if (Png != nullptr)
            png_destroy_read_struct(&Png, Info != nullptr ? &Info : nullptr, EndInfo != nullptr ? &EndInfo : nullptr);
    }
};

namespace {

extern "C" {

// libpng reports an error by calling this, which must not return: it jumps
// back to the setjmp of Guarded. Nothing is printed.
[[noreturn]] void OnPngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp)
{
}

// libpng's source of bytes. On a file that ends early it raises a libpng
// error, so holds no object with a destructor.
void ReadPngBytes(png_structp png, png_bytep data, std::size_t length)
{
    auto* state = static_cast<PngRowReader::State*>(png_get_io_ptr(png));
    QIODevice& in = *state->File;
    if (state->ReadingEnd && length == 4 && !in.isSequential() && in.size() - in.pos() < 4) {
        // As Qt's reader does: an end chunk without its checksum is taken
        // to have the right one.
        static const png_byte endChecksum[4] = {0xAE, 0x42, 0x60, 0x82};
        std::memcpy(data, endChecksum, sizeof endChecksum);
        in.seek(in.size());
        return;
    }
    const bool chunkHeader = (png_get_io_state(png) & PNG_IO_MASK_LOC) == PNG_IO_CHUNK_HDR;
    png_bytep at = data;
    std::size_t left = length;
    while (left > 0) {
        const qint64 n = in.read(reinterpret_cast<char*>(at), static_cast<qint64>(left));
        if (n <= 0)
            png_error(png, "the file ends early");
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    // A chunk: its length, its type, the data, a checksum of 4 bytes.
    if (chunkHeader && length == 8)
        state->AfterChunk = in.pos() + static_cast<qint64>(png_get_uint_32(data)) + 4;
}

} // extern "C"

using PngStep = void (*)(png_structp png, png_infop info, void* data);

// Runs a step of libpng calls; false when libpng reported an error. A libpng
// error jumps from inside the step straight back to the setjmp here, so no
// object with a destructor may live in this frame or in a step's.
bool Guarded(png_structp png, png_infop info, PngStep step, void* data)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    step(png, info, data);
    return true;
}

// How Qt's PNG reader lays out the pixels of each kind of PNG: which of its
// image formats it decodes to, with which libpng transformations.
enum class Route {
    GreyBits, // grey of 1 bit: Format_Mono, black and white swapped
    Grey16, // grey of 16 bits: Format_Grayscale16
    Grey16Transparent, // grey of 16 bits with a transparent value: Format_RGBA64
    Grey8, // grey of 8 bits: Format_Grayscale8
    GreyIndexed, // other grey: Format_Indexed8 with a grey colour table
    Palette, // Format_Mono (1 bit) or Format_Indexed8 with the palette
    Deep, // colour or grey with alpha of 16 bits: Format_RGBA64 or RGBX64
    Plain, // the rest: Format_ARGB32, or Format_RGB32 without transparency
};

struct Plan {
    Route Way = Route::Plain;
    QImage::Format Format = QImage::Format_ARGB32;
    bool Fill = false; // add an opaque alpha channel
    bool GreyToColour = false;
    bool Strip16 = false;
    bool Pack = false;
    int GreyLevels = 0; // of GreyIndexed: 2 to the bit depth, at most 256
};

Plan PlanOf(png_structp png, png_infop info)
{
    const int depth = png_get_bit_depth(png, info);
    const int colourType = png_get_color_type(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_colorp palette = nullptr;
    int paletteSize = 0;
    Plan p;
    if (colourType == PNG_COLOR_TYPE_GRAY) {
        if (depth == 1 && png_get_channels(png, info) == 1) {
            p.Way = Route::GreyBits;
            p.Format = QImage::Format_Mono;
        } else if (depth == 16 && png_get_channels(png, info) == 1 && !transparency) {
            p.Way = Route::Grey16;
            p.Format = QImage::Format_Grayscale16;
        } else if (depth == 16) {
            p.Way = Route::Grey16Transparent;
            p.Fill = !transparency;
            p.Format = transparency ? QImage::Format_RGBA64 : QImage::Format_RGBX64;
        } else if (depth == 8 && !transparency) {
            p.Way = Route::Grey8;
            p.Format = QImage::Format_Grayscale8;
        } else {
            p.Way = Route::GreyIndexed;
            p.Pack = depth < 8;
            p.GreyLevels = depth < 8 ? 1 << depth : 256;
            p.Format = QImage::Format_Indexed8;
        }
    } else if (colourType == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(png, info, &palette, &paletteSize) != 0
        && paletteSize <= 256) {
        p.Way = Route::Palette;
        p.Pack = depth != 1;
        p.Format = depth == 1 ? QImage::Format_Mono : QImage::Format_Indexed8;
    } else if (depth == 16 && (colourType & PNG_COLOR_MASK_PALETTE) == 0) {
        p.Way = Route::Deep;
        p.Fill = (colourType & PNG_COLOR_MASK_ALPHA) == 0 && !transparency;
        p.GreyToColour = (colourType & PNG_COLOR_MASK_COLOR) == 0;
        p.Format = p.Fill ? QImage::Format_RGBX64 : QImage::Format_RGBA64;
    } else {
        p.Way = Route::Plain;
        p.Strip16 = depth == 16;
        p.GreyToColour = colourType == PNG_COLOR_TYPE_GRAY_ALPHA;
        p.Fill = (colourType & PNG_COLOR_MASK_ALPHA) == 0 && !transparency;
        p.Format = p.Fill ? QImage::Format_RGB32 : QImage::Format_ARGB32;
    }
    return p;
}

// Sets libpng up for the plan, in the order Qt's reader does.
void ApplyPlan(png_structp png, png_infop info, void* data)
{
    const Plan& p = *static_cast<const Plan*>(data);
    const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    switch (p.Way) {
    case Route::GreyBits:
        png_set_invert_mono(png);
        png_read_update_info(png, info);
        break;
    case Route::Grey16:
        png_read_update_info(png, info);
        if (littleEndian)
            png_set_swap(png);
        break;
    case Route::Grey16Transparent:
        if (p.Fill)
            png_set_filler(png, 0xffff, PNG_FILLER_AFTER);
        else
            png_set_expand(png);
        png_set_gray_to_rgb(png);
        png_read_update_info(png, info);
        if (littleEndian)
            png_set_swap(png);
        break;
    case Route::Grey8:
        png_set_expand(png);
        png_read_update_info(png, info);
        break;
    case Route::GreyIndexed:
        if (p.Pack)
            png_set_packing(png);
        png_read_update_info(png, info);
        break;
    case Route::Palette:
        if (p.Pack)
            png_set_packing(png);
        png_read_update_info(png, info);
        if (littleEndian)
            png_set_bgr(png);
        break;
    case Route::Deep:
        if (p.Fill)
            png_set_filler(png, 0xffff, PNG_FILLER_AFTER);
        if (p.GreyToColour)
            png_set_gray_to_rgb(png);
        png_read_update_info(png, info);
        if (littleEndian)
            png_set_swap(png);
        break;
    case Route::Plain:
        if (p.Strip16)
            png_set_strip_16(png);
        png_set_expand(png);
        if (p.GreyToColour)
            png_set_gray_to_rgb(png);
        if (p.Fill)
            png_set_filler(png, 0xff, littleEndian ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
        if (!littleEndian)
            png_set_swap_alpha(png);
        if (littleEndian)
            png_set_bgr(png);
        png_read_update_info(png, info);
        break;
    }
}

// The colour table Qt's reader gives an image of the plan: set through the
// same calls, so that it is the same table.
void SetColours(QImage& row, const Plan& p, png_structp png, png_infop info)
{
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p transparent = nullptr;
    const bool hasTransparency = png_get_tRNS(png, info, &alphas, &alphaCount, &transparent) != 0;
    if (p.Way == Route::GreyBits) {
        row.setColorCount(2);
        row.setColor(1, qRgb(0, 0, 0));
        row.setColor(0, qRgb(255, 255, 255));
        if (hasTransparency && transparent != nullptr) {
            // Black is entry 1, white entry 0.
            if (transparent->gray == 0)
                row.setColor(1, qRgba(0, 0, 0, 0));
            else if (transparent->gray == 1)
                row.setColor(0, qRgba(255, 255, 255, 0));
        }
    } else if (p.Way == Route::GreyIndexed) {
        const int count = p.GreyLevels;
        row.setColorCount(count);
        for (int i = 0; i < count; ++i) {
            const int grey = i * 255 / (count - 1);
            row.setColor(i, qRgba(grey, grey, grey, 255));
        }
        if (hasTransparency && transparent != nullptr && transparent->gray < count)
            row.setColor(transparent->gray, 0);
    } else if (p.Way == Route::Palette) {
        png_colorp palette = nullptr;
        int size = 0;
        png_get_PLTE(png, info, &palette, &size);
        row.setColorCount(p.Format == QImage::Format_Mono ? 2 : size);
        int i = 0;
        if (hasTransparency && alphas != nullptr)
            for (; i < alphaCount; ++i)
                row.setColor(i, qRgba(palette[i].red, palette[i].green, palette[i].blue, alphas[i]));
        for (; i < size; ++i)
            row.setColor(i, qRgba(palette[i].red, palette[i].green, palette[i].blue, 255));
    }
}

void ReadInfo(png_structp png, png_infop info, void*)
{
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_MAXIMUM_INFLATE_WINDOW)
    // As Qt's reader does: accept streams whose window is declared too small.
    png_set_option(png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
}

void ReadRow(png_structp png, png_infop, void* row)
{
    png_read_row(png, static_cast<png_bytep>(row), nullptr);
}

void ReadEnd(png_structp png, png_infop endInfo, void*)
{
    png_read_end(png, endInfo);
}

// Walks the chunks from at by their lengths; true when the end chunk comes
// before the file ends.
bool ChunksReachEnd(QIODevice& in, qint64 at)
{
    const qint64 size = in.size();
    for (;;) {
        unsigned char header[8];
        if (at < 0 || at + 8 > size || !in.seek(at) || in.read(reinterpret_cast<char*>(header), 8) != 8)
            return false;
        if (std::memcmp(header + 4, "IEND", 4) == 0)
            return true;
        // A chunk's type is four letters: anything else (the zeros of a file
        // made longer, say) is not a chunk, and walking on would only read
        // further into a file that has ended.
        for (int i = 4; i < 8; ++i)
            if (!std::isalpha(header[i]))
                return false;
        const png_uint_32 length = png_get_uint_32(header);
        if (length > PNG_UINT_31_MAX)
            return false;
        at += 8 + static_cast<qint64>(length) + 4;
    }
}

// Keeps the columns of area from one decoded row, premultiplied ARGB32: the
// same conversion the whole decode's region goes through.
void KeepRow(const QImage& row, PixelRect area, std::uint32_t* out)
{
    const auto bytes = static_cast<std::size_t>(area.Width) * sizeof(std::uint32_t);
    // Each pixel of RGB32 is 0xFFRRGGBB: already premultiplied ARGB32.
    if (row.format() == QImage::Format_RGB32) {
        std::memcpy(out, row.constScanLine(0) + static_cast<std::size_t>(area.X) * 4, bytes);
        return;
    }
    // A copy of the row's own: the conversion may then work in place, as it
    // does on a whole decoded picture, and never touches the row.
    QImage part = row.copy(area.X, 0, area.Width, 1);
    part.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (part.isNull())
        NoMemory();
    std::memcpy(out, part.constScanLine(0), bytes);
}

} // namespace

PngRowReader::PngRowReader(QIODevice& file)
    : state_(std::make_unique<State>())
{
    state_->File = &file;
    state_->Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (state_->Png == nullptr)
        NoMemory();
    state_->Info = png_create_info_struct(state_->Png);
    state_->EndInfo = png_create_info_struct(state_->Png);
    if (state_->Info == nullptr || state_->EndInfo == nullptr)
        NoMemory();
    png_set_read_fn(state_->Png, state_.get(), ReadPngBytes);
    if (!Guarded(state_->Png, state_->Info, ReadInfo, nullptr))
        Undecodable();
}

PngRowReader::~PngRowReader() = default;

QByteArray PngRowReader::IccProfile() const
{
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(state_->Png, state_->Info, &name, &compression, &profile, &length) == 0 || !profile)
        return {};
    return QByteArray(reinterpret_cast<const char*>(profile), static_cast<qsizetype>(length));
}

int PngRowReader::Width() const
{
    return static_cast<int>(png_get_image_width(state_->Png, state_->Info));
}

int PngRowReader::Height() const
{
    return static_cast<int>(png_get_image_height(state_->Png, state_->Info));
}

bool PngRowReader::Interlaced() const
{
    return png_get_interlace_type(state_->Png, state_->Info) != PNG_INTERLACE_NONE;
}

void PngRowReader::Read(PixelRect area, std::uint32_t* out, std::ptrdiff_t strideInPixels)
{
    int y = 0;
    ReadRows(area, [&](const std::uint32_t* pixels) {
        std::memcpy(out + static_cast<std::ptrdiff_t>(y++) * strideInPixels, pixels,
            static_cast<std::size_t>(area.Width) * sizeof(std::uint32_t));
    });
}

void PngRowReader::ReadRows(PixelRect area, const RowSink& sink)
{
    png_structp png = state_->Png;
    png_infop info = state_->Info;
    const int width = Width();
    const int height = Height();
    if (Interlaced() || width <= 0 || height <= 0 || area.X < 0 || area.Y < 0 || area.Width <= 0 || area.Height <= 0
        || area.X + area.Width > width || area.Y + area.Height > height)
        Undecodable();
    Plan plan = PlanOf(png, info);
    if (!Guarded(png, info, ApplyPlan, &plan))
        Undecodable();
    QImage row(width, 1, plan.Format);
    if (row.isNull())
        NoMemory();
    // Colour of 16 bits with a transparent colour goes, as in Qt's reader,
    // into RGBA64 without an alpha channel added: libpng fills only three
    // quarters of each row. The rest stays 0 here, where Qt's reader leaves
    // whatever its memory held.
    row.fill(0);
    SetColours(row, plan, png, info);
    if (png_get_rowbytes(png, info) > static_cast<std::size_t>(row.bytesPerLine()))
        Undecodable();
    uchar* bits = row.bits();
    const bool checkIndices = plan.Way == Route::Palette && plan.Format == QImage::Format_Indexed8;
    const auto colours = static_cast<uchar>(std::min(row.colorCount(), 255));
    const bool allIndicesValid = row.colorCount() >= 256;
    const int last = area.Y + area.Height - 1;
    std::vector<std::uint32_t> kept(static_cast<std::size_t>(area.Width));
    for (int y = 0; y <= last; ++y) {
        StopDecodeIfAsked();
        if (!Guarded(png, info, ReadRow, bits))
            Undecodable();
        if (y < area.Y)
            continue;
        if (checkIndices && !allIndicesValid) {
            // As Qt's reader does: an index past the palette means entry 0.
            for (int x = 0; x < width; ++x)
                if (bits[x] >= colours)
                    bits[x] = 0;
        }
        KeepRow(row, area, kept.data());
        sink(kept.data());
    }
    if (last == height - 1) {
        state_->ReadingEnd = true;
        if (!Guarded(png, state_->EndInfo, ReadEnd, nullptr))
            Undecodable();
    } else if (!ChunksReachEnd(*state_->File, state_->AfterChunk)) {
        Undecodable();
    }
}

} // namespace lumivex
