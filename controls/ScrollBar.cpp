/*
 * Keeps a scroll bar's value within its range. SetValue stores the value and runs the change
 * handler only on a real change, while ShowValue stores it without notifying.
 */
#include "controls/ScrollBar.h"

#include "base/Failure.h"

namespace lumivex {

ScrollBar::ScrollBar(double left, double top, double width, double height, Range range, int value)
    : Control(left, top, width, height)
    , range_(range)
    , value_(value)
{
}

void ScrollBar::SetValue(int value)
{
    if (value < range_.Min || value > range_.Max)
        throw Failure(FailureKind::Refused, "scroll bar value out of range");
    // Returning before the handler on an equal value means a handler that writes the current value
    // back cannot recurse.
    if (value == value_)
        return;
    value_ = value;
    if (onChange_)
        onChange_();
}

void ScrollBar::ShowValue(int value)
{
    if (value < range_.Min || value > range_.Max)
        throw Failure(FailureKind::Refused, "scroll bar value out of range");
    value_ = value;
}

} // namespace lumivex
