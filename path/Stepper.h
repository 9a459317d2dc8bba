#pragma once

// The pan as a pure stepper: all state between ticks lives in one PanState;
// StartPan and StepPan read node lines from a line source, take the step mode
// and the holder's place as they are at that moment, and give the outcome as
// a value. The window drives them with a real timer, the export in
// simulated time, so both show the very same pan.

#include "path/LineSource.h"
#include "path/NodeLimits.h"
#include "path/PanFault.h"

#include <cstdint>
#include <optional>

namespace lumivex {

// Normal mode moves one pixel per tick, high mode three. The mode can change
// at any time: a segment under way keeps its step vector, only the arrival
// test takes the new length at once.
enum class StepMode { Normal, High };

constexpr std::int16_t StepLengthOf(StepMode mode)
{
    return mode == StepMode::High ? NodeLimits::HighStepLength : NodeLimits::NormalStepLength;
}

// The holder's place in twips, as the holder keeps it: 32-bit reals; and its
// zoom (path/ZoomPath.h): the place is where the corner lies at zoom 1.
struct PanPlace {
    float Left = 0;
    float Top = 0;
    double Zoom = 1;
    bool operator==(const PanPlace&) const = default;
};

// Everything the pan keeps from one tick to the next.
struct PanState {
    double StartX = 0; // node the current segment began at
    double StartY = 0;
    double TargetX = 0; // node the current segment heads for
    double TargetY = 0;
    std::optional<std::int16_t> TargetSpeed; // the target node's speed; none beyond 16 bits
    double StepX = 0; // movement per tick of the current segment
    double StepY = 0;
    double StepCount = 0; // segment length / step length, 0 for a segment without length
    std::int16_t NodeCount = 0;
    std::int16_t NodeIndex = 0; // line of the target node; 0 while the start node is read
    double MajorCoord = 0; // the coordinate that advanced in the last step
};

// Where one step of the current segment puts the holder, in twips, before the
// place is checked: only the major coordinate advances from the holder's
// place; the minor one lies on the line through the segment's start and
// target. Fails (Failure) for a segment without length.
struct StepPlace {
    double Left = 0;
    double Top = 0;
    double Major = 0;
};
StepPlace NextStep(const PanState& s, PanPlace holder);

// The outcome of a start. The holder goes to node 0 (as far as it got: a
// fault in Y leaves it at node 0's X); Interval is set once node 0's speed
// gave one. Without a fault the first segment has begun and the timer runs.
struct PanStart {
    PanPlace Place;
    std::optional<std::int32_t> Interval;
    std::optional<PanFault> Fault;
};

// The outcome of one tick.
struct PanTick {
    enum class Outcome {
        Moved, // one step; the timer goes on as it was
        NextSegment, // arrived at a node and the next segment began: the timer restarts at Interval
        Ended, // arrived at the last node: the timer stops
        Stopped, // a fault ended the pan: the timer stops, the holder stays at Place
    };
    Outcome What = Outcome::Moved;
    PanPlace Place; // the holder after the tick
    double Remaining = 0; // after a move: twips left to the target
    std::optional<std::int32_t> Interval; // a new interval worked out by this tick
    std::optional<PanFault> Fault; // with Stopped
};

// Begins the pan at node 0 and the segment to node 1.
PanStart StartPan(PanState& s, const LineSource& lines, StepMode mode, PanPlace holder);

// One timer tick: a step toward the target while it is at least a step
// length away, else the arrival there (and the next segment's start).
PanTick StepPan(PanState& s, const LineSource& lines, StepMode mode, PanPlace holder);

} // namespace lumivex
