#pragma once

#include <QSize>

namespace lumivex {

// The colour standard of an MP4: BT.709 (HD) from 1280 x 720 up, that is a
// width from 1280 or a height from 720, and BT.601 (SMPTE 170M) below, as
// players assume for untagged video of each size. Both limited (TV) range.
enum class VideoColour { Bt601, Bt709 };

inline VideoColour ColourOfVideo(QSize size)
{
    return size.width() >= 1280 || size.height() >= 720 ? VideoColour::Bt709 : VideoColour::Bt601;
}

} // namespace lumivex
