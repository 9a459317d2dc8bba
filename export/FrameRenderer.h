#pragma once

#include "export/Timeline.h"
#include "frame/FramePainter.h"

#include <QImage>
#include <QSize>

namespace lumivex {

// Draws video frames with the live frame's own drawing code: the scene with
// the holder at a given (fractional) place, into an image of the frame's size.
class FrameRenderer {
public:
    FrameRenderer(FrameScene scene, QImage title);

    QSize Size() const { return size_; }
    // The frame with the holder at `place`; valid until the next call.
    const QImage& Render(HolderPlace place);

private:
    FrameScene scene_;
    QImage title_;
    QSize size_;
    QImage frame_;
};

// The frame size in whole pixels of a scene's frame (its twips / 15).
QSize FramePixels(const FrameScene& scene);

} // namespace lumivex
