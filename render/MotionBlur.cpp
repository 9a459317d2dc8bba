/*
 * Picks the times at which a frame's shutter is sampled, then averages drawings at those times.
 * ShutterPlaces probes the view over the open shutter and uses FastestTravel to find its fastest
 * step. That step sets how many evenly spread samples the frame takes. FrameBlender sums every
 * byte of each drawing in 32-bit counters and divides with rounding.
 */
#include "render/MotionBlur.h"

#include "base/Units.h"

#include <algorithm>
#include <cmath>

namespace lumivex {

namespace {

// Probes over the open shutter that find its fastest moment.
constexpr int SpeedProbes = 8;

} // namespace

double FastestTravel(View from, View to, QSize frame, QSize video)
{
    // A point x of the frame shows holder point (x - C) / Za - (Pa - C) at
    // view a; at view b that point lies at C + Zb (Pb - Pa) + Zb / Za (x - C).
    const double perTwip = static_cast<double>(video.width()) / (frame.width() * TwipsPerPixel);
    const double halfWidth = frame.width() * TwipsPerPixel / 2;
    const double halfHeight = frame.height() * TwipsPerPixel / 2;
    // A point moves by Zb(Pb - Pa) plus ratio times its offset from the centre, so its travel is
    // largest at one of the four corners.
    const double ratio = to.Zoom / from.Zoom - 1;
    const double panX = to.Zoom * (to.X - from.X);
    const double panY = to.Zoom * (to.Y - from.Y);
    double fastest = 0;
    for (const double sx : {-1.0, 1.0})
        for (const double sy : {-1.0, 1.0})
            fastest = std::max(fastest, std::hypot(panX + ratio * sx * halfWidth, panY + ratio * sy * halfHeight));
    return fastest * perTwip;
}

std::vector<View> ShutterPlaces(
    const Timeline& timeline, FrameRate fps, std::int64_t frame, int degrees, QSize framePixels, QSize video)
{
    const View own = timeline.PlaceOfFrame(frame, fps);
    if (degrees <= 0)
        return {own};
    // The shutter's share of one frame's duration, in ms; 180 degrees gives half of it.
    const double open = fps.Seconds(1) * 1000 * degrees / 360.0;
    const double centre = timeline.FrameTimeMs(frame, fps);
    const double end = timeline.VideoDurationMs();
    const auto placeAt
        = [&](double videoMs) { return timeline.PlaceAt(timeline.PlaybackMs(std::clamp(videoMs, 0.0, end))); };
    const double from = centre - open / 2;
    double fastestStep = 0;
    View before = placeAt(from);
    for (int i = 1; i <= SpeedProbes; ++i) {
        const View after = placeAt(from + open * i / SpeedProbes);
        fastestStep = std::max(fastestStep, FastestTravel(before, after, framePixels, video));
        before = after;
    }
    // The whole shutter at the fastest probe's pace, in steps of the spacing.
    const double travel = fastestStep * SpeedProbes;
    // With 20 pixels of travel, 20 / 0.5 = 40 and sqrt(64 x 20) ≈ 35.8, so 40 samples.
    const double needed = std::max(travel / ShutterSampleSpacing, std::sqrt(ShutterAccuracy * travel));
    // The small subtraction stops an exact whole number from rounding up; a still view gives 0,
    // which is clamped to one sample.
    const int count = std::clamp(static_cast<int>(std::ceil(needed - 1e-9)), 1, MaxShutterSamples);
    if (count == 1)
        return {own};
    std::vector<View> views;
    views.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
        views.push_back(placeAt(from + open * (k + 0.5) / count));
    return views;
}

const QImage& FrameBlender::Blend(FrameRenderer& renderer, const std::vector<View>& views)
{
    if (views.size() == 1)
        return renderer.Render(views.front());
    const QSize size = renderer.Size();
    const std::size_t words = static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height());
    // Four bytes per pixel; at most MaxShutterSamples x 255 = 65280 fits each 32-bit sum.
    sums_.assign(words * 4, 0);
    for (const View& view : views) {
        const QImage& drawn = renderer.Render(view);
        for (int y = 0; y < size.height(); ++y) {
            const auto* row = drawn.constScanLine(y);
            std::uint32_t* sum
                = sums_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width()) * 4;
            for (int x = 0; x < size.width() * 4; ++x)
                sum[x] += row[x];
        }
    }
    if (frame_.size() != size)
        frame_ = QImage(size, QImage::Format_RGB32);
    const auto count = static_cast<std::uint32_t>(views.size());
    for (int y = 0; y < size.height(); ++y) {
        auto* row = frame_.scanLine(y);
        const std::uint32_t* sum
            = sums_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width()) * 4;
        for (int x = 0; x < size.width() * 4; ++x)
            row[x] = static_cast<uchar>((sum[x] + count / 2) / count);
    }
    return frame_;
}

} // namespace lumivex
