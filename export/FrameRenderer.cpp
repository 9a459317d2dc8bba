#include "export/FrameRenderer.h"

#include "controls/PictureBox.h"

#include <QPainter>

#include <cmath>

namespace lumivex {

QSize FramePixels(const FrameScene& scene)
{
    return {static_cast<int>(std::lround(scene.FrameWidth / TwipsPerPixel)),
        static_cast<int>(std::lround(scene.FrameHeight / TwipsPerPixel))};
}

FrameRenderer::FrameRenderer(FrameScene scene, QImage title)
    : scene_(std::move(scene))
    , title_(std::move(title))
    , size_(FramePixels(scene_))
    , frame_(size_, QImage::Format_RGB32)
{
}

const QImage& FrameRenderer::Render(HolderPlace place)
{
    scene_.HolderLeft = static_cast<float>(place.Left);
    scene_.HolderTop = static_cast<float>(place.Top);
    QPainter painter(&frame_);
    PaintFrame(painter, scene_, title_, QImage());
    return frame_;
}

} // namespace lumivex
