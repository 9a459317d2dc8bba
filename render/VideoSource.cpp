/*
 * Plans which pixels of the picture file a video must decode. MappingOf relates holder pixels to
 * picture pixels. PlanSource takes the extremes of the holder's place over the timeline's ticks
 * and turns them into one picture region, with a decode size reduced where the video needs less
 * than full detail. PlanLevels instead walks each frame's place and zoom, gives each frame one or
 * two resampler levels, and grows a box per level from which it derives that level's region and
 * decode sizes.
 */
#include "render/VideoSource.h"

#include "base/Units.h"
#include "path/ZoomPath.h"
#include "scene/LevelResampler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumivex {

namespace {

// The span of holder pixels the frame ever shows along one axis: the frame
// shows [-place, -place + frameSize) of the holder at each tick, and between
// ticks the holder moves in a straight line.
struct Span {
    // Starts inverted (From +inf, To -inf), so the first min/max takes the first tick's value; a
    // span left inverted means no tick was seen.
    double From = std::numeric_limits<double>::infinity();
    double To = -std::numeric_limits<double>::infinity();
};

// Picture pixels [from, to) with a margin, whole, inside [0, size).
std::pair<int, int> WholeSpan(double from, double to, double margin, int size)
{
    // Example: from 10.3, to 20.2, margin 2, size 100 gives floor(8.3) = 8 and ceil(22.2) = 23, so
    // [8, 23); both ends are clamped to [0, size], so a span wholly outside comes back empty.
    const double a = std::clamp(std::floor(from - margin), 0.0, static_cast<double>(size));
    const double b = std::clamp(std::ceil(to + margin), 0.0, static_cast<double>(size));
    return {static_cast<int>(a), static_cast<int>(b)};
}

} // namespace

HolderMapping MappingOf(const FrameScene& scene, int pictureWidth, int pictureHeight)
{
    HolderMapping m;
    m.PictureWidth = pictureWidth;
    m.PictureHeight = pictureHeight;
    // An absent or empty held picture, or a non-positive file size, returns a mapping without
    // Held: the scales read 1 and the Shown sizes stay 0, which PlanSource and PlanLevels take as
    // nothing to decode.
    const Picture* held = scene.HolderPicture.get();
    if (!held || held->Width <= 0 || held->Height <= 0 || pictureWidth <= 0 || pictureHeight <= 0)
        return m;
    m.Held = scene.HolderPicture;
    m.ShownWidth = std::min<double>(PixelsOf(scene.HolderWidth), held->Width);
    m.ShownHeight = std::min<double>(PixelsOf(scene.HolderHeight), held->Height);
    // A picture shown at its own size holds only what it shows.
    m.ShownWidth = std::min(m.ShownWidth, pictureWidth * m.ScaleX());
    m.ShownHeight = std::min(m.ShownHeight, pictureHeight * m.ScaleY());
    return m;
}

VideoScale ScaleOf(QSize frame, QSize video)
{
    // An empty frame gives the default 1 per axis instead of dividing by zero; a 960x540 frame and
    // a 1920x1080 video give 2 x 2.
    if (frame.isEmpty())
        return {};
    return {static_cast<double>(video.width()) / frame.width(), static_cast<double>(video.height()) / frame.height()};
}

SourcePlan PlanSource(const Timeline& timeline, const FrameScene& scene, const HolderMapping& mapping, QSize video)
{
    SourcePlan plan;
    if (!scene.HolderVisible || mapping.ShownWidth <= 0 || mapping.ShownHeight <= 0)
        return plan;
    Span x;
    Span y;
    // Only the ticks' extremes are needed: a straight move between two ticks never leaves the
    // interval those ticks bound.
    for (const TimelineTick& tick : timeline.Ticks()) {
        x.From = std::min(x.From, -PixelsOf(tick.Place.X));
        x.To = std::max(x.To, -PixelsOf(tick.Place.X));
        y.From = std::min(y.From, -PixelsOf(tick.Place.Y));
        y.To = std::max(y.To, -PixelsOf(tick.Place.Y));
    }
    const QSize frame(static_cast<int>(std::lround(PixelsOf(scene.FrameWidth))),
        static_cast<int>(std::lround(PixelsOf(scene.FrameHeight))));
    // Adding the frame's size turns the largest left edge into the furthest shown pixel. The span
    // is then cut to the holder pixels showing the picture, and an empty result leaves the plan
    // empty.
    x.To += frame.width();
    y.To += frame.height();
    x.From = std::max(x.From, 0.0);
    y.From = std::max(y.From, 0.0);
    x.To = std::min(x.To, mapping.ShownWidth);
    y.To = std::min(y.To, mapping.ShownHeight);
    if (x.To <= x.From || y.To <= y.From)
        return plan;

    // Picture pixels per video pixel decides the detail the video needs; the
    // margin covers the neighbours that interpolation at the edges reads.
    const VideoScale k = ScaleOf(frame, video);
    // need is video pixels per picture pixel: a video twice the frame (k 2) and a picture fitted
    // at 0.25 give need 0.5. The margin is then 2 / 0.5 = 4 picture pixels, which is two pixels of
    // the halved decode.
    const double needX = k.X * mapping.ScaleX();
    const double needY = k.Y * mapping.ScaleY();
    const auto [left, right]
        = WholeSpan(x.From / mapping.ScaleX(), x.To / mapping.ScaleX(), 2 / std::min(needX, 1.0), mapping.PictureWidth);
    const auto [top, bottom] = WholeSpan(
        y.From / mapping.ScaleY(), y.To / mapping.ScaleY(), 2 / std::min(needY, 1.0), mapping.PictureHeight);
    if (right <= left || bottom <= top)
        return plan;
    plan.Region = {left, top, right - left, bottom - top};
    // Keeps the region's size when need is at least 1, else scales it by need, rounded up and at
    // least 1: a 1000-pixel side decodes to 500 at need 0.5, and to 1 at need 0.0004.
    const auto decoded = [](int size, double need) {
        return need >= 1 ? size : std::max(1, static_cast<int>(std::ceil(size * need)));
    };
    plan.Decoded = QSize(decoded(plan.Region.Width, needX), decoded(plan.Region.Height, needY));
    return plan;
}

std::vector<View> FramePlaces(const Timeline& timeline, FrameRate fps)
{
    std::vector<View> places;
    // Asks the timeline for its frame count at fps, so a vector index is a frame number.
    const std::int64_t frames = timeline.FrameCount(fps);
    places.reserve(static_cast<std::size_t>(frames));
    for (std::int64_t frame = 0; frame < frames; ++frame)
        places.push_back(timeline.PlaceOfFrame(frame, fps));
    return places;
}

bool AnyZoom(const std::vector<View>& places)
{
    // An exact comparison: any zoom other than exactly 1 counts.
    return std::any_of(places.begin(), places.end(), [](const View& p) { return p.Zoom != 1; });
}

namespace {

// Picture pixels [from, to) of one axis a frame shows, and how many video
// pixels a picture pixel takes there.
struct Shown {
    double From;
    double To;
    double Scale;
};

Shown ShownAlong(double place, double zoom, double frameTwips, double videoPerFrame, double holderPerPicture,
    int videoPixels, double pictureShown)
{
    // As the scene draws it (scene/SceneDrawing.cpp): the corner at zoom 1
    // is the place itself.
    const double corner = zoom == 1 ? PixelsOf(place) : PixelsOf(ZoomedCorner(place, zoom, frameTwips / 2));
    // scale is video pixels per picture pixel in this frame. A corner of -300 frame pixels, with k
    // 2, zoom 1.5 and a picture scale of 0.5, gives scale 1.5 and from = 600 / 1.5 = 400. The view
    // then spans videoPixels / scale picture pixels, cut to [0, pictureShown].
    const double scale = videoPerFrame * zoom * holderPerPicture;
    const double from = -videoPerFrame * corner / scale;
    return {std::max(from, 0.0), std::min(from + videoPixels / scale, pictureShown), scale};
}

} // namespace

LevelPlan PlanLevels(
    const std::vector<View>& places, const FrameScene& scene, const HolderMapping& mapping, QSize video)
{
    LevelPlan plan;
    if (!scene.HolderVisible || mapping.ShownWidth <= 0 || mapping.ShownHeight <= 0)
        return plan;
    const QSize frame(static_cast<int>(std::lround(PixelsOf(scene.FrameWidth))),
        static_cast<int>(std::lround(PixelsOf(scene.FrameHeight))));
    const VideoScale k = ScaleOf(frame, video);
    // The shown part in picture pixels, at most the file's own size; ShownAlong cuts each frame's
    // span to it.
    const double shownWidth = std::min<double>(mapping.ShownWidth / mapping.ScaleX(), mapping.PictureWidth);
    const double shownHeight = std::min<double>(mapping.ShownHeight / mapping.ScaleY(), mapping.PictureHeight);
    struct Bounds {
        double Left = std::numeric_limits<double>::infinity();
        double Top = std::numeric_limits<double>::infinity();
        double Right = -std::numeric_limits<double>::infinity();
        double Bottom = -std::numeric_limits<double>::infinity();
    };
    std::vector<Bounds> bounds;
    for (const View& place : places) {
        const Shown x
            = ShownAlong(place.X, place.Zoom, scene.FrameWidth, k.X, mapping.ScaleX(), video.width(), shownWidth);
        const Shown y
            = ShownAlong(place.Y, place.Zoom, scene.FrameHeight, k.Y, mapping.ScaleY(), video.height(), shownHeight);
        // A frame that shows none of the picture reads no level and widens no bounds.
        if (x.To <= x.From || y.To <= y.From)
            continue;
        // m is picture pixels per video pixel on the coarser axis. ChooseLevels picks a level for
        // it, and a positive Blend makes the frame read the next coarser level too.
        const double m = std::max(1 / x.Scale, 1 / y.Scale);
        const LevelChoice choice = ChooseLevels(m);
        for (int level = choice.Level; level <= choice.Level + (choice.Blend > 0 ? 1 : 0); ++level) {
            // Levels grow on demand, so bounds ends at the coarsest level any frame reads; finer
            // levels no frame reads keep inverted bounds.
            if (bounds.size() <= static_cast<std::size_t>(level))
                bounds.resize(static_cast<std::size_t>(level) + 1);
            // The kernel's reach at this level, and a pixel more, in picture pixels.
            const double unit = std::ldexp(1.0, level);
            // Example: m 3 at level 1 (unit 2) gives 2 * (3 * 1.5 + 2) = 13 picture pixels; m 0.5
            // at level 0 gives 1 * (3 + 2) = 5.
            const double margin = unit * (3 * std::max(1.0, m / unit) + 2);
            Bounds& b = bounds[static_cast<std::size_t>(level)];
            b.Left = std::min(b.Left, x.From - margin);
            b.Right = std::max(b.Right, x.To + margin);
            b.Top = std::min(b.Top, y.From - margin);
            b.Bottom = std::max(b.Bottom, y.To + margin);
        }
    }
    // Every level up to the coarsest read gets an entry, empty where its bounds stayed inverted,
    // so the index of Levels stays the level number.
    for (std::size_t level = 0; level < bounds.size(); ++level) {
        LevelRegion region;
        const Bounds& b = bounds[level];
        if (b.Right > b.Left) {
            // Whole level pixels, inside the picture.
            const double unit = std::ldexp(1.0, static_cast<int>(level));
            // Bounds become whole level pixels, rounded outward and clamped below at 0.
            // Multiplying back by u and cutting to the file's size gives picture pixels on the
            // level's grid, except at the far edges.
            const auto [left, right] = WholeSpan(b.Left / unit, b.Right / unit, 0, 1 << 30);
            const auto [top, bottom] = WholeSpan(b.Top / unit, b.Bottom / unit, 0, 1 << 30);
            const int u = 1 << level;
            const int x0 = std::min(left * u, mapping.PictureWidth);
            const int x1 = std::min(right * u, mapping.PictureWidth);
            const int y0 = std::min(top * u, mapping.PictureHeight);
            const int y1 = std::min(bottom * u, mapping.PictureHeight);
            if (x1 > x0 && y1 > y0) {
                region.Region = {x0, y0, x1 - x0, y1 - y0};
                // Rounds up: a 1001-pixel side at level 2 (u 4) decodes to 251. Read is at most
                // twice that and never more than the region itself; SceneWithLevels resizes it to
                // Decoded.
                region.Decoded = QSize((x1 - x0 + u - 1) / u, (y1 - y0 + u - 1) / u);
                region.Read = level == 0 ? region.Decoded
                                         : QSize(std::min(x1 - x0, 2 * region.Decoded.width()),
                                             std::min(y1 - y0, 2 * region.Decoded.height()));
            }
        }
        plan.Levels.push_back(region);
    }
    return plan;
}

std::int64_t LevelBytes(const LevelRegion& level)
{
    // Four bytes per decoded pixel; the 64-bit first factor keeps the product from overflowing
    // int.
    return std::int64_t {4} * level.Decoded.width() * level.Decoded.height();
}

} // namespace lumivex
