#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace lumivex {

// Every limit of a node list and of the pan it gives, named once. Messages,
// help texts and checks format from these; nothing else spells them.
struct NodeLimits {
    // Bytes of a line that are read: the rest of a longer line is ignored
    // (the cut never splits a character, and a zero byte ends the line).
    static constexpr std::size_t LineBufferBytes = 255;
    // Lines counted: the count is a 16-bit counter, so a list of more lines
    // gives no pan.
    static constexpr std::int32_t MaxLineCount = std::numeric_limits<std::int16_t>::max();
    // The largest node list file worth reading: every line full, each with
    // its CR LF.
    static constexpr std::uint64_t MaxListFileBytes = static_cast<std::uint64_t>(MaxLineCount) * (LineBufferBytes + 2);

    // Twips the holder moves per tick in normal and in high step mode.
    static constexpr std::int16_t NormalStepLength = 15;
    static constexpr std::int16_t HighStepLength = 45;

    // The timer interval of a segment: IntervalBaseMs + IntervalSpeedMs /
    // speed, rounded half to even. The speed is a 16-bit integer, and an
    // interval below MinIntervalMs is refused, as the timer refuses it.
    static constexpr double IntervalBaseMs = 11;
    static constexpr double IntervalSpeedMs = 90;
    static constexpr std::int32_t MinIntervalMs = 1;
    static constexpr std::int16_t LowestSpeed = std::numeric_limits<std::int16_t>::min();
    static constexpr std::int16_t HighestSpeed = std::numeric_limits<std::int16_t>::max();

    // A holder place (a node, or any step) must be a finite 32-bit real.
    static constexpr double MaxPosition = std::numeric_limits<float>::max();

    // A node's zoom: a factor from 1/16 to 16; 1 when the line gives none.
    static constexpr double MinZoom = 1.0 / 16;
    static constexpr double MaxZoom = 16;
    static constexpr double DefaultZoom = 1;

    // A node's pause: the pan stays still there for this long, in whole
    // milliseconds; 0 (no pause) when the line gives none.
    static constexpr std::int32_t MinPauseMs = 0;
    static constexpr std::int32_t MaxPauseMs = 600000;
    static constexpr std::int32_t DefaultPauseMs = 0;

    // A pan longer than this gives no video.
    static constexpr std::int64_t MaxDurationMs = 60LL * 60 * 1000;
};

static_assert(NodeLimits::MaxLineCount == 32767 && NodeLimits::MaxListFileBytes == 8421119);

} // namespace lumivex
