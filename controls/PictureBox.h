#pragma once

#include "controls/Control.h"
#include "base/Picture.h"
#include "base/Units.h"

#include <cstdint>
#include <memory>

namespace lumivex {

struct MipPyramid; // scene/MipPyramid.h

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
    // The picture with its reductions (their copy is the picture), which the
    // box keeps for drawing it at a zoom; none for a picture without them.
    void SetPicture(PictureHandle picture, std::shared_ptr<const MipPyramid> levels = nullptr);
    const std::shared_ptr<const MipPyramid>& Levels() const { return levels_; }

    // The zoom the box is drawn at about its parent's centre: its place
    // (Left, Top) stays where its corner lies at zoom 1, and the rectangle
    // drawn follows from place, size and zoom. A zoom outside
    // NodeLimits::MinZoom .. MaxZoom is refused with a failure.
    double Zoom() const { return zoom_; }
    void SetZoom(double zoom);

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
    std::shared_ptr<const MipPyramid> levels_;
    double zoom_ = 1;
};

// An image control: a small fixed picture that can be hidden and shown.
using ImageControl = Control;

} // namespace lumivex
