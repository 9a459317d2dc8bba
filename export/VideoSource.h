#pragma once

// What a video larger than the frame draws from the picture file: the part
// of the picture the pan ever shows, decoded at the resolution the video
// needs, and the memory that takes.

#include "export/OutputFormat.h"
#include "export/Timeline.h"
#include "picture/PictureRegion.h"
#include "scene/Scene.h"

#include <QSize>

#include <cstdint>
#include <vector>

namespace lumivex {

// How the holder's picture lies on the picture file: holder pixel = picture
// pixel x scale, from the picture's top-left corner. The scale is the held
// picture's own (Picture::ScaleX/ScaleY), not kept twice.
struct HolderMapping {
    PictureHandle Held; // none when the holder shows no picture
    double ScaleX() const { return Held ? Held->ScaleX() : 1.0; } // holder pixels per picture pixel
    double ScaleY() const { return Held ? Held->ScaleY() : 1.0; }
    double ShownWidth = 0; // holder pixels that show the picture: its picture, cut to the holder
    double ShownHeight = 0;
    int PictureWidth = 0; // the upright picture file's own size
    int PictureHeight = 0;
};

// The mapping of the scene's holder onto an upright picture of this size,
// the size the held picture was loaded from: a picture the holder shows
// fitted spans the whole picture; one shown at its own size is its top-left
// corner.
HolderMapping MappingOf(const FrameScene& scene, int pictureWidth, int pictureHeight);

struct SourcePlan {
    // The upright picture pixels the frame shows anywhere along the pan,
    // with a margin for interpolation; empty when the picture never shows.
    PixelRect Region;
    // The size the region is decoded at: its own where the video needs the
    // picture at its own detail or more, less (area-filtered) where it needs
    // less.
    QSize Decoded;
};

// A pan that zooms draws every frame from the picture at levels of detail,
// level l at 1 / 2^l of the file's own (scene/LevelResampler.h), each decoded
// only over the region the frames that read it show. Level l > 0 is decoded
// at twice its detail (Read) and filtered down to Decoded.
struct LevelRegion {
    PixelRect Region; // upright picture pixels; empty where no frame reads the level
    QSize Decoded;
    QSize Read;
};
struct LevelPlan {
    std::vector<LevelRegion> Levels; // index = level
};

// The holder's place at every frame of the pan, and whether any zooms.
std::vector<HolderPlace> FramePlaces(const Timeline& timeline, FrameRate fps);
bool AnyZoom(const std::vector<HolderPlace>& places);

// The frame's size in video pixels per frame pixel, per axis.
struct VideoScale {
    double X = 1;
    double Y = 1;
};
VideoScale ScaleOf(QSize frame, QSize video);

SourcePlan PlanSource(const Timeline& timeline, const FrameScene& scene, const HolderMapping& mapping, QSize video);

LevelPlan PlanLevels(
    const std::vector<HolderPlace>& places, const FrameScene& scene, const HolderMapping& mapping, QSize video);

// The most memory a whole export may take, the program itself included, and
// how it is shared: the program, its libraries and the holder's copy; the
// picture's part and the frames; and the video encoder (libx264), whose
// settings are chosen to fit its share.
inline constexpr std::int64_t ExportMemoryLimit = std::int64_t {1} << 30;
inline constexpr std::int64_t ProgramAllowance = std::int64_t {128} << 20;
inline constexpr std::int64_t ExportWorkingLimit = std::int64_t {256} << 20;
inline constexpr std::int64_t EncoderMemoryLimit = ExportMemoryLimit - ProgramAllowance - ExportWorkingLimit;

// Memory an export at this size takes: the decoded region, the frame, and
// what the format's writer keeps per frame; or, when more, what decoding the
// region takes (`decodeBytes`, see DecodeRegionBytes).
std::int64_t WorkingBytes(const SourcePlan& plan, QSize video, OutputFormat format, std::int64_t decodeBytes);

// libx264's settings for an MP4 of some size: frame threads and frames of
// lookahead (rc-lookahead), everything else the preset's; and the memory
// the encoder then takes. x264's defaults (as many threads as it would
// choose itself, 40 frames of lookahead) wherever they fit
// EncoderMemoryLimit; else one thread, then as much lookahead as fits down
// to MinLookahead; else Fits is false.
struct EncoderPlan {
    int Threads = 1;
    int Lookahead = 40;
    std::int64_t Bytes = 0;
    bool Fits = false;
};
inline constexpr int DefaultLookahead = 40; // the "medium" preset's
inline constexpr int MinLookahead = 10;
// Memory libx264 takes at this size with these settings, as measured on
// x264 0.164 (Debian 12), rounded up.
std::int64_t X264Bytes(QSize video, int threads, int lookahead);
EncoderPlan PlanEncoder(QSize video, int cores);
// The cores libx264 would use on this machine.
int MachineCores();

// The whole export's memory at one size: what decoding the picture's part
// takes, the picture's part and the frames while they are drawn, and the
// encoder. Fits when the picture's part and the frames stay within
// ExportWorkingLimit and the encoder within EncoderMemoryLimit; the whole
// export then stays within ExportMemoryLimit.
struct ExportMemory {
    std::int64_t Picture = 0; // the decoded region, or decoding it when more
    std::int64_t Frames = 0; // the frame and the writer's copies of it
    std::int64_t Working = 0; // WorkingBytes
    EncoderPlan Encoder; // MP4 only; none (Fits) for GIF and PNG
    bool Fits() const { return Working <= ExportWorkingLimit && Encoder.Fits; }
};
ExportMemory PlanMemory(const SourcePlan& plan, QSize video, OutputFormat format, std::int64_t decodeBytes, int cores);

// The same for a pan that zooms: every level, the frames the drawing
// threads hold (`frameSlots`, see FramePipeline) beside the writer's, or,
// when more, decoding the levels one after another (`decodePeak`: the most
// the levels already made and the decoding of the next take at once).
ExportMemory PlanLevelMemory(
    const LevelPlan& plan, QSize video, OutputFormat format, std::int64_t decodePeak, int frameSlots, int cores);
std::int64_t LevelBytes(const LevelRegion& level);

// Whether an export at this size can fit for some picture: the frames and
// the encoder alone fit. A size that cannot is refused for every picture
// and is not offered.
bool SizeCanFit(QSize video, OutputFormat format, int cores);

} // namespace lumivex
