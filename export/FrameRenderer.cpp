/*
 * Draws one video frame at a time by moving the scene's holder to the requested place and
 * repainting the one reused frame image with DrawScene.
 */
#include "export/FrameRenderer.h"

#include <QPainter>

namespace lumivex {

FrameRenderer::FrameRenderer(FrameScene scene, QSize video)
    : scene_(std::move(scene))
    , size_(video.isEmpty() ? FramePixels(scene_) : video)
    , frame_(size_, QImage::Format_RGB32)
{
}

const QImage& FrameRenderer::Render(HolderPlace place)
{
    // Only Left and Top of the place are copied into the scene; its Zoom is not used here.
    if (scene_.FileSource) {
        scene_.HolderLeft = place.Left;
        scene_.HolderTop = place.Top;
    } else {
        scene_.HolderLeft = static_cast<float>(place.Left);
        scene_.HolderTop = static_cast<float>(place.Top);
    }
    QPainter painter(&frame_);
    DrawScene(painter, scene_, size_);
    return frame_;
}

} // namespace lumivex
