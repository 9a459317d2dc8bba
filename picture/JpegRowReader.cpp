#include "picture/JpegRowReader.h"

#include "base/Failure.h"
#include "picture/DecodeStop.h"
#include "picture/PictureFailures.h"

#include <QIODevice>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace lumivex {

struct JpegRowReader::State {
    jpeg_decompress_struct Info {};
    struct Errors {
        jpeg_error_mgr Manager;
        std::jmp_buf Jump;
    } Error {};
    struct Source {
        jpeg_source_mgr Manager;
        QIODevice* File;
        // The decoder asked for more than the file holds.
        bool RanOut;
        JOCTET Buffer[64 * 1024];
    } Input {};
    bool Created = false;
    QByteArray Icc;

    ~State()
    {
        if (Created)
            jpeg_destroy_decompress(&Info);
    }
};

namespace {

extern "C" {

// libjpeg reports an error by calling this, which must not return: it jumps
// back to the setjmp of Guarded. Nothing is printed.
[[noreturn]] void OnJpegError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegRowReader::State::Errors*>(info->err);
    std::longjmp(errors->Jump, 1);
}

void OnJpegMessage(j_common_ptr)
{
}

void InitSource(j_decompress_ptr)
{
}

// Reads the next piece of the file. A file that ends early gets an end
// marker, as libjpeg's own file source does, so that libjpeg ends its work
// calmly; RanOut then refuses the decode as cut short. Only what the decode
// needs is read: a file's size plays no part.
boolean FillInput(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<JpegRowReader::State::Source*>(info->src);
    const qint64 n = source->File->read(reinterpret_cast<char*>(source->Buffer), sizeof source->Buffer);
    if (n <= 0) {
        source->RanOut = true;
        source->Buffer[0] = 0xFF;
        source->Buffer[1] = JPEG_EOI;
        source->Manager.bytes_in_buffer = 2;
    } else {
        source->Manager.bytes_in_buffer = static_cast<std::size_t>(n);
    }
    source->Manager.next_input_byte = source->Buffer;
    return TRUE;
}

void SkipInput(j_decompress_ptr info, long count)
{
    auto* source = reinterpret_cast<JpegRowReader::State::Source*>(info->src);
    while (count > static_cast<long>(source->Manager.bytes_in_buffer)) {
        count -= static_cast<long>(source->Manager.bytes_in_buffer);
        FillInput(info);
    }
    if (count > 0) {
        source->Manager.next_input_byte += count;
        source->Manager.bytes_in_buffer -= static_cast<std::size_t>(count);
    }
}

void TermSource(j_decompress_ptr)
{
}

} // extern "C"

using JpegStep = void (*)(jpeg_decompress_struct* info, void* data);

// Runs a step of libjpeg calls; false when libjpeg reported an error. An
// error jumps from inside the step straight back to the setjmp here, so no
// object with a destructor may live in this frame or in a step's.
bool Guarded(JpegRowReader::State& state, JpegStep step, void* data)
{
    if (setjmp(state.Error.Jump))
        return false;
    step(&state.Info, data);
    return true;
}

void ReadHeader(jpeg_decompress_struct* info, void*)
{
    // The segments that may hold a colour profile are kept for it.
    jpeg_save_markers(info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(info, TRUE);
}

struct Profile {
    JOCTET* Data;
    unsigned int Length;
};

void ReadProfile(jpeg_decompress_struct* info, void* data)
{
    auto* profile = static_cast<Profile*>(data);
    if (!jpeg_read_icc_profile(info, &profile->Data, &profile->Length)) {
        profile->Data = nullptr;
        profile->Length = 0;
    }
}

struct Crop {
    JDIMENSION Offset;
    JDIMENSION Width;
};

void StartDecoding(jpeg_decompress_struct* info, void*)
{
    jpeg_start_decompress(info);
}

void CropColumns(jpeg_decompress_struct* info, void* data)
{
    auto* crop = static_cast<Crop*>(data);
    jpeg_crop_scanline(info, &crop->Offset, &crop->Width);
}

void SkipRows(jpeg_decompress_struct* info, void* data)
{
    const auto count = *static_cast<JDIMENSION*>(data);
    if (jpeg_skip_scanlines(info, count) != count)
        ERREXIT(info, JERR_BAD_LENGTH);
}

void ReadRow(jpeg_decompress_struct* info, void* data)
{
    auto* row = static_cast<JSAMPROW>(data);
    if (jpeg_read_scanlines(info, &row, 1) != 1)
        ERREXIT(info, JERR_BAD_LENGTH);
}

// Refuses a decode that needed more of the file than there is: the rows from
// there on would be grey.
void CheckNotCutShort(const JpegRowReader::State& state)
{
    if (state.Input.RanOut)
        throw Failure(PictureRefusal::CutShort, "the picture file is cut short");
}

} // namespace

JpegRowReader::JpegRowReader(QIODevice& file)
    : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.Info.err = jpeg_std_error(&s.Error.Manager);
    s.Error.Manager.error_exit = OnJpegError;
    s.Error.Manager.output_message = OnJpegMessage;
    jpeg_create_decompress(&s.Info);
    s.Created = true;
    s.Input.File = &file;
    s.Input.Manager.init_source = InitSource;
    s.Input.Manager.fill_input_buffer = FillInput;
    s.Input.Manager.skip_input_data = SkipInput;
    s.Input.Manager.resync_to_restart = jpeg_resync_to_restart;
    s.Input.Manager.term_source = TermSource;
    s.Info.src = &s.Input.Manager;
    if (!Guarded(s, ReadHeader, nullptr)) {
        CheckNotCutShort(s);
        Undecodable();
    }
    CheckNotCutShort(s);
    Profile profile {nullptr, 0};
    if (Guarded(s, ReadProfile, &profile) && profile.Data)
        s.Icc = QByteArray(reinterpret_cast<const char*>(profile.Data), static_cast<qsizetype>(profile.Length));
    std::free(profile.Data); // allocated by libjpeg with malloc
    // A profile describes pixels of its own colour space (the header's bytes
    // 16 to 19): an RGB profile in a CMYK file, say, would turn colours that
    // were never RGB. One that does not match the file's pixels is ignored.
    const bool cmyk = s.Info.jpeg_color_space == JCS_CMYK || s.Info.jpeg_color_space == JCS_YCCK;
    const bool grey = s.Info.jpeg_color_space == JCS_GRAYSCALE;
    const QByteArray space = s.Icc.mid(16, 4);
    if (space != (cmyk ? QByteArrayLiteral("CMYK") : grey ? QByteArrayLiteral("GRAY") : QByteArrayLiteral("RGB ")))
        s.Icc.clear();
}

const QByteArray& JpegRowReader::IccProfile() const
{
    return state_->Icc;
}

JpegRowReader::~JpegRowReader() = default;

int JpegRowReader::Width() const
{
    return static_cast<int>(state_->Info.image_width);
}

int JpegRowReader::Height() const
{
    return static_cast<int>(state_->Info.image_height);
}

void JpegRowReader::Read(
    int reduction, int firstRow, int rowCount, int firstColumn, int columnCount, const RowSink& sink)
{
    State& s = *state_;
    jpeg_decompress_struct& info = s.Info;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned>(reduction);
    info.dct_method = JDCT_ISLOW;
    info.do_fancy_upsampling = TRUE;
    if (!Guarded(s, StartDecoding, nullptr)) {
        CheckNotCutShort(s);
        Undecodable();
    }
    const auto width = static_cast<int>(info.output_width);
    const auto height = static_cast<int>(info.output_height);
    if (firstRow < 0 || rowCount <= 0 || firstRow + rowCount > height || firstColumn < 0 || columnCount <= 0
        || firstColumn + columnCount > width || info.output_components != 4)
        Undecodable();
    // Only whole blocks can be left out, so the crop may begin further left.
    // Its edge columns are smoothed as a picture's edges are: a margin of a
    // block group keeps them away from the kept columns.
    constexpr int Margin = 16;
    const int cropLeft = std::max(0, firstColumn - Margin);
    const int cropRight = std::min(width, firstColumn + columnCount + Margin);
    Crop crop {static_cast<JDIMENSION>(cropLeft), static_cast<JDIMENSION>(cropRight - cropLeft)};
    if (cropRight - cropLeft < width) {
        if (!Guarded(s, CropColumns, &crop))
            Undecodable();
    } else {
        crop = {0, static_cast<JDIMENSION>(width)};
    }
    const int skip = firstColumn - static_cast<int>(crop.Offset);
    if (skip < 0 || skip + columnCount > static_cast<int>(crop.Width))
        Undecodable();
    // Skipped rows are still decoded in part: a few at a time, so that a
    // stop is heard.
    for (int skipped = 0; skipped < firstRow;) {
        StopDecodeIfAsked();
        auto rows = static_cast<JDIMENSION>(std::min(firstRow - skipped, 64));
        if (!Guarded(s, SkipRows, &rows)) {
            CheckNotCutShort(s);
            Undecodable();
        }
        skipped += static_cast<int>(rows);
    }
    std::vector<std::uint32_t> row(crop.Width);
    std::vector<std::uint32_t> converted(cmyk ? static_cast<std::size_t>(columnCount) : 0);
    for (int y = 0; y < rowCount; ++y) {
        StopDecodeIfAsked();
        if (!Guarded(s, ReadRow, row.data())) {
            CheckNotCutShort(s);
            Undecodable();
        }
        const std::uint32_t* kept = row.data() + skip;
        if (cmyk) {
            // Stored inverted, as Adobe's programs write it (and as Qt's
            // reader takes it): each colour times the black channel.
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(kept);
            for (int x = 0; x < columnCount; ++x) {
                const std::uint8_t* p = bytes + 4 * x;
                const std::uint32_t k = p[3];
                converted[static_cast<std::size_t>(x)]
                    = 0xFF000000u | ((p[0] * k / 255) << 16) | ((p[1] * k / 255) << 8) | (p[2] * k / 255);
            }
            kept = converted.data();
        }
        sink(kept);
    }
    // A row made of the end marker put in place of missing data is grey.
    CheckNotCutShort(s);
    // The rest is not needed; libjpeg lets go of the decode without it.
    jpeg_abort_decompress(&info);
}

} // namespace lumivex
