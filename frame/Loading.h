#pragma once

#include "base/Picture.h"
#include "base/Units.h"
#include "picture/PictureRegion.h"

#include <functional>
#include <string>
#include <vector>

namespace lumivex {

struct FormControls;
struct Volume;

// What loading keeps beside the controls: the full path of the picture last
// asked for (also when it did not load; the caption names it).
struct LoadingState {
    std::string PicturePath;
};

// What a load does with a picture larger than the holder's limits: show its
// top-left part at full detail, or the whole picture scaled down.
enum class LargePicture { ShowPart, ShowWhole };

// Decodes the picture file at a path; throws Failure when it cannot.
using PictureDecoder = std::function<PictureHandle(const std::string& path, LargePicture large)>;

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
// 1. Scale is the factor applied (holder pixels per picture pixel), 1 for a
// picture that fits.
struct FittedSize {
    int Width = 0;
    int Height = 0;
    double Scale = 1.0;
    bool Fitted = false;
};
FittedSize FittedHolderSize(int uprightWidth, int uprightHeight);

// Decodes the part of a picture file the holder can ever show, or the whole
// picture scaled down to its FittedHolderSize; throws Failure when it cannot.
PictureHandle DecodeHolderPicture(const std::string& path, LargePicture large = LargePicture::ShowPart);

void Drive1Change(FormControls& c, const std::string& currentDirectory);
// Reads the new directory's rows and files into the lists.
void Dir1Change(FormControls& c);

// The drives of the mounted volumes; the picked drive stays.
void VolumesChange(FormControls& c, const std::vector<Volume>& volumes);

// A folder changed on disk: the lists that show it read it again. The
// directory picked, the file picked and the loaded picture stay.
void FolderChange(FormControls& c, const std::string& folder);

// Loads the picked file into the holder at the frame's corner and resets the
// node list and the speed; while Check1 is checked a large picture is shown
// whole. A picture that cannot be decoded changes nothing
// but the window caption, which says so. Returns whether it loaded: the
// caller then stops playback.
bool File1Click(FormControls& c, LoadingState& s, const PictureDecoder& decode);

// Loads the picture at `path` (relative to `currentDirectory`) as a click on
// it in the file list would: the lists move to its folder, pick it and load
// it. When its folder does not exist, the lists stay and the load fails.
bool OpenPicture(FormControls& c, LoadingState& s, const PictureDecoder& decode, const std::string& path,
    const std::string& currentDirectory);

} // namespace lumivex
