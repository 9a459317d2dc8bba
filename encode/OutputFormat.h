#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumivex {

enum class OutputFormat { Mp4, Gif, PngSequence };

// The format a path asks for: a name ending in ".mp4" or ".gif" (any case);
// a folder for a numbered PNG sequence: a path ending in "/", an existing
// folder, or a last name without a dot. Anything else gives none.
std::optional<OutputFormat> FormatOfPath(const std::string& path);

// GIF counts time in hundredths of a second and players slow down frames
// shorter than two: a GIF runs at 50 frames per second at most, and a faster
// rate is refused rather than changed.
constexpr int GifMaxFps = 50;
// Any format takes a whole number of frames per second in this range.
constexpr int MinFps = 1;
constexpr int MaxFps = 120;
constexpr int DefaultFps = 30;
bool FpsFits(OutputFormat format, int fps);

// The name of frame `index` (from 0) of a PNG sequence of `count` frames:
// "frame-00001.png" and on, numbered from 1, at least five digits.
std::string PngFrameName(long long index, long long count);

// Whether a file name is one that PngFrameName gives.
bool IsPngFrameName(const std::string& name);

// The names of the frames of an earlier sequence in the folder, which a new
// sequence in it replaces: frame 1, 2, 3 ... as PngFrameName names them for
// a sequence of that length, up to the first one missing. Other files,
// frame-99999.png or frame-000000000000000001.png on its own among them, are
// no part of one.
std::vector<std::string> EarlierSequence(const std::string& folder);

// Whether the folder exists and holds frames of an earlier sequence.
bool HoldsPngFrames(const std::string& folder);

} // namespace lumivex
