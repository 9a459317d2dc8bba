#pragma once

// A video's frame rate as an exact fraction: 30 is 30/1, 29.97 is
// 30000/1001, so that film and television rates are written exactly and
// every frame's time is frame x Den / Num seconds, never a rounded step.

#include <optional>
#include <string>

namespace lumivex {

struct FrameRate {
    int Num = 30; // frames
    int Den = 1; // per this many seconds

    constexpr FrameRate() = default;
    constexpr FrameRate(int perSecond) // NOLINT: a whole rate reads as a number
        : Num(perSecond)
    {
    }
    constexpr FrameRate(int num, int den)
        : Num(num)
        , Den(den)
    {
    }
    bool operator==(const FrameRate&) const = default;

    double PerSecond() const { return static_cast<double>(Num) / Den; }
    // Whether it is at most `fps` frames a second.
    bool AtMost(int fps) const { return static_cast<long long>(Num) <= static_cast<long long>(fps) * Den; }
    // The seconds `frames` frames last.
    double Seconds(long long frames) const { return static_cast<double>(frames) * Den / Num; }
};

// The rates the export takes: 1 to 120 frames a second.
inline constexpr int MinFps = 1;
inline constexpr int MaxFps = 120;

// "30", "29.97" (30000/1001), "23.976" (24000/1001), "59.94" (60000/1001)
// and "24000/1001" style fractions; none for anything else or a rate out of
// range. A decimal within 0.005 of N/1.001 for a whole N is N x 1000/1001.
std::optional<FrameRate> FrameRateOfText(const std::string& text);

// "30", "29.97", "23.976", "59.94": whole rates as whole numbers, 1001-based
// ones to three decimals without trailing zeros, others as "NUM/DEN".
std::string FrameRateText(FrameRate rate);

} // namespace lumivex
