#include "scene/ZoomedDrawing.h"

#include "base/Units.h"
#include "path/ZoomPath.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace lumivex {

namespace {

bool IsWhole(double v)
{
    return v == std::floor(v);
}

bool Inside(double edge, double extent)
{
    return edge > 0 && edge < extent;
}

// Qt's raster engine snaps an image drawn under a plain translation to whole
// pixels; a scale a hair below 1 makes it sample at the exact offset (see
// SceneDrawing.cpp).
constexpr double SubPixelScale = 1.0 - 1.0 / (1 << 24);

double ScaleFor(double scale, double offset)
{
    return scale == 1 && !IsWhole(offset) ? SubPixelScale : scale;
}

// A QImage over a level's pixels without copying. An opaque picture is
// given as such, so that Qt copies its pixels instead of blending them.
QImage LevelImage(const Picture& level, bool opaque)
{
    return QImage(reinterpret_cast<const uchar*>(level.Pixels.data()), level.Width, level.Height,
        static_cast<qsizetype>(level.Width) * 4, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
}

// One pyramid level drawn over `picture` (device pixels), the part inside
// `output`, at `opacity`.
void DrawLevel(QPainter& painter, const Picture& level, bool opaque, double levelScaleX, double levelScaleY,
    const QRectF& picture, const QRectF& output, double opacity)
{
    // Level pixel u lies at device x = picture.left + u * levelScaleX.
    const QTransform place(ScaleFor(levelScaleX, picture.left()), 0, 0, ScaleFor(levelScaleY, picture.top()),
        picture.left(), picture.top());
    const QRectF levelPicture = place.inverted().mapRect(picture.intersected(output));
    const QRectF shown = levelPicture.intersected(QRectF(0, 0, level.Width, level.Height));
    if (shown.isEmpty())
        return;
    painter.save();
    painter.setOpacity(opacity);
    painter.setTransform(place, true);
    painter.drawImage(shown, LevelImage(level, opaque), shown);
    painter.restore();
}

} // namespace

void DrawZoomedHolder(QPainter& painter, const FrameScene& scene, QSize output)
{
    const QSize own = FramePixels(scene);
    if (own.isEmpty() || output.isEmpty() || !scene.HolderVisible)
        return;
    const double kx = static_cast<double>(output.width()) / own.width();
    const double ky = static_cast<double>(output.height()) / own.height();
    const double zoom = scene.Holder.Zoom;
    if (!std::isfinite(zoom) || zoom <= 0)
        return;
    // The holder in device pixels, from its corner at C + Zoom (P - C).
    const FrameCentre centre {scene.FrameWidth / 2.0, scene.FrameHeight / 2.0};
    const double left = kx * PixelsOf(ZoomedCorner(scene.Holder.X, zoom, centre.X));
    const double top = ky * PixelsOf(ZoomedCorner(scene.Holder.Y, zoom, centre.Y));
    const double sx = kx * zoom; // device pixels per holder pixel
    const double sy = ky * zoom;
    const QRectF holder(left, top, sx * PixelsOf(scene.HolderWidth), sy * PixelsOf(scene.HolderHeight));
    const QRectF frame(0, 0, output.width(), output.height());
    // A holder wholly outside the frame draws nothing; this also keeps
    // far-off coordinates away from the rasteriser.
    if (!(holder.width() > 0 && holder.height() > 0 && holder.intersects(frame)))
        return;

    const Picture* held = scene.HolderPicture.get();
    QRectF picture;
    if (held && held->Width > 0 && held->Height > 0)
        picture = QRectF(left, top, sx * held->Width, sy * held->Height).intersected(holder);

    painter.save();
    // Smooth edges cost a slower fill; they are needed only where an edge
    // of the holder or its picture lies inside the frame.
    const auto edgeInside = [&](const QRectF& r) {
        return Inside(r.left(), frame.width()) || Inside(r.top(), frame.height()) || Inside(r.right(), frame.width())
            || Inside(r.bottom(), frame.height());
    };
    painter.setRenderHint(QPainter::Antialiasing, edgeInside(holder) || (!picture.isEmpty() && edgeInside(picture)));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    // The ground only where the picture does not reach, so that the two
    // never blend at a fractional edge.
    const QColor ground = QColor::fromRgba(scene.HolderColor);
    const auto fill = [&](const QRectF& area) {
        const QRectF cut = area.intersected(holder).intersected(frame);
        if (!cut.isEmpty())
            painter.fillRect(cut, ground);
    };
    if (picture.isEmpty()) {
        fill(holder);
    } else {
        fill(QRectF(picture.right(), holder.top(), holder.right() - picture.right(), holder.height()));
        fill(QRectF(holder.left(), picture.bottom(), picture.width(), holder.bottom() - picture.bottom()));

        // The level whose pixel size comes nearest the output's (in ratio);
        // near the middle between two levels both are blended, so that the
        // switch from one to the next is never seen. Only there does a
        // frame cost two passes.
        const MipPyramid* levels = scene.HolderLevels && scene.HolderLevels->Copy == scene.HolderPicture
            ? scene.HolderLevels.get()
            : nullptr;
        const int count = levels ? levels->LevelCount() : 1;
        const double reduction = std::log2(1 / std::min(sx, sy)); // levels down from the copy
        int level = 0;
        double blend = 0;
        if (reduction > 0) {
            constexpr double Band = 0.25; // in levels, centred between two
            const double below = std::floor(reduction);
            const double into = reduction - below; // 0 to 1 on the way to the next level
            level = static_cast<int>(below);
            blend = std::clamp((into - (0.5 - Band / 2)) / Band, 0.0, 1.0);
            if (blend == 1) {
                ++level;
                blend = 0;
            }
            if (level >= count - 1) {
                level = count - 1;
                blend = 0;
            }
        }
        const auto draw = [&](int k, double opacity) {
            const Picture& pixels = k == 0 ? *held : levels->Level(k);
            const double size = std::ldexp(1.0, k); // holder pixels per level pixel
            DrawLevel(painter, pixels, levels && levels->Opaque, sx * size, sy * size, picture, frame, opacity);
        };
        draw(level, 1);
        // Below 1/256 the next level changes no 8-bit channel.
        if (blend > 1.0 / 256)
            draw(level + 1, blend);
    }

    // The marker keeps its size and its place in the frame; as a child of
    // the holder it is cut to the holder.
    if (scene.MarkerVisible && !scene.Marker.isNull() && scene.MarkerWidth > 0 && scene.MarkerHeight > 0) {
        const QRectF marker(kx * PixelsOf(scene.Holder.X + scene.MarkerLeft),
            ky * PixelsOf(scene.Holder.Y + scene.MarkerTop), kx * PixelsOf(scene.MarkerWidth),
            ky * PixelsOf(scene.MarkerHeight));
        const QRectF shown = marker.intersected(holder).intersected(frame);
        if (!shown.isEmpty()) {
            const QImage& image = scene.Marker;
            const double scaleX = image.width() / marker.width();
            const double scaleY = image.height() / marker.height();
            painter.drawImage(shown, image,
                QRectF((shown.left() - marker.left()) * scaleX, (shown.top() - marker.top()) * scaleY,
                    shown.width() * scaleX, shown.height() * scaleY));
        }
    }
    painter.restore();
}

} // namespace lumivex
