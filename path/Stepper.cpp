#include "path/Stepper.h"

#include "base/Failure.h"
#include "base/Units.h"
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

// A segment without length: the same place (and zoom) twice, or two places so
// near that their distance rounds to zero.
Kind NoLengthKind(const PanState& s)
{
    return s.Start == s.Target ? Kind::SameTwice
                                                                                          : Kind::ZeroLength;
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

double ZoomOf(const NodeReading& reading, int node)
{
    if (reading.UnusableZoom)
        Stop(Kind::UnusableZoom, node, Field::Zoom, "a zoom outside the range a node allows");
    return reading.Place.Zoom;
}

std::int32_t PauseOf(std::optional<std::int32_t> pause, int node)
{
    if (!pause)
        Stop(Kind::UnusablePause, node, Field::Pause, "a pause that is no time a node allows");
    return *pause;
}

// A zooming segment's centre and length, from the frame as it is now.
void BeginZoom(PanState& s, PanFrame frame)
{
    s.Centre = CentreOf(frame);
    s.Length = ZoomPathOf(s).LengthInPixels(frame.Width, frame.Height);
    if (!std::isfinite(s.Length))
        Stop(Kind::PositionOutOfRange, s.NodeIndex, FieldOutOfRange(s.Target.X, s.Target.Y), "segment too long");
    if (s.Length == 0)
        Stop(NoLengthKind(s), s.NodeIndex, Field::None, "a segment without length");
}

// Reads the next node's line and works out the step of the segment to it.
void BeginSegment(PanState& s, const LineSource& lines, StepMode mode, PanFrame frame)
{
    s.NodeIndex = Checked(Kind::TooManyLines, s.NodeIndex, Field::None, [&] { return Add16(s.NodeIndex, 1); });
    const NodeReading target = ReadNode(lines.Line(s.NodeIndex));
    s.Target.X = target.Place.X;
    s.Target.Y = target.Place.Y;
    s.TargetSpeed = target.Speed;
    s.Target.Zoom = ZoomOf(target, s.NodeIndex);
    s.TargetPause = PauseOf(target.Pause, s.NodeIndex);
    s.Progress = 0;
    if (Zooms(s)) {
        BeginZoom(s, frame);
        return;
    }
    const double dx = s.Target.X - s.Start.X;
    const double dy = s.Target.Y - s.Start.Y;
    s.StepCount = Distance(dx, dy) / StepLengthOf(mode);
    // A segment too long for a 64-bit real would give a zero step: its
    // target lies beyond the range of positions.
    if (!std::isfinite(s.StepCount))
        Stop(Kind::PositionOutOfRange, s.NodeIndex, FieldOutOfRange(s.Target.X, s.Target.Y), "segment too long");
    s.StepX = Checked(NoLengthKind(s), s.NodeIndex, Field::None, [&] { return Divide(dx, s.StepCount); });
    s.StepY = Divide(dy, s.StepCount);
}

// One step along a zooming segment while at least a step of its length is
// left: a whole number of pixels further, so the share gone is exact.
bool ZoomStep(PanState& s, StepMode mode, PanTick& out)
{
    const double step = StepLengthOf(mode) / TwipsPerPixel;
    if (!(s.Length - s.Progress >= step))
        return false;
    const double progress = s.Progress + step;
    const View view = ZoomPathOf(s).ViewAt(progress / s.Length);
    const Field far = FieldOutOfRange(s.Target.X, s.Target.Y);
    const float left = PlaceOf(view.X, s.NodeIndex, far);
    const float top = PlaceOf(view.Y, s.NodeIndex, far);
    s.Progress = progress;
    out.Place = {left, top, view.Zoom};
    // The caption shows whole pixels of the length left.
    out.Remaining = std::round(s.Length - s.Progress) * TwipsPerPixel;
    out.What = PanTick::Outcome::Moved;
    return true;
}

// One step along a pan segment while the target is at least a step away.
bool PanStep(PanState& s, StepMode mode, const View& holder, PanTick& out)
{
    const double remaining = Distance(s.Target.X - holder.X, s.Target.Y - holder.Y);
    if (!(remaining >= StepLengthOf(mode)))
        return false;
    // One step along the segment, so that the holder never drifts off the line.
    const View next = Checked(NoLengthKind(s), s.NodeIndex, Field::None, [&] { return NextStep(s, holder); });
    s.MajorCoord = MajorIsX(s) ? next.X : next.Y;
    // Both coordinates are checked before either moves: a fault never
    // leaves the holder half-way through a step.
    const Field far = FieldOutOfRange(s.Target.X, s.Target.Y);
    const float left = PlaceOf(next.X, s.NodeIndex, far);
    const float top = PlaceOf(next.Y, s.NodeIndex, far);
    // Far from the frame a step can be lost in rounding to a 32-bit
    // place; the holder would then stand still for ever.
    if (left == holder.X && top == holder.Y)
        Stop(Kind::StepLost, s.NodeIndex, Field::None, "the step does not move the holder");
    out.Place = {left, top};
    out.Remaining = Distance(s.Target.X - left, s.Target.Y - top);
    out.What = PanTick::Outcome::Moved;
    return true;
}

} // namespace

FrameCentre CentreOf(PanFrame frame)
{
    return {frame.Width * TwipsPerPixel / 2, frame.Height * TwipsPerPixel / 2};
}

bool Zooms(const PanState& s)
{
    return s.Start.Zoom != 1 || s.Target.Zoom != 1;
}

ZoomSegment ZoomPathOf(const PanState& s)
{
    return ZoomSegment(s.Start, s.Target, s.Centre);
}

bool MajorIsX(const PanState& s)
{
    return std::fabs(s.Target.X - s.Start.X) >= std::fabs(s.Target.Y - s.Start.Y);
}

View NextStep(const PanState& s, const View& holder)
{
    const double dx = s.Target.X - s.Start.X;
    const double dy = s.Target.Y - s.Start.Y;
    View place;
    if (MajorIsX(s)) {
        place.X = holder.X + s.StepX;
        place.Y = s.Start.Y + Divide(dy * (place.X - s.Start.X), dx);
    } else {
        place.Y = holder.Y + s.StepY;
        place.X = s.Start.X + Divide(dx * (place.Y - s.Start.Y), dy);
    }
    return place;
}

PanStart StartPan(PanState& s, const LineSource& lines, StepMode mode, const View& holder, PanFrame frame)
{
    PanStart out;
    out.Place = holder;
    s.NodeIndex = 0;
    s.Start.Zoom = 1;
    s.Target.Zoom = 1;
    s.HoldLeftMs = 0;
    try {
        s.NodeCount = Checked(Kind::TooManyLines, 0, Field::None, [&] { return NodeCount(lines); });
        const NodeReading start = ReadNode(lines.Line(0));
        s.Start.X = start.Place.X;
        s.Start.Y = start.Place.Y;
        out.Interval = IntervalOf(start.Speed, 0);
        s.IntervalMs = *out.Interval;
        out.Place.X = PlaceOf(s.Start.X, 0, Field::X);
        out.Place.Y = PlaceOf(s.Start.Y, 0, Field::Y);
        s.Start.Zoom = ZoomOf(start, 0);
        out.Place.Zoom = s.Start.Zoom;
        const std::int32_t pause = PauseOf(start.Pause, 0);
        BeginSegment(s, lines, mode, frame);
        s.HoldLeftMs = pause;
        out.HoldMs = pause;
    } catch (const Halt& halt) {
        out.Fault = halt.Fault;
    }
    return out;
}

PanTick StepPan(PanState& s, const LineSource& lines, StepMode mode, const View& holder, PanFrame frame)
{
    PanTick out;
    out.Place = holder;
    if (s.HoldLeftMs > 0) {
        s.HoldLeftMs -= s.IntervalMs;
        out.What = PanTick::Outcome::Held;
        return out;
    }
    try {
        if (Zooms(s) ? ZoomStep(s, mode, out) : PanStep(s, mode, holder, out))
            return out;
        out.Place.X = PlaceOf(s.Target.X, s.NodeIndex, Field::X);
        out.Place.Y = PlaceOf(s.Target.Y, s.NodeIndex, Field::Y);
        out.Place.Zoom = s.Target.Zoom;
        // The node's pause is used up as its hold begins, so that the
        // arrival after a hold at the last node ends the pan.
        const std::int32_t pause = std::exchange(s.TargetPause, 0);
        if (s.NodeIndex < s.NodeCount - 1) {
            s.Start = s.Target;
            out.Interval = IntervalOf(s.TargetSpeed, s.NodeIndex);
            s.IntervalMs = *out.Interval;
            BeginSegment(s, lines, mode, frame);
            out.What = PanTick::Outcome::NextSegment;
        } else {
            out.What = pause > 0 ? PanTick::Outcome::Held : PanTick::Outcome::Ended;
        }
        s.HoldLeftMs = pause;
        out.HoldMs = pause;
    } catch (const Halt& halt) {
        out.What = PanTick::Outcome::Stopped;
        out.Fault = halt.Fault;
    }
    return out;
}

} // namespace lumivex
