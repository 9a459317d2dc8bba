#include "encode/VideoCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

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

const CodecRow Codecs[] = {
    {VideoCodec::H264, AV_CODEC_ID_H264, "libx264", 8, 0, "yuv420p", "yuv420p10le", nullptr, nullptr,
        [](int crf) { return crf; },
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
    {VideoCodec::Hevc, AV_CODEC_ID_HEVC, "libx265", 10, 0, "yuv420p", "yuv420p10le", nullptr, "hvc1",
        [](int crf) { return std::min(crf + 5, 51); },
        [](AVCodecContext& c, int quality, const EncoderPlan&) {
            av_opt_set_int(c.priv_data, "crf", quality, 0);
            av_opt_set(c.priv_data, "preset", Preset, 0);
            av_opt_set(c.priv_data, "x265-params", "log-level=error", 0);
        }},
    {VideoCodec::Av1, AV_CODEC_ID_AV1, "libsvtav1", 10, 0, "yuv420p", "yuv420p10le", nullptr, nullptr, On63,
        [](AVCodecContext& c, int quality, const EncoderPlan&) {
            // SVT-AV1 tells its settings on standard error unless told
            // to keep to errors; a level the user set stays.
            ::setenv("SVT_LOG", "1", 0);
            av_opt_set_int(c.priv_data, "crf", quality, 0);
            av_opt_set_int(c.priv_data, "preset", SvtAv1Preset, 0);
        }},
    {VideoCodec::Vp9, AV_CODEC_ID_VP9, "libvpx-vp9", 10, 0, "yuv420p", "yuv420p10le", nullptr, nullptr, On63,
        [](AVCodecContext& c, int quality, const EncoderPlan&) {
            // Constant quality: a CRF with no bit rate to keep to.
            c.bit_rate = 0;
            av_opt_set_int(c.priv_data, "crf", quality, 0);
            av_opt_set(c.priv_data, "deadline", "good", 0);
            av_opt_set_int(c.priv_data, "cpu-used", Vp9Speed, 0);
            av_opt_set_int(c.priv_data, "row-mt", 1, 0);
        }},
    // ProRes 4:2:2 at 10 bits whatever is asked; its quality is the profile:
    // 3 HQ up to CRF 18, 2 standard up to 27, 1 LT up to 35, 0 proxy above.
    {VideoCodec::ProRes, AV_CODEC_ID_PRORES, "prores_ks", 10, 10, "yuv422p10le", "yuv422p10le", nullptr, nullptr,
        [](int crf) {
            return crf <= 18 ? 3 : crf <= 27 ? 2 : crf <= 35 ? 1 : 0;
        },
        [](AVCodecContext& c, int quality, const EncoderPlan&) { av_opt_set_int(c.priv_data, "profile", quality, 0); }},
    // FFV1 is lossless (no quality: -1), 4:4:4, its music FLAC beside it.
    {VideoCodec::Ffv1, AV_CODEC_ID_FFV1, "ffv1", 10, 0, "yuv444p", "yuv444p10le", "flac", nullptr,
        [](int) { return -1; },
        [](AVCodecContext& c, int, const EncoderPlan&) {
            // Version 3 with slices checked by CRCs: the archival setting.
            av_opt_set_int(c.priv_data, "slicecrc", 1, 0);
            c.level = 3;
            c.gop_size = 1;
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

bool ContainerTakes(OutputFormat format, VideoCodec codec)
{
    const ContainerRow* row = ContainerOf(format);
    if (!row)
        return false;
    const AVOutputFormat* muxer = av_guess_format(row->Muxer, nullptr, nullptr);
    return muxer && avformat_query_codec(muxer, RowOf(codec).Id, FF_COMPLIANCE_NORMAL) == 1;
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
