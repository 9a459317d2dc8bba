#pragma once

// The encoder's share of an export's memory: the limits the whole export is
// planned against, what libx264 takes at a size, and what each format's
// writer keeps per frame.

#include "encode/OutputFormat.h"

#include <QSize>

#include <cstdint>

namespace lumivex {

// The most memory a whole export may take, the program itself included, and
// how it is shared: the program, its libraries and the holder's copy; the
// picture's part and the frames; and the video encoder (libx264), whose
// settings are chosen to fit its share.
inline constexpr std::int64_t ExportMemoryLimit = std::int64_t {1} << 30;
inline constexpr std::int64_t ProgramAllowance = std::int64_t {128} << 20;
inline constexpr std::int64_t ExportWorkingLimit = std::int64_t {256} << 20;
inline constexpr std::int64_t EncoderMemoryLimit = ExportMemoryLimit - ProgramAllowance - ExportWorkingLimit;

// libx264's settings for an MP4 of some size: frame threads and frames of
// lookahead (rc-lookahead), everything else the preset's; and the memory
// the encoder then takes. x264's defaults (as many threads as it would
// choose itself, 40 frames of lookahead) wherever they fit
// EncoderMemoryLimit; else one thread, then as much lookahead as fits down
// to MinLookahead; else Fits is false.
struct EncoderPlan {
    int Threads = 1;
    int Lookahead = 40;
    std::int64_t Bytes = 0;
    bool Fits = false;
};
inline constexpr int DefaultLookahead = 40; // the "medium" preset's
inline constexpr int MinLookahead = 10;
// Memory libx264 takes at this size with these settings, as measured on
// x264 0.164 (Debian 12), rounded up.
std::int64_t X264Bytes(QSize video, int threads, int lookahead);
EncoderPlan PlanEncoder(QSize video, int cores);
// The frame and what the format's writer keeps of it at once.
std::int64_t WriterFrameBytes(QSize video, OutputFormat format);

} // namespace lumivex
