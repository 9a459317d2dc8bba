#pragma once

// A planned path written as a node list whose pan lasts a given time: one
// speed for every move and a pause at every view, chosen from the pan's
// own duration as the timeline plays it, so that the list lasts what the
// export and the window will make of it.

#include "path/NodeLimits.h"
#include "propose/ViewPlan.h"

#include <cstdint>
#include <string>

namespace lumivex {

struct TimingRules {
    static constexpr double DefaultDurationMs = DefaultPanMs;
    // The longest pan a proposal writes: a second under the timeline's limit
    // (NodeLimits::MaxDurationMs), which the ticks' rounding must not reach.
    static constexpr std::int64_t LongestMs = NodeLimits::MaxDurationMs - 1000;
    // Each view is held about this long; less (down to LeastHoldMs) when the
    // moves need the time, more when even the slowest moves leave time over.
    static constexpr double NominalHoldMs = 1500;
    static constexpr double LeastHoldMs = 500;
    // The speeds a proposal writes: 1 (a step every 101 ms) up to 32767
    // (11 ms) and, for moves that need more, the speeds below 0 whose
    // interval 11 + 90 / speed is 10 ms (-90) down to 1 ms (-9): a zoom from
    // the whole picture to a face is hundreds of frame pixels long.
    static constexpr std::int16_t SlowestSpeed = 1;
    static constexpr std::int16_t FastestSpeed = -9;
};

struct TimedPath {
    std::string Text; // node lines, each ending with CR LF as the window writes them
    std::int16_t Speed = 1;
    std::int64_t DurationMs = 0; // the pan's duration as the timeline plays it
};

// The node line of a planned view (path/NodeLine.h): its place to a
// hundredth of a twip, the speed, the zoom and the pause.
std::string NodeLineOf(const PlannedView& view, std::int16_t speed, std::int32_t pauseMs);

// The plan as a node list lasting about `durationMs`: exactly, unless the
// moves at the fastest speed with the least holds take longer (then as
// short as that) or the longest pauses are too short (then as long as they
// allow), and never longer than LongestMs. Throws Failure when
// the timeline refuses the list (it never should).
TimedPath TimePath(const ViewPlan& plan, const PlanArea& area, double durationMs = TimingRules::DefaultDurationMs);

} // namespace lumivex
