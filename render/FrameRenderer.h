#pragma once

#include "render/Timeline.h"
#include "scene/Scene.h"

#include <QImage>
#include <QSize>

namespace lumivex {

// Draws video frames: the scene with the holder at a given (fractional)
// place, by the one scene drawing function. At the frame's own size from
// the holder's copy, the holder kept in 32-bit reals as the window keeps it;
// at another size from the picture file's pixels the scene holds
// (FrameScene::FileSource), placed exactly.
class FrameRenderer {
public:
    // The video's size; empty for the frame's own.
    explicit FrameRenderer(FrameScene scene, QSize video = {});

    QSize Size() const { return size_; }
    // The frame with the holder at `place`; valid until the next call.
    const QImage& Render(const View& place);
    // The same into `frame` (32-bit, Size()): what a worker thread drawing
    // with its own copy of the renderer does.
    void RenderInto(const View& place, QImage& frame);

private:
    FrameScene scene_;
    QSize size_;
    QImage frame_;
};

} // namespace lumivex
