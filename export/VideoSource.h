#pragma once

// What a video larger than the frame draws from the picture file: the part
// of the picture the pan ever shows, decoded at the resolution the video
// needs, and the memory that takes.

#include "export/OutputFormat.h"
#include "export/Timeline.h"
#include "scene/Scene.h"
#include "picture/PictureRegion.h"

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

// The frame's size in video pixels per frame pixel, per axis.
struct VideoScale {
    double X = 1;
    double Y = 1;
};
VideoScale ScaleOf(QSize frame, QSize video);

SourcePlan PlanSource(const Timeline& timeline, const FrameScene& scene, const HolderMapping& mapping, QSize video);

// The most memory an export may take for the picture and its frames.
inline constexpr std::int64_t ExportWorkingLimit = std::int64_t {256} << 20;

// Memory an export at this size takes: the decoded region, the frame, and
// what the format's writer keeps per frame; or, when more, what decoding the
// region takes (`decodeBytes`, see DecodeRegionBytes).
std::int64_t WorkingBytes(const SourcePlan& plan, QSize video, OutputFormat format, std::int64_t decodeBytes);

} // namespace lumivex
