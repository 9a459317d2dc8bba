#pragma once

#include "controls/Picture.h"
#include "controls/Units.h"
#include "picture/PictureRegion.h"

#include <functional>
#include <string>

namespace lumivex {

struct FormControls;
struct PlaybackState;

// Decodes the picture file at a path; throws Failure when it cannot.
using PictureDecoder = std::function<PictureHandle(const std::string& path)>;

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

// Decodes the part of a picture file the holder can ever show; throws Failure
// when it cannot.
PictureHandle DecodeHolderPicture(const std::string& path);

void Drive1Change(FormControls& c, const std::string& currentDirectory);
void Dir1Change(FormControls& c);

// Loads the picked file into the holder at the frame's corner and resets the
// node list and playback. A picture that cannot be decoded changes nothing
// but the window caption, which says so.
void File1Click(FormControls& c, PlaybackState& s, const PictureDecoder& decode);

} // namespace lumivex
