#pragma once

// What one frame shows, and the one function that draws it at any size: the
// blue ground, the title picture at its corner, the picture holder with its
// picture at its exact (possibly fractional) place, and the centre marker
// inside the holder. Only QImage and QPainter are used, so a worker thread
// can draw frames into a QImage too.

#include "base/FrameSizes.h"
#include "base/Picture.h"
#include "path/View.h"
#include "picture/PictureRegion.h"
#include "scene/MipPyramid.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

namespace lumivex {

// A region of the upright picture file decoded at some size: what a frame
// drawn larger than the frame's own size shows instead of the holder's copy.
// One level of detail of the picture file: a region decoded at about
// 1 / 2^level of the file's own detail.
struct FileLevel {
    PictureHandle Pixels; // none where no frame reads this level
    PixelRect Region; // upright picture pixels
    bool Opaque = true;
};
struct FilePixels {
    PictureHandle Pixels; // the region decoded; none when the picture never shows
    PixelRect Region; // upright picture pixels
    bool Opaque = true; // every decoded pixel's alpha is 255
    // A pan that zooms draws from these instead (index = level), filtered to
    // each frame's own scale (scene/LevelResampler.h); empty otherwise.
    std::vector<FileLevel> Levels;
};
// The pixels of a decoded region, with their opacity found once.
std::shared_ptr<const FilePixels> MakeFilePixels(PictureHandle pixels, PixelRect region);
// A level with its opacity found once.
FileLevel MakeFileLevel(PictureHandle pixels, PixelRect region);

// Everything a frame drawing needs, places and sizes in twips.
struct FrameScene {
    float FrameWidth = 0;
    float FrameHeight = 0;
    std::uint32_t FrameColor = 0xFF0000FFu; // 0xAARRGGBB
    QImage Title; // drawn at the frame's corner; may be null
    bool HolderVisible = true;
    // The holder's view (path/View.h): its place, which the window keeps in
    // 32-bit reals and a video larger than the frame places as exactly as the
    // pan's time gives, and its zoom about the frame's centre, drawn with its
    // corner at C + Zoom (place - C) and Zoom times its size. At zoom 1 the
    // holder is drawn exactly as its place and size say.
    View Holder;
    float HolderWidth = 0;
    float HolderHeight = 0;
    std::uint32_t HolderColor = 0xFF0000FFu;
    // The holder's copy of the picture: what the frame shows at its own
    // size, and (Picture::ScaleX/ScaleY) how holder pixels lie on the file.
    PictureHandle HolderPicture;
    // The copy's reductions (its Copy is HolderPicture), which a holder drawn
    // at a zoom is sampled from; without them a zoomed holder is drawn from
    // the copy alone.
    MipPyramidHandle HolderLevels;
    // When set, the holder's picture is drawn from these pixels of the
    // picture file instead of the holder's copy.
    std::shared_ptr<const FilePixels> FileSource;
    bool MarkerVisible = false;
    float MarkerLeft = 0; // relative to the holder's corner
    float MarkerTop = 0;
    float MarkerWidth = 150;
    float MarkerHeight = 150;
    QImage Marker; // stretched over the marker's rectangle; may be null
};

// The frame size in whole pixels of a scene's frame (its twips / 15).
QSize FramePixels(const FrameScene& scene);

// A QImage over the picture's own pixels, without copying; valid while the
// picture lives.
QImage ImageOf(const Picture& picture);

// Draws the scene with the frame's top-left corner at the painter's origin,
// the frame scaled to `size` device pixels (its own size when empty),
// clipped to the frame. From the holder's copy the picture is sampled by
// Qt's painter at its sub-pixel place (at a zoom other than 1: from the
// level of scene.HolderLevels that suits the zoom, bilinearly, two levels
// blended where the zoom lies between them); from the picture file's pixels
// (scene.FileSource) by the Resampler, which needs the painter to draw on a
// 32-bit QImage. Either way the ground, the title, the holder, its cut and
// the marker lie where SceneLayout puts them.
void DrawScene(QPainter& painter, const FrameScene& scene, QSize size = {});

} // namespace lumivex
