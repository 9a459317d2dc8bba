#pragma once

#include "path/NumericText.h"

#include <string>

namespace lumivex {

// Places and sizes go through ToTwips (path/NumericText.h): a value that is
// not a finite 32-bit real is refused.

// Place, size and visibility shared by every control. Places are relative to
// the inside of the parent, 15 twips to the pixel, and read back exactly as set.
class Control {
public:
    Control() = default;
    Control(double left, double top, double width, double height);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    float Left() const { return left_; }
    float Top() const { return top_; }
    float Width() const { return width_; }
    float Height() const { return height_; }
    void SetLeft(double value) { left_ = ToTwips(value); }
    void SetTop(double value) { top_ = ToTwips(value); }
    void SetWidth(double value) { width_ = ToTwips(value); }
    void SetHeight(double value) { height_ = ToTwips(value); }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

private:
    float left_ = 0;
    float top_ = 0;
    float width_ = 0;
    float height_ = 0;
    bool visible_ = true;
};

// A control with a caption: buttons, labels, option buttons, the window.
// Reading the caption gives the text last set; comparisons are exact.
class CaptionedControl : public Control {
public:
    using Control::Control;
    CaptionedControl(double left, double top, double width, double height, std::string caption)
        : Control(left, top, width, height)
        , caption_(std::move(caption))
    {
    }
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption) { caption_ = std::move(caption); }

private:
    std::string caption_;
};

using CommandButton = CaptionedControl;
using Label = CaptionedControl;

// One of a group of option buttons; the group keeps exactly one selected.
class OptionButton : public CaptionedControl {
public:
    using CaptionedControl::CaptionedControl;
    bool Value() const { return value_; }
    void SetValue(bool value) { value_ = value; }

private:
    bool value_ = false;
};

// A spin box: its place and the range of whole numbers it takes. The value
// it shows stands for a state kept elsewhere.
class SpinBox : public Control {
public:
    SpinBox(double left, double top, double width, double height, int min, int max)
        : Control(left, top, width, height)
        , min_(min)
        , max_(max)
    {
    }
    int Min() const { return min_; }
    int Max() const { return max_; }

private:
    int min_;
    int max_;
};

// A check box: a caption, whether it is checked, and a tip shown while the
// pointer rests on it.
class CheckBox : public CaptionedControl {
public:
    CheckBox(double left, double top, double width, double height, std::string caption, std::string toolTip)
        : CaptionedControl(left, top, width, height, std::move(caption))
        , toolTip_(std::move(toolTip))
    {
    }
    bool Value() const { return value_; }
    void SetValue(bool value) { value_ = value; }
    const std::string& ToolTip() const { return toolTip_; }
    void SetToolTip(std::string toolTip) { toolTip_ = std::move(toolTip); }

private:
    std::string toolTip_;
    bool value_ = false;
};

} // namespace lumivex
