#pragma once

#include "controls/Control.h"
#include "base/Picture.h"
#include "base/Units.h"

#include <cstdint>

namespace lumivex {

// A picture box: a picture drawn from its corner over its back colour, and a
// parent that clips its children. Giving it a picture when it sizes itself to
// its picture sets its size to the picture's (pixels x 15 twips).
class PictureBox : public Control {
public:
    PictureBox(double left, double top, double width, double height, std::uint32_t backColor, bool autoSize)
        : Control(left, top, width, height)
        , backColor_(backColor)
        , autoSize_(autoSize)
    {
    }

    std::uint32_t BackColor() const { return backColor_; }
    const PictureHandle& GetPicture() const { return picture_; }
    void SetPicture(PictureHandle picture);

    // The drag operation of the box: begun by a press, anchored by the first
    // drag-over, ended by the release.
    enum class Drag { None, Begun, Anchored };
    Drag DragState() const { return drag_; }
    void SetDragState(Drag state) { drag_ = state; }

private:
    Drag drag_ = Drag::None;
    std::uint32_t backColor_;
    bool autoSize_;
    PictureHandle picture_;
};

// An image control: a small fixed picture that can be hidden and shown.
using ImageControl = Control;

} // namespace lumivex
