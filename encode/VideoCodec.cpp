#include "encode/VideoCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <iterator>

namespace lumivex {

namespace {

struct CodecRow {
    VideoCodec Codec;
    AVCodecID Id;
    const char* Encoder;
    int DeepestDepth; // 8 or 10
};

constexpr CodecRow Codecs[] = {
    {VideoCodec::H264, AV_CODEC_ID_H264, "libx264", 8},
    {VideoCodec::Hevc, AV_CODEC_ID_HEVC, "libx265", 10},
    {VideoCodec::Av1, AV_CODEC_ID_AV1, "libsvtav1", 10},
    {VideoCodec::Vp9, AV_CODEC_ID_VP9, "libvpx-vp9", 10},
    {VideoCodec::ProRes, AV_CODEC_ID_PRORES, "prores_ks", 10},
    {VideoCodec::Ffv1, AV_CODEC_ID_FFV1, "ffv1", 10},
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
    if (format == OutputFormat::Mkv && codec == VideoCodec::Ffv1)
        return "flac";
    const ContainerRow* row = ContainerOf(format);
    return row ? row->Audio : "aac";
}

bool CodecTakesDepth(VideoCodec codec, int depth)
{
    return depth == 8 || (depth == 10 && RowOf(codec).DeepestDepth >= 10);
}

int DepthWritten(VideoCodec codec, int depth)
{
    return codec == VideoCodec::ProRes ? 10 : depth;
}

std::string PixelFormatOf(VideoCodec codec, int depth)
{
    const bool deep = DepthWritten(codec, depth) > 8;
    switch (codec) {
    case VideoCodec::ProRes:
        return "yuv422p10le";
    case VideoCodec::Ffv1:
        return deep ? "yuv444p10le" : "yuv444p";
    default:
        return deep ? "yuv420p10le" : "yuv420p";
    }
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
    switch (codec) {
    case VideoCodec::H264:
        return crf;
    case VideoCodec::Hevc:
        return std::min(crf + 5, 51);
    case VideoCodec::Av1:
    case VideoCodec::Vp9:
        return static_cast<int>(std::lround(crf * 63.0 / 51.0));
    case VideoCodec::ProRes:
        return crf <= 18 ? 3 : crf <= 27 ? 2 : crf <= 35 ? 1 : 0;
    case VideoCodec::Ffv1:
        return -1;
    }
    return crf;
}

} // namespace lumivex
