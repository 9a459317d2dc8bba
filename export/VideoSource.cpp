#include "export/VideoSource.h"

#include "base/Units.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumivex {

namespace {

// The span of holder pixels the frame ever shows along one axis: the frame
// shows [-place, -place + frameSize) of the holder at each tick, and between
// ticks the holder moves in a straight line.
struct Span {
    double From = std::numeric_limits<double>::infinity();
    double To = -std::numeric_limits<double>::infinity();
};

// Picture pixels [from, to) with a margin, whole, inside [0, size).
std::pair<int, int> WholeSpan(double from, double to, double margin, int size)
{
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
    for (const TimelineTick& tick : timeline.Ticks()) {
        x.From = std::min(x.From, -PixelsOf(tick.Left));
        x.To = std::max(x.To, -PixelsOf(tick.Left));
        y.From = std::min(y.From, -PixelsOf(tick.Top));
        y.To = std::max(y.To, -PixelsOf(tick.Top));
    }
    const QSize frame(static_cast<int>(std::lround(PixelsOf(scene.FrameWidth))),
        static_cast<int>(std::lround(PixelsOf(scene.FrameHeight))));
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
    const double needX = k.X * mapping.ScaleX();
    const double needY = k.Y * mapping.ScaleY();
    const auto [left, right]
        = WholeSpan(x.From / mapping.ScaleX(), x.To / mapping.ScaleX(), 2 / std::min(needX, 1.0), mapping.PictureWidth);
    const auto [top, bottom]
        = WholeSpan(y.From / mapping.ScaleY(), y.To / mapping.ScaleY(), 2 / std::min(needY, 1.0), mapping.PictureHeight);
    if (right <= left || bottom <= top)
        return plan;
    plan.Region = {left, top, right - left, bottom - top};
    const auto decoded = [](int size, double need) {
        return need >= 1 ? size : std::max(1, static_cast<int>(std::ceil(size * need)));
    };
    plan.Decoded = QSize(decoded(plan.Region.Width, needX), decoded(plan.Region.Height, needY));
    return plan;
}

std::int64_t WorkingBytes(const SourcePlan& plan, QSize video, OutputFormat format, std::int64_t decodeBytes)
{
    const std::int64_t region = std::int64_t {4} * plan.Decoded.width() * plan.Decoded.height();
    const std::int64_t frame = std::int64_t {4} * video.width() * video.height();
    std::int64_t bytes = region + frame;
    switch (format) {
    case OutputFormat::Mp4:
        bytes += frame * 3 / 8; // the frame in 4:2:0
        break;
    case OutputFormat::Gif:
        bytes += 13 * frame; // the palette's sample frames and the indexed frame
        break;
    case OutputFormat::PngSequence:
        bytes += frame; // the compressed frame
        break;
    }
    // Decoding comes first: its own working memory is let go before the
    // frames are drawn.
    return std::max(bytes, decodeBytes);
}

} // namespace lumivex
