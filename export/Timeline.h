#pragma once

// The pan as playback moves it, in simulated time: the stepper the window
// runs, each tick one timer interval after the one before, and every holder
// position recorded with its time.

#include "path/NodeLimits.h"
#include "path/PanFault.h"

#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace lumivex {

class LineSource;

// The holder's place after a tick, in twips, at a time in milliseconds from
// the start of playback.
struct TimelineTick {
    std::int64_t TimeMs = 0;
    float Left = 0;
    float Top = 0;
};

// The holder's place (its corner at zoom 1, in twips) and its zoom.
struct HolderPlace {
    double Left = 0;
    double Top = 0;
    double Zoom = 1;
};

// The export's name for the fault that ends a pan (path/PanFault.h).
using TimelineFault = PanFault;

// Thrown when a node list gives no pan at all.
class TimelineError : public std::exception {
public:
    explicit TimelineError(PanFault fault)
        : fault_(std::move(fault))
    {
    }
    const PanFault& Fault() const { return fault_; }
    const char* what() const noexcept override { return "the node list gives no pan"; }

private:
    PanFault fault_;
};

class Timeline {
public:
    // A pan longer than this is refused, which bounds memory and time.
    static constexpr std::int64_t MaxDurationMs = NodeLimits::MaxDurationMs;

    // Runs the pan of the node list in normal or high step mode until it
    // ends: the text split at its line breaks, or the lines as given (as the
    // window's text box shows them). Throws TimelineError when it does not
    // start, or when it runs longer than MaxDurationMs.
    static Timeline Play(const std::string& nodeText, bool highMode);
    static Timeline Play(const std::vector<std::string>& lines, bool highMode);

    // Tick 0 is node 0 at time 0; the last tick is where playback ends.
    const std::vector<TimelineTick>& Ticks() const { return ticks_; }
    std::int64_t DurationMs() const { return ticks_.back().TimeMs; }

    // Playback ended early on a fault in the list (it is not an error: the
    // video ends where playback ends); EarlyEnd tells which.
    bool EndedEarly() const { return endedEarly_; }
    const PanFault& EarlyEnd() const { return earlyEnd_; }

    // Frames at fps: frame i shows the time min(i / fps, duration), so the
    // first frame is node 0 and the last is where playback ends; the count is
    // ceil(duration x fps) + 1.
    std::int64_t FrameCount(int fps) const;
    double FrameTimeMs(std::int64_t frame, int fps) const;

    // The holder's place at any time: between two ticks it moves in a
    // straight line, so that every frame samples the motion at its own time.
    HolderPlace PlaceAt(double timeMs) const;
    HolderPlace PlaceOfFrame(std::int64_t frame, int fps) const { return PlaceAt(FrameTimeMs(frame, fps)); }

private:
    static Timeline PlayLines(const LineSource& lines, bool highMode);

    std::vector<TimelineTick> ticks_;
    bool endedEarly_ = false;
    PanFault earlyEnd_;
};

} // namespace lumivex
