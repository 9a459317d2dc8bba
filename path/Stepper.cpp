#include "path/Stepper.h"

#include "base/Failure.h"
#include "path/NodeLine.h"
#include "path/NumericText.h"

#include <cmath>
#include <utility>

namespace lumivex {

namespace {

using Kind = PanFault::Kind;
using Field = PanFault::Field;

// A fault that ends the start or the tick; caught where they return.
struct Halt {
    PanFault Fault;
};

[[noreturn]] void Stop(Kind kind, int node, Field field, std::string reason)
{
    throw Halt {PanFault {kind, node, field, std::move(reason)}};
}

// Runs one of the checked helpers; a failure becomes the fault given.
template <class Work> auto Checked(Kind kind, int node, Field field, Work work)
{
    try {
        return work();
    } catch (const Failure& failure) {
        Stop(kind, node, field, failure.what());
    }
}

double Distance(double dx, double dy)
{
    return std::sqrt(dx * dx + dy * dy);
}

// The field of a node that is no position, if either is not.
Field FieldOutOfRange(double x, double y)
{
    if (!IsPosition(x))
        return Field::X;
    if (!IsPosition(y))
        return Field::Y;
    return Field::None;
}

// A segment without length: the same place twice, or two places so near that
// their distance rounds to zero.
Kind NoLengthKind(const PanState& s)
{
    return s.StartX == s.TargetX && s.StartY == s.TargetY ? Kind::SameTwice : Kind::ZeroLength;
}

float PlaceOf(double twips, int node, Field field)
{
    return Checked(Kind::PositionOutOfRange, node, field, [&] { return ToTwips(twips); });
}

// The timer interval of the segment that leaves `node` at `speed`.
std::int32_t IntervalOf(std::optional<std::int16_t> speed, int node)
{
    if (!speed)
        Stop(Kind::UnusableSpeed, node, Field::Speed, "a speed beyond 16 bits");
    const std::int32_t interval = Checked(Kind::UnusableSpeed, node, Field::Speed, [&] { return IntervalFor(*speed); });
    if (interval < NodeLimits::MinIntervalMs)
        Stop(Kind::UnusableSpeed, node, Field::Speed, "a timer interval below 1 ms");
    return interval;
}

// Reads the next node's line and works out the step of the segment to it.
void BeginSegment(PanState& s, const LineSource& lines, StepMode mode)
{
    s.NodeIndex = Checked(Kind::TooManyLines, s.NodeIndex, Field::None, [&] { return Add16(s.NodeIndex, 1); });
    const NodeReading target = ReadNode(lines.Line(s.NodeIndex));
    s.TargetX = target.X;
    s.TargetY = target.Y;
    s.TargetSpeed = target.Speed;
    const double dx = s.TargetX - s.StartX;
    const double dy = s.TargetY - s.StartY;
    s.StepCount = Distance(dx, dy) / StepLengthOf(mode);
    // A segment too long for a 64-bit real would give a zero step: its
    // target lies beyond the range of positions.
    if (!std::isfinite(s.StepCount))
        Stop(Kind::PositionOutOfRange, s.NodeIndex, FieldOutOfRange(s.TargetX, s.TargetY), "segment too long");
    s.StepX = Checked(NoLengthKind(s), s.NodeIndex, Field::None, [&] { return Divide(dx, s.StepCount); });
    s.StepY = Divide(dy, s.StepCount);
}

} // namespace

StepPlace NextStep(const PanState& s, PanPlace holder)
{
    const double dx = s.TargetX - s.StartX;
    const double dy = s.TargetY - s.StartY;
    StepPlace place;
    if (std::fabs(dx) >= std::fabs(dy)) {
        place.Major = holder.Left + s.StepX;
        place.Left = place.Major;
        place.Top = s.StartY + Divide(dy * (place.Major - s.StartX), dx);
    } else {
        place.Major = holder.Top + s.StepY;
        place.Top = place.Major;
        place.Left = s.StartX + Divide(dx * (place.Major - s.StartY), dy);
    }
    return place;
}

PanStart StartPan(PanState& s, const LineSource& lines, StepMode mode, PanPlace holder)
{
    PanStart out;
    out.Place = holder;
    s.NodeIndex = 0;
    try {
        s.NodeCount = Checked(Kind::TooManyLines, 0, Field::None, [&] { return NodeCount(lines); });
        const NodeReading start = ReadNode(lines.Line(0));
        s.StartX = start.X;
        s.StartY = start.Y;
        out.Interval = IntervalOf(start.Speed, 0);
        out.Place.Left = PlaceOf(s.StartX, 0, Field::X);
        out.Place.Top = PlaceOf(s.StartY, 0, Field::Y);
        BeginSegment(s, lines, mode);
    } catch (const Halt& halt) {
        out.Fault = halt.Fault;
    }
    return out;
}

PanTick StepPan(PanState& s, const LineSource& lines, StepMode mode, PanPlace holder)
{
    PanTick out;
    out.Place = holder;
    try {
        const double remaining = Distance(s.TargetX - holder.Left, s.TargetY - holder.Top);
        if (remaining >= StepLengthOf(mode)) {
            // One step along the segment, so that the holder never drifts off the line.
            const StepPlace next
                = Checked(NoLengthKind(s), s.NodeIndex, Field::None, [&] { return NextStep(s, holder); });
            s.MajorCoord = next.Major;
            // Both coordinates are checked before either moves: a fault never
            // leaves the holder half-way through a step.
            const Field far = FieldOutOfRange(s.TargetX, s.TargetY);
            const float left = PlaceOf(next.Left, s.NodeIndex, far);
            const float top = PlaceOf(next.Top, s.NodeIndex, far);
            // Far from the frame a step can be lost in rounding to a 32-bit
            // place; the holder would then stand still for ever.
            if (left == holder.Left && top == holder.Top)
                Stop(Kind::StepLost, s.NodeIndex, Field::None, "the step does not move the holder");
            out.Place = {left, top};
            out.Remaining = Distance(s.TargetX - left, s.TargetY - top);
            out.What = PanTick::Outcome::Moved;
            return out;
        }
        out.Place.Left = PlaceOf(s.TargetX, s.NodeIndex, Field::X);
        out.Place.Top = PlaceOf(s.TargetY, s.NodeIndex, Field::Y);
        if (s.NodeIndex < s.NodeCount - 1) {
            s.StartX = s.TargetX;
            s.StartY = s.TargetY;
            out.Interval = IntervalOf(s.TargetSpeed, s.NodeIndex);
            BeginSegment(s, lines, mode);
            out.What = PanTick::Outcome::NextSegment;
        } else {
            out.What = PanTick::Outcome::Ended;
        }
    } catch (const Halt& halt) {
        out.What = PanTick::Outcome::Stopped;
        out.Fault = halt.Fault;
    }
    return out;
}

} // namespace lumivex
