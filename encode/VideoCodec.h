#pragma once

// Which codec an encoded video (MP4, Matroska, WebM, QuickTime) holds, and
// how each codec's encoder is set up: one row per codec holds every fact of
// it (encode/VideoCodec.cpp), and nothing else switches on the codec; named as FFmpeg's
// codec descriptors name them ("h264", "hevc", "av1", "vp9", "prores",
// "ffv1"); which codecs a container takes is asked of FFmpeg's muxer.

#include "encode/EncoderMemory.h"
#include "encode/OutputFormat.h"

#include <optional>
#include <string>
#include <vector>

struct AVCodecContext;

namespace lumivex {

enum class VideoCodec { H264, Hevc, Av1, Vp9, ProRes, Ffv1 };

// The codec named as FFmpeg's descriptor names it (any case), or none.
std::optional<VideoCodec> VideoCodecNamed(const std::string& name);
// FFmpeg's descriptor name: "h264", "hevc", ...
std::string NameOf(VideoCodec codec);
// Every codec, in the order of the table.
std::vector<VideoCodec> AllVideoCodecs();

// The encoder FFmpeg's libraries use for the codec ("libx264", "libx265",
// "libsvtav1", "libvpx-vp9", "prores_ks", "ffv1").
std::string EncoderOf(VideoCodec codec);

// Whether the format is one written by a video encoder (not GIF or PNG frames).
bool IsEncodedVideo(OutputFormat format);
// The muxer of an encoded video format ("mp4", "matroska", "webm", "mov").
std::string MuxerOf(OutputFormat format);
// The codec a format holds when none is asked for: H.264 in MP4 and
// Matroska, VP9 in WebM, ProRes 422 HQ in QuickTime.
VideoCodec DefaultCodecOf(OutputFormat format);
// Whether FFmpeg's muxer of the format takes the codec: it lists it, and it
// begins a file with it (asked of the muxer, writing nowhere).
bool ContainerTakes(OutputFormat format, VideoCodec codec);
// What each container takes, as ContainerTakes answers: ".mp4: h264, hevc,
// av1, vp9; .mkv: ...", for the refusal of a codec and the help.
std::string CodecsByContainer();
// The encoder of the music: AAC, FLAC beside FFV1 in Matroska, Opus in
// WebM, 16-bit PCM in QuickTime.
std::string AudioEncoderOf(OutputFormat format, VideoCodec codec);

// Bits per channel a codec can write: 8 for all; 10 for HEVC (Main 10),
// AV1 and VP9 (profile 2); ProRes is always 10.
bool CodecTakesDepth(VideoCodec codec, int depth);
// The depth a codec writes when `depth` is asked (ProRes: 10 whatever is asked).
int DepthWritten(VideoCodec codec, int depth);

// The pixel format the codec is written in, as FFmpeg names it: 4:2:0
// ("yuv420p", "yuv420p10le" at 10 bits), ProRes 4:2:2 at 10 bits
// ("yuv422p10le"), FFV1 4:4:4 ("yuv444p", "yuv444p10le"), all TV range.
std::string PixelFormatOf(VideoCodec codec, int depth);

// What keeps FFmpeg's libraries here from writing the codec in the format
// (the muxer or an encoder of the video or its music missing), in English,
// or none.
std::optional<std::string> MissingEncoder(OutputFormat format, VideoCodec codec, bool music);

// What the codec's encoder takes at a size, measured: the model the
// export's memory plan gives it its threads and lookahead from.
const EncoderMemoryModel& MemoryModelOf(VideoCodec codec);

// The fewest pixels a side of the codec's video may have where its encoder
// takes no side as short as the export's others (SVT-AV1: 64), or 0.
int SmallestSide(VideoCodec codec);

// Whether the codec's encoder must be given a frame before it is closed:
// SVT-AV1 1.4's close waits for ever on an encoder that got none.
bool NeedsFrameToClose(VideoCodec codec);

// The codec's own quality setting for the export's quality, given on x264's
// CRF scale (0 best to 51): the same for x264; x265's CRF 5 higher (its
// scale is coarser: 28 looks like x264's 23); VP9's and SVT-AV1's CRF on
// their 0-63 scale (SVT-AV1's from 1: its 0 is none asked); for ProRes the profile (3 HQ up to 18, 2 standard up to
// 27, 1 LT up to 35, 0 proxy above); FFV1 is lossless and has none (-1).
int QualityOf(VideoCodec codec, int crf);

// Sets the codec's encoder up for a video: its quality for `crf` (QualityOf),
// its speed, and the threads and lookahead of the memory plan where it takes
// them.
void ConfigureEncoder(AVCodecContext& context, VideoCodec codec, int crf, const EncoderPlan& plan);

// The codec's tag in the format's file where the muxer's own will not do
// (HEVC in MP4 and QuickTime: hvc1), or empty.
std::string CodecTagOf(OutputFormat format, VideoCodec codec);

} // namespace lumivex
