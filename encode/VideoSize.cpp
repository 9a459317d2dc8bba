/*
 * Decides which video sizes fit a frame's shape, and suggests sizes when an asked one does not.
 * CheckVideoSize is the single test: the width must lie within MinVideoWidth..MaxVideoWidth, the
 * height within a pixel of width × frame height / frame width, and an encoded format needs even
 * sides. NearestVideoSize, SmallestVideoSize and FrameSizeWithShape search candidates through that
 * test, and EvaluateVideoSize pairs its fault with the matching suggestion. OfferedVideoSizes puts
 * the frame's own size first, then the common sizes of its exact shape.
 */
#include "encode/VideoSize.h"

#include "encode/VideoCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lumivex {

namespace {

// The common video sizes of each frame shape (width : height in lowest terms).
struct ShapeSizes {
    int ShapeWidth;
    int ShapeHeight;
    std::vector<QSize> Sizes;
};

const std::vector<ShapeSizes>& CommonSizes()
{
    static const std::vector<ShapeSizes> table {
        {4, 3, {{960, 720}, {1440, 1080}, {2880, 2160}}},
        {16, 9, {{1280, 720}, {1920, 1080}, {3840, 2160}}},
        {9, 16, {{1080, 1920}, {2160, 3840}}},
        {1, 1, {{1080, 1080}, {2160, 2160}}},
        {4, 5, {{1080, 1350}, {2160, 2700}}},
    };
    return table;
}

bool HasShape(QSize frame, int shapeWidth, int shapeHeight)
{
    // Cross-multiplies in 64 bits, so there is no rounding and two int sides cannot overflow; 1920
    // x 1080 against 16:9 gives 1920 × 9 = 17280 = 1080 × 16.
    return static_cast<std::int64_t>(frame.width()) * shapeHeight
        == static_cast<std::int64_t>(frame.height()) * shapeWidth;
}

} // namespace

std::vector<QSize> OfferedVideoSizes(QSize frame)
{
    // The frame's own size comes first even when it has no common shape, and a common size equal
    // to it is skipped; 1920 x 1080 gives 1920 x 1080, 1280 x 720, 3840 x 2160.
    std::vector<QSize> sizes {frame};
    for (const ShapeSizes& shape : CommonSizes())
        if (HasShape(frame, shape.ShapeWidth, shape.ShapeHeight))
            for (const QSize& size : shape.Sizes)
                if (size != frame)
                    sizes.push_back(size);
    return sizes;
}

std::optional<int> FrameSizeWithShape(QSize size, OutputFormat format)
{
    std::optional<int> found;
    for (int i = 0; i < FrameSizeCount; ++i) {
        const QSize frame(FrameSizes[i].Width, FrameSizes[i].Height);
        // The area comparison is strict, so among frames of equal area the earliest index is kept.
        const bool larger
            = !found || frame.width() * frame.height() > FrameSizes[*found].Width * FrameSizes[*found].Height;
        if (CheckVideoSize(frame, size, format) == VideoSizeFault::None && larger)
            found = i;
    }
    return found;
}

int HeightForWidth(QSize frame, int width)
{
    // A frame with no width gives 0 rather than dividing by zero.
    if (frame.width() <= 0)
        return 0;
    // Frame 243 x 432 at width 242: 242 × 432 / 243 = 430.22, rounded to 430.
    return static_cast<int>(std::lround(static_cast<double>(width) * frame.height() / frame.width()));
}

VideoSizeFault CheckVideoSize(QSize frame, QSize size, OutputFormat format)
{
    if (size.width() < MinVideoWidth || size.width() > MaxVideoWidth)
        return VideoSizeFault::Width;
    // Within one pixel of the exact height, so that a width whose exact
    // height is fractional still has one or two heights that fit.
    const double exact = static_cast<double>(size.width()) * frame.height() / frame.width();
    // With frame 243 x 432 and width 242 the exact height is 430.22, so 430 and 431 both pass
    // here; for an encoded format only 430 then passes the even test.
    if (size.height() < 1 || std::fabs(size.height() - exact) >= 1.0)
        return VideoSizeFault::Shape;
    if (IsEncodedVideo(format) && (size.width() % 2 != 0 || size.height() % 2 != 0))
        return VideoSizeFault::OddSide;
    return VideoSizeFault::None;
}

QSize NearestVideoSize(QSize frame, QSize size, OutputFormat format)
{
    // An empty frame has no shape, so the search is skipped before any division by its width.
    if (frame.isEmpty())
        return {};
    // Widens one pixel to each side per step from the clamped width, so the first width that
    // yields a size is the nearest; floor before ceil prefers the shorter height. The step count
    // covers the whole range, so every width is tried before giving up.
    const int from = std::clamp(size.width(), MinVideoWidth, MaxVideoWidth);
    for (int step = 0; step <= MaxVideoWidth - MinVideoWidth; ++step) {
        // Narrower first: the smaller of two equally near sizes.
        for (int width : {from - step, from + step}) {
            if (width < MinVideoWidth || width > MaxVideoWidth)
                continue;
            const double exact = static_cast<double>(width) * frame.height() / frame.width();
            for (int height : {static_cast<int>(std::floor(exact)), static_cast<int>(std::ceil(exact))}) {
                const QSize candidate(width, height);
                if (CheckVideoSize(frame, candidate, format) == VideoSizeFault::None)
                    return candidate;
            }
        }
    }
    return {};
}

QSize SmallestVideoSize(QSize frame, int side, OutputFormat format)
{
    if (frame.isEmpty())
        return {};
    // Widths rise from the larger of `side` and MinVideoWidth, so the first candidate that passes
    // is the narrowest; its height must also reach `side`.
    for (int width = std::max(side, MinVideoWidth); width <= MaxVideoWidth; ++width) {
        const double exact = static_cast<double>(width) * frame.height() / frame.width();
        for (int height : {static_cast<int>(std::floor(exact)), static_cast<int>(std::ceil(exact))}) {
            const QSize candidate(width, height);
            if (height >= side && CheckVideoSize(frame, candidate, format) == VideoSizeFault::None)
                return candidate;
        }
    }
    return {};
}

VideoSizeCheck EvaluateVideoSize(QSize frame, QSize size, OutputFormat format)
{
    VideoSizeCheck check;
    check.Fault = CheckVideoSize(frame, size, format);
    // An exact height of 431.4 rounds to 431; for an encoded format floor 431 is odd, and ceil 432
    // is even and 0.6 away, so 432 is suggested.
    if (check.Fault == VideoSizeFault::Shape) {
        const double exact = static_cast<double>(size.width()) * frame.height() / frame.width();
        int height = HeightForWidth(frame, size.width());
        if (IsEncodedVideo(format) && height % 2 != 0)
            for (int even : {static_cast<int>(std::floor(exact)), static_cast<int>(std::ceil(exact))})
                if (even % 2 == 0 && std::fabs(even - exact) < 1) {
                    height = even;
                    break;
                }
        check.Shaped = QSize(size.width(), height);
        check.OtherFrame = FrameSizeWithShape(size, format);
    } else if (check.Fault == VideoSizeFault::OddSide) {
        // Here width and shape already pass, so only the nearest even size is suggested; a Width
        // fault gets no suggestion.
        check.Even = NearestVideoSize(frame, size, format);
    }
    return check;
}

} // namespace lumivex
