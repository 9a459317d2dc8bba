#include "base/Failure.h"
#include "controls/FormControls.h"
#include "path/Module1.h"
#include "path/NodeLine.h"
#include "path/NumericText.h"
#include "path/Path.h"
#include "path/PathTexts.h"

#include <cmath>

namespace lumivex {

namespace {

double Distance(double dx, double dy)
{
    return std::sqrt(dx * dx + dy * dy);
}

void ShowRemainingDistance(FormControls& c, const PlaybackState& s)
{
    const double remaining = Distance(s.TargetX - c.Picture2.Left(), s.TargetY - c.Picture2.Top());
    c.Form1.SetCaption(RemainingDistancePrefix + RealText(WholePart(remaining / 15), 15) + RemainingDistanceSuffix);
}

// One step along the segment, so that the picture never drifts off the line.
void MoveOneStep(FormControls& c, PlaybackState& s)
{
    const StepPlace next = NextStep(c, s);
    s.MajorCoord = next.Major;
    // Both coordinates are checked before either moves: a fault never leaves
    // the picture half-way through a step.
    const float left = ToTwips(next.Left);
    const float top = ToTwips(next.Top);
    // Far from the frame a step can be lost in rounding to a 32-bit place;
    // the holder would then stand still for ever.
    if (left == c.Picture2.Left() && top == c.Picture2.Top())
        throw Failure(FailureKind::Refused, "the step does not move the holder");
    c.Picture2.SetLeft(left);
    c.Picture2.SetTop(top);
    ShowRemainingDistance(c, s);
}

void Arrive(FormControls& c, PlaybackState& s)
{
    c.Picture2.SetLeft(s.TargetX);
    c.Picture2.SetTop(s.TargetY);
    c.Timer1.SetEnabled(false);
    if (s.NodeIndex < s.NodeCount - 1) {
        s.StartX = s.TargetX;
        s.StartY = s.TargetY;
        s.Speed = ReadSpeed(s.NodeLine, s.Comma1, s.Comma2);
        c.Timer1.SetInterval(IntervalFor(s.Speed));
        BeginSegment(c, s);
    } else {
        c.Command1.SetCaption(StartCaption);
    }
}

} // namespace

StepPlace NextStep(const FormControls& c, const PlaybackState& s)
{
    const double dx = s.TargetX - s.StartX;
    const double dy = s.TargetY - s.StartY;
    StepPlace place;
    if (std::fabs(dx) >= std::fabs(dy)) {
        place.Major = c.Picture2.Left() + s.StepX;
        place.Left = place.Major;
        place.Top = s.StartY + Divide(dy * (place.Major - s.StartX), dx);
    } else {
        place.Major = c.Picture2.Top() + s.StepY;
        place.Top = place.Major;
        place.Left = s.StartX + Divide(dx * (place.Major - s.StartY), dy);
    }
    return place;
}

std::int32_t IntervalFor(std::int16_t speed)
{
    return RoundHalfEven(11 + Divide(90, speed), IntWidth::Bits32);
}

void Command1Click(FormControls& c, PlaybackState& s)
{
    if (c.Command1.Caption() == StartCaption)
        Start(c, s);
    else
        Stop(c);
}

void Start(FormControls& c, PlaybackState& s)
{
    c.Command1.SetCaption(EndCaption);
    s.NodeIndex = 0;
    c.Image1.SetVisible(false);
    // Any failure from here on ends the start silently; what was done stands.
    try {
        s.NodeCount = NodeCount(c);
        s.NodeLine = TextLineAt(c.Text1, s.NodeIndex);
        const NodeFields start = ReadPosition(s.NodeLine);
        s.StartX = start.X;
        s.Comma1 = start.Comma1;
        s.StartY = start.Y;
        s.Comma2 = start.Comma2;
        s.Speed = ReadSpeed(s.NodeLine, s.Comma1, s.Comma2);
        c.Timer1.SetInterval(IntervalFor(s.Speed));
        c.Picture2.SetLeft(s.StartX);
        c.Picture2.SetTop(s.StartY);
        BeginSegment(c, s);
    } catch (const Failure&) {
        return;
    }
}

void Stop(FormControls& c)
{
    c.Command1.SetCaption(StartCaption);
    c.Timer1.SetEnabled(false);
}

void BeginSegment(FormControls& c, PlaybackState& s)
{
    s.NodeIndex = Add16(s.NodeIndex, 1);
    s.NodeLine = TextLineAt(c.Text1, s.NodeIndex);
    const NodeFields target = ReadPosition(s.NodeLine);
    s.TargetX = target.X;
    s.Comma1 = target.Comma1;
    s.TargetY = target.Y;
    s.Comma2 = target.Comma2;
    const double dx = s.TargetX - s.StartX;
    const double dy = s.TargetY - s.StartY;
    s.StepCount = Divide(Distance(dx, dy), s.StepLength);
    // A segment too long for a 64-bit real would give a zero step: refuse it.
    if (!std::isfinite(s.StepCount))
        throw Failure(FailureKind::Refused, "segment too long");
    s.StepX = Divide(dx, s.StepCount);
    s.StepY = Divide(dy, s.StepCount);
    c.Timer1.SetEnabled(true);
}

void Timer1Timer(FormControls& c, PlaybackState& s)
{
    // A fault on the way (two equal nodes, a zero speed, an interval the timer
    // refuses) ends playback as Stop does; the picture stays where it is.
    try {
        const double remaining = Distance(s.TargetX - c.Picture2.Left(), s.TargetY - c.Picture2.Top());
        if (remaining >= s.StepLength)
            MoveOneStep(c, s);
        else
            Arrive(c, s);
    } catch (const Failure&) {
        Stop(c);
    }
}

void Command4Click(FormControls& c, PlaybackState& s)
{
    if (c.Command4.Caption() == NormalModeCaption) {
        c.Command4.SetCaption(HighModeCaption);
        s.StepLength = HighStepLength;
    } else {
        c.Command4.SetCaption(NormalModeCaption);
        s.StepLength = NormalStepLength;
    }
}

} // namespace lumivex
