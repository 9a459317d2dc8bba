#include "export/Timeline.h"

#include "controls/Control.h"
#include "controls/Failure.h"
#include "controls/FormControls.h"
#include "path/Module1.h"
#include "path/NodeLine.h"
#include "path/Path.h"

#include <algorithm>
#include <cmath>

namespace lumivex {

namespace {

TimelineTick TickOf(std::int64_t timeMs, const FormControls& c)
{
    return {timeMs, c.Picture2.Left(), c.Picture2.Top()};
}

bool SpeedGivesInterval(const std::string& line, const NodeFields& fields)
{
    try {
        return IntervalFor(ReadSpeed(line, fields.Comma1, fields.Comma2)) >= 1;
    } catch (const Failure&) {
        return false;
    }
}

bool IsPosition(const NodeFields& fields)
{
    try {
        ToTwips(fields.X);
        ToTwips(fields.Y);
        return true;
    } catch (const Failure&) {
        return false;
    }
}

// Start failed silently, as it does in the window; this only finds words for
// what stopped it, reading node 0 and node 1 as Start does.
TimelineFault WhyStartFailed(const FormControls& c)
{
    const std::string first = TextLineAt(c.Text1, 0);
    const NodeFields start = ReadPosition(first);
    if (!SpeedGivesInterval(first, start))
        return {TimelineFault::Kind::UnusableSpeed, 0};
    if (!IsPosition(start))
        return {TimelineFault::Kind::PositionOutOfRange, 0};
    const NodeFields next = ReadPosition(TextLineAt(c.Text1, 1));
    if (next.X == start.X && next.Y == start.Y)
        return {TimelineFault::Kind::SameTwice, 1};
    return {TimelineFault::Kind::PositionOutOfRange, 1};
}

bool EndedAtLastNode(const FormControls& c, const PlaybackState& s)
{
    return s.NodeIndex == s.NodeCount - 1 && s.StepCount > 0 && c.Picture2.Left() == static_cast<float>(s.TargetX)
        && c.Picture2.Top() == static_cast<float>(s.TargetY);
}

// Playback stopped before the last node: the tick met a fault in the list.
TimelineFault WhyEndedEarly(const FormControls& c, const PlaybackState& s)
{
    // A zero-length segment leaves its step count at 0.
    if (s.StepCount == 0)
        return {TimelineFault::Kind::SameTwice, s.NodeIndex};
    const bool atTarget
        = c.Picture2.Left() == static_cast<float>(s.TargetX) && c.Picture2.Top() == static_cast<float>(s.TargetY);
    if (atTarget && s.NodeIndex < s.NodeCount - 1)
        return {TimelineFault::Kind::UnusableSpeed, s.NodeIndex};
    return {TimelineFault::Kind::PositionOutOfRange, s.NodeIndex};
}

} // namespace

Timeline Timeline::Play(const std::string& nodeText, bool highMode)
{
    FormControls c;
    PlaybackState s;
    c.Text1.SetText(nodeText);
    if (highMode)
        Command4Click(c, s);

    try {
        if (NodeCount(c) < 2)
            throw TimelineError({TimelineFault::Kind::TooFewNodes, 0});
    } catch (const Failure&) {
        throw TimelineError({TimelineFault::Kind::TooManyLines, 0});
    }

    Start(c, s);
    if (!c.Timer1.Enabled())
        throw TimelineError(WhyStartFailed(c));

    Timeline timeline;
    std::int64_t time = 0;
    timeline.ticks_.push_back(TickOf(time, c));
    // Each tick comes one interval after the one before; an arrival re-arms
    // the timer, so the interval read here is always the one in force.
    while (c.Timer1.Enabled()) {
        time += c.Timer1.Interval();
        if (time > MaxDurationMs)
            throw TimelineError({TimelineFault::Kind::TooLong, s.NodeIndex});
        Timer1Timer(c, s);
        timeline.ticks_.push_back(TickOf(time, c));
    }
    if (!EndedAtLastNode(c, s)) {
        timeline.endedEarly_ = true;
        timeline.earlyEnd_ = WhyEndedEarly(c, s);
    }
    return timeline;
}

std::int64_t Timeline::FrameCount(int fps) const
{
    const std::int64_t scaled = DurationMs() * fps;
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
    if (after == ticks_.end() || timeMs == static_cast<double>(a.TimeMs))
        return {a.Left, a.Top};
    const TimelineTick& b = *after;
    const double f = (timeMs - static_cast<double>(a.TimeMs)) / static_cast<double>(b.TimeMs - a.TimeMs);
    return {a.Left + (static_cast<double>(b.Left) - a.Left) * f, a.Top + (static_cast<double>(b.Top) - a.Top) * f};
}

} // namespace lumivex
