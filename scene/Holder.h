#pragma once

// The picture holder's rules that the window and the export share: its size
// limits, the size a large picture is fitted to, how a picture file is
// decoded for it, and the size the holder takes for a loaded picture.

#include "base/Picture.h"
#include "base/Units.h"
#include "picture/PictureRegion.h"

#include <string>

namespace lumivex {

// What a load does with a picture larger than the holder's limits: show its
// top-left part at full detail, or the whole picture scaled down.
enum class LargePicture { ShowPart, ShowWhole };

// Holder size limits after loading, in twips: a larger picture shows only its
// top-left part.
inline constexpr float HolderWidthLimit = 20505; // 1367 pixels
inline constexpr float HolderWidthCut = 18570; // 1238 pixels
inline constexpr float HolderHeightLimit = 22020; // 1468 pixels
inline constexpr float HolderHeightCut = 17910; // 1194 pixels

// The same limits in pixels, as the decoder takes them: it decodes only what
// the holder can ever show.
inline constexpr ShownLimits HolderShownLimits {static_cast<int>(HolderWidthLimit / TwipsPerPixel),
    static_cast<int>(HolderWidthCut / TwipsPerPixel), static_cast<int>(HolderHeightLimit / TwipsPerPixel),
    static_cast<int>(HolderHeightCut / TwipsPerPixel)};
static_assert(HolderShownLimits.WidthLimit == 1367 && HolderShownLimits.WidthCut == 1238
    && HolderShownLimits.HeightLimit == 1468 && HolderShownLimits.HeightCut == 1194);

// The size in pixels the holder shows a picture of this upright size at when
// large pictures are shown whole: its own size when the holder would not cut
// it (at most HolderWidthLimit x HolderHeightLimit twips), else scaled down
// keeping its aspect to the largest size that fits HolderWidthCut x
// HolderHeightCut twips, each side rounded to the nearest pixel and at least
// 1. The scale follows from the sizes (Picture::ScaleX/ScaleY once loaded).
struct FittedSize {
    int Width = 0;
    int Height = 0;
    bool Fitted = false;
};
FittedSize FittedHolderSize(int uprightWidth, int uprightHeight);

// Decodes the part of a picture file the holder can ever show, or the whole
// picture scaled down to its FittedHolderSize; throws Failure when it cannot.
PictureHandle DecodeHolderPicture(const std::string& path, LargePicture large = LargePicture::ShowPart);

// The holder's size in twips once it holds `picture`: the picture's size
// (its fitted size when fitted), each side cut to HolderWidthCut /
// HolderHeightCut when beyond its limit.
struct HolderTwips {
    float Width = 0;
    float Height = 0;
};
HolderTwips HolderSizeFor(const Picture& picture);

} // namespace lumivex
