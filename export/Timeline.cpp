/*
 * Runs the pan stepper in simulated time and records every holder position, then answers frame
 * timing and interpolated positions from those records. PlayLines drives StartPan and StepPan
 * until the pan ends, stops on a fault, or passes the duration limit.
 */
#include "export/Timeline.h"

#include "base/Failure.h"
#include "path/LineSource.h"
#include "path/Stepper.h"

#include <algorithm>
#include <cmath>

namespace lumivex {

Timeline Timeline::Play(const std::string& nodeText, bool highMode)
{
    return PlayLines(FixedLines::FromText(nodeText), highMode);
}

Timeline Timeline::Play(const std::vector<std::string>& lines, bool highMode)
{
    return PlayLines(FixedLines(lines), highMode);
}

Timeline Timeline::PlayLines(const LineSource& lines, bool highMode)
{
    try {
        if (NodeCount(lines) < 2)
            throw TimelineError({PanFault::Kind::TooFewNodes, 0, PanFault::Field::None, "fewer than two nodes"});
    } catch (const Failure& failure) {
        throw TimelineError({PanFault::Kind::TooManyLines, 0, PanFault::Field::None, failure.what()});
    }

    const StepMode mode = highMode ? StepMode::High : StepMode::Normal;
    PanState state;
    const PanStart start = StartPan(state, lines, mode, PanPlace {});
    if (start.Fault)
        throw TimelineError(*start.Fault);

    Timeline timeline;
    std::int64_t time = 0;
    std::int32_t interval = *start.Interval;
    PanPlace holder = start.Place;
    timeline.ticks_.push_back({time, holder.Left, holder.Top});
    // Each tick comes one interval after the one before; an arrival begins
    // the next segment at its own interval.
    for (;;) {
        time += interval;
        // The limit is checked before stepping, so a pan that would run past it is refused rather
        // than cut short.
        if (time > MaxDurationMs)
            throw TimelineError(
                {PanFault::Kind::TooLong, state.NodeIndex, PanFault::Field::None, "longer than the limit"});
        const PanTick tick = StepPan(state, lines, mode, holder);
        holder = tick.Place;
        if (tick.Interval)
            interval = *tick.Interval;
        timeline.ticks_.push_back({time, holder.Left, holder.Top});
        // The final tick is recorded before leaving, so DurationMs is the time playback ended.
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

std::int64_t Timeline::FrameCount(int fps) const
{
    const std::int64_t scaled = DurationMs() * fps;
    // Ceiling of duration x fps / 1000, plus the frame at 0: 2500 ms at 30 fps gives (75000 + 999)
    // / 1000 + 1 = 76 frames, the last at 2500 ms.
    return (scaled + 999) / 1000 + 1;
}

double Timeline::FrameTimeMs(std::int64_t frame, int fps) const
{
    const double time = static_cast<double>(frame) * 1000.0 / fps;
    return std::min(time, static_cast<double>(DurationMs()));
}

HolderPlace Timeline::PlaceAt(double timeMs) const
{
    const auto after = std::upper_bound(ticks_.begin(), ticks_.end(), timeMs,
        [](double t, const TimelineTick& tick) { return t < static_cast<double>(tick.TimeMs); });
    if (after == ticks_.begin())
        return {ticks_.front().Left, ticks_.front().Top};
    const TimelineTick& a = *(after - 1);
    // Past the last tick, or exactly on a tick, the holder stands at that tick.
    if (after == ticks_.end() || timeMs == static_cast<double>(a.TimeMs))
        return {a.Left, a.Top};
    const TimelineTick& b = *after;
    // Linear between neighbouring ticks: a tick at 0 ms with Left 100 and one at 40 ms with Left
    // 140 give Left 110 at 10 ms (f = 0.25).
    const double f = (timeMs - static_cast<double>(a.TimeMs)) / static_cast<double>(b.TimeMs - a.TimeMs);
    return {a.Left + (static_cast<double>(b.Left) - a.Left) * f, a.Top + (static_cast<double>(b.Top) - a.Top) * f};
}

} // namespace lumivex
