#pragma once

#include "controls/Control.h"

#include <functional>

namespace lumivex {

// A scroll bar with an integer value between a minimum and a maximum.
// Changing the value runs the change handler at once, before SetValue
// returns; setting the value it already holds runs nothing; a value outside
// the range is refused with a failure.
class ScrollBar : public Control {
public:
    struct Range {
        int Min = 0;
        int Max = 32767;
        int SmallChange = 1;
        int LargeChange = 1;
    };

    ScrollBar(double left, double top, double width, double height, Range range, int value);

    int Value() const { return value_; }
    int Min() const { return range_.Min; }
    int Max() const { return range_.Max; }
    int SmallChange() const { return range_.SmallChange; }
    int LargeChange() const { return range_.LargeChange; }

    void SetValue(int value);
    // Shows the value that stands for a state already set otherwise: the
    // change handler does not run. Refused as SetValue refuses.
    void ShowValue(int value);
    void OnChange(std::function<void()> handler) { onChange_ = std::move(handler); }

private:
    Range range_;
    int value_;
    std::function<void()> onChange_;
};

} // namespace lumivex
