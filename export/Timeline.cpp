#include "export/Timeline.h"

#include "controls/Control.h"
#include "base/Failure.h"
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

bool IsPosition(double value)
{
    try {
        ToTwips(value);
        return true;
    } catch (const Failure&) {
        return false;
    }
}

// The field of a node that is no position, if either is not.
TimelineFault::Field FieldOutOfRange(const NodeFields& fields)
{
    if (!IsPosition(fields.X))
        return TimelineFault::Field::X;
    if (!IsPosition(fields.Y))
        return TimelineFault::Field::Y;
    return TimelineFault::Field::None;
}

// A segment with no length: the same place twice, or two places so near
// that their distance rounds to zero.
TimelineFault NoLength(double startX, double startY, double targetX, double targetY, int node)
{
    if (startX == targetX && startY == targetY)
        return {TimelineFault::Kind::SameTwice, node};
    return {TimelineFault::Kind::ZeroLength, node};
}

// Start failed silently, as it does in the window; this only finds words for
// what stopped it, reading node 0 and node 1 as Start does.
TimelineFault WhyStartFailed(const FormControls& c)
{
    const std::string first = TextLineAt(c.Text1, 0);
    const NodeFields start = ReadPosition(first);
    if (!SpeedGivesInterval(first, start))
        return {TimelineFault::Kind::UnusableSpeed, 0, TimelineFault::Field::Speed};
    if (const auto field = FieldOutOfRange(start); field != TimelineFault::Field::None)
        return {TimelineFault::Kind::PositionOutOfRange, 0, field};
    const NodeFields next = ReadPosition(TextLineAt(c.Text1, 1));
    // The length as playback works it out, which rounds to zero before a
    // finer formula would.
    const double dx = next.X - start.X;
    const double dy = next.Y - start.Y;
    if (std::sqrt(dx * dx + dy * dy) == 0)
        return NoLength(start.X, start.Y, next.X, next.Y, 1);
    return {TimelineFault::Kind::PositionOutOfRange, 1, FieldOutOfRange(next)};
}

bool EndedAtLastNode(const FormControls& c, const PlaybackState& s)
{
    return s.NodeIndex == s.NodeCount - 1 && s.StepCount > 0 && c.Picture2.Left() == static_cast<float>(s.TargetX)
        && c.Picture2.Top() == static_cast<float>(s.TargetY);
}

// Whether the step the tick would have taken leaves the holder where it is.
bool StepIsLost(const FormControls& c, const PlaybackState& s)
{
    try {
        const StepPlace next = NextStep(c, s);
        return ToTwips(next.Left) == c.Picture2.Left() && ToTwips(next.Top) == c.Picture2.Top();
    } catch (const Failure&) {
        return false;
    }
}

// Playback stopped before the last node: the tick met a fault in the list.
TimelineFault WhyEndedEarly(const FormControls& c, const PlaybackState& s)
{
    // A segment without length leaves its step count at 0.
    if (s.StepCount == 0)
        return NoLength(s.StartX, s.StartY, s.TargetX, s.TargetY, s.NodeIndex);
    const bool atTarget
        = c.Picture2.Left() == static_cast<float>(s.TargetX) && c.Picture2.Top() == static_cast<float>(s.TargetY);
    if (atTarget && s.NodeIndex < s.NodeCount - 1)
        return {TimelineFault::Kind::UnusableSpeed, s.NodeIndex, TimelineFault::Field::Speed};
    if (StepIsLost(c, s))
        return {TimelineFault::Kind::StepLost, s.NodeIndex};
    return {TimelineFault::Kind::PositionOutOfRange, s.NodeIndex, FieldOutOfRange(ReadPosition(s.NodeLine))};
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
