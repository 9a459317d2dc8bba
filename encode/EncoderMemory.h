#pragma once

// The encoder's share of an export's memory: the limits the whole export is
// planned against, what each codec's encoder takes at a size (its measured
// model lives in its codec row, encode/VideoCodec.cpp), the settings that
// keep it within its share, and what each format's writer keeps per frame.

#include "encode/OutputFormat.h"

#include <QSize>

#include <cstdint>

namespace lumivex {

enum class VideoCodec; // encode/VideoCodec.h

// The most memory a whole export may take, the program itself included, and
// how it is shared: the program, its libraries and the holder's copy; the
// picture's part and the frames; and the video encoder, whose settings are
// chosen to fit its share.
inline constexpr std::int64_t ExportMemoryLimit = std::int64_t {1} << 30;
inline constexpr std::int64_t ProgramAllowance = std::int64_t {128} << 20;
inline constexpr std::int64_t ExportWorkingLimit = std::int64_t {256} << 20;
inline constexpr std::int64_t EncoderMemoryLimit = ExportMemoryLimit - ProgramAllowance - ExportWorkingLimit;

// What writes an export's frames: the format and, for an encoded video
// (IsEncodedVideo), the codec and the depth asked.
struct VideoOutput {
    OutputFormat Format = OutputFormat::Mp4;
    VideoCodec Codec {}; // H.264
    int Depth = 8;
};

// The memory a codec's encoder takes, from peaks measured with
// /usr/bin/time -v at 1920 x 1080 and 3840 x 2160, 8 and 10 bits, in MiB:
// FixedMiB whatever the size, and per million pixels PixelMiB on one thread
// without lookahead, LookaheadMiB per frame of lookahead and ThreadMiB per
// thread beyond the first; at 10 bits the per-pixel part is TenBit times as
// much. The encoder runs ThreadsPerCore threads a core and Lookahead frames
// of lookahead wherever they fit (0: it has none to set), else fewer threads,
// then less lookahead down to MinLookahead; or, when it KeepsThreads, less
// lookahead first, so that it stays on every core as long as it can.
struct EncoderMemoryModel {
    double FixedMiB = 0;
    double PixelMiB = 0;
    double LookaheadMiB = 0;
    double ThreadMiB = 0;
    double TenBit = 1;
    double ThreadsPerCore = 1;
    int Lookahead = 0;
    int MinLookahead = 0;
    bool KeepsThreads = false;
};

// An encoder's settings for a video of some size: threads and frames of
// lookahead, everything else its preset's; and the memory it then takes.
// Fits is false when even its leanest settings exceed EncoderMemoryLimit.
struct EncoderPlan {
    int Threads = 1;
    int Lookahead = 0;
    std::int64_t Bytes = 0;
    bool Fits = false;
};
// Memory the model's encoder takes at this size, depth and settings,
// rounded up.
std::int64_t EncoderBytes(const EncoderMemoryModel& model, QSize video, int depth, int threads, int lookahead);
// The codec's settings at this size and depth on a machine of `cores`.
EncoderPlan PlanEncoder(QSize video, VideoCodec codec, int depth, int cores);
// The frame and what the format's writer keeps of it at once.
std::int64_t WriterFrameBytes(QSize video, OutputFormat format);

} // namespace lumivex
