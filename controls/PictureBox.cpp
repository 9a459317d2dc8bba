/*
 * Stores the picture with its reductions, resizing a self-sizing box to match, and range-checks
 * the zoom.
 */
#include "controls/PictureBox.h"

#include "base/Failure.h"
#include "path/NodeLimits.h"

namespace lumivex {

void PictureBox::SetPicture(PictureHandle picture, std::shared_ptr<const MipPyramid> levels)
{
    // A null picture drops the reductions and leaves the box's size unchanged.
    levels_ = picture ? std::move(levels) : nullptr;
    if (autoSize_ && picture) {
        SetWidth(picture->HolderWidth() * TwipsPerPixel);
        SetHeight(picture->HolderHeight() * TwipsPerPixel);
    }
    picture_ = std::move(picture);
}

void PictureBox::SetZoom(double zoom)
{
    // Written so that NaN fails too.
    if (!(zoom >= NodeLimits::MinZoom && zoom <= NodeLimits::MaxZoom))
        throw Failure(FailureKind::Refused, "holder zoom out of range");
    zoom_ = zoom;
}

} // namespace lumivex
