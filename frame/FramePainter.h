#pragma once

// Draws what the frame shows: its blue ground, the title picture at its
// corner, the picture holder with its picture at its exact (possibly
// fractional) place, and the centre marker inside the holder. Only QImage and
// QPainter are used, so a worker thread can draw frames into a QImage too.

#include "base/Picture.h"

#include <QImage>

#include <cstdint>

class QPainter;

namespace lumivex {

struct FormControls;

// Everything a frame drawing needs, in twips, taken from the controls at one
// moment.
struct FrameScene {
    float FrameWidth = 0;
    float FrameHeight = 0;
    std::uint32_t FrameColor = 0xFF0000FFu; // 0xAARRGGBB
    bool HolderVisible = true;
    float HolderLeft = 0;
    float HolderTop = 0;
    float HolderWidth = 0;
    float HolderHeight = 0;
    std::uint32_t HolderColor = 0xFF0000FFu;
    PictureHandle HolderPicture;
    bool MarkerVisible = false;
    float MarkerLeft = 0; // relative to the holder's corner
    float MarkerTop = 0;
    float MarkerWidth = 150;
    float MarkerHeight = 150;
};

FrameScene SceneOf(const FormControls& c);

// A QImage over the picture's own pixels, without copying; valid while the
// picture lives.
QImage ImageOf(const Picture& picture);

// Paints the frame with its top-left corner at the painter's origin, one
// device pixel per 15 twips, clipped to the frame.
void PaintFrame(QPainter& painter, const FrameScene& scene, const QImage& title, const QImage& marker);

} // namespace lumivex
