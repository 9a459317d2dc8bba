#include "render/FrameRenderer.h"

#include <QPainter>

namespace lumivex {

namespace {

// The holder keeps its place in 32-bit reals, and a video of the frame's own
// size shows exactly the place it would. The rounding goes through a volatile:
// GCC 12 at -O2 drops a float round trip that only one branch of an if takes.
double AsTheHolderKeepsIt(double twips)
{
    volatile float held = static_cast<float>(twips);
    return held;
}

} // namespace

FrameRenderer::FrameRenderer(FrameScene scene, QSize video)
    : scene_(std::move(scene))
    , size_(video.isEmpty() ? FramePixels(scene_) : video)
    , frame_(size_, QImage::Format_RGB32)
{
}

const QImage& FrameRenderer::Render(HolderPlace place)
{
    RenderInto(place, frame_);
    return frame_;
}

void FrameRenderer::RenderInto(HolderPlace place, QImage& frame)
{
    if (scene_.FileSource) {
        scene_.HolderLeft = place.Left;
        scene_.HolderTop = place.Top;
        scene_.Zoom = place.Zoom;
    } else {
        scene_.HolderLeft = AsTheHolderKeepsIt(place.Left);
        scene_.HolderTop = AsTheHolderKeepsIt(place.Top);
    }
    QPainter painter(&frame);
    DrawScene(painter, scene_, size_);
}

} // namespace lumivex
