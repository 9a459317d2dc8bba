#pragma once

// The MP4's quality: x264's constant rate factor, lower is better.

namespace lumivex {

inline constexpr int MinCrf = 0; // lossless
inline constexpr int MaxCrf = 51;

// The three steps the export dialog offers; HighCrf is the default.
inline constexpr int StandardCrf = 23;
inline constexpr int HighCrf = 18; // visually lossless for a slow pan
inline constexpr int HighestCrf = 14;
inline constexpr int DefaultCrf = HighCrf;

// Music longer than the video fades out over its last second.
inline constexpr double AudioFadeSeconds = 1.0;

} // namespace lumivex
