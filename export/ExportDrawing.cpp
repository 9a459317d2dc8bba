#include "export/ExportDrawing.h"

#include "encode/VideoCodec.h"
#include "encode/VideoSize.h"
#include "export/ExportMemory.h"
#include "render/ExportLog.h"
#include "render/FramePipeline.h"
#include "render/MotionBlur.h"
#include "render/VideoSource.h"

#include "base/Failure.h"
#include "base/Machine.h"

#include <algorithm>

namespace lumivex {

namespace {

// What `read` gives, which reads or decodes the picture file, its failures
// told as the export's: stopped is cancelled; a file gone, changed since it
// was loaded, or that cannot be read names the file (render/VideoDrawing.h).
template <typename Read> auto FromPictureFile(const ExportRequest& request, Read&& read)
{
    try {
        return read();
    } catch (const Failure& failure) {
        throw FailureOf(ProblemOf(failure, {request.OutputPath, request.PicturePath, false}));
    }
}

ExportProblem::SizeAdvice AdviceFor(QSize video)
{
    ExportProblem::SizeAdvice advice;
    advice.Width = video.width();
    advice.Height = video.height();
    return advice;
}

// The whole export's memory at `video`.
ExportMemory PlannedMemory(const FrameScene& scene, const VideoOutput& output, const Timeline& timeline,
    const PictureFacts& facts, const HolderMapping& mapping, QSize video)
{
    const SourcePlan plan = PlanSource(timeline, scene, mapping, video);
    const std::int64_t decode = plan.Region.Width > 0 && plan.Region.Height > 0
        ? DecodeRegionBytes(facts, plan.Region, plan.Decoded.width(), plan.Decoded.height())
        : 0;
    return PlanMemory(plan, video, output, decode, MachineCores());
}

// The largest offered size below `video` whose export fits in memory; the
// frame's own size always does, since it draws from the holder's copy.
QSize SizeThatWorks(const FrameScene& scene, const VideoOutput& output, const Timeline& timeline, const PictureFacts& facts,
    const HolderMapping& mapping, QSize video)
{
    const QSize frame = FramePixels(scene);
    const auto offered = OfferedVideoSizes(frame);
    for (auto size = offered.rbegin(); size != offered.rend(); ++size) {
        if (*size == frame)
            return frame;
        if (size->width() >= video.width())
            continue;
        if (PlannedMemory(scene, output, timeline, facts, mapping, *size).Fits())
            return *size;
    }
    return frame;
}

// The memory of a pan that zooms at `video`: its levels, decoded one after
// another, and the frames the drawing threads hold.
ExportMemory PlannedLevelMemory(const FrameScene& scene, const VideoOutput& output, const std::vector<View>& places,
    const PictureFacts& facts, const HolderMapping& mapping, QSize video)
{
    const LevelPlan plan = PlanLevels(places, scene, mapping, video);
    std::int64_t made = 0;
    std::int64_t peak = 0;
    for (const LevelRegion& level : plan.Levels) {
        if (level.Region.Width <= 0)
            continue;
        const std::int64_t decode = DecodeRegionBytes(facts, level.Region, level.Read.width(), level.Read.height());
        // A level read at twice its detail is filtered down beside what was read.
        const std::int64_t filtered = level.Read == level.Decoded ? 0 : LevelBytes(level);
        peak = std::max(peak, made + decode + filtered);
        made += LevelBytes(level);
    }
    return PlanLevelMemory(plan, video, output, peak, FramePipeline::SlotsFor(DrawingThreads()), MachineCores());
}

// The largest size below `video` at which a pan that zooms fits: an offered
// one, the frame's own included, or else the frame's shape halved until one
// does.
QSize LevelSizeThatWorks(const FrameScene& scene, const VideoOutput& output, const std::vector<View>& places,
    const PictureFacts& facts, const HolderMapping& mapping, QSize video)
{
    const auto fits
        = [&](QSize size) { return PlannedLevelMemory(scene, output, places, facts, mapping, size).Fits(); };
    const QSize frame = FramePixels(scene);
    const auto offered = OfferedVideoSizes(frame);
    for (auto size = offered.rbegin(); size != offered.rend(); ++size)
        if (size->width() < video.width() && fits(*size))
            return *size;
    for (int width = std::min(frame.width(), video.width()) / 2; width >= MinVideoWidth; width /= 2) {
        QSize size(width, HeightForWidth(frame, width));
        if (IsEncodedVideo(output.Format))
            size = NearestVideoSize(frame, size, output.Format);
        if (!size.isEmpty() && size.width() < video.width() && fits(size))
            return size;
    }
    return QSize(MinVideoWidth, HeightForWidth(frame, MinVideoWidth));
}

// What an export plans to take, for the log (lumivex.export, --verbose):
// what the measured peak can be held against.
void LogPlan(const ExportMemory& memory, const VideoOutput& output, QSize video)
{
    const auto mib = [](std::int64_t bytes) { return static_cast<long long>((bytes + (1 << 20) - 1) >> 20); };
    qCInfo(ExportLog).nospace() << "memory at " << video.width() << "x" << video.height() << ": program "
                                << mib(ProgramAllowance) << " MiB, picture " << mib(memory.Picture) << ", frames "
                                << mib(memory.Frames) << ", encoder " << mib(memory.Encoder.Bytes) << " ("
                                << EncoderOf(output.Codec).c_str() << ", " << memory.Encoder.Threads
                                << " threads, lookahead " << memory.Encoder.Lookahead << "): whole "
                                << mib(ProgramAllowance + memory.Working + memory.Encoder.Bytes) << " MiB";
}

ExportProblem TooLargeProblem(
    const ExportRequest& request, const VideoOutput& output, const ExportMemory& memory, QSize works)
{
    ExportProblem problem {ExportProblem::Kind::TooLarge, request.OutputPath, {}, {}};
    problem.Size = AdviceFor(request.VideoSize.isEmpty() ? request.Frame : request.VideoSize);
    problem.Size.PictureBytes = memory.Picture;
    problem.Size.FrameBytes = memory.Frames;
    if (memory.Working > ExportWorkingLimit) {
        problem.Size.NeededBytes = memory.Working;
    } else {
        problem.Size.EncoderBytes = memory.Encoder.Bytes;
        problem.Size.Encoder = EncoderOf(output.Codec);
        problem.Size.NeededBytes = memory.Encoder.Bytes;
    }
    problem.Size.WorksWidth = works.width();
    problem.Size.WorksHeight = works.height();
    return problem;
}

// The scene of a pan that zooms, at any video size: the picture file's
// levels of detail, each over the region its frames show, planned whole
// before any is decoded.
FrameScene LevelScene(const DrawingInput& input, const ExportRequest& request, OutputFormat format,
    const std::vector<View>& places)
{
    const FrameScene& scene = input.Scene;
    const QSize video = input.Video.isEmpty() ? FramePixels(scene) : input.Video;
    const PictureFacts facts = FromPictureFile(request, [&] { return LoadedFileFacts(input); });
    const HolderMapping mapping = MappingOf(scene, facts.UprightWidth, facts.UprightHeight);
    const VideoOutput output = request.OutputOf(format);
    const ExportMemory memory = PlannedLevelMemory(scene, output, places, facts, mapping, video);
    LogPlan(memory, output, video);
    if (!memory.Fits())
        throw FailureOf(
            TooLargeProblem(request, output, memory, LevelSizeThatWorks(scene, output, places, facts, mapping, video)));
    const LevelPlan plan = PlanLevels(places, scene, mapping, video);
    return FromPictureFile(request, [&] { return SceneWithLevels(input, plan); });
}

// The scene of a video of another size than the frame: the region of the
// picture file the pan shows, decoded at the detail the video needs. The
// video's shape was checked by Validate.
FrameScene ScaledScene(
    const DrawingInput& input, const ExportRequest& request, OutputFormat format, const Timeline& timeline)
{
    const FrameScene& scene = input.Scene;
    const QSize video = input.Video;
    // A file changed since it was loaded would not match the holder's copy.
    const PictureFacts facts = FromPictureFile(request, [&] { return LoadedFileFacts(input); });
    const HolderMapping mapping = MappingOf(scene, facts.UprightWidth, facts.UprightHeight);
    // Planned whole, the encoder included, before any decoding or frame.
    const VideoOutput output = request.OutputOf(format);
    const ExportMemory memory = PlannedMemory(scene, output, timeline, facts, mapping, video);
    LogPlan(memory, output, video);
    if (!memory.Fits())
        throw FailureOf(
            TooLargeProblem(request, output, memory, SizeThatWorks(scene, output, timeline, facts, mapping, video)));
    const SourcePlan plan = PlanSource(timeline, scene, mapping, video);
    return FromPictureFile(request, [&] { return SceneWithRegion(input, plan); });
}

} // namespace

VideoDrawing PrepareDrawing(const ExportRequest& request, OutputFormat format, const Timeline& timeline)
{
    // Every frame's place, known before any is drawn: a pan that zooms plans
    // its picture's levels from them.
    std::vector<View> places = FramePlaces(timeline, request.Fps);
    const DrawingInput input {ExportScene(request), request.PicturePath, request.VideoSize};
    // The views an open shutter sees lie between the frames' own; the
    // picture's levels are planned from them all.
    std::vector<std::vector<View>> shutter;
    std::vector<View> seen;
    if (request.ShutterDegrees > 0) {
        const QSize frame = FramePixels(input.Scene);
        const QSize video = request.VideoSize.isEmpty() ? frame : request.VideoSize;
        for (std::int64_t i = 0; i < static_cast<std::int64_t>(places.size()); ++i) {
            shutter.push_back(ShutterPlaces(timeline, request.Fps, i, request.ShutterDegrees, frame, video));
            seen.insert(seen.end(), shutter.back().begin(), shutter.back().end());
        }
    }
    const std::vector<View>& planned = shutter.empty() ? places : seen;
    const bool zooms = AnyZoom(planned);
    if (zooms) {
        FrameRenderer renderer(LevelScene(input, request, format, planned), request.VideoSize);
        return {std::move(places), zooms, std::move(renderer), std::move(shutter)};
    }
    if (request.VideoSize.isEmpty() || request.VideoSize == FramePixels(input.Scene))
        return {std::move(places), zooms, FrameRenderer(input.Scene), std::move(shutter)};
    FrameRenderer renderer(ScaledScene(input, request, format, timeline), request.VideoSize);
    return {std::move(places), zooms, std::move(renderer), std::move(shutter)};
}

} // namespace lumivex
