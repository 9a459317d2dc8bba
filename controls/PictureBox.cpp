#include "controls/PictureBox.h"

namespace lumivex {

void PictureBox::SetPicture(PictureHandle picture)
{
    if (autoSize_ && picture) {
        SetWidth(picture->HolderWidth() * TwipsPerPixel);
        SetHeight(picture->HolderHeight() * TwipsPerPixel);
    }
    picture_ = std::move(picture);
}

} // namespace lumivex
