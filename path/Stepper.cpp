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
    return s.StartX == s.TargetX && s.StartY == s.TargetY && s.StartZoom == s.TargetZoom ? Kind::SameTwice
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

double ZoomOf(std::optional<double> zoom, int node)
{
    if (!zoom)
        Stop(Kind::UnusableZoom, node, Field::Zoom, "a zoom outside the range a node allows");
    return *zoom;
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
        Stop(Kind::PositionOutOfRange, s.NodeIndex, FieldOutOfRange(s.TargetX, s.TargetY), "segment too long");
    if (s.Length == 0)
        Stop(NoLengthKind(s), s.NodeIndex, Field::None, "a segment without length");
}

// Reads the next node's line and works out the step of the segment to it.
void BeginSegment(PanState& s, const LineSource& lines, StepMode mode, PanFrame frame)
{
    s.NodeIndex = Checked(Kind::TooManyLines, s.NodeIndex, Field::None, [&] { return Add16(s.NodeIndex, 1); });
    const NodeReading target = ReadNode(lines.Line(s.NodeIndex));
    s.TargetX = target.X;
    s.TargetY = target.Y;
    s.TargetSpeed = target.Speed;
    s.TargetZoom = ZoomOf(target.Zoom, s.NodeIndex);
    s.TargetPause = PauseOf(target.Pause, s.NodeIndex);
    s.Progress = 0;
    if (Zooms(s)) {
        BeginZoom(s, frame);
        return;
    }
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

// One step along a zooming segment while at least a step of its length is
// left: a whole number of pixels further, so the share gone is exact.
bool ZoomStep(PanState& s, StepMode mode, PanTick& out)
{
    const double step = StepLengthOf(mode) / TwipsPerPixel;
    if (!(s.Length - s.Progress >= step))
        return false;
    const double progress = s.Progress + step;
    const View view = ZoomPathOf(s).ViewAt(progress / s.Length);
    const Field far = FieldOutOfRange(s.TargetX, s.TargetY);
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
bool PanStep(PanState& s, StepMode mode, PanPlace holder, PanTick& out)
{
    const double remaining = Distance(s.TargetX - holder.Left, s.TargetY - holder.Top);
    if (!(remaining >= StepLengthOf(mode)))
        return false;
    // One step along the segment, so that the holder never drifts off the line.
    const StepPlace next = Checked(NoLengthKind(s), s.NodeIndex, Field::None, [&] { return NextStep(s, holder); });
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
    return true;
}

} // namespace

FrameCentre CentreOf(PanFrame frame)
{
    return {frame.Width * TwipsPerPixel / 2, frame.Height * TwipsPerPixel / 2};
}

bool Zooms(const PanState& s)
{
    return s.StartZoom != 1 || s.TargetZoom != 1;
}

ZoomSegment ZoomPathOf(const PanState& s)
{
    return ZoomSegment({s.StartX, s.StartY, s.StartZoom}, {s.TargetX, s.TargetY, s.TargetZoom}, s.Centre);
}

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

PanStart StartPan(PanState& s, const LineSource& lines, StepMode mode, PanPlace holder, PanFrame frame)
{
    PanStart out;
    out.Place = holder;
    s.NodeIndex = 0;
    s.StartZoom = 1;
    s.TargetZoom = 1;
    s.HoldLeftMs = 0;
    try {
        s.NodeCount = Checked(Kind::TooManyLines, 0, Field::None, [&] { return NodeCount(lines); });
        const NodeReading start = ReadNode(lines.Line(0));
        s.StartX = start.X;
        s.StartY = start.Y;
        out.Interval = IntervalOf(start.Speed, 0);
        s.IntervalMs = *out.Interval;
        out.Place.Left = PlaceOf(s.StartX, 0, Field::X);
        out.Place.Top = PlaceOf(s.StartY, 0, Field::Y);
        s.StartZoom = ZoomOf(start.Zoom, 0);
        out.Place.Zoom = s.StartZoom;
        const std::int32_t pause = PauseOf(start.Pause, 0);
        BeginSegment(s, lines, mode, frame);
        s.HoldLeftMs = pause;
        out.HoldMs = pause;
    } catch (const Halt& halt) {
        out.Fault = halt.Fault;
    }
    return out;
}

PanTick StepPan(PanState& s, const LineSource& lines, StepMode mode, PanPlace holder, PanFrame frame)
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
        out.Place.Left = PlaceOf(s.TargetX, s.NodeIndex, Field::X);
        out.Place.Top = PlaceOf(s.TargetY, s.NodeIndex, Field::Y);
        out.Place.Zoom = s.TargetZoom;
        // The node's pause is used up as its hold begins, so that the
        // arrival after a hold at the last node ends the pan.
        const std::int32_t pause = std::exchange(s.TargetPause, 0);
        if (s.NodeIndex < s.NodeCount - 1) {
            s.StartX = s.TargetX;
            s.StartY = s.TargetY;
            s.StartZoom = s.TargetZoom;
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
