#pragma once

#include "base/Picture.h"
#include "scene/Holder.h"
#include "scene/MipPyramid.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace lumivex {

struct FormControls;
struct Volume;

// What loading keeps beside the controls: the full path of the picture last
// loaded or refused (the caption names it), and which load was asked for
// last and which was last applied: loads are numbered as they are asked for.
struct LoadingState {
    std::string PicturePath;
    std::uint64_t Asked = 0;
    std::uint64_t Applied = 0;
};

// A load asked for: which one, of which file, shown how. Decoding it uses no
// window-system resources, so it may run on any thread.
struct LoadRequest {
    std::uint64_t Serial = 0;
    std::string Path;
    LargePicture Large = LargePicture::ShowPart;
};

// A finished load: the picture, or why not (a Failure, or anything else a
// decoder threw).
struct LoadResult {
    std::uint64_t Serial = 0;
    std::string Path;
    PictureHandle Picture;
    std::exception_ptr Error;
    MipPyramidHandle Levels; // the picture's reductions, built with it
};

// What applying a finished load did.
enum class LoadApplied {
    Loaded, // the picture is in the holder; the node list and speed are reset
    Refused, // the caption says why; nothing else changed
    Superseded, // a newer load was asked for meanwhile: nothing changed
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

// Asks for a load of the picked file (AskOpenPicture: of a path given from
// outside, after moving the lists to it as OpenPicture does). The request is
// the latest: any earlier one still under way is superseded.
LoadRequest AskFile1Load(const FormControls& c, LoadingState& s);
LoadRequest AskOpenPicture(
    FormControls& c, LoadingState& s, const std::string& path, const std::string& currentDirectory);

// Decodes a request and builds the picture's reductions, catching whatever
// the decoder throws into the result.
LoadResult RunLoad(const PictureDecoder& decode, const LoadRequest& request);

// Applies a finished load unless a newer one was asked for meanwhile: as
// File1Click does after its decode. A failure other than a Failure is
// rethrown after the caption names the file, as a decode's would be.
LoadApplied ApplyLoad(FormControls& c, LoadingState& s, LoadResult result);

// Loads the picked file into the holder at the frame's corner and resets the
// node list and the speed; while Check1 is checked a large picture is shown
// whole, else its top-left part, and Label6 tells it is cut. A picture that cannot be decoded changes nothing
// but the window caption, which says so. Returns whether it loaded: the
// caller then stops playback.
bool File1Click(FormControls& c, LoadingState& s, const PictureDecoder& decode);

// Loads the picture at `path` (relative to `currentDirectory`) as a click on
// it in the file list would: the lists move to its folder, pick it and load
// it. When its folder does not exist, the lists stay and the load fails.
bool OpenPicture(FormControls& c, LoadingState& s, const PictureDecoder& decode, const std::string& path,
    const std::string& currentDirectory);

} // namespace lumivex
