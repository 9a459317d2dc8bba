#include "export/ExportMemory.h"

#include "encode/VideoCodec.h"

#include <algorithm>

namespace lumivex {

namespace {

std::int64_t RegionBytes(const SourcePlan& plan)
{
    return std::int64_t {4} * plan.Decoded.width() * plan.Decoded.height();
}

} // namespace

std::int64_t WorkingBytes(const SourcePlan& plan, QSize video, OutputFormat format, std::int64_t decodeBytes)
{
    // Decoding comes first: its own working memory is let go before the
    // frames are drawn.
    return std::max(RegionBytes(plan) + WriterFrameBytes(video, format), decodeBytes);
}

ExportMemory PlanMemory(
    const SourcePlan& plan, QSize video, const VideoOutput& output, std::int64_t decodeBytes, int cores)
{
    ExportMemory memory;
    memory.Frames = WriterFrameBytes(video, output.Format);
    memory.Working = WorkingBytes(plan, video, output.Format, decodeBytes);
    memory.Picture
        = memory.Working - memory.Frames > RegionBytes(plan) ? memory.Working - memory.Frames : RegionBytes(plan);
    // Each codec's encoder by its own measured model.
    if (IsEncodedVideo(output.Format))
        memory.Encoder = PlanEncoder(video, output.Codec, output.Depth, cores);
    else
        memory.Encoder.Fits = true;
    return memory;
}

ExportMemory PlanLevelMemory(const LevelPlan& plan, QSize video, const VideoOutput& output, std::int64_t decodePeak,
    int frameSlots, int cores)
{
    ExportMemory memory = PlanMemory(SourcePlan {}, video, output, 0, cores);
    memory.Frames += std::int64_t {4} * video.width() * video.height() * frameSlots;
    std::int64_t levels = 0;
    for (const LevelRegion& level : plan.Levels)
        levels += LevelBytes(level);
    memory.Working = std::max(levels + memory.Frames, decodePeak);
    // As PlanMemory counts it: the picture's share is what the frames leave,
    // so that the two parts add up to the whole.
    memory.Picture = memory.Working - memory.Frames;
    return memory;
}

bool SizeCanFit(QSize video, const VideoOutput& output, int cores)
{
    return PlanMemory(SourcePlan {}, video, output, 0, cores).Fits();
}

} // namespace lumivex
