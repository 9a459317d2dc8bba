#pragma once

#include "export/Resampler.h"
#include "export/Timeline.h"
#include "frame/FramePainter.h"
#include "picture/PictureRegion.h"

#include <QImage>
#include <QSize>

namespace lumivex {

// The picture file's own pixels for a video larger than the frame: a region
// of the upright picture, decoded at some size, and the holder's scale.
struct SourcePixels {
    PictureHandle Pixels; // the region decoded; none when the picture never shows
    PixelRect Region; // upright picture pixels
    double ScaleX = 1; // holder pixels per picture pixel
    double ScaleY = 1;
    double ShownWidth = 0; // holder pixels that show the picture
    double ShownHeight = 0;
};

// Draws video frames: the scene with the holder at a given (fractional)
// place. At the frame's own size with the live frame's own drawing code and
// the holder's picture; at any other size the frame's view is scaled, drawn
// from the picture file's pixels.
class FrameRenderer {
public:
    FrameRenderer(FrameScene scene, QImage title);
    FrameRenderer(FrameScene scene, QImage title, QSize video, SourcePixels source);

    QSize Size() const { return size_; }
    // The frame with the holder at `place`; valid until the next call.
    const QImage& Render(HolderPlace place);

private:
    void RenderScaled(HolderPlace place);

    FrameScene scene_;
    QImage title_;
    QSize size_;
    QImage frame_;
    // For a video of another size than the frame:
    bool scaled_ = false;
    SourcePixels source_;
    PixelsView pixels_;
    Resampler resampler_;
};

// The frame size in whole pixels of a scene's frame (its twips / 15).
QSize FramePixels(const FrameScene& scene);

} // namespace lumivex
