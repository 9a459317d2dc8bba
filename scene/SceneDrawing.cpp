#include "scene/Scene.h"

#include "base/Units.h"
#include "path/ZoomPath.h"
#include "scene/LevelResampler.h"
#include "scene/Resampler.h"
#include "scene/ZoomedDrawing.h"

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

// Where everything lies, computed once for both picture sources: the frame
// in its own pixels and its scale to the output, the holder in frame pixels,
// and in the holder's own pixels the part its picture covers and the marker.
struct SceneLayout {
    double FrameWidth = 0; // frame pixels, fractions kept
    double FrameHeight = 0;
    QSize Output; // device pixels the frame is drawn at
    bool Scaled = false; // drawn at another size than the frame's own
    double Kx = 1; // device pixels per frame pixel
    double Ky = 1;
    QRectF Holder; // frame pixels
    bool HolderShown = false; // visible, with a size, and inside the frame
    QRectF Picture; // holder pixels from its corner; empty when it holds none
    QRectF Marker; // holder pixels; empty when none is drawn
    bool MarkerVisible = false; // shown, though without an image it draws nothing
};

SceneLayout LayoutOf(const FrameScene& scene, QSize size)
{
    SceneLayout l;
    l.FrameWidth = PixelsOf(scene.FrameWidth);
    l.FrameHeight = PixelsOf(scene.FrameHeight);
    const QSize own = FramePixels(scene);
    l.Output = size.isEmpty() ? own : size;
    l.Scaled = l.Output != own;
    if (l.Scaled && !own.isEmpty()) {
        l.Kx = static_cast<double>(l.Output.width()) / own.width();
        l.Ky = static_cast<double>(l.Output.height()) / own.height();
    }
    l.Holder = QRectF(PixelsOf(scene.Holder.X), PixelsOf(scene.Holder.Y), PixelsOf(scene.HolderWidth),
        PixelsOf(scene.HolderHeight));
    // A holder wholly outside the frame draws nothing; this also keeps
    // far-off coordinates away from the rasteriser.
    const bool inFrame = l.Holder.left() < l.FrameWidth && l.Holder.top() < l.FrameHeight
        && l.Holder.left() + l.Holder.width() > 0 && l.Holder.top() + l.Holder.height() > 0;
    l.HolderShown = scene.HolderVisible && inFrame && l.Holder.width() > 0 && l.Holder.height() > 0;

    // The picture covers the holder from its corner, cut to the holder.
    const QRectF holder(0, 0, l.Holder.width(), l.Holder.height());
    const Picture* held = scene.HolderPicture.get();
    if (held && held->Width > 0 && held->Height > 0)
        l.Picture = QRectF(0, 0, held->Width, held->Height).intersected(holder);
    l.MarkerVisible = scene.MarkerVisible;
    // The marker is a child of the holder: whatever lies outside it is cut.
    if (scene.MarkerVisible && !scene.Marker.isNull() && scene.MarkerWidth > 0 && scene.MarkerHeight > 0)
        l.Marker = QRectF(PixelsOf(scene.MarkerLeft), PixelsOf(scene.MarkerTop), PixelsOf(scene.MarkerWidth),
            PixelsOf(scene.MarkerHeight));
    return l;
}

// The frame's ground and its title picture, over the whole output.
void DrawGround(QPainter& painter, const FrameScene& scene, const SceneLayout& l)
{
    if (!l.Scaled) {
        const QRectF frame(0, 0, l.FrameWidth, l.FrameHeight);
        painter.fillRect(frame, ColorOf(scene.FrameColor));
        if (!scene.Title.isNull())
            painter.drawImage(
                QPointF(0, 0), scene.Title, QRectF(QPointF(0, 0), QSizeF(scene.Title.size())).intersected(frame));
        return;
    }
    painter.fillRect(QRectF(0, 0, l.Output.width(), l.Output.height()), ColorOf(scene.FrameColor));
    if (!scene.Title.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.scale(l.Kx, l.Ky);
        painter.drawImage(QPointF(0, 0), scene.Title);
        painter.restore();
    }
}

// The marker over the holder, cut to `inside` (holder pixels).
void DrawMarker(QPainter& painter, const FrameScene& scene, const SceneLayout& l, const QRectF& inside)
{
    if (l.Marker.isEmpty())
        return;
    const QRectF shown = l.Marker.intersected(inside);
    if (shown.isEmpty())
        return;
    const QImage& marker = scene.Marker;
    const double scaleX = marker.width() / l.Marker.width();
    const double scaleY = marker.height() / l.Marker.height();
    const QRectF source((shown.left() - l.Marker.left()) * scaleX, (shown.top() - l.Marker.top()) * scaleY,
        shown.width() * scaleX, shown.height() * scaleY);
    painter.drawImage(shown, marker, source);
}

bool Inside(double edge, double extent)
{
    return edge > 0 && edge < extent;
}

// Whether a border the holder draws (its own edges, its picture's edges, the
// marker) lies within the frame.
bool AnEdgeInView(const SceneLayout& l)
{
    if (l.MarkerVisible)
        return true;
    const QRectF& h = l.Holder;
    if (Inside(h.left(), l.FrameWidth) || Inside(h.top(), l.FrameHeight)
        || Inside(h.left() + h.width(), l.FrameWidth) || Inside(h.top() + h.height(), l.FrameHeight))
        return true;
    if (l.Picture.isEmpty())
        return false;
    return Inside(h.left() + l.Picture.width(), l.FrameWidth) || Inside(h.top() + l.Picture.height(), l.FrameHeight);
}

// The holder's copy of the picture, drawn by Qt's painter in the holder's
// own pixels at its exact place. Each shape is cut to the part of the holder
// inside the frame instead of setting a clip, so that the painter's own clip
// (a widget's update region) stays the only one.
void DrawFromHolderCopy(QPainter& painter, const FrameScene& scene, const SceneLayout& l)
{
    if (l.Scaled) {
        painter.scale(l.Kx, l.Ky);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    }
    const double left = l.Holder.left();
    const double top = l.Holder.top();
    QTransform place = QTransform::fromTranslate(left, top);
    if (!IsWholePixel(left) || !IsWholePixel(top)) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Smooth edges cost a slower fill; they are needed only where an
        // edge of the holder or its picture, or the marker, is in view.
        painter.setRenderHint(QPainter::Antialiasing, AnEdgeInView(l));
        // Only a fractional axis is scaled: along a whole one the far edge
        // must stay exactly on its pixel boundary.
        place = QTransform(
            IsWholePixel(left) ? 1.0 : SubPixelScale, 0, 0, IsWholePixel(top) ? 1.0 : SubPixelScale, left, top);
    }
    const QRectF visible = place.inverted().mapRect(QRectF(0, 0, l.FrameWidth, l.FrameHeight));
    painter.setTransform(place, true);

    const QRectF holder(0, 0, l.Holder.width(), l.Holder.height());
    const QRectF inside = holder.intersected(visible);
    if (inside.isEmpty())
        return;
    // The blue ground shows only where the picture does not reach, so the
    // two never blend at a fractional edge.
    const QColor ground = ColorOf(scene.HolderColor);
    const auto fill = [&](const QRectF& area) {
        const QRectF cut = area.intersected(inside);
        if (!cut.isEmpty())
            painter.fillRect(cut, ground);
    };
    const QRectF& picture = l.Picture;
    if (picture.isEmpty()) {
        fill(holder);
    } else {
        fill(QRectF(picture.right(), 0, holder.width() - picture.width(), holder.height()));
        fill(QRectF(0, picture.bottom(), picture.width(), holder.height() - picture.height()));
        const QRectF shown = picture.intersected(inside);
        if (!shown.isEmpty())
            painter.drawImage(shown, ImageOf(*scene.HolderPicture), shown);
    }
    DrawMarker(painter, scene, l, inside);
}

// The levels of a picture file, as the filtering resampler takes them.
std::vector<LevelView> LevelsOf(const FilePixels& file)
{
    std::vector<LevelView> levels;
    for (const FileLevel& level : file.Levels) {
        LevelView view;
        const Picture* p = level.Pixels.get();
        if (p && p->Width > 0 && p->Height > 0) {
            view.Pixels = {p->Pixels.data(), p->Width, p->Height, level.Opaque};
            view.X = level.Region.X;
            view.Y = level.Region.Y;
            view.UnitX = static_cast<double>(level.Region.Width) / p->Width;
            view.UnitY = static_cast<double>(level.Region.Height) / p->Height;
        }
        levels.push_back(view);
    }
    return levels;
}

// The picture file's own pixels, resampled straight into the output image
// under the holder's scale from file pixels to holder pixels.
void DrawFromFile(QPainter& painter, const FrameScene& scene, const SceneLayout& l)
{
    const FilePixels& file = *scene.FileSource;
    PixelsView pixels;
    if (file.Pixels && file.Pixels->Width > 0 && file.Pixels->Height > 0)
        pixels = {file.Pixels->Pixels.data(), file.Pixels->Width, file.Pixels->Height, file.Opaque};
    const bool filtered = !file.Levels.empty();
    std::vector<LevelView> levels;
    if (filtered) {
        // Something shows when any level holds pixels; it covers what lies
        // under it when every level does.
        levels = LevelsOf(file);
        pixels = {};
        bool opaque = true;
        for (const LevelView& level : levels) {
            if (level.Pixels.Pixels && !pixels.Pixels)
                pixels = level.Pixels;
            opaque = opaque && (!level.Pixels.Pixels || level.Pixels.Opaque);
        }
        pixels.Opaque = opaque;
    }
    const Picture* held = scene.HolderPicture.get();
    // A zoom scales holder pixels about the frame's centre; at 1 the
    // holder's place is used as it is, so that nothing moves by a rounding.
    const double zoom = scene.Holder.Zoom;
    const double scaleX = (held ? held->ScaleX() : 1.0) * zoom;
    const double scaleY = (held ? held->ScaleY() : 1.0) * zoom;
    const double cornerX = zoom == 1 ? l.Holder.left()
                                     : PixelsOf(ZoomedCorner(scene.Holder.X, zoom, scene.FrameWidth / 2.0));
    const double cornerY = zoom == 1 ? l.Holder.top()
                                     : PixelsOf(ZoomedCorner(scene.Holder.Y, zoom, scene.FrameHeight / 2.0));
    // The holder and the part of it that shows the picture, in output
    // pixels; the file covers no more than its own size at the holder's scale.
    const double left = l.Kx * cornerX;
    const double top = l.Ky * cornerY;
    const QRectF holder(left, top, l.Kx * zoom * l.Holder.width(), l.Ky * zoom * l.Holder.height());
    double shownWidth = l.Picture.width() * zoom;
    double shownHeight = l.Picture.height() * zoom;
    if (held) {
        shownWidth = std::min(shownWidth, held->FullWidth * scaleX);
        shownHeight = std::min(shownHeight, held->FullHeight * scaleY);
    }
    const QRectF picture(left, top, l.Kx * shownWidth, l.Ky * shownHeight);
    const QRectF output(0, 0, l.Output.width(), l.Output.height());

    const bool drawn = scene.HolderVisible && pixels.Pixels && !picture.intersected(output).isEmpty();
    // Most frames lie wholly on an opaque picture: nothing else shows.
    if (!(drawn && pixels.Opaque && picture.contains(output))) {
        DrawGround(painter, scene, l);
        if (scene.HolderVisible && holder.intersects(output)) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            const QColor ground = ColorOf(scene.HolderColor);
            if (!pixels.Opaque || !drawn) {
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
    auto* image = painter.device() && painter.device()->devType() == QInternal::Image
        ? static_cast<QImage*>(painter.device())
        : nullptr;
    if (!image)
        return;
    if (filtered) {
        // Picture pixel p of the file lies at output x = left + p x scale.
        LevelResampler resampler;
        resampler.Draw(*image, levels, {l.Kx * scaleX, left, l.Ky * scaleY, top}, picture);
        return;
    }
    // Picture pixel p of the file lies at holder pixel p x scale; region
    // pixel u of the decoded region at p = Region.X + u x Region / Decoded.
    const double unitX = l.Kx * scaleX * file.Region.Width / pixels.Width;
    const double unitY = l.Ky * scaleY * file.Region.Height / pixels.Height;
    const Placement placement {
        unitX, left + l.Kx * scaleX * file.Region.X, unitY, top + l.Ky * scaleY * file.Region.Y};
    Resampler resampler;
    resampler.Draw(*image, pixels, placement, picture);
}

} // namespace

std::shared_ptr<const FilePixels> MakeFilePixels(PictureHandle pixels, PixelRect region)
{
    auto file = std::make_shared<FilePixels>();
    file->Region = region;
    if (pixels && pixels->Width > 0 && pixels->Height > 0)
        file->Opaque = IsOpaque({pixels->Pixels.data(), pixels->Width, pixels->Height, true});
    file->Pixels = std::move(pixels);
    return file;
}

FileLevel MakeFileLevel(PictureHandle pixels, PixelRect region)
{
    FileLevel level;
    level.Region = region;
    if (pixels && pixels->Width > 0 && pixels->Height > 0)
        level.Opaque = IsOpaque({pixels->Pixels.data(), pixels->Width, pixels->Height, true});
    level.Pixels = std::move(pixels);
    return level;
}

QSize FramePixels(const FrameScene& scene)
{
    return {static_cast<int>(std::lround(scene.FrameWidth / TwipsPerPixel)),
        static_cast<int>(std::lround(scene.FrameHeight / TwipsPerPixel))};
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

void DrawScene(QPainter& painter, const FrameScene& scene, QSize size)
{
    const SceneLayout l = LayoutOf(scene, size);
    if (l.FrameWidth <= 0 || l.FrameHeight <= 0 || l.Output.isEmpty())
        return;
    painter.save();
    if (scene.FileSource) {
        DrawFromFile(painter, scene, l);
    } else {
        DrawGround(painter, scene, l);
        if (scene.Holder.Zoom != 1)
            DrawZoomedHolder(painter, scene, l.Output);
        else if (l.HolderShown)
            DrawFromHolderCopy(painter, scene, l);
    }
    painter.restore();
}

} // namespace lumivex
