#include "export/Exporter.h"

#include "export/ExportLog.h"
#include "export/FramePipeline.h"
#include "export/FrameRenderer.h"
#include "export/FrameWriter.h"
#include "export/OutputGuard.h"
#include "export/VideoSize.h"
#include "export/ExportTexts.h"
#include "export/VideoSource.h"

#include "base/Failure.h"
#include "picture/PictureDecoder.h"
#include "scene/LevelResampler.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace lumivex {

namespace {

// Frames spread over the whole pan from which the GIF palette is chosen.
constexpr std::int64_t PaletteSamples = 12;

std::vector<QImage> PaletteSamplesOf(const Timeline& timeline, FrameRenderer& renderer, std::int64_t frames, int fps)
{
    std::vector<QImage> samples;
    const std::int64_t count = std::min(frames, PaletteSamples);
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t frame = count == 1 ? 0 : i * (frames - 1) / (count - 1);
        samples.push_back(renderer.Render(timeline.PlaceOfFrame(frame, fps)).copy());
    }
    return samples;
}

std::unique_ptr<FrameWriter> OpenWriter(const std::string& output, OutputFormat format, const Timeline& timeline,
    FrameRenderer& renderer, std::int64_t frames, int fps, const Mp4Options& mp4)
{
    switch (format) {
    case OutputFormat::Mp4:
        return OpenMp4Writer(output, renderer.Size(), fps, mp4);
    case OutputFormat::Gif:
        return OpenGifWriter(output, renderer.Size(), fps, frames, PaletteSamplesOf(timeline, renderer, frames, fps));
    case OutputFormat::PngSequence:
        return OpenPngSequenceWriter(output, frames);
    }
    throw ExportFailure({ExportProblem::Kind::UnknownFormat, output, {}, {}});
}

ExportProblem::SizeAdvice AdviceFor(QSize video)
{
    ExportProblem::SizeAdvice advice;
    advice.Width = video.width();
    advice.Height = video.height();
    return advice;
}

// The picture file's facts; a file gone or changed since it was loaded
// stops the export as a picture that cannot be read.
PictureFacts FactsOf(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw ExportFailure({ExportProblem::Kind::PictureMissing, path, {}, {}});
    try {
        return ReadPictureFacts(path);
    } catch (const Failure& failure) {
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

// The frames drawn at once beside the one the writer takes, for a pan that zooms.
int DrawingThreads()
{
    return MachineCores();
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
        const std::int64_t decode
            = DecodeRegionBytes(facts, level.Region, level.Read.width(), level.Read.height());
        // A level read at twice its detail is filtered down beside what was read.
        const std::int64_t filtered = level.Read == level.Decoded ? 0 : LevelBytes(level);
        peak = std::max(peak, made + decode + filtered);
        made += LevelBytes(level);
    }
    return PlanLevelMemory(
        plan, video, format, peak, FramePipeline::SlotsFor(DrawingThreads()), MachineCores());
}

// The largest size below `video` at which a pan that zooms fits: an offered
// one, the frame's own included, or else the frame's shape halved until one
// does.
QSize LevelSizeThatWorks(const FrameScene& scene, OutputFormat format, const std::vector<HolderPlace>& places,
    const PictureFacts& facts, const HolderMapping& mapping, QSize video)
{
    const auto fits = [&](QSize size) {
        return PlannedLevelMemory(scene, format, places, facts, mapping, size).Fits();
    };
    const QSize frame = FramePixels(scene);
    const auto offered = OfferedVideoSizes(frame);
    for (auto size = offered.rbegin(); size != offered.rend(); ++size)
        if (size->width() < video.width() && fits(*size))
            return *size;
    for (int width = std::min(frame.width(), video.width()) / 2; width >= MinVideoWidth; width /= 2) {
        QSize size(width, HeightForWidth(frame, width));
        if (format == OutputFormat::Mp4)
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
    const PictureFacts facts = FactsOf(request.PicturePath);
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
    const PictureFacts facts = FactsOf(request.PicturePath);
    // A file changed since it was loaded would not match the holder's copy.
    const Picture& held = *scene.HolderPicture;
    CheckLoadedFile(held, facts.Identity, facts.UprightWidth, facts.UprightHeight, request.PicturePath);
    const HolderMapping mapping = MappingOf(scene, facts.UprightWidth, facts.UprightHeight);
    const SourcePlan plan = PlanSource(timeline, scene, mapping, video);
    // Planned whole, the encoder included, before any decoding or frame.
    const ExportMemory memory = PlannedMemory(scene, format, timeline, facts, mapping, video);
    if (!memory.Fits()) {
        ExportProblem problem {ExportProblem::Kind::TooLarge, request.OutputPath, {}, {}};
        problem.Size = AdviceFor(video);
        problem.Size.PictureBytes = memory.Picture;
        problem.Size.FrameBytes = memory.Frames;
        if (memory.Working > ExportWorkingLimit) {
            problem.Size.NeededBytes = memory.Working;
        } else {
            problem.Size.EncoderBytes = memory.Encoder.Bytes;
            problem.Size.NeededBytes = memory.Encoder.Bytes;
        }
        const QSize works = SizeThatWorks(scene, format, timeline, facts, mapping, video);
        problem.Size.WorksWidth = works.width();
        problem.Size.WorksHeight = works.height();
        throw ExportFailure(problem);
    }
    PictureHandle pixels;
    if (plan.Region.Width > 0 && plan.Region.Height > 0)
        pixels = DecodeFrom(request, held, plan.Region, plan.Decoded);
    scene.FileSource = MakeFilePixels(std::move(pixels), plan.Region);
    return scene;
}

FrameRenderer RendererFor(const ExportRequest& request, OutputFormat format, const Timeline& timeline,
    const std::vector<HolderPlace>& places, bool zooms)
{
    FrameScene scene = ExportScene(request);
    if (zooms)
        return FrameRenderer(LevelScene(std::move(scene), request, format, places), request.VideoSize);
    if (request.VideoSize.isEmpty() || request.VideoSize == FramePixels(scene))
        return FrameRenderer(std::move(scene));
    return FrameRenderer(ScaledScene(std::move(scene), request, format, timeline), request.VideoSize);
}

} // namespace

namespace {

PanFrame PanFrameOf(QSize frame)
{
    return {static_cast<double>(frame.width()), static_cast<double>(frame.height())};
}

} // namespace

Timeline PlayRequest(const ExportRequest& request)
{
    if (!request.Picture)
        throw ExportFailure({ExportProblem::Kind::NoPicture, {}, {}, {}});
    try {
        Timeline timeline = Timeline::Play(request.NodeText, request.HighMode, PanFrameOf(request.Frame));
        timeline.Ease(request.Ease);
        return timeline;
    } catch (const TimelineError& error) {
        throw ExportFailure({ExportProblem::Kind::NodeList, {}, {}, error.Fault()});
    }
}

ExportOutcome RunExport(const ExportRequest& given, const ExportProgress& progress)
{
    ExportOutcome outcome;
    try {
        if (auto problem = given.Validate())
            throw ExportFailure(std::move(*problem));
        ExportRequest request = given;
        if (!request.Picture)
            request.Picture = LoadExportPicture(request.PicturePath, request.Fit);
        const OutputFormat format = *request.FormatOf();
        const Timeline timeline = PlayRequest(request);
        outcome.EndedEarly = timeline.EndedEarly();
        outcome.EarlyEnd = timeline.EarlyEnd();
        outcome.Fps = request.Fps;
        outcome.Frames = timeline.FrameCount(outcome.Fps);

        // Cancel is heard before the picture is decoded, which may take a while.
        if (progress && !progress(0, outcome.Frames))
            throw ExportFailure({ExportProblem::Kind::Cancelled, request.OutputPath, {}, {}});
        // Every frame's place, known before any is drawn: a pan that zooms
        // plans its picture's levels from them and draws on worker threads.
        const std::vector<HolderPlace> places = FramePlaces(timeline, outcome.Fps);
        const bool zooms = AnyZoom(places);
        FrameRenderer renderer = RendererFor(request, format, timeline, places, zooms);
        const Mp4Options mp4 {request.Crf.value_or(DefaultCrf), request.AudioPath, outcome.Frames};
        auto writer = OpenWriter(request.OutputPath, format, timeline, renderer, outcome.Frames, outcome.Fps, mp4);
        if (zooms) {
            FramePipeline pipeline(
                renderer, [&places](std::int64_t frame) { return places[static_cast<std::size_t>(frame)]; },
                outcome.Frames, DrawingThreads());
            for (std::int64_t frame = 0; frame < outcome.Frames; ++frame) {
                if (progress && !progress(frame, outcome.Frames))
                    throw ExportFailure({ExportProblem::Kind::Cancelled, request.OutputPath, {}, {}});
                writer->Write(pipeline.Next());
            }
        } else {
            for (std::int64_t frame = 0; frame < outcome.Frames; ++frame) {
                if (progress && !progress(frame, outcome.Frames))
                    throw ExportFailure({ExportProblem::Kind::Cancelled, request.OutputPath, {}, {}});
                writer->Write(renderer.Render(places[static_cast<std::size_t>(frame)]));
            }
        }
        writer->Finish();
        if (progress)
            progress(outcome.Frames, outcome.Frames);
    } catch (const ExportFailure& failure) {
        outcome.Problem = failure.Problem();
        qCInfo(ExportLog) << "export to" << given.OutputPath.c_str() << "ended:" << EnglishText(*outcome.Problem).c_str();
    } catch (const std::exception& error) {
        // Out of memory and the like: the export ends, the program goes on.
        outcome.Problem = ExportProblem {ExportProblem::Kind::EncoderFailed, given.OutputPath, error.what(), {}};
        qCWarning(ExportLog) << "export to" << given.OutputPath.c_str() << "failed:" << error.what();
    }
    return outcome;
}

} // namespace lumivex
