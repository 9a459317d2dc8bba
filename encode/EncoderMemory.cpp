#include "encode/EncoderMemory.h"

#include "encode/VideoCodec.h"

#include <algorithm>
#include <cmath>

namespace lumivex {

std::int64_t EncoderBytes(const EncoderMemoryModel& model, QSize video, int depth, int threads, int lookahead)
{
    const double pixels = static_cast<double>(video.width()) * video.height() / 1e6;
    const double perPixel
        = model.PixelMiB + model.LookaheadMiB * lookahead + model.ThreadMiB * (std::max(threads, 1) - 1);
    const double mib = model.FixedMiB + pixels * perPixel * (depth > 8 ? model.TenBit : 1.0);
    return static_cast<std::int64_t>(std::ceil(mib * (1 << 20)));
}

EncoderPlan PlanEncoder(QSize video, VideoCodec codec, int depth, int cores)
{
    const EncoderMemoryModel& model = MemoryModelOf(codec);
    const int written = DepthWritten(codec, depth);
    const int most = std::max(1, static_cast<int>(cores * model.ThreadsPerCore));
    EncoderPlan plan;
    const auto fits = [&](int threads, int lookahead) {
        plan.Threads = threads;
        plan.Lookahead = lookahead;
        plan.Bytes = EncoderBytes(model, video, written, threads, lookahead);
        plan.Fits = plan.Bytes <= EncoderMemoryLimit;
        return plan.Fits;
    };
    // Its own settings first, then the leaner ones in the order it gives
    // them up: threads, then lookahead on one thread; or lookahead on every
    // thread, then threads.
    if (model.KeepsThreads) {
        for (int threads = most; threads >= 1; --threads)
            for (int lookahead = model.Lookahead; lookahead >= model.MinLookahead; --lookahead)
                if (fits(threads, lookahead))
                    return plan;
        return plan;
    }
    for (int threads = most; threads >= 1; --threads)
        if (fits(threads, model.Lookahead))
            return plan;
    for (int lookahead = model.Lookahead - 1; lookahead >= model.MinLookahead; --lookahead)
        if (fits(1, lookahead))
            return plan;
    return plan;
}

std::int64_t WriterFrameBytes(QSize video, OutputFormat format)
{
    const std::int64_t frame = std::int64_t {4} * video.width() * video.height();
    switch (format) {
    case OutputFormat::Mp4:
        return frame + frame * 3 / 8; // the frame in 4:2:0
    case OutputFormat::Mkv:
    case OutputFormat::WebM:
    case OutputFormat::Mov:
        return frame + frame * 3 / 2; // the frame in the deepest they take: 16 bits in 4:4:4
    case OutputFormat::Gif:
        return frame + 13 * frame; // the palette's sample frames and the indexed frame
    case OutputFormat::PngSequence:
        return frame + frame; // the compressed frame
    }
    return frame;
}

} // namespace lumivex
