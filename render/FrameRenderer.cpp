#include "render/FrameRenderer.h"

#include "path/NumericText.h"

#include <QPainter>

namespace lumivex {

FrameRenderer::FrameRenderer(FrameScene scene, QSize video)
    : scene_(std::move(scene))
    , size_(video.isEmpty() ? FramePixels(scene_) : video)
    , frame_(size_, QImage::Format_RGB32)
{
}

const QImage& FrameRenderer::Render(const View& place)
{
    RenderInto(place, frame_);
    return frame_;
}

void FrameRenderer::RenderInto(const View& place, QImage& frame)
{
    if (scene_.FileSource) {
        scene_.Holder = place;
    } else {
        // The holder's copy at the frame's own size: the place where the
        // window's holder would stand, the zoom as the scene has it.
        scene_.Holder.X = InHolderTwips(place.X);
        scene_.Holder.Y = InHolderTwips(place.Y);
    }
    QPainter painter(&frame);
    DrawScene(painter, scene_, size_);
}

} // namespace lumivex
