#pragma once

// What a video larger than the frame draws from the picture file: the part
// of the picture the pan ever shows, decoded at the resolution the video
// needs, and the memory that takes.

#include "picture/PictureRegion.h"
#include "render/Timeline.h"
#include "scene/Scene.h"

#include <QSize>

#include <cstdint>
#include <vector>

namespace lumivex {

// How the holder's picture lies on the picture file: holder pixel = picture
// pixel x scale, from the picture's top-left corner. The scale is the held
// picture's own (Picture::ScaleX/ScaleY), not kept twice.
struct HolderMapping {
    PictureHandle Held; // none when the holder shows no picture
    double ScaleX() const { return Held ? Held->ScaleX() : 1.0; } // holder pixels per picture pixel
    double ScaleY() const { return Held ? Held->ScaleY() : 1.0; }
    double ShownWidth = 0; // holder pixels that show the picture: its picture, cut to the holder
    double ShownHeight = 0;
    int PictureWidth = 0; // the upright picture file's own size
    int PictureHeight = 0;
};

// The mapping of the scene's holder onto an upright picture of this size,
// the size the held picture was loaded from: a picture the holder shows
// fitted spans the whole picture; one shown at its own size is its top-left
// corner.
HolderMapping MappingOf(const FrameScene& scene, int pictureWidth, int pictureHeight);

struct SourcePlan {
    // The upright picture pixels the frame shows anywhere along the pan,
    // with a margin for interpolation; empty when the picture never shows.
    PixelRect Region;
    // The size the region is decoded at: its own where the video needs the
    // picture at its own detail or more, less (area-filtered) where it needs
    // less.
    QSize Decoded;
};

// A pan that zooms draws every frame from the picture at levels of detail,
// level l at 1 / 2^l of the file's own (scene/LevelResampler.h), each decoded
// only over the region the frames that read it show. Level l > 0 is decoded
// at twice its detail (Read) and filtered down to Decoded.
struct LevelRegion {
    PixelRect Region; // upright picture pixels; empty where no frame reads the level
    QSize Decoded;
    QSize Read;
};
struct LevelPlan {
    std::vector<LevelRegion> Levels; // index = level
};

// The holder's place at every frame of the pan, and whether any zooms.
std::vector<View> FramePlaces(const Timeline& timeline, FrameRate fps);
bool AnyZoom(const std::vector<View>& places);

// The frame's size in video pixels per frame pixel, per axis.
struct VideoScale {
    double X = 1;
    double Y = 1;
};
VideoScale ScaleOf(QSize frame, QSize video);

SourcePlan PlanSource(const Timeline& timeline, const FrameScene& scene, const HolderMapping& mapping, QSize video);

LevelPlan PlanLevels(
    const std::vector<View>& places, const FrameScene& scene, const HolderMapping& mapping, QSize video);

} // namespace lumivex
