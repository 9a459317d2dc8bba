/*
 * Builds, from the legs, pieces that each map a stretch of video time onto playback; Add lays them
 * end to end. PlaybackMs finds a time's piece by binary search and maps it back through Within.
 * Ramps follow the speed 3u^2 - 2u^3. Blends integrate a speed that moves from one move's pace to
 * the next.
 */
#include "render/TimeWarp.h"

#include <algorithm>

namespace lumivex {

namespace {

// Playback covered by a ramp from rest at u of its length: the integral of
// the speed 3u^2 - 2u^3, so half the ramp's length at its end.
double RampInShare(double u)
{
    // At u = 1 this is 1 - 1/2 = 0.5; at u = 0.5 it is 0.125 - 0.03125 = 0.09375.
    return u * u * u - u * u * u * u / 2;
}

double LengthOf(const TimelineLeg& leg)
{
    return static_cast<double>(leg.EndMs - leg.StartMs);
}

} // namespace

TimeWarp::TimeWarp(const std::vector<TimelineLeg>& legs, Easing easing)
{
    // No pieces: the warp stays the identity.
    if (easing == Easing::Off)
        return;
    std::size_t first = 0;
    while (first < legs.size()) {
        if (legs[first].Hold) {
            Add(Shape::Even, LengthOf(legs[first]), static_cast<double>(legs[first].StartMs));
            ++first;
            continue;
        }
        // A run of moves, up to the next hold or the end.
        std::size_t end = first;
        while (end < legs.size() && !legs[end].Hold)
            ++end;
        // A 600 ms first move ramps over 300 ms of video, which covers 150 ms of playback, so the
        // even part that follows starts 150 ms into the move.
        const double rampIn = std::min(LongestEaseMs, LengthOf(legs[first]) / 2);
        const double rampOut = std::min(LongestEaseMs, LengthOf(legs[end - 1]) / 2);
        double at = static_cast<double>(legs[first].StartMs);
        Add(Shape::RampIn, rampIn, at);
        at += rampIn / 2;
        for (std::size_t k = first; easing == Easing::Nodes && k + 1 < end; ++k) {
            const TimelineLeg& before = legs[k];
            const TimelineLeg& after = legs[k + 1];
            if (before.IntervalMs == after.IntervalMs)
                continue;
            const double node = static_cast<double>(before.EndMs);
            const double blend = std::min({LongestEaseMs, LengthOf(before) / 2, LengthOf(after) / 2});
            Add(Shape::Even, node - blend / 2 - at, at);
            Add(Shape::Blend, blend, node - blend / 2);
            Piece& piece = pieces_.back();
            piece.NodeMs = node;
            // Speeds are steps per ms: an interval of 40 ms gives 0.025.
            piece.SpeedBefore = 1.0 / before.IntervalMs;
            piece.SpeedAfter = 1.0 / after.IntervalMs;
            at = node + blend / 2;
        }
        const double last = static_cast<double>(legs[end - 1].EndMs);
        Add(Shape::Even, last - rampOut / 2 - at, at);
        Add(Shape::RampOut, rampOut, last - rampOut / 2);
        first = end;
    }
}

void TimeWarp::Add(Shape form, double videoLength, double playbackStart)
{
    // Zero, negative or NaN lengths add no piece, so Within never divides by a zero length.
    if (!(videoLength > 0))
        return;
    Piece piece;
    piece.Form = form;
    piece.VideoStart = duration_;
    piece.VideoLength = videoLength;
    piece.PlaybackStart = playbackStart;
    pieces_.push_back(piece);
    duration_ += videoLength;
}

double TimeWarp::Within(const Piece& piece, double videoMs) const
{
    const double into = std::clamp(videoMs - piece.VideoStart, 0.0, piece.VideoLength);
    const double u = into / piece.VideoLength;
    switch (piece.Form) {
    case Shape::Even:
        return piece.PlaybackStart + into;
    case Shape::RampIn:
        return piece.PlaybackStart + piece.VideoLength * RampInShare(u);
    case Shape::RampOut:
        return piece.PlaybackStart + piece.VideoLength * (u - RampInShare(u));
    case Shape::Blend: {
        // The distance gone at a speed blended from the one before to the
        // one after; playback goes at the one before up to the node.
        const double v1 = piece.SpeedBefore;
        const double v2 = piece.SpeedAfter;
        const double gone = piece.VideoLength * (v1 * u + (v2 - v1) * RampInShare(u));
        // The first half of the blend, at v1, reaches the node. Until then playback runs at v1
        // from PlaybackStart; after it, it runs at v2 from the node.
        const double toNode = v1 * piece.VideoLength / 2;
        if (gone <= toNode)
            return piece.PlaybackStart + gone / v1;
        return piece.NodeMs + (gone - toNode) / v2;
    }
    }
    return piece.PlaybackStart;
}

double TimeWarp::PlaybackMs(double videoMs) const
{
    if (pieces_.empty())
        return videoMs;
    const auto after = std::upper_bound(pieces_.begin(), pieces_.end(), videoMs,
        [](double t, const Piece& piece) { return t < piece.VideoStart; });
    // Times before 0 fall on the first piece and times past the end on the last, where Within
    // clamps them.
    const Piece& piece = after == pieces_.begin() ? pieces_.front() : *(after - 1);
    return Within(piece, videoMs);
}

} // namespace lumivex
