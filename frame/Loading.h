#pragma once

#include "base/Picture.h"
#include "scene/Holder.h"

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

// Decodes the picture file at a path; throws Failure when it cannot. The
// window's own is DecodeHolderPicture (scene/Holder.h).
using PictureDecoder = std::function<PictureHandle(const std::string& path, LargePicture large)>;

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
