#pragma once

// The pan as playback moves it, in simulated time: the stepper the window
// runs, each tick one timer interval after the one before, and every holder
// position recorded with its time.

#include "path/FrameRate.h"
#include "render/Easing.h"
#include "render/TimeWarp.h"
#include "path/NodeLimits.h"
#include "path/PanFault.h"
#include "path/Stepper.h"
#include "path/View.h"
#include "path/ZoomPath.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lumivex {

// A tick is a time and a view: the holder's view after the tick (its place a
// 32-bit real of twips, as the holder keeps it) at a time in milliseconds
// from the start of playback. A tick on a zooming segment also says which (an
// index into Timeline::ZoomPaths()) and how far along it, t from 0 to 1;
// Segment is -1 on a pan segment.
struct TimelineTick {
    std::int64_t TimeMs = 0;
    View Place;
    std::int32_t Segment = -1;
    double Along = 0;
};

// The export's name for the fault that ends a pan (path/PanFault.h).
using TimelineFault = PanFault;

class Timeline {
public:
    // A pan longer than this is refused, which bounds memory and time.
    static constexpr std::int64_t MaxDurationMs = NodeLimits::MaxDurationMs;

    // Runs the pan of the input's lines (as the window's text box shows them)
    // in its step mode and frame (pixels) until it ends. Throws a Failure of
    // kind NodeList, with the PanFault as its detail, when it does not start,
    // or when it runs longer than MaxDurationMs.
    static Timeline Play(const PanInput& input);

    // Tick 0 is node 0 at time 0; the last tick is where playback ends. A
    // hold at a node is two ticks at its place, its start and its end, the
    // end exactly its pause later: the window's timer can only hold for
    // whole intervals, the video holds for the pause itself.
    const std::vector<TimelineTick>& Ticks() const { return ticks_; }
    const std::vector<TimelineLeg>& Legs() const { return legs_; }
    std::int64_t DurationMs() const { return ticks_.back().TimeMs; }

    // The video's timing: Off plays as playback moves; Ends and Nodes ease
    // the motion (render/TimeWarp.h), which makes the video longer. The
    // frame functions below follow it.
    void Ease(Easing easing);
    // Stretches or shrinks the video's time evenly (after any easing, whose
    // ramps and the holds keep their share) so that the motion lasts
    // `videoMs`; a pan without duration stays at its start.
    void FitDuration(double videoMs);
    // Where the video's time is in playback's.
    double PlaybackMs(double videoMs) const;
    double VideoDurationMs() const;

    // Playback ended early on a fault in the list (it is not an error: the
    // video ends where playback ends); EarlyEnd tells which.
    bool EndedEarly() const { return endedEarly_; }
    const PanFault& EarlyEnd() const { return earlyEnd_; }

    // Frames at fps: frame i shows the video's time min(i / fps, duration),
    // so the first frame is node 0 and the last is where playback ends; the
    // count is ceil(duration x fps) + 1.
    std::int64_t FrameCount(FrameRate fps) const;
    double FrameTimeMs(std::int64_t frame, FrameRate fps) const;

    // The holder's place and zoom at any time, so that every frame samples
    // the motion at its own time: between two ticks of a pan segment it moves
    // in a straight line; on a zooming segment t goes linearly from tick to
    // tick and the place is the segment's own path at t.
    View PlaceAt(double timeMs) const;
    View PlaceOfFrame(std::int64_t frame, FrameRate fps) const
    {
        return PlaceAt(PlaybackMs(FrameTimeMs(frame, fps)));
    }

    // Whether any tick has a zoom other than 1: only then does a segment zoom.
    bool Zooms() const { return !zoomPaths_.empty(); }
    // The zooming segments' paths, in the order they are played.
    const std::vector<ZoomSegment>& ZoomPaths() const { return zoomPaths_; }

private:
    View PlaceOnPath(std::int32_t segment, double along) const;
    View PlaceOfTick(const TimelineTick& tick) const;

    std::vector<TimelineTick> ticks_;
    std::vector<TimelineLeg> legs_;
    std::vector<ZoomSegment> zoomPaths_;
    TimeWarp warp_;
    double fitMs_ = 0; // the motion's video time when fitted to a duration; 0 when not
    bool endedEarly_ = false;
    PanFault earlyEnd_;
};

} // namespace lumivex
