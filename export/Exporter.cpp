#include "export/Exporter.h"

#include "export/FrameRenderer.h"
#include "export/FrameWriter.h"
#include "export/OutputGuard.h"

#include <algorithm>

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

        FrameRenderer renderer(job.Scene, job.Title);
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
