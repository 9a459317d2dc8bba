#include "export/Exporter.h"

#include "export/FrameRenderer.h"
#include "export/FrameWriter.h"
#include "export/OutputGuard.h"
#include "export/VideoSize.h"
#include "export/VideoSource.h"

#include "base/Failure.h"
#include "picture/PictureDecoder.h"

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

std::unique_ptr<FrameWriter> OpenWriter(
    const ExportJob& job, const Timeline& timeline, FrameRenderer& renderer, std::int64_t frames, int fps)
{
    switch (job.Format) {
    case OutputFormat::Mp4:
        return OpenMp4Writer(job.OutputPath, renderer.Size(), fps);
    case OutputFormat::Gif:
        return OpenGifWriter(
            job.OutputPath, renderer.Size(), fps, frames, PaletteSamplesOf(timeline, renderer, frames, fps));
    case OutputFormat::PngSequence:
        return OpenPngSequenceWriter(job.OutputPath, frames);
    }
    throw ExportFailure({ExportProblem::Kind::UnknownFormat, job.OutputPath, {}, {}});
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
PictureFacts FactsOf(const ExportJob& job)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(job.PicturePath, error))
        throw ExportFailure({ExportProblem::Kind::PictureMissing, job.PicturePath, {}, {}});
    try {
        return ReadPictureFacts(job.PicturePath);
    } catch (const Failure&) {
        throw ExportFailure({ExportProblem::Kind::PictureUnreadable, job.PicturePath, {}, {}});
    }
}

// The largest offered size below `video` whose export fits in memory; the
// frame's own size always does, since it draws from the holder's copy.
std::int64_t PlannedBytes(const ExportJob& job, const Timeline& timeline, const PictureFacts& facts,
    const HolderMapping& mapping, QSize video)
{
    const SourcePlan plan = PlanSource(timeline, job.Scene, mapping, video);
    const std::int64_t decode = plan.Region.Width > 0 && plan.Region.Height > 0
        ? DecodeRegionBytes(facts, plan.Region, plan.Decoded.width(), plan.Decoded.height())
        : 0;
    return WorkingBytes(plan, video, job.Format, decode);
}

QSize SizeThatWorks(const ExportJob& job, const Timeline& timeline, const PictureFacts& facts,
    const HolderMapping& mapping, QSize video)
{
    const QSize frame = FramePixels(job.Scene);
    const auto offered = OfferedVideoSizes(frame);
    for (auto size = offered.rbegin(); size != offered.rend(); ++size) {
        if (*size == frame)
            return frame;
        if (size->width() >= video.width())
            continue;
        if (PlannedBytes(job, timeline, facts, mapping, *size) <= ExportWorkingLimit)
            return *size;
    }
    return frame;
}

// A renderer for a video of another size than the frame: the region of the
// picture file the pan shows, decoded at the detail the video needs.
FrameRenderer ScaledRenderer(const ExportJob& job, const Timeline& timeline, QSize video)
{
    const QSize frame = FramePixels(job.Scene);
    if (CheckVideoSize(frame, video, job.Format) != VideoSizeFault::None) {
        ExportProblem problem {ExportProblem::Kind::VideoSize, job.OutputPath, "not the frame's shape", {}};
        problem.Size = AdviceFor(video);
        throw ExportFailure(problem);
    }
    const PictureFacts facts = FactsOf(job);
    // A file changed since it was loaded would not match the holder's copy.
    const Picture& held = *job.Scene.HolderPicture;
    if (held.FullWidth != facts.UprightWidth || held.FullHeight != facts.UprightHeight)
        throw ExportFailure({ExportProblem::Kind::PictureUnreadable, job.PicturePath, {}, {}});
    const HolderMapping mapping = MappingOf(job.Scene, facts.UprightWidth, facts.UprightHeight);
    const SourcePlan plan = PlanSource(timeline, job.Scene, mapping, video);
    const std::int64_t bytes = PlannedBytes(job, timeline, facts, mapping, video);
    if (bytes > ExportWorkingLimit) {
        ExportProblem problem {ExportProblem::Kind::TooLarge, job.OutputPath, {}, {}};
        problem.Size = AdviceFor(video);
        problem.Size.NeededBytes = bytes;
        const QSize works = SizeThatWorks(job, timeline, facts, mapping, video);
        problem.Size.WorksWidth = works.width();
        problem.Size.WorksHeight = works.height();
        throw ExportFailure(problem);
    }
    SourcePixels source;
    source.Region = plan.Region;
    source.ScaleX = mapping.ScaleX;
    source.ScaleY = mapping.ScaleY;
    source.ShownWidth = mapping.ShownWidth;
    source.ShownHeight = mapping.ShownHeight;
    if (plan.Region.Width > 0 && plan.Region.Height > 0) {
        try {
            source.Pixels = DecodeRegion(job.PicturePath, plan.Region, plan.Decoded.width(), plan.Decoded.height());
        } catch (const Failure&) {
            throw ExportFailure({ExportProblem::Kind::PictureUnreadable, job.PicturePath, {}, {}});
        }
    }
    return FrameRenderer(job.Scene, job.Title, video, std::move(source));
}

FrameRenderer RendererFor(const ExportJob& job, const Timeline& timeline)
{
    const QSize frame = FramePixels(job.Scene);
    if (job.VideoSize.isEmpty() || job.VideoSize == frame)
        return FrameRenderer(job.Scene, job.Title);
    return ScaledRenderer(job, timeline, job.VideoSize);
}

} // namespace

Timeline PlayJob(const ExportJob& job)
{
    if (!job.Scene.HolderPicture)
        throw ExportFailure({ExportProblem::Kind::NoPicture, {}, {}, {}});
    try {
        return Timeline::Play(job.NodeText, job.HighMode);
    } catch (const TimelineError& error) {
        throw ExportFailure({ExportProblem::Kind::NodeList, {}, {}, error.Fault()});
    }
}

ExportOutcome RunExport(const ExportJob& job, const ExportProgress& progress)
{
    ExportOutcome outcome;
    try {
        if (!FpsFits(job.Format, job.Fps))
            throw ExportFailure({ExportProblem::Kind::FrameRateTooHigh, job.OutputPath, std::to_string(job.Fps), {}});
        if (auto refusal = OutputOverwritesInput(job.OutputPath, job.Format, job.InputPaths))
            throw ExportFailure(std::move(*refusal));
        const Timeline timeline = PlayJob(job);
        outcome.EndedEarly = timeline.EndedEarly();
        outcome.EarlyEnd = timeline.EarlyEnd();
        outcome.Fps = job.Fps;
        outcome.Frames = timeline.FrameCount(outcome.Fps);

        // Cancel is heard before the picture is decoded, which may take a while.
        if (progress && !progress(0, outcome.Frames))
            throw ExportFailure({ExportProblem::Kind::Cancelled, job.OutputPath, {}, {}});
        FrameRenderer renderer = RendererFor(job, timeline);
        auto writer = OpenWriter(job, timeline, renderer, outcome.Frames, outcome.Fps);
        for (std::int64_t frame = 0; frame < outcome.Frames; ++frame) {
            if (progress && !progress(frame, outcome.Frames))
                throw ExportFailure({ExportProblem::Kind::Cancelled, job.OutputPath, {}, {}});
            writer->Write(renderer.Render(timeline.PlaceOfFrame(frame, outcome.Fps)));
        }
        writer->Finish();
        if (progress)
            progress(outcome.Frames, outcome.Frames);
    } catch (const ExportFailure& failure) {
        outcome.Problem = failure.Problem();
    } catch (const std::exception& error) {
        // Out of memory and the like: the export ends, the program goes on.
        outcome.Problem = ExportProblem {ExportProblem::Kind::EncoderFailed, job.OutputPath, error.what(), {}};
    }
    return outcome;
}

} // namespace lumivex
