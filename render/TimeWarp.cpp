#include "render/TimeWarp.h"

#include <algorithm>

namespace lumivex {

namespace {

// Playback covered by a ramp from rest at u of its length: the integral of
// the speed 3u^2 - 2u^3, so half the ramp's length at its end.
double RampInShare(double u)
{
    return u * u * u - u * u * u * u / 2;
}

// A leg on the paced time line (see TimeWarp::Pace).
struct PacedLeg {
    double StartMs = 0;
    double EndMs = 0;
    std::int32_t IntervalMs = 0;
    bool Hold = false;
};

double LengthOf(const PacedLeg& leg)
{
    return leg.EndMs - leg.StartMs;
}

} // namespace

TimeWarp::TimeWarp(const std::vector<TimelineLeg>& given, Easing easing)
{
    if (easing == Easing::Off)
        return;
    // Each move's last interval shortened to its share of a step.
    std::vector<PacedLeg> legs;
    double paced = 0;
    for (const TimelineLeg& leg : given) {
        const auto start = static_cast<double>(leg.StartMs);
        const auto end = static_cast<double>(leg.EndMs);
        const double last = leg.Hold ? 0 : std::min<double>(leg.IntervalMs, end - start);
        const double share = std::clamp(leg.LastStepShare, 0.0, 1.0);
        const double even = end - start - last;
        pace_.push_back({paced, paced + even, start, start + even});
        pace_.push_back({paced + even, paced + even + last * share, start + even, end});
        legs.push_back({paced, paced + even + last * share, leg.IntervalMs, leg.Hold});
        paced += even + last * share;
    }
    std::size_t first = 0;
    while (first < legs.size()) {
        if (legs[first].Hold) {
            Add(Shape::Even, LengthOf(legs[first]), legs[first].StartMs);
            ++first;
            continue;
        }
        // A run of moves, up to the next hold or the end.
        std::size_t end = first;
        while (end < legs.size() && !legs[end].Hold)
            ++end;
        const double rampIn = std::min(LongestEaseMs, LengthOf(legs[first]) / 2);
        const double rampOut = std::min(LongestEaseMs, LengthOf(legs[end - 1]) / 2);
        double at = legs[first].StartMs;
        Add(Shape::RampIn, rampIn, at);
        at += rampIn / 2;
        for (std::size_t k = first; easing == Easing::Nodes && k + 1 < end; ++k) {
            const PacedLeg& before = legs[k];
            const PacedLeg& after = legs[k + 1];
            if (before.IntervalMs == after.IntervalMs)
                continue;
            const double node = before.EndMs;
            const double blend = std::min({LongestEaseMs, LengthOf(before) / 2, LengthOf(after) / 2});
            Add(Shape::Even, node - blend / 2 - at, at);
            Add(Shape::Blend, blend, node - blend / 2);
            Piece& piece = pieces_.back();
            piece.NodeMs = node;
            piece.SpeedBefore = 1.0 / before.IntervalMs;
            piece.SpeedAfter = 1.0 / after.IntervalMs;
            at = node + blend / 2;
        }
        const double last = legs[end - 1].EndMs;
        Add(Shape::Even, last - rampOut / 2 - at, at);
        Add(Shape::RampOut, rampOut, last - rampOut / 2);
        first = end;
    }
}

void TimeWarp::Add(Shape form, double videoLength, double playbackStart)
{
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
        const double toNode = v1 * piece.VideoLength / 2;
        if (gone <= toNode)
            return piece.PlaybackStart + gone / v1;
        return piece.NodeMs + (gone - toNode) / v2;
    }
    }
    return piece.PlaybackStart;
}

double TimeWarp::RealMs(double pacedMs) const
{
    // The last stretch that starts at or before the time: an interval shrunk
    // to nothing (a step that goes nothing) is passed at once.
    const auto after = std::upper_bound(
        pace_.begin(), pace_.end(), pacedMs, [](double t, const Pace& pace) { return t < pace.PacedStart; });
    const Pace& pace = after == pace_.begin() ? pace_.front() : *(after - 1);
    const double length = pace.PacedEnd - pace.PacedStart;
    if (!(length > 0))
        return pace.RealEnd;
    const double f = std::clamp((pacedMs - pace.PacedStart) / length, 0.0, 1.0);
    return pace.RealStart + (pace.RealEnd - pace.RealStart) * f;
}

double TimeWarp::PlaybackMs(double videoMs) const
{
    if (pieces_.empty())
        return videoMs;
    const auto after = std::upper_bound(pieces_.begin(), pieces_.end(), videoMs,
        [](double t, const Piece& piece) { return t < piece.VideoStart; });
    const Piece& piece = after == pieces_.begin() ? pieces_.front() : *(after - 1);
    return RealMs(Within(piece, videoMs));
}

} // namespace lumivex
