#pragma once

// The pan as playback moves it, in simulated time: the real playback handlers
// run on a window model without a display, each tick one timer interval after
// the one before, and every holder position is recorded with its time.

#include <cstdint>
#include <string>
#include <vector>

namespace lumivex {

// The holder's place after a tick, in twips, at a time in milliseconds from
// the start of playback.
struct TimelineTick {
    std::int64_t TimeMs = 0;
    float Left = 0;
    float Top = 0;
};

struct HolderPlace {
    double Left = 0;
    double Top = 0;
};

// Why a node list gives no pan; Node tells which node (its line, from 0)
// and Field which field of it, where they matter.
struct TimelineFault {
    enum class Kind {
        TooFewNodes, // fewer than two nodes
        TooManyLines, // more lines than playback counts
        UnusableSpeed, // a speed that gives no timer interval (0, or out of range)
        SameTwice, // a node at the same place as the one before it
        ZeroLength, // a node so near the one before it that their distance rounds to zero
        PositionOutOfRange, // a step leaves the range of positions
        StepLost, // a step too small to move the holder at its distance from the frame
        TooLong, // longer than MaxDurationMs
    };
    enum class Field { None, X, Y, Speed };
    Kind What = Kind::TooFewNodes;
    int Node = 0;
    Field Where = Field::None;
};

// Thrown when a node list gives no pan at all.
class TimelineError : public std::exception {
public:
    explicit TimelineError(TimelineFault fault)
        : fault_(fault)
    {
    }
    const TimelineFault& Fault() const { return fault_; }
    const char* what() const noexcept override { return "the node list gives no pan"; }

private:
    TimelineFault fault_;
};

class Timeline {
public:
    // A pan longer than this is refused, which bounds memory and time.
    static constexpr std::int64_t MaxDurationMs = 60LL * 60 * 1000;

    // Runs playback of the node list (as the text box shows its lines) in
    // normal or high step mode until it ends. Throws TimelineError when it
    // does not start, or when it runs longer than MaxDurationMs.
    static Timeline Play(const std::string& nodeText, bool highMode);

    // Tick 0 is node 0 at time 0; the last tick is where playback ends.
    const std::vector<TimelineTick>& Ticks() const { return ticks_; }
    std::int64_t DurationMs() const { return ticks_.back().TimeMs; }

    // Playback ended early on a fault in the list (it is not an error: the
    // video ends where playback ends); EarlyEnd tells which.
    bool EndedEarly() const { return endedEarly_; }
    const TimelineFault& EarlyEnd() const { return earlyEnd_; }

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
    std::vector<TimelineTick> ticks_;
    bool endedEarly_ = false;
    TimelineFault earlyEnd_;
};

} // namespace lumivex
