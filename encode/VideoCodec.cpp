#include "encode/VideoCodec.h"

#include "encode/LibraryMessages.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace lumivex {

namespace {

// Every fact of a codec, one row each: its FFmpeg id and encoder, the depths
// and pixel formats it writes, its quality on its own scale, the music's
// encoder beside it where the container's would not do, its tag in ISO
// files, and its encoder's settings.
struct CodecRow {
    VideoCodec Codec;
    AVCodecID Id;
    const char* Encoder;
    int DeepestDepth; // 8 or 10
    int OnlyDepth; // the one depth it writes whatever is asked, or 0
    const char* Pixels8; // 4:2:0, 4:2:2 or 4:4:4, TV range
    const char* Pixels10;
    const char* Audio; // the music's encoder, or nullptr for the container's
    const char* IsoTag; // in MP4 and QuickTime, or nullptr for the muxer's own
    // Its encoder must be given a frame before it is closed (AvEncoder).
    bool NeedsFrameToClose;
    // The fewest pixels a side of its video may have (the export's own
    // least, MinVideoWidth, where the encoder takes less).
    int SmallestSide;
    // What its encoder takes, measured (encode/EncoderMemory.h), and so
    // the threads and lookahead it is given at a size.
    EncoderMemoryModel Memory;
    // Its quality setting for a quality on x264's CRF scale (0 best to 51).
    int (*Quality)(int crf);
    // Its quality, speed and threads, as the ffmpeg program sets them with
    // the same options (the codec benchmark's peer does).
    void (*Configure)(AVCodecContext& c, int quality, const EncoderPlan& plan);
};

// At x264's and x265's default speed.
constexpr const char* Preset = "medium";
// SVT-AV1's presets run from 0 (slowest) to 13; 8 is its own default for
// a file, fast enough for a long pan at 1080p.
constexpr int SvtAv1Preset = 8;
// libvpx's speed for its "good" deadline, 0 (slowest) to 5; 4 is the
// usual choice for files that are not archived.
constexpr int Vp9Speed = 4;

// VP9's and SVT-AV1's CRF run from 0 to 63.
int On63(int crf)
{
    return static_cast<int>(std::lround(crf * 63.0 / 51.0));
}

// SVT-AV1's CRF runs from 1: FFmpeg takes a CRF of 0 as none asked and
// leaves SVT-AV1 at its own default, 35 (what x264's 28 maps to).
int OnSvt63(int crf)
{
    return std::max(1, On63(crf));
}

// x265's, SVT-AV1's and libvpx's own options, given in FFmpeg's words.
std::string Params(std::string text, std::initializer_list<std::pair<const char*, int>> values)
{
    for (const auto& [key, value] : values) {
        if (!text.empty())
            text += ':';
        text.append(key).append("=").append(std::to_string(value));
    }
    return text;
}

const CodecRow Codecs[] = {
    // x264 0.164: 24 MiB, and per million pixels 37 for the reference and
    // encoded frames, 3.3 per frame of lookahead, 17 per frame thread beyond
    // the first; 1920 x 1080: 161 MiB with 1 thread and 10 frames, 359 with
    // 40, 428 with 3 threads; 3840 x 2160: 573 with 10 frames, 819 with 20.
    // Its own 1.5 frame threads a core and 40 frames wherever they fit.
    {VideoCodec::H264, AV_CODEC_ID_H264, "libx264", 8, 0, "yuv420p", "yuv420p10le", nullptr, nullptr, false, 0,
        {24, 37, 3.3, 17, 1, 1.5, 40, 10}, [](int crf) { return crf; },
        [](AVCodecContext& c, int quality, const EncoderPlan& plan) {
            // x264's own defaults, but with the threads and lookahead the
            // export's memory plan gives this size (x264's own where they
            // fit), never x264's choice: each frame thread and frame of
            // lookahead holds whole frames.
            av_opt_set_int(c.priv_data, "crf", quality, 0);
            av_opt_set(c.priv_data, "preset", Preset, 0);
            av_opt_set_int(c.priv_data, "rc-lookahead", plan.Lookahead, 0);
            c.thread_count = plan.Threads; // frame threads, not sliced
        }},
    // x265's CRF 5 higher: its scale is coarser (28 looks like x264's 23).
    // Tagged hvc1 (parameter sets in the header only), which every player
    // takes; the ISO muxers' own choice, hev1, some refuse.
    // x265 3.5 at preset medium, measured over 40 frames with one frame
    // thread (its own choice on 2 cores; its pool still works on every
    // core): 1920 x 1080 at 10 bits 622 MiB with 20 frames of lookahead, 470
    // with 10; at 8 bits 376 with 20; 3840 x 2160 at 10 bits 2192 and 1662,
    // at 8 bits 1331 with 20 and 883 with 5 (its least: 4 B-frames and one);
    // a second frame thread adds 37 at 1920 x 1080, 10 bits.
    {VideoCodec::Hevc, AV_CODEC_ID_HEVC, "libx265", 10, 0, "yuv420p", "yuv420p10le", nullptr, "hvc1", false, 0,
        {50, 79.3, 4.5, 11, 1.65, 0.5, 20, 5}, [](int crf) { return std::min(crf + 5, 51); },
        [](AVCodecContext& c, int quality, const EncoderPlan& plan) {
            // Frame threads as planned (each holds whole frames); its pool
            // of worker threads (wavefront rows, motion search) stays
            // x265's own, one a core.
            av_opt_set_int(c.priv_data, "crf", quality, 0);
            av_opt_set(c.priv_data, "preset", Preset, 0);
            const std::string params
                = Params("log-level=error", {{"frame-threads", plan.Threads}, {"rc-lookahead", plan.Lookahead}});
            av_opt_set(c.priv_data, "x265-params", params.c_str(), 0);
        }},
    // SVT-AV1 1.4 at preset 8, measured over 60 frames (it grows for about
    // 40): 1920 x 1080 at 8 bits 145 MiB with lp 1 and low delay, 213 with
    // lp 2, 348 random access with lp 1, 481 with lp 2; 3840 x 2160 487, 869,
    // 823 and at least 1253; at 10 bits 1920 x 1080 198, 337, 476, 768;
    // 3840 x 2160 664, 1347, 1227, 2944. Random access (lookahead 1) on
    // both cores wherever it fits, else low delay (0) before one thread.
    {VideoCodec::Av1, AV_CODEC_ID_AV1, "libsvtav1", 10, 0, "yuv420p", "yuv420p10le", nullptr, nullptr, true, 64,
        {34, 55, 98, 65, 1.65, 1, 1, 0, true}, OnSvt63,
        [](AVCodecContext& c, int quality, const EncoderPlan& plan) {
            // SVT-AV1 tells its settings on standard error unless told
            // to keep to errors; a level the user set stays.
            ::setenv("SVT_LOG", "1", 0);
            av_opt_set_int(c.priv_data, "crf", quality, 0);
            av_opt_set_int(c.priv_data, "preset", SvtAv1Preset, 0);
            // Its "logical processors": every stage's threads and the
            // pictures in flight grow with them. Its lookahead is its
            // prediction structure: 1 random access (its own), 0 low delay,
            // which holds about half the pictures.
            const std::string params = Params({}, {{"lp", plan.Threads}, {"pred-struct", plan.Lookahead > 0 ? 2 : 1}});
            av_opt_set(c.priv_data, "svtav1-params", params.c_str(), 0);
        }},
    // libvpx 1.12 at good deadline, speed 4, row threads on 2 cores,
    // measured over 40 frames: 1920 x 1080 at 10 bits 433 MiB with 25
    // frames of lookahead (its own), 298 with 10; at 8 bits 280 with 25;
    // 3840 x 2160 at 10 bits 1465 with 25 and 1020 with 10, at 8 bits 964
    // with 25. Less lookahead before fewer
    // threads, which cost it little.
    {VideoCodec::Vp9, AV_CODEC_ID_VP9, "libvpx-vp9", 10, 0, "yuv420p", "yuv420p10le", nullptr, nullptr, false, 0,
        {92, 44.5, 2.8, 3, 1.55, 1, 25, 0, true}, On63,
        [](AVCodecContext& c, int quality, const EncoderPlan& plan) {
            // Constant quality: a CRF with no bit rate to keep to.
            c.bit_rate = 0;
            av_opt_set_int(c.priv_data, "crf", quality, 0);
            av_opt_set(c.priv_data, "deadline", "good", 0);
            av_opt_set_int(c.priv_data, "cpu-used", Vp9Speed, 0);
            // Rows and tile columns (libvpx's choice for the width) shared
            // by the planned threads; the lookahead its alternate
            // reference frames are made from.
            av_opt_set_int(c.priv_data, "row-mt", 1, 0);
            c.thread_count = plan.Threads;
            av_opt_set_int(c.priv_data, "lag-in-frames", plan.Lookahead, 0);
        }},
    // ProRes 4:2:2 at 10 bits whatever is asked; its quality is the profile:
    // 3 HQ up to CRF 18, 2 standard up to 27, 1 LT up to 35, 0 proxy above.
    // prores_ks, measured over 20 frames: 1920 x 1080 under 1 MiB on one
    // thread, 10 on two; 3840 x 2160 3 and 44: a thread's slices.
    {VideoCodec::ProRes, AV_CODEC_ID_PRORES, "prores_ks", 10, 10, "yuv422p10le", "yuv422p10le", nullptr, nullptr,
        false, 0, {10, 1, 0, 5.5, 1, 1, 0, 0},
        [](int crf) {
            return crf <= 18 ? 3 : crf <= 27 ? 2 : crf <= 35 ? 1 : 0;
        },
        [](AVCodecContext& c, int quality, const EncoderPlan& plan) {
            av_opt_set_int(c.priv_data, "profile", quality, 0);
            c.thread_count = plan.Threads; // slices of a frame
        }},
    // FFV1 is lossless (no quality: -1), 4:4:4, its music FLAC beside it.
    // Measured over 20 frames: 1920 x 1080 310 MiB at 10 bits, about 300
    // at 8; 3840 x 2160 1244 and 1235; one thread or two alike (4 slices).
    {VideoCodec::Ffv1, AV_CODEC_ID_FFV1, "ffv1", 10, 0, "yuv444p", "yuv444p10le", "flac", nullptr, false, 0,
        {10, 150.2, 0, 0, 1, 1, 0, 0}, [](int) { return -1; },
        [](AVCodecContext& c, int, const EncoderPlan& plan) {
            // Version 3 with slices checked by CRCs: the archival setting;
            // its slices coded side by side on the planned threads.
            av_opt_set_int(c.priv_data, "slicecrc", 1, 0);
            c.level = 3;
            c.gop_size = 1;
            c.thread_count = plan.Threads;
        }},
};

struct ContainerRow {
    OutputFormat Format;
    const char* Muxer;
    VideoCodec Default;
    const char* Audio;
};

constexpr ContainerRow Containers[] = {
    {OutputFormat::Mp4, "mp4", VideoCodec::H264, "aac"},
    {OutputFormat::Mkv, "matroska", VideoCodec::H264, "aac"},
    {OutputFormat::WebM, "webm", VideoCodec::Vp9, "libopus"},
    {OutputFormat::Mov, "mov", VideoCodec::ProRes, "pcm_s16le"},
};

const CodecRow& RowOf(VideoCodec codec)
{
    return *std::find_if(std::begin(Codecs), std::end(Codecs), [codec](const CodecRow& r) { return r.Codec == codec; });
}

const ContainerRow* ContainerOf(OutputFormat format)
{
    const auto* row = std::find_if(
        std::begin(Containers), std::end(Containers), [format](const ContainerRow& r) { return r.Format == format; });
    return row == std::end(Containers) ? nullptr : row;
}

} // namespace

std::optional<VideoCodec> VideoCodecNamed(const std::string& name)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(lower.c_str());
    if (!descriptor || descriptor->type != AVMEDIA_TYPE_VIDEO)
        return std::nullopt;
    for (const CodecRow& row : Codecs)
        if (row.Id == descriptor->id)
            return row.Codec;
    return std::nullopt;
}

std::string NameOf(VideoCodec codec)
{
    return avcodec_descriptor_get(RowOf(codec).Id)->name;
}

std::vector<VideoCodec> AllVideoCodecs()
{
    std::vector<VideoCodec> all;
    for (const CodecRow& row : Codecs)
        all.push_back(row.Codec);
    return all;
}

std::string EncoderOf(VideoCodec codec)
{
    return RowOf(codec).Encoder;
}

bool IsEncodedVideo(OutputFormat format)
{
    return ContainerOf(format) != nullptr;
}

std::string MuxerOf(OutputFormat format)
{
    const ContainerRow* row = ContainerOf(format);
    return row ? row->Muxer : "";
}

VideoCodec DefaultCodecOf(OutputFormat format)
{
    const ContainerRow* row = ContainerOf(format);
    return row ? row->Default : VideoCodec::H264;
}

namespace {

int DiscardBytes(void*, std::uint8_t*, int size)
{
    return size;
}

std::int64_t SeekNowhere(void*, std::int64_t offset, int whence)
{
    return (whence & ~AVSEEK_FORCE) == AVSEEK_SIZE ? 0 : std::max<std::int64_t>(offset, 0);
}

// Whether the muxer begins a file with a video stream of the codec: its
// list of tags, and the checks it makes only as it begins (QuickTime's lists
// AV1 and VP9 and refuses both then, "only supported in MP4"), asked of a
// muxer that writes nowhere, so that what it refuses is refused before any
// frame is drawn and never while the encoder is open.
bool MuxerBegins(const char* name, AVCodecID id)
{
    const AVOutputFormat* muxer = av_guess_format(name, nullptr, nullptr);
    if (!muxer || avformat_query_codec(muxer, id, FF_COMPLIANCE_NORMAL) != 1)
        return false;
    const LibraryMessages quiet; // its refusal is FFmpeg's log line, kept off standard error
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, muxer, nullptr, nullptr) < 0 || !format)
        return false;
    constexpr int BufferSize = 4096;
    auto* buffer = static_cast<unsigned char*>(av_malloc(BufferSize));
    AVIOContext* io = buffer ? avio_alloc_context(buffer, BufferSize, 1, nullptr, nullptr, DiscardBytes, SeekNowhere)
                             : nullptr;
    AVStream* stream = avformat_new_stream(format, nullptr);
    bool begins = false;
    if (io && stream) {
        stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        stream->codecpar->codec_id = id;
        stream->codecpar->width = 64;
        stream->codecpar->height = 64;
        stream->time_base = AVRational {1, 30};
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        begins = avformat_init_output(format, nullptr) >= 0;
    }
    avformat_free_context(format);
    if (io) {
        av_freep(&io->buffer);
        avio_context_free(&io);
    } else {
        av_free(buffer);
    }
    return begins;
}

} // namespace

bool ContainerTakes(OutputFormat format, VideoCodec codec)
{
    const ContainerRow* row = ContainerOf(format);
    if (!row)
        return false;
    // Asked once for every pair: FFmpeg's answers do not change while the
    // program runs.
    static const auto takes = [] {
        std::vector<std::pair<const ContainerRow*, VideoCodec>> pairs;
        for (const ContainerRow& container : Containers)
            for (const CodecRow& c : Codecs)
                if (MuxerBegins(container.Muxer, c.Id))
                    pairs.emplace_back(&container, c.Codec);
        return pairs;
    }();
    return std::find(takes.begin(), takes.end(), std::pair(row, codec)) != takes.end();
}

std::string CodecsByContainer()
{
    std::string list;
    for (const ContainerRow& container : Containers) {
        list += list.empty() ? "" : "; ";
        list += "." + SuffixOf(container.Format) + ":";
        const char* separator = " ";
        for (const CodecRow& c : Codecs)
            if (ContainerTakes(container.Format, c.Codec)) {
                list += separator + NameOf(c.Codec);
                separator = ", ";
            }
    }
    return list;
}

std::string AudioEncoderOf(OutputFormat format, VideoCodec codec)
{
    if (const char* own = RowOf(codec).Audio)
        return own;
    const ContainerRow* row = ContainerOf(format);
    return row ? row->Audio : "aac";
}

bool CodecTakesDepth(VideoCodec codec, int depth)
{
    return depth == 8 || (depth == 10 && RowOf(codec).DeepestDepth >= 10);
}

int DepthWritten(VideoCodec codec, int depth)
{
    const int only = RowOf(codec).OnlyDepth;
    return only > 0 ? only : depth;
}

std::string PixelFormatOf(VideoCodec codec, int depth)
{
    return DepthWritten(codec, depth) > 8 ? RowOf(codec).Pixels10 : RowOf(codec).Pixels8;
}

std::optional<std::string> MissingEncoder(OutputFormat format, VideoCodec codec, bool music)
{
    const std::string muxer = MuxerOf(format);
    if (!av_guess_format(muxer.c_str(), nullptr, nullptr))
        return "FFmpeg's " + muxer + " muxer";
    const std::string encoder = EncoderOf(codec);
    if (!avcodec_find_encoder_by_name(encoder.c_str()))
        return "FFmpeg's " + encoder + " encoder (" + NameOf(codec) + ")";
    const std::string audio = AudioEncoderOf(format, codec);
    if (music && !avcodec_find_encoder_by_name(audio.c_str()))
        return "FFmpeg's " + audio + " encoder for the music";
    return std::nullopt;
}

const EncoderMemoryModel& MemoryModelOf(VideoCodec codec)
{
    return RowOf(codec).Memory;
}

int SmallestSide(VideoCodec codec)
{
    return RowOf(codec).SmallestSide;
}

bool NeedsFrameToClose(VideoCodec codec)
{
    return RowOf(codec).NeedsFrameToClose;
}

int QualityOf(VideoCodec codec, int crf)
{
    return RowOf(codec).Quality(crf);
}

void ConfigureEncoder(AVCodecContext& context, VideoCodec codec, int crf, const EncoderPlan& plan)
{
    const CodecRow& row = RowOf(codec);
    row.Configure(context, row.Quality(crf), plan);
}

std::string CodecTagOf(OutputFormat format, VideoCodec codec)
{
    const bool iso = format == OutputFormat::Mp4 || format == OutputFormat::Mov;
    const char* tag = RowOf(codec).IsoTag;
    return iso && tag ? tag : "";
}

} // namespace lumivex
