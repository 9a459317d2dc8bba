#include "encode/VideoSize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lumivex {

std::vector<QSize> OfferedVideoSizes(QSize frame)
{
    std::vector<QSize> sizes {frame};
    // 576 x 324 is the one wide frame; the others are 4:3.
    const bool wide = static_cast<std::int64_t>(frame.width()) * 9 == static_cast<std::int64_t>(frame.height()) * 16;
    for (int height : {720, 1080, 2160}) {
        const QSize size(wide ? height * 16 / 9 : height * 4 / 3, height);
        if (size != frame)
            sizes.push_back(size);
    }
    return sizes;
}

int HeightForWidth(QSize frame, int width)
{
    if (frame.width() <= 0)
        return 0;
    return static_cast<int>(std::lround(static_cast<double>(width) * frame.height() / frame.width()));
}

VideoSizeFault CheckVideoSize(QSize frame, QSize size, OutputFormat format)
{
    if (size.width() < MinVideoWidth || size.width() > MaxVideoWidth)
        return VideoSizeFault::Width;
    // Within one pixel of the exact height, so that a width whose exact
    // height is fractional still has one or two heights that fit.
    const double exact = static_cast<double>(size.width()) * frame.height() / frame.width();
    if (size.height() < 1 || std::fabs(size.height() - exact) >= 1.0)
        return VideoSizeFault::Shape;
    if (format == OutputFormat::Mp4 && (size.width() % 2 != 0 || size.height() % 2 != 0))
        return VideoSizeFault::OddSide;
    return VideoSizeFault::None;
}

QSize NearestVideoSize(QSize frame, QSize size, OutputFormat format)
{
    if (frame.isEmpty())
        return {};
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

} // namespace lumivex
