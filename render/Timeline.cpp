#include "render/Timeline.h"

#include "base/Failure.h"
#include "path/LineSource.h"
#include "path/Stepper.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lumivex {

namespace {

// How far a tick went from the one before: along its zooming segment, or
// in twips on a pan segment.
double Progress(const TimelineTick& from, const TimelineTick& to)
{
    if (to.Segment >= 0)
        return to.Along - (from.Segment == to.Segment ? from.Along : 0.0);
    return std::hypot(to.Place.X - from.Place.X, to.Place.Y - from.Place.Y);
}

// The share of a whole step that a move's last tick (the arrival, the last
// of `ticks`) went: against the step before it, when that lies in the same
// move, which began at `legStart`.
double LastStepShare(const std::vector<TimelineTick>& ticks, std::int64_t legStart)
{
    const std::size_t n = ticks.size();
    if (n < 3 || ticks[n - 3].TimeMs < legStart)
        return 1;
    const double step = Progress(ticks[n - 3], ticks[n - 2]);
    if (!(step > 0))
        return 1;
    return std::clamp(Progress(ticks[n - 2], ticks[n - 1]) / step, 0.0, 1.0);
}

// A node list that gives no pan fails with its fault.
[[noreturn]] void NoPan(PanFault fault)
{
    const std::string reason = "the node list gives no pan: " + fault.Reason;
    throw Failure(FailureKind::NodeList, reason, std::move(fault));
}

} // namespace

Timeline Timeline::Play(const PanInput& input)
{
    const FixedLines lines(input.Lines);
    const StepMode mode = input.Mode;
    const PanFrame frame = input.Frame;
    std::int16_t count = 0;
    try {
        count = NodeCount(lines);
    } catch (const Failure& failure) {
        NoPan({PanFault::Kind::TooManyLines, 0, PanFault::Field::None, failure.what()});
    }
    if (count < 2)
        NoPan({PanFault::Kind::TooFewNodes, 0, PanFault::Field::None, "fewer than two nodes"});

    PanState state;
    const PanStart start = StartPan(state, lines, mode, View {}, frame);
    if (start.Fault)
        NoPan(*start.Fault);

    Timeline timeline;
    // The zooming segment under way, an index into zoomPaths_; -1 on a pan segment.
    std::int32_t segment = -1;
    const auto begin = [&] {
        segment = -1;
        if (lumivex::Zooms(state)) {
            timeline.zoomPaths_.push_back(ZoomPathOf(state));
            segment = static_cast<std::int32_t>(timeline.zoomPaths_.size()) - 1;
        }
    };
    begin();
    std::int64_t time = 0;
    std::int32_t interval = *start.Interval;
    View holder = start.Place;
    timeline.ticks_.push_back({time, holder, segment, 0.0});
    std::int64_t legStart = 0;
    const auto endMove = [&] {
        if (time > legStart)
            timeline.legs_.push_back({legStart, time, interval, false, LastStepShare(timeline.ticks_, legStart)});
        legStart = time;
    };
    // A hold at the place just reached lasts exactly its pause: one tick
    // more, the pause later, instead of the stepper's whole intervals.
    bool held = false;
    const auto hold = [&](std::int32_t pause) {
        if (pause <= 0)
            return;
        if (time + pause > MaxDurationMs)
            NoPan({PanFault::Kind::TooLong, state.NodeIndex, PanFault::Field::None, "longer than the limit"});
        TimelineTick end = timeline.ticks_.back();
        end.TimeMs = time + pause;
        timeline.ticks_.push_back(end);
        timeline.legs_.push_back({time, time + pause, interval, true});
        time += pause;
        legStart = time;
        state.HoldLeftMs = 0;
        held = true;
    };
    hold(start.HoldMs);
    // Each tick comes one interval after the one before; an arrival begins
    // the next segment at its own interval.
    for (;;) {
        // The last node's hold ends the pan where it holds.
        const bool afterHold = std::exchange(held, false);
        time += interval;
        if (time > MaxDurationMs)
            NoPan({PanFault::Kind::TooLong, state.NodeIndex, PanFault::Field::None, "longer than the limit"});
        const PanTick tick = StepPan(state, lines, mode, holder, frame);
        if (tick.What == PanTick::Outcome::Ended && afterHold) {
            time -= interval;
            break;
        }
        const TimelineTick& before = timeline.ticks_.back();
        TimelineTick now {time, tick.Place};
        if (tick.What == PanTick::Outcome::Stopped && tick.Place == holder) {
            // The holder stays where it was: so does its path.
            now.Segment = before.Segment;
            now.Along = before.Along;
        } else if (segment >= 0) {
            // A move along the segment, or the arrival at its end.
            now.Segment = segment;
            now.Along = tick.What == PanTick::Outcome::Moved ? state.Progress / state.Length : 1.0;
        }
        holder = tick.Place;
        timeline.ticks_.push_back(now);
        if (tick.What != PanTick::Outcome::Moved)
            endMove();
        if (tick.Interval)
            interval = *tick.Interval;
        if (tick.What == PanTick::Outcome::NextSegment)
            begin();
        hold(tick.HoldMs);
        if (tick.What == PanTick::Outcome::Ended)
            break;
        if (tick.What == PanTick::Outcome::Stopped) {
            timeline.endedEarly_ = true;
            timeline.earlyEnd_ = *tick.Fault;
            break;
        }
    }
    return timeline;
}

void Timeline::Ease(Easing easing)
{
    warp_ = TimeWarp(legs_, easing);
}

void Timeline::FitDuration(double videoMs)
{
    fitMs_ = std::max(videoMs, 1.0);
}

double Timeline::PlaybackMs(double videoMs) const
{
    if (fitMs_ <= 0)
        return warp_.PlaybackMs(videoMs);
    const double eased = warp_.Identity() ? static_cast<double>(DurationMs()) : warp_.DurationMs();
    return warp_.PlaybackMs(std::clamp(videoMs, 0.0, fitMs_) * eased / fitMs_);
}

double Timeline::VideoDurationMs() const
{
    if (fitMs_ > 0)
        return fitMs_;
    return warp_.Identity() ? static_cast<double>(DurationMs()) : warp_.DurationMs();
}

// In whole numbers where the duration is: frame i is at i x Den / Num
// seconds exactly, 1001-based rates too.
std::int64_t Timeline::FrameCount(FrameRate fps) const
{
    // A fitted duration is a whole number of frames, give or take rounding.
    if (fitMs_ > 0)
        return static_cast<std::int64_t>(std::ceil(fitMs_ * fps.Num / (1000.0 * fps.Den) - 1e-6)) + 1;
    if (!warp_.Identity())
        return static_cast<std::int64_t>(std::ceil(warp_.DurationMs() * fps.Num / (1000.0 * fps.Den))) + 1;
    const std::int64_t scaled = DurationMs() * fps.Num;
    const std::int64_t step = std::int64_t {1000} * fps.Den;
    return (scaled + step - 1) / step + 1;
}

double Timeline::FrameTimeMs(std::int64_t frame, FrameRate fps) const
{
    const double time = static_cast<double>(frame) * 1000.0 * fps.Den / fps.Num;
    return std::min(time, VideoDurationMs());
}

View Timeline::PlaceOnPath(std::int32_t segment, double along) const
{
    return zoomPaths_[static_cast<std::size_t>(segment)].ViewAt(along);
}

View Timeline::PlaceOfTick(const TimelineTick& tick) const
{
    if (tick.Segment >= 0)
        return PlaceOnPath(tick.Segment, tick.Along);
    return tick.Place;
}

View Timeline::PlaceAt(double timeMs) const
{
    const auto after = std::upper_bound(ticks_.begin(), ticks_.end(), timeMs,
        [](double t, const TimelineTick& tick) { return t < static_cast<double>(tick.TimeMs); });
    if (after == ticks_.begin())
        return PlaceOfTick(ticks_.front());
    const TimelineTick& a = *(after - 1);
    if (after == ticks_.end() || timeMs == static_cast<double>(a.TimeMs))
        return PlaceOfTick(a);
    const TimelineTick& b = *after;
    const double f = (timeMs - static_cast<double>(a.TimeMs)) / static_cast<double>(b.TimeMs - a.TimeMs);
    if (b.Segment >= 0) {
        // The tick before is on the same segment, or is the node it starts at.
        const double from = a.Segment == b.Segment ? a.Along : 0.0;
        return PlaceOnPath(b.Segment, from + (b.Along - from) * f);
    }
    const View& from = a.Place;
    const View& to = b.Place;
    return {from.X + (to.X - from.X) * f, from.Y + (to.Y - from.Y) * f, from.Zoom + (to.Zoom - from.Zoom) * f};
}

} // namespace lumivex
