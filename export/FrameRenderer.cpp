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

FrameRenderer::FrameRenderer(FrameScene scene, QImage title, QSize video, SourcePixels source)
    : scene_(std::move(scene))
    , title_(std::move(title))
    , size_(video)
    , frame_(size_, QImage::Format_RGB32)
    , scaled_(true)
    , source_(std::move(source))
{
    if (source_.Pixels && source_.Pixels->Width > 0 && source_.Pixels->Height > 0) {
        pixels_ = {source_.Pixels->Pixels.data(), source_.Pixels->Width, source_.Pixels->Height, true};
        pixels_.Opaque = IsOpaque(pixels_);
    }
}

const QImage& FrameRenderer::Render(HolderPlace place)
{
    if (scaled_) {
        RenderScaled(place);
        return frame_;
    }
    scene_.HolderLeft = static_cast<float>(place.Left);
    scene_.HolderTop = static_cast<float>(place.Top);
    QPainter painter(&frame_);
    PaintFrame(painter, scene_, title_, QImage());
    return frame_;
}

void FrameRenderer::RenderScaled(HolderPlace place)
{
    const QSize frame = FramePixels(scene_);
    const double kx = static_cast<double>(size_.width()) / frame.width();
    const double ky = static_cast<double>(size_.height()) / frame.height();
    // The holder and the part of it that shows the picture, in video pixels.
    const double left = kx * PixelsOf(place.Left);
    const double top = ky * PixelsOf(place.Top);
    const QRectF holder(left, top, kx * PixelsOf(scene_.HolderWidth), ky * PixelsOf(scene_.HolderHeight));
    const QRectF picture(left, top, kx * source_.ShownWidth, ky * source_.ShownHeight);
    const QRectF video(0, 0, size_.width(), size_.height());

    const bool drawn = scene_.HolderVisible && pixels_.Pixels && !picture.intersected(video).isEmpty();
    // Most frames lie wholly on an opaque picture: nothing else shows.
    if (!(drawn && pixels_.Opaque && picture.contains(video))) {
        // What the frame shows where the holder is not: its ground and the
        // title picture, both scaled as the frame is.
        QPainter painter(&frame_);
        painter.fillRect(video, QColor::fromRgba(scene_.FrameColor));
        if (!title_.isNull()) {
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.scale(kx, ky);
            painter.drawImage(QPointF(0, 0), title_);
            painter.restore();
        }
        if (scene_.HolderVisible && holder.intersects(video)) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            const QColor ground = QColor::fromRgba(scene_.HolderColor);
            if (!pixels_.Opaque || !drawn) {
                painter.fillRect(holder, ground);
            } else {
                // The ground only where the picture does not reach, so that
                // the two never blend at a fractional edge.
                painter.fillRect(
                    QRectF(picture.right(), holder.top(), holder.right() - picture.right(), holder.height()), ground);
                painter.fillRect(
                    QRectF(holder.left(), picture.bottom(), picture.width(), holder.bottom() - picture.bottom()),
                    ground);
            }
        }
    }
    if (!drawn)
        return;
    // Picture pixel p of the file lies at holder pixel p x scale; region
    // pixel u of the decoded region at p = Region.X + u x Region / Decoded.
    const double unitX = kx * source_.ScaleX * source_.Region.Width / pixels_.Width;
    const double unitY = ky * source_.ScaleY * source_.Region.Height / pixels_.Height;
    const Placement placement {
        unitX, left + kx * source_.ScaleX * source_.Region.X, unitY, top + ky * source_.ScaleY * source_.Region.Y};
    resampler_.Draw(frame_, pixels_, placement, picture);
}

} // namespace lumivex
