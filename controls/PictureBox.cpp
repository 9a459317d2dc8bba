#include "controls/PictureBox.h"

namespace lumivex {

void PictureBox::SetPicture(PictureHandle picture)
{
    if (autoSize_ && picture) {
        SetWidth(picture->FullWidth * TwipsPerPixel);
        SetHeight(picture->FullHeight * TwipsPerPixel);
    }
    picture_ = std::move(picture);
}

} // namespace lumivex
