#pragma once

// The whole export's memory: what the picture's part and the frames take
// (render/VideoSource.h plans them) beside what the encoder takes
// (encode/EncoderMemory.h), against the export's limits.

#include "encode/EncoderMemory.h"
#include "render/VideoSource.h"

#include <cstdint>

namespace lumivex {

// Memory an export at this size takes: the decoded region, the frame, and
// what the format's writer keeps per frame; or, when more, what decoding the
// region takes (`decodeBytes`, see DecodeRegionBytes).
std::int64_t WorkingBytes(const SourcePlan& plan, QSize video, OutputFormat format, std::int64_t decodeBytes);

// The whole export's memory at one size: what decoding the picture's part
// takes, the picture's part and the frames while they are drawn, and the
// encoder. Fits when the picture's part and the frames stay within
// ExportWorkingLimit and the encoder within EncoderMemoryLimit; the whole
// export then stays within ExportMemoryLimit.
struct ExportMemory {
    std::int64_t Picture = 0; // the decoded region, or decoding it when more
    std::int64_t Frames = 0; // the frame and the writer's copies of it
    std::int64_t Working = 0; // WorkingBytes
    EncoderPlan Encoder; // the codec's, for an encoded video; none (Fits) for GIF and PNG
    bool Fits() const { return Working <= ExportWorkingLimit && Encoder.Fits; }
};
ExportMemory PlanMemory(
    const SourcePlan& plan, QSize video, const VideoOutput& output, std::int64_t decodeBytes, int cores);

// The same for a pan that zooms: every level, the frames the drawing
// threads hold (`frameSlots`, see FramePipeline) beside the writer's, or,
// when more, decoding the levels one after another (`decodePeak`: the most
// the levels already made and the decoding of the next take at once).
ExportMemory PlanLevelMemory(const LevelPlan& plan, QSize video, const VideoOutput& output, std::int64_t decodePeak,
    int frameSlots, int cores);
std::int64_t LevelBytes(const LevelRegion& level);

// Whether an export at this size can fit for some picture: the frames and
// the encoder alone fit. A size that cannot is refused for every picture
// and is not offered.
bool SizeCanFit(QSize video, const VideoOutput& output, int cores);

} // namespace lumivex
