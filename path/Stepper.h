#pragma once

// The pan as a pure stepper: all state between ticks lives in one PanState;
// StartPan and StepPan read node lines from a line source, take the step mode
// and the holder's view as they are at that moment, and give the outcome as
// a value. A place the stepper gives is one the holder can keep: a 32-bit
// real of twips, held in the view's 64-bit one. The window drives them with a real timer, the export in
// simulated time, so both show the very same pan.

#include "path/LineSource.h"
#include "path/NodeLimits.h"
#include "path/PanFault.h"
#include "path/ZoomPath.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumivex {

// Normal mode moves one pixel per tick, high mode three. The mode can change
// at any time: a segment under way keeps its step vector, only the arrival
// test takes the new length at once. A segment that zooms takes the new
// length for its next step too.
enum class StepMode { Normal, High };

constexpr std::int16_t StepLengthOf(StepMode mode)
{
    return mode == StepMode::High ? NodeLimits::HighStepLength : NodeLimits::NormalStepLength;
}

// The frame the holder is shown in, in pixels, as it is at the moment of a
// call: a segment that zooms takes its centre and its length from the frame
// as it is when the segment begins.
struct PanFrame {
    double Width = 0;
    double Height = 0;
};

// What a pan is played from: the node list's lines (as the window's box
// shows them, or as a node list file holds them), the step mode and the
// frame. The stepper reads each node's line when the segment to it begins.
struct PanInput {
    std::vector<std::string> Lines;
    StepMode Mode = StepMode::Normal;
    PanFrame Frame;
};

// The frame's centre in twips, about which a segment zooms.
FrameCentre CentreOf(PanFrame frame);

// Everything the pan keeps from one tick to the next.
//
// A segment whose two nodes both have zoom 1 is a pan segment and moves by
// its step vector. Any other segment zooms: it follows its ZoomSegment, a
// whole number of pixels of its length further each tick, so that
// t = Progress / Length is exact.
struct PanState {
    View Start; // the node the current segment began at: its place and zoom
    View Target; // the node it heads for
    std::optional<std::int16_t> TargetSpeed; // the target node's speed; none beyond 16 bits
    double StepX = 0; // movement per tick of the current segment
    double StepY = 0;
    double StepCount = 0; // segment length / step length, 0 for a segment without length
    std::int16_t NodeCount = 0;
    std::int16_t NodeIndex = 0; // line of the target node; 0 while the start node is read
    double MajorCoord = 0; // the coordinate that advanced in the last step
    FrameCentre Centre; // a zooming segment's: the frame's centre when it began
    double Length = 0; // a zooming segment's length in frame pixels
    double Progress = 0; // pixels of it gone, a whole number
    std::int32_t TargetPause = 0; // the target node's pause, ms; used up once the pan holds there
    std::int32_t IntervalMs = 0; // the timer's interval now
    double HoldLeftMs = 0; // the pan holds still while this is above 0: each tick takes an interval off
};

// Whether the current segment zooms, and its path when it does.
bool Zooms(const PanState& s);
ZoomSegment ZoomPathOf(const PanState& s);

// Whether a pan segment advances in X (its major coordinate), else in Y.
bool MajorIsX(const PanState& s);

// Where one step of the current segment puts the holder, in twips, before the
// place is checked: only the major coordinate advances from the holder's
// place; the minor one lies on the line through the segment's start and
// target. Fails (Failure) for a segment without length.
View NextStep(const PanState& s, const View& holder);

// The outcome of a start. The holder goes to node 0 (as far as it got: a
// fault in Y leaves it at node 0's X, a fault in its zoom at its place with
// the zoom as it was); Interval is set once node 0's speed gave one. Without
// a fault the first segment has begun and the timer runs; HoldMs is node 0's
// pause, for which the pan holds still before its first step.
struct PanStart {
    View Place;
    std::optional<std::int32_t> Interval;
    std::optional<PanFault> Fault;
    std::int32_t HoldMs = 0;
};

// The outcome of one tick.
struct PanTick {
    enum class Outcome {
        Moved, // one step; the timer goes on as it was
        Held, // the pan holds still at a node; the timer goes on as it was
        NextSegment, // arrived at a node and the next segment began: the timer restarts at Interval
        Ended, // arrived at the last node: the timer stops
        Stopped, // a fault ended the pan: the timer stops, the holder stays at Place
    };
    Outcome What = Outcome::Moved;
    View Place; // the holder after the tick
    // After a move: twips left to the target; on a zooming segment the
    // pixels of its length left, rounded to whole pixels, in twips.
    double Remaining = 0;
    std::optional<std::int32_t> Interval; // a new interval worked out by this tick
    std::optional<PanFault> Fault; // with Stopped
    // A hold begun by this tick, in ms: the arrived node's pause. Ticks go on
    // at the interval, Held, until the hold's time has passed (the first tick
    // at or after it goes on); the hold at the last node ends in Ended.
    std::int32_t HoldMs = 0;
};

// Begins the pan at node 0 (its place and zoom) and the segment to node 1.
// A node's zoom is checked when its line is read: node 0's at the start, any
// other's when the segment to it begins.
PanStart StartPan(PanState& s, const LineSource& lines, StepMode mode, const View& holder, PanFrame frame);

// One timer tick: while a hold lasts, nothing but its time; else a step
// toward the target while it is at least a step length away, else the
// arrival there (and the next segment's start). A zooming segment moves on
// its path from where it was, whatever the holder.
PanTick StepPan(PanState& s, const LineSource& lines, StepMode mode, const View& holder, PanFrame frame);

} // namespace lumivex
