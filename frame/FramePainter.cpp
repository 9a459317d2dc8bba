#include "frame/FramePainter.h"

#include "window/FormControls.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace lumivex {

namespace {

double ToPixels(float twips)
{
    return static_cast<double>(twips) / TwipsPerPixel;
}

QColor ColorOf(std::uint32_t argb)
{
    return QColor::fromRgba(argb);
}

bool IsWholePixel(double pixels)
{
    return pixels == std::floor(pixels);
}

// Qt's raster engine snaps an image drawn under a plain translation to whole
// pixels, smooth transformation or not. A scale a hair below 1 makes it treat
// the transform as a scale and sample the picture bilinearly at the exact
// offset; the inverse step rounds to exactly one source pixel per device
// pixel in its fixed-point arithmetic, so the picture itself is not stretched.
constexpr double SubPixelScale = 1.0 - 1.0 / (1 << 24);

// Where the holder's contents go, in the holder's own pixels.
void PaintHolderContents(QPainter& painter, const FrameScene& scene, const QImage& marker)
{
    const double width = ToPixels(scene.HolderWidth);
    const double height = ToPixels(scene.HolderHeight);

    // The picture covers the holder from its corner; the blue ground shows
    // only where the picture does not reach, so the two never blend at a
    // fractional edge.
    double pictureWidth = 0;
    double pictureHeight = 0;
    if (scene.HolderPicture && scene.HolderPicture->Width > 0 && scene.HolderPicture->Height > 0) {
        pictureWidth = std::min(static_cast<double>(scene.HolderPicture->Width), width);
        pictureHeight = std::min(static_cast<double>(scene.HolderPicture->Height), height);
    }
    const QColor ground = ColorOf(scene.HolderColor);
    if (pictureWidth <= 0 || pictureHeight <= 0) {
        painter.fillRect(QRectF(0, 0, width, height), ground);
    } else {
        if (width > pictureWidth)
            painter.fillRect(QRectF(pictureWidth, 0, width - pictureWidth, height), ground);
        if (height > pictureHeight)
            painter.fillRect(QRectF(0, pictureHeight, pictureWidth, height - pictureHeight), ground);
        const QRectF shown(0, 0, pictureWidth, pictureHeight);
        painter.drawImage(shown, ImageOf(*scene.HolderPicture), shown);
    }

    if (!scene.MarkerVisible || marker.isNull() || scene.MarkerWidth <= 0 || scene.MarkerHeight <= 0)
        return;
    const QRectF markerRect(ToPixels(scene.MarkerLeft), ToPixels(scene.MarkerTop), ToPixels(scene.MarkerWidth),
                            ToPixels(scene.MarkerHeight));
    // The marker is a child of the holder: whatever lies outside it is cut.
    const QRectF visible = markerRect.intersected(QRectF(0, 0, width, height));
    if (visible.isEmpty())
        return;
    const double scaleX = marker.width() / markerRect.width();
    const double scaleY = marker.height() / markerRect.height();
    const QRectF source((visible.left() - markerRect.left()) * scaleX, (visible.top() - markerRect.top()) * scaleY,
                        visible.width() * scaleX, visible.height() * scaleY);
    painter.drawImage(visible, marker, source);
}

} // namespace

FrameScene SceneOf(const FormControls& c)
{
    FrameScene scene;
    scene.FrameWidth = c.Picture1.Width();
    scene.FrameHeight = c.Picture1.Height();
    scene.FrameColor = c.Picture1.BackColor();
    scene.HolderVisible = c.Picture2.Visible();
    scene.HolderLeft = c.Picture2.Left();
    scene.HolderTop = c.Picture2.Top();
    scene.HolderWidth = c.Picture2.Width();
    scene.HolderHeight = c.Picture2.Height();
    scene.HolderColor = c.Picture2.BackColor();
    scene.HolderPicture = c.Picture2.GetPicture();
    scene.MarkerVisible = c.Image1.Visible();
    scene.MarkerLeft = c.Image1.Left();
    scene.MarkerTop = c.Image1.Top();
    scene.MarkerWidth = c.Image1.Width();
    scene.MarkerHeight = c.Image1.Height();
    return scene;
}

QImage ImageOf(const Picture& picture)
{
    if (picture.Width <= 0 || picture.Height <= 0
        || picture.Pixels.size() < static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height))
        return {};
    // The const constructor shares the buffer and never writes to it.
    return QImage(reinterpret_cast<const uchar*>(picture.Pixels.data()), picture.Width, picture.Height,
                  static_cast<qsizetype>(picture.Width) * 4, QImage::Format_ARGB32_Premultiplied);
}

void PaintFrame(QPainter& painter, const FrameScene& scene, const QImage& title, const QImage& marker)
{
    const double frameWidth = ToPixels(scene.FrameWidth);
    const double frameHeight = ToPixels(scene.FrameHeight);
    if (frameWidth <= 0 || frameHeight <= 0)
        return;

    painter.save();
    painter.setClipRect(QRectF(0, 0, frameWidth, frameHeight), Qt::IntersectClip);
    painter.fillRect(QRectF(0, 0, frameWidth, frameHeight), ColorOf(scene.FrameColor));
    if (!title.isNull())
        painter.drawImage(QPointF(0, 0), title);

    const double left = ToPixels(scene.HolderLeft);
    const double top = ToPixels(scene.HolderTop);
    const double width = ToPixels(scene.HolderWidth);
    const double height = ToPixels(scene.HolderHeight);
    // A holder wholly outside the frame draws nothing; this also keeps far-off
    // coordinates away from the rasteriser.
    const bool inFrame = left < frameWidth && top < frameHeight && left + width > 0 && top + height > 0;
    if (scene.HolderVisible && inFrame && width > 0 && height > 0) {
        if (IsWholePixel(left) && IsWholePixel(top)) {
            painter.setTransform(QTransform::fromTranslate(left, top), true);
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setTransform(QTransform(SubPixelScale, 0, 0, SubPixelScale, left, top), true);
        }
        PaintHolderContents(painter, scene, marker);
    }
    painter.restore();
}

} // namespace lumivex
