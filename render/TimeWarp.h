#pragma once

// Easing as a warp of time: the video's time is mapped onto playback's, so
// the holder passes exactly the places playback gives it, in the same
// order, only sooner or later. Every node, every zoom and every zooming
// segment's fixed point stay as they are.

#include "render/Easing.h"

#include <cstdint>
#include <vector>

namespace lumivex {

// The longest ramp or blend, in ms of video.
inline constexpr double LongestEaseMs = 1000;

// A stretch of playback, in ms from its start: a move from one node to the
// next at one timer interval, or a hold at a node. Legs follow one another
// without a gap from 0 to the duration.
struct TimelineLeg {
    std::int64_t StartMs = 0;
    std::int64_t EndMs = 0;
    std::int32_t IntervalMs = 0; // a move's; it goes a step per interval
    bool Hold = false;
};

// The warp of a whole pan. Motion between two holds (or an end) is a run.
// Each run starts from rest and reaches its first move's speed over
// R = min(1 s, half that move) of video time, its speed following
// 3u^2 - 2u^3, and comes to rest the same way over min(1 s, half its last
// move): each ramp covers half its time's worth of playback, so the run
// lasts (R_in + R_out) / 2 longer. With Nodes, a change of speed at a node
// inside a run is blended the same way over min(1 s, half of the shorter
// move beside it), centred on the node's playback time; a blend takes as
// long as playback did, so it adds nothing. Between ramps and blends the
// video runs at playback's pace. Holds keep their time.
class TimeWarp {
public:
    // The identity: the video is playback.
    TimeWarp() = default;
    TimeWarp(const std::vector<TimelineLeg>& legs, Easing easing);

    bool Identity() const { return pieces_.empty(); }
    // The video's duration; 0 for the identity, whose duration is playback's.
    double DurationMs() const { return duration_; }
    // The playback time shown at a video time (clamped to the video); the
    // identity gives its argument back exactly.
    double PlaybackMs(double videoMs) const;

private:
    enum class Shape { Even, RampIn, RampOut, Blend };
    // Video time [VideoStart, VideoStart + VideoLength) shows playback from
    // PlaybackStart on. A blend also knows its node and the speeds (steps
    // per ms) before and after it.
    struct Piece {
        Shape Form = Shape::Even;
        double VideoStart = 0;
        double VideoLength = 0;
        double PlaybackStart = 0;
        double NodeMs = 0;
        double SpeedBefore = 0;
        double SpeedAfter = 0;
    };
    void Add(Shape form, double videoLength, double playbackStart);
    double Within(const Piece& piece, double videoMs) const;

    std::vector<Piece> pieces_;
    double duration_ = 0;
};

} // namespace lumivex
