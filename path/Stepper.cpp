#include "path/Stepper.h"

#include "base/Failure.h"
#include "base/Units.h"
#include "path/NodeLine.h"
#include "path/NumericText.h"

#include <cmath>
#include <optional>
#include <utility>

namespace lumivex {

namespace {

using Kind = PanFault::Kind;
using Field = PanFault::Field;

// A fault that ends the start or the tick, or none: each step below that
// can meet one returns it, and its caller passes it on; the start and the
// tick return it in their outcome.
using Fault = std::optional<PanFault>;

Fault Stop(Kind kind, int node, Field field, std::string reason)
{
    return PanFault {kind, node, field, std::move(reason)};
}

// Runs one of the checked helpers into `result`; its failure becomes the
// fault given, and `result` stays as it was.
template <class T, class Work> Fault Checked(Kind kind, int node, Field field, T& result, Work work)
{
    try {
        result = work();
        return std::nullopt;
    } catch (const Failure& failure) {
        return Stop(kind, node, field, failure.what());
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
    return s.Start == s.Target ? Kind::SameTwice : Kind::ZeroLength;
}

// A place in twips as the holder takes it, into `place`.
Fault PlaceOf(double twips, int node, Field field, float& place)
{
    return Checked(Kind::PositionOutOfRange, node, field, place, [&] { return ToTwips(twips); });
}

// The timer interval of the segment that leaves `node` at `speed`.
Fault IntervalOf(std::optional<std::int16_t> speed, int node, std::int32_t& interval)
{
    if (!speed)
        return Stop(Kind::UnusableSpeed, node, Field::Speed, "a speed beyond 16 bits");
    std::int32_t found = 0;
    if (Fault fault = Checked(Kind::UnusableSpeed, node, Field::Speed, found, [&] { return IntervalFor(*speed); }))
        return fault;
    if (found < NodeLimits::MinIntervalMs)
        return Stop(Kind::UnusableSpeed, node, Field::Speed, "a timer interval below 1 ms");
    interval = found;
    return std::nullopt;
}

Fault ZoomOf(const NodeReading& reading, int node, double& result)
{
    if (reading.UnusableZoom)
        return Stop(Kind::UnusableZoom, node, Field::Zoom, "a zoom outside the range a node allows");
    result = reading.Place.Zoom;
    return std::nullopt;
}

Fault PauseOf(std::optional<std::int32_t> pause, int node, std::int32_t& result)
{
    if (!pause)
        return Stop(Kind::UnusablePause, node, Field::Pause, "a pause that is no time a node allows");
    result = *pause;
    return std::nullopt;
}

// A zooming segment's centre and length, from the frame as it is now.
Fault BeginZoom(PanState& s, PanFrame frame)
{
    s.Centre = CentreOf(frame);
    s.Length = ZoomPathOf(s).LengthInPixels(frame.Width, frame.Height);
    if (!std::isfinite(s.Length))
        return Stop(Kind::PositionOutOfRange, s.NodeIndex, FieldOutOfRange(s.Target.X, s.Target.Y), "segment too long");
    if (s.Length == 0)
        return Stop(NoLengthKind(s), s.NodeIndex, Field::None, "a segment without length");
    return std::nullopt;
}

// Reads the next node's line and works out the step of the segment to it.
Fault BeginSegment(PanState& s, const LineSource& lines, StepMode mode, PanFrame frame)
{
    if (Fault fault
        = Checked(Kind::TooManyLines, s.NodeIndex, Field::None, s.NodeIndex, [&] { return Add16(s.NodeIndex, 1); }))
        return fault;
    const NodeReading target = ReadNode(lines.Line(s.NodeIndex));
    s.Target.X = target.Place.X;
    s.Target.Y = target.Place.Y;
    s.TargetSpeed = target.Speed;
    if (Fault fault = ZoomOf(target, s.NodeIndex, s.Target.Zoom))
        return fault;
    if (Fault fault = PauseOf(target.Pause, s.NodeIndex, s.TargetPause))
        return fault;
    s.Progress = 0;
    if (Zooms(s))
        return BeginZoom(s, frame);
    const double dx = s.Target.X - s.Start.X;
    const double dy = s.Target.Y - s.Start.Y;
    s.StepCount = Distance(dx, dy) / StepLengthOf(mode);
    // A segment too long for a 64-bit real would give a zero step: its
    // target lies beyond the range of positions.
    if (!std::isfinite(s.StepCount))
        return Stop(Kind::PositionOutOfRange, s.NodeIndex, FieldOutOfRange(s.Target.X, s.Target.Y), "segment too long");
    if (Fault fault
        = Checked(NoLengthKind(s), s.NodeIndex, Field::None, s.StepX, [&] { return Divide(dx, s.StepCount); }))
        return fault;
    s.StepY = Divide(dy, s.StepCount);
    return std::nullopt;
}

// A tick that a fault ends: the holder stays at the tick's place.
void EndAt(PanTick& out, PanFault fault)
{
    out.What = PanTick::Outcome::Stopped;
    out.Fault = std::move(fault);
}

// The holder's place for a view of the current segment, both coordinates
// checked before either is kept: a fault never leaves the holder half-way.
Fault PlacesOf(const View& view, const PanState& s, float& left, float& top)
{
    const Field far = FieldOutOfRange(s.Target.X, s.Target.Y);
    if (Fault fault = PlaceOf(view.X, s.NodeIndex, far, left))
        return fault;
    return PlaceOf(view.Y, s.NodeIndex, far, top);
}

// One step along a zooming segment while at least a step of its length is
// left: a whole number of pixels further, so the share gone is exact.
// Returns whether the tick is done: a step, or a fault that ends the pan.
bool ZoomStep(PanState& s, StepMode mode, PanTick& out)
{
    const double step = StepLengthOf(mode) / TwipsPerPixel;
    if (!(s.Length - s.Progress >= step))
        return false;
    const double progress = s.Progress + step;
    const View view = ZoomPathOf(s).ViewAt(progress / s.Length);
    float left = 0;
    float top = 0;
    if (Fault fault = PlacesOf(view, s, left, top)) {
        EndAt(out, std::move(*fault));
        return true;
    }
    s.Progress = progress;
    out.Place = {left, top, view.Zoom};
    // The caption shows whole pixels of the length left.
    out.Remaining = std::round(s.Length - s.Progress) * TwipsPerPixel;
    out.What = PanTick::Outcome::Moved;
    return true;
}

// One step along a pan segment while the target is at least a step away.
// Returns whether the tick is done: a step, or a fault that ends the pan.
bool PanStep(PanState& s, StepMode mode, const View& holder, PanTick& out)
{
    const double remaining = Distance(s.Target.X - holder.X, s.Target.Y - holder.Y);
    if (!(remaining >= StepLengthOf(mode)))
        return false;
    // One step along the segment, so that the holder never drifts off the line.
    View next;
    if (Fault fault = Checked(NoLengthKind(s), s.NodeIndex, Field::None, next, [&] { return NextStep(s, holder); })) {
        EndAt(out, std::move(*fault));
        return true;
    }
    s.MajorCoord = MajorIsX(s) ? next.X : next.Y;
    float left = 0;
    float top = 0;
    Fault fault = PlacesOf(next, s, left, top);
    // Far from the frame a step can be lost in rounding to a 32-bit
    // place; the holder would then stand still for ever.
    if (!fault && left == holder.X && top == holder.Y)
        fault = Stop(Kind::StepLost, s.NodeIndex, Field::None, "the step does not move the holder");
    if (fault) {
        EndAt(out, std::move(*fault));
        return true;
    }
    out.Place = {left, top};
    out.Remaining = Distance(s.Target.X - left, s.Target.Y - top);
    out.What = PanTick::Outcome::Moved;
    return true;
}

// Node 0's place, zoom and pause, and the segment to node 1 begun: the
// start's work, writing into `out` as far as it gets.
Fault StartAt(PanState& s, const LineSource& lines, StepMode mode, PanFrame frame, PanStart& out)
{
    if (Fault fault = Checked(Kind::TooManyLines, 0, Field::None, s.NodeCount, [&] { return NodeCount(lines); }))
        return fault;
    const NodeReading start = ReadNode(lines.Line(0));
    s.Start.X = start.Place.X;
    s.Start.Y = start.Place.Y;
    std::int32_t interval = 0;
    if (Fault fault = IntervalOf(start.Speed, 0, interval))
        return fault;
    out.Interval = interval;
    s.IntervalMs = interval;
    float left = 0;
    float top = 0;
    if (Fault fault = PlaceOf(s.Start.X, 0, Field::X, left))
        return fault;
    out.Place.X = left;
    if (Fault fault = PlaceOf(s.Start.Y, 0, Field::Y, top))
        return fault;
    out.Place.Y = top;
    if (Fault fault = ZoomOf(start, 0, s.Start.Zoom))
        return fault;
    out.Place.Zoom = s.Start.Zoom;
    std::int32_t pause = 0;
    if (Fault fault = PauseOf(start.Pause, 0, pause))
        return fault;
    if (Fault fault = BeginSegment(s, lines, mode, frame))
        return fault;
    s.HoldLeftMs = pause;
    out.HoldMs = pause;
    return std::nullopt;
}

// The arrival at the target node: the holder at its place, and then its
// hold, the next segment begun, or the pan's end; writes into `out` as far
// as it gets.
Fault Arrive(PanState& s, const LineSource& lines, StepMode mode, PanFrame frame, PanTick& out)
{
    float left = 0;
    float top = 0;
    if (Fault fault = PlaceOf(s.Target.X, s.NodeIndex, Field::X, left))
        return fault;
    out.Place.X = left;
    if (Fault fault = PlaceOf(s.Target.Y, s.NodeIndex, Field::Y, top))
        return fault;
    out.Place.Y = top;
    out.Place.Zoom = s.Target.Zoom;
    // The node's pause is used up as its hold begins, so that the
    // arrival after a hold at the last node ends the pan.
    const std::int32_t pause = std::exchange(s.TargetPause, 0);
    if (s.NodeIndex < s.NodeCount - 1) {
        s.Start = s.Target;
        std::int32_t interval = 0;
        if (Fault fault = IntervalOf(s.TargetSpeed, s.NodeIndex, interval))
            return fault;
        out.Interval = interval;
        s.IntervalMs = interval;
        if (Fault fault = BeginSegment(s, lines, mode, frame))
            return fault;
        out.What = PanTick::Outcome::NextSegment;
    } else {
        out.What = pause > 0 ? PanTick::Outcome::Held : PanTick::Outcome::Ended;
    }
    s.HoldLeftMs = pause;
    out.HoldMs = pause;
    return std::nullopt;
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
    out.Fault = StartAt(s, lines, mode, frame, out);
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
    if (Zooms(s) ? ZoomStep(s, mode, out) : PanStep(s, mode, holder, out))
        return out;
    if (Fault fault = Arrive(s, lines, mode, frame, out))
        EndAt(out, std::move(*fault));
    return out;
}

} // namespace lumivex
