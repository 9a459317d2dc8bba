#pragma once

#include <optional>
#include <string>

namespace lumivex {

enum class OutputFormat { Mp4, Gif, PngSequence };

// The format a path asks for: a name ending in ".mp4" or ".gif" (any case);
// a folder for a numbered PNG sequence: a path ending in "/", an existing
// folder, or a last name without a dot. Anything else gives none.
std::optional<OutputFormat> FormatOfPath(const std::string& path);

// GIF counts time in hundredths of a second and players slow down frames
// shorter than two: a GIF runs at 50 frames per second at most.
constexpr int GifMaxFps = 50;
int EffectiveFps(OutputFormat format, int fps);

// The name of frame `index` (from 0) of a PNG sequence of `count` frames:
// "frame-00001.png" and on, numbered from 1, at least five digits.
std::string PngFrameName(long long index, long long count);

// Whether a file name is one that PngFrameName gives.
bool IsPngFrameName(const std::string& name);

// Whether the folder exists and holds frames of an earlier sequence, which a
// new sequence in it would replace.
bool HoldsPngFrames(const std::string& folder);

} // namespace lumivex
