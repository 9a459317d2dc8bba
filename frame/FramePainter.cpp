#include "frame/FramePainter.h"

#include "controls/FormControls.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace lumivex {

namespace {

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

// Draws the holder's ground, picture and marker in the holder's own pixels,
// each cut to `visible`: the part of the holder inside the frame. The shapes
// are cut instead of setting a clip, so that the painter's own clip (a
// widget's update region) stays the only one.
void PaintHolderContents(QPainter& painter, const FrameScene& scene, const QImage& marker, const QRectF& visible)
{
    const QRectF holder(0, 0, PixelsOf(scene.HolderWidth), PixelsOf(scene.HolderHeight));
    const QRectF inside = holder.intersected(visible);
    if (inside.isEmpty())
        return;

    // The picture covers the holder from its corner; the blue ground shows
    // only where the picture does not reach, so the two never blend at a
    // fractional edge.
    QRectF picture;
    if (scene.HolderPicture && scene.HolderPicture->Width > 0 && scene.HolderPicture->Height > 0)
        picture = QRectF(0, 0, scene.HolderPicture->Width, scene.HolderPicture->Height).intersected(holder);
    const QColor ground = ColorOf(scene.HolderColor);
    const auto fill = [&](const QRectF& area) {
        const QRectF cut = area.intersected(inside);
        if (!cut.isEmpty())
            painter.fillRect(cut, ground);
    };
    if (picture.isEmpty()) {
        fill(holder);
    } else {
        fill(QRectF(picture.right(), 0, holder.width() - picture.width(), holder.height()));
        fill(QRectF(0, picture.bottom(), picture.width(), holder.height() - picture.height()));
        const QRectF shown = picture.intersected(inside);
        if (!shown.isEmpty())
            painter.drawImage(shown, ImageOf(*scene.HolderPicture), shown);
    }

    if (!scene.MarkerVisible || marker.isNull() || scene.MarkerWidth <= 0 || scene.MarkerHeight <= 0)
        return;
    const QRectF markerRect(PixelsOf(scene.MarkerLeft), PixelsOf(scene.MarkerTop), PixelsOf(scene.MarkerWidth),
        PixelsOf(scene.MarkerHeight));
    // The marker is a child of the holder: whatever lies outside it is cut.
    const QRectF shownMarker = markerRect.intersected(inside);
    if (shownMarker.isEmpty())
        return;
    const double scaleX = marker.width() / markerRect.width();
    const double scaleY = marker.height() / markerRect.height();
    const QRectF source((shownMarker.left() - markerRect.left()) * scaleX,
        (shownMarker.top() - markerRect.top()) * scaleY, shownMarker.width() * scaleX, shownMarker.height() * scaleY);
    painter.drawImage(shownMarker, marker, source);
}

bool Inside(double edge, double extent)
{
    return edge > 0 && edge < extent;
}

// Whether a border the holder draws (its own edges, its picture's edges, the
// marker) lies within the frame, given in pixels.
bool AnEdgeInView(const FrameScene& scene, const QRectF& frame)
{
    if (scene.MarkerVisible)
        return true;
    const double left = PixelsOf(scene.HolderLeft);
    const double top = PixelsOf(scene.HolderTop);
    double right = left + PixelsOf(scene.HolderWidth);
    double bottom = top + PixelsOf(scene.HolderHeight);
    if (Inside(left, frame.width()) || Inside(top, frame.height()) || Inside(right, frame.width())
        || Inside(bottom, frame.height()))
        return true;
    if (!scene.HolderPicture)
        return false;
    right = std::min(right, left + scene.HolderPicture->Width);
    bottom = std::min(bottom, top + scene.HolderPicture->Height);
    return Inside(right, frame.width()) || Inside(bottom, frame.height());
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
    const double frameWidth = PixelsOf(scene.FrameWidth);
    const double frameHeight = PixelsOf(scene.FrameHeight);
    if (frameWidth <= 0 || frameHeight <= 0)
        return;

    const QRectF frame(0, 0, frameWidth, frameHeight);
    painter.save();
    painter.fillRect(frame, ColorOf(scene.FrameColor));
    if (!title.isNull())
        painter.drawImage(QPointF(0, 0), title, QRectF(QPointF(0, 0), QSizeF(title.size())).intersected(frame));

    const double left = PixelsOf(scene.HolderLeft);
    const double top = PixelsOf(scene.HolderTop);
    const double width = PixelsOf(scene.HolderWidth);
    const double height = PixelsOf(scene.HolderHeight);
    // A holder wholly outside the frame draws nothing; this also keeps far-off
    // coordinates away from the rasteriser.
    const bool inFrame = left < frameWidth && top < frameHeight && left + width > 0 && top + height > 0;
    if (scene.HolderVisible && inFrame && width > 0 && height > 0) {
        QTransform holder = QTransform::fromTranslate(left, top);
        if (!IsWholePixel(left) || !IsWholePixel(top)) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            // Smooth edges cost a slower fill; they are needed only where an
            // edge of the holder or its picture, or the marker, is in view.
            painter.setRenderHint(QPainter::Antialiasing, AnEdgeInView(scene, frame));
            // Only a fractional axis is scaled: along a whole one the far
            // edge must stay exactly on its pixel boundary.
            holder = QTransform(
                IsWholePixel(left) ? 1.0 : SubPixelScale, 0, 0, IsWholePixel(top) ? 1.0 : SubPixelScale, left, top);
        }
        const QRectF visible = holder.inverted().mapRect(frame);
        painter.setTransform(holder, true);
        PaintHolderContents(painter, scene, marker, visible);
    }
    painter.restore();
}

} // namespace lumivex
