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

ExportMemory PlanMemory(const SourcePlan& plan, QSize video, OutputFormat format, std::int64_t decodeBytes, int cores)
{
    ExportMemory memory;
    memory.Frames = WriterFrameBytes(video, format);
    memory.Working = WorkingBytes(plan, video, format, decodeBytes);
    memory.Picture
        = memory.Working - memory.Frames > RegionBytes(plan) ? memory.Working - memory.Frames : RegionBytes(plan);
    // x264's measured model stands for every video encoder.
    if (IsEncodedVideo(format))
        memory.Encoder = PlanEncoder(video, cores);
    else
        memory.Encoder.Fits = true;
    return memory;
}

ExportMemory PlanLevelMemory(
    const LevelPlan& plan, QSize video, OutputFormat format, std::int64_t decodePeak, int frameSlots, int cores)
{
    ExportMemory memory = PlanMemory(SourcePlan {}, video, format, 0, cores);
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

bool SizeCanFit(QSize video, OutputFormat format, int cores)
{
    return PlanMemory(SourcePlan {}, video, format, 0, cores).Fits();
}

} // namespace lumivex
