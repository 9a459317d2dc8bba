#include "export/ExportDrawing.h"

#include "export/VideoCodec.h"

#include "export/ExportLog.h"
#include "export/FramePipeline.h"
#include "export/MotionBlur.h"
#include "export/VideoSize.h"
#include "export/VideoSource.h"

#include "base/Failure.h"
#include "picture/PictureDecoder.h"
#include "scene/LevelResampler.h"

#include <algorithm>
#include <filesystem>

namespace lumivex {

namespace {

ExportProblem::SizeAdvice AdviceFor(QSize video)
{
    ExportProblem::SizeAdvice advice;
    advice.Width = video.width();
    advice.Height = video.height();
    return advice;
}

// The picture file's facts; a file gone or changed since it was loaded
// stops the export as a picture that cannot be read.
PictureFacts FactsOf(const ExportRequest& request)
{
    const std::string& path = request.PicturePath;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw ExportFailure({ExportProblem::Kind::PictureMissing, path, {}, {}});
    try {
        return ReadPictureFacts(path);
    } catch (const Failure& failure) {
        // Asked to stop while the header was scanned (DecodeStopScope).
        if (failure.Kind() == FailureKind::Stopped)
            throw ExportFailure({ExportProblem::Kind::Cancelled, request.OutputPath, {}, {}});
        qCInfo(ExportLog) << "cannot read" << path.c_str() << ":" << failure.what();
        throw ExportFailure({ExportProblem::Kind::PictureUnreadable, path, {}, {}});
    }
}

// The file at the picture's path must still be the one the holder's copy was
// loaded from, or the video would show other pixels than playback: the same
// identity (see FileIdentity), or, for a picture not read from a file, the
// same size.
void CheckLoadedFile(const Picture& held, const FileIdentity& file, int width, int height, const std::string& path)
{
    if (held.FullWidth != width || held.FullHeight != height || (held.Source.Known() && !(held.Source == file))) {
        qCInfo(ExportLog) << "the picture file" << path.c_str() << "changed since it was loaded";
        throw ExportFailure({ExportProblem::Kind::PictureChanged, path, {}, {}});
    }
}

// The whole export's memory at `video`.
ExportMemory PlannedMemory(const FrameScene& scene, OutputFormat format, const Timeline& timeline,
    const PictureFacts& facts, const HolderMapping& mapping, QSize video)
{
    const SourcePlan plan = PlanSource(timeline, scene, mapping, video);
    const std::int64_t decode = plan.Region.Width > 0 && plan.Region.Height > 0
        ? DecodeRegionBytes(facts, plan.Region, plan.Decoded.width(), plan.Decoded.height())
        : 0;
    return PlanMemory(plan, video, format, decode, MachineCores());
}

// The largest offered size below `video` whose export fits in memory; the
// frame's own size always does, since it draws from the holder's copy.
QSize SizeThatWorks(const FrameScene& scene, OutputFormat format, const Timeline& timeline, const PictureFacts& facts,
    const HolderMapping& mapping, QSize video)
{
    const QSize frame = FramePixels(scene);
    const auto offered = OfferedVideoSizes(frame);
    for (auto size = offered.rbegin(); size != offered.rend(); ++size) {
        if (*size == frame)
            return frame;
        if (size->width() >= video.width())
            continue;
        if (PlannedMemory(scene, format, timeline, facts, mapping, *size).Fits())
            return *size;
    }
    return frame;
}

// The memory of a pan that zooms at `video`: its levels, decoded one after
// another, and the frames the drawing threads hold.
ExportMemory PlannedLevelMemory(const FrameScene& scene, OutputFormat format, const std::vector<HolderPlace>& places,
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
    return PlanLevelMemory(plan, video, format, peak, FramePipeline::SlotsFor(DrawingThreads()), MachineCores());
}

// The largest size below `video` at which a pan that zooms fits: an offered
// one, the frame's own included, or else the frame's shape halved until one
// does.
QSize LevelSizeThatWorks(const FrameScene& scene, OutputFormat format, const std::vector<HolderPlace>& places,
    const PictureFacts& facts, const HolderMapping& mapping, QSize video)
{
    const auto fits
        = [&](QSize size) { return PlannedLevelMemory(scene, format, places, facts, mapping, size).Fits(); };
    const QSize frame = FramePixels(scene);
    const auto offered = OfferedVideoSizes(frame);
    for (auto size = offered.rbegin(); size != offered.rend(); ++size)
        if (size->width() < video.width() && fits(*size))
            return *size;
    for (int width = std::min(frame.width(), video.width()) / 2; width >= MinVideoWidth; width /= 2) {
        QSize size(width, HeightForWidth(frame, width));
        if (IsEncodedVideo(format))
            size = NearestVideoSize(frame, size, format);
        if (!size.isEmpty() && size.width() < video.width() && fits(size))
            return size;
    }
    return QSize(MinVideoWidth, HeightForWidth(frame, MinVideoWidth));
}

ExportProblem TooLargeProblem(const ExportRequest& request, const ExportMemory& memory, QSize works)
{
    ExportProblem problem {ExportProblem::Kind::TooLarge, request.OutputPath, {}, {}};
    problem.Size = AdviceFor(request.VideoSize.isEmpty() ? request.Frame : request.VideoSize);
    problem.Size.PictureBytes = memory.Picture;
    problem.Size.FrameBytes = memory.Frames;
    if (memory.Working > ExportWorkingLimit) {
        problem.Size.NeededBytes = memory.Working;
    } else {
        problem.Size.EncoderBytes = memory.Encoder.Bytes;
        problem.Size.NeededBytes = memory.Encoder.Bytes;
    }
    problem.Size.WorksWidth = works.width();
    problem.Size.WorksHeight = works.height();
    return problem;
}

// Decodes a region of the picture file the holder's copy was loaded from.
PictureHandle DecodeFrom(const ExportRequest& request, const Picture& held, PixelRect region, QSize size)
{
    PictureHandle pixels;
    try {
        pixels = DecodeRegion(request.PicturePath, region, size.width(), size.height());
    } catch (const Failure& failure) {
        // Asked to stop between the decode's rows (DecodeStopScope).
        if (failure.Kind() == FailureKind::Stopped)
            throw ExportFailure({ExportProblem::Kind::Cancelled, request.OutputPath, {}, {}});
        qCInfo(ExportLog) << "cannot decode" << request.PicturePath.c_str() << ":" << failure.what();
        throw ExportFailure({ExportProblem::Kind::PictureUnreadable, request.PicturePath, {}, {}});
    }
    // Once more on the file just decoded, whose identity was read when it
    // was opened: it may have been replaced since it was first checked.
    CheckLoadedFile(held, pixels->Source, pixels->FullWidth, pixels->FullHeight, request.PicturePath);
    return pixels;
}

// The scene of a pan that zooms, at any video size: the picture file's
// levels of detail, each over the region its frames show, planned whole
// before any is decoded.
FrameScene LevelScene(
    FrameScene scene, const ExportRequest& request, OutputFormat format, const std::vector<HolderPlace>& places)
{
    const QSize video = request.VideoSize.isEmpty() ? FramePixels(scene) : request.VideoSize;
    const PictureFacts facts = FactsOf(request);
    const Picture& held = *scene.HolderPicture;
    CheckLoadedFile(held, facts.Identity, facts.UprightWidth, facts.UprightHeight, request.PicturePath);
    const HolderMapping mapping = MappingOf(scene, facts.UprightWidth, facts.UprightHeight);
    const ExportMemory memory = PlannedLevelMemory(scene, format, places, facts, mapping, video);
    if (!memory.Fits())
        throw ExportFailure(
            TooLargeProblem(request, memory, LevelSizeThatWorks(scene, format, places, facts, mapping, video)));
    const LevelPlan plan = PlanLevels(places, scene, mapping, video);
    auto file = std::make_shared<FilePixels>();
    for (const LevelRegion& level : plan.Levels) {
        if (level.Region.Width <= 0) {
            file->Levels.emplace_back();
            continue;
        }
        PictureHandle pixels = DecodeFrom(request, held, level.Region, level.Read);
        if (level.Read != level.Decoded)
            pixels = Resized(*pixels, level.Decoded.width(), level.Decoded.height());
        file->Levels.push_back(MakeFileLevel(std::move(pixels), level.Region));
    }
    scene.FileSource = std::move(file);
    return scene;
}

// The scene of a video of another size than the frame: the region of the
// picture file the pan shows, decoded at the detail the video needs. The
// video's shape was checked by Validate.
FrameScene ScaledScene(FrameScene scene, const ExportRequest& request, OutputFormat format, const Timeline& timeline)
{
    const QSize video = request.VideoSize;
    const PictureFacts facts = FactsOf(request);
    // A file changed since it was loaded would not match the holder's copy.
    const Picture& held = *scene.HolderPicture;
    CheckLoadedFile(held, facts.Identity, facts.UprightWidth, facts.UprightHeight, request.PicturePath);
    const HolderMapping mapping = MappingOf(scene, facts.UprightWidth, facts.UprightHeight);
    const SourcePlan plan = PlanSource(timeline, scene, mapping, video);
    // Planned whole, the encoder included, before any decoding or frame.
    const ExportMemory memory = PlannedMemory(scene, format, timeline, facts, mapping, video);
    if (!memory.Fits())
        throw ExportFailure(
            TooLargeProblem(request, memory, SizeThatWorks(scene, format, timeline, facts, mapping, video)));
    PictureHandle pixels;
    if (plan.Region.Width > 0 && plan.Region.Height > 0)
        pixels = DecodeFrom(request, held, plan.Region, plan.Decoded);
    scene.FileSource = MakeFilePixels(std::move(pixels), plan.Region);
    return scene;
}

} // namespace

int DrawingThreads()
{
    return MachineCores();
}

ExportDrawing PrepareDrawing(const ExportRequest& request, OutputFormat format, const Timeline& timeline)
{
    // Every frame's place, known before any is drawn: a pan that zooms plans
    // its picture's levels from them.
    std::vector<HolderPlace> places = FramePlaces(timeline, request.Fps);
    FrameScene scene = ExportScene(request);
    // The views an open shutter sees lie between the frames' own; the
    // picture's levels are planned from them all.
    std::vector<std::vector<HolderPlace>> shutter;
    std::vector<HolderPlace> seen;
    if (request.ShutterDegrees > 0) {
        const QSize frame = FramePixels(scene);
        const QSize video = request.VideoSize.isEmpty() ? frame : request.VideoSize;
        for (std::int64_t i = 0; i < static_cast<std::int64_t>(places.size()); ++i) {
            shutter.push_back(ShutterPlaces(timeline, request.Fps, i, request.ShutterDegrees, frame, video));
            seen.insert(seen.end(), shutter.back().begin(), shutter.back().end());
        }
    }
    const std::vector<HolderPlace>& planned = shutter.empty() ? places : seen;
    const bool zooms = AnyZoom(planned);
    if (zooms) {
        FrameRenderer renderer(LevelScene(std::move(scene), request, format, planned), request.VideoSize);
        return {std::move(places), zooms, std::move(renderer), std::move(shutter)};
    }
    if (request.VideoSize.isEmpty() || request.VideoSize == FramePixels(scene))
        return {std::move(places), zooms, FrameRenderer(std::move(scene)), std::move(shutter)};
    FrameRenderer renderer(ScaledScene(std::move(scene), request, format, timeline), request.VideoSize);
    return {std::move(places), zooms, std::move(renderer), std::move(shutter)};
}

} // namespace lumivex
