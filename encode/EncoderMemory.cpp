#include "encode/EncoderMemory.h"

#include <algorithm>
#include <cmath>

namespace lumivex {

std::int64_t X264Bytes(QSize video, int threads, int lookahead)
{
    // Measured peaks of libx264 at CRF 18, preset medium (MiB per million
    // pixels): 37 for the reference and encoded frames, 3.3 per frame of
    // lookahead, 17 per frame thread beyond the first; 24 MiB whatever the
    // size. 1920 x 1080: 161 MiB with 1 thread and 10 frames, 359 with 40,
    // 428 with 3 threads; 3840 x 2160: 573 with 10 frames, 819 with 20;
    // 7680 x 4320: 2226 with 10. Each of these lies above its measure.
    const double pixels = static_cast<double>(video.width()) * video.height() / 1e6;
    const double mib = 24 + pixels * (37 + 3.3 * lookahead + 17.0 * (std::max(threads, 1) - 1));
    return static_cast<std::int64_t>(std::ceil(mib * (1 << 20)));
}

EncoderPlan PlanEncoder(QSize video, int cores)
{
    EncoderPlan plan;
    // x264 on its own runs 1.5 frame threads per core.
    for (int threads = std::max(1, cores * 3 / 2); threads >= 1; --threads) {
        plan.Threads = threads;
        plan.Lookahead = DefaultLookahead;
        plan.Bytes = X264Bytes(video, threads, DefaultLookahead);
        if (plan.Bytes <= EncoderMemoryLimit) {
            plan.Fits = true;
            return plan;
        }
    }
    for (int lookahead = DefaultLookahead - 1; lookahead >= MinLookahead; --lookahead) {
        plan.Lookahead = lookahead;
        plan.Bytes = X264Bytes(video, 1, lookahead);
        if (plan.Bytes <= EncoderMemoryLimit) {
            plan.Fits = true;
            return plan;
        }
    }
    return plan;
}

std::int64_t WriterFrameBytes(QSize video, OutputFormat format)
{
    const std::int64_t frame = std::int64_t {4} * video.width() * video.height();
    switch (format) {
    case OutputFormat::Mp4:
        return frame + frame * 3 / 8; // the frame in 4:2:0
    case OutputFormat::Gif:
        return frame + 13 * frame; // the palette's sample frames and the indexed frame
    case OutputFormat::PngSequence:
        return frame + frame; // the compressed frame
    }
    return frame;
}

} // namespace lumivex
