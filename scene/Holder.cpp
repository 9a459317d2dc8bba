#include "scene/Holder.h"

#include "picture/PictureDecoder.h"

#include <algorithm>
#include <cstdint>

namespace lumivex {

FittedSize FittedHolderSize(int uprightWidth, int uprightHeight)
{
    const std::int64_t w = uprightWidth;
    const std::int64_t h = uprightHeight;
    if (w <= HolderShownLimits.WidthLimit && h <= HolderShownLimits.HeightLimit)
        return {uprightWidth, uprightHeight, false};
    const std::int64_t boxWidth = HolderShownLimits.WidthCut;
    const std::int64_t boxHeight = HolderShownLimits.HeightCut;
    // The side that meets the box first takes its length; the other is
    // rounded from the exact ratio in whole numbers (halves up).
    const auto rounded = [](std::int64_t side, std::int64_t num, std::int64_t den) {
        return static_cast<int>(std::max<std::int64_t>(1, (2 * side * num + den) / (2 * den)));
    };
    if (boxWidth * h <= boxHeight * w)
        return {static_cast<int>(boxWidth), rounded(h, boxWidth, w), true};
    return {rounded(w, boxHeight, h), static_cast<int>(boxHeight), true};
}

PictureHandle DecodeHolderPicture(const std::string& path, LargePicture large)
{
    if (large == LargePicture::ShowPart)
        return DecodePicture(path, HolderShownLimits);
    return DecodePicture(path, HolderShownLimits, [](int uprightWidth, int uprightHeight) {
        const FittedSize size = FittedHolderSize(uprightWidth, uprightHeight);
        return HeldSize {size.Width, size.Height, size.Fitted};
    });
}

HolderTwips HolderSizeFor(const Picture& picture)
{
    // As a holder that sizes itself to its picture takes it, in 32-bit twips.
    float width = static_cast<float>(picture.HolderWidth() * TwipsPerPixel);
    float height = static_cast<float>(picture.HolderHeight() * TwipsPerPixel);
    if (width > HolderWidthLimit)
        width = HolderWidthCut;
    if (height > HolderHeightLimit)
        height = HolderHeightCut;
    return {width, height};
}

} // namespace lumivex
