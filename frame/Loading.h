#pragma once

#include "window/Picture.h"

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

void Drive1Change(FormControls& c, const std::string& currentDirectory);
void Dir1Change(FormControls& c);

// Loads the picked file into the holder at the frame's corner and resets the
// node list and playback. A picture that cannot be decoded changes nothing
// but the window caption, which says so.
void File1Click(FormControls& c, PlaybackState& s, const PictureDecoder& decode);

} // namespace lumivex
