/*
 * Runs a whole export for one request: RunExport validates it, loads the picture if none is held,
 * builds the timeline with PlayRequest, prepares the drawing, opens a writer for the format and
 * writes the frames in order, reporting progress and checking for a cancel before each one. Frames
 * come from one of three paths: several drawings averaged for motion blur, a worker pipeline when
 * the pan zooms, or a plain render loop. Any Failure or other std::exception is caught and
 * returned in the ExportOutcome instead of being thrown.
 */
#include "export/Exporter.h"

#include "encode/AudioTrack.h"
#include "encode/FrameWriter.h"
#include "export/ExportDrawing.h"
#include "export/ExportTexts.h"
#include "render/ExportLog.h"
#include "render/FramePipeline.h"
#include "render/FrameRenderer.h"
#include "render/MotionBlur.h"

#include <algorithm>

namespace lumivex {

namespace {

// Frames spread over the whole pan from which the GIF palette is chosen.
constexpr std::int64_t PaletteSamples = 12;

std::vector<QImage> PaletteSamplesOf(
    const Timeline& timeline, FrameRenderer& renderer, std::int64_t frames, FrameRate fps)
{
    std::vector<QImage> samples;
    // Spreads up to twelve samples evenly from the first frame to the last: 100 frames give frames
    // 0, 9, 18, …, 99, one frame gives frame 0 alone, and zero frames give no samples.
    const std::int64_t count = std::min(frames, PaletteSamples);
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t frame = count == 1 ? 0 : i * (frames - 1) / (count - 1);
        samples.push_back(renderer.Render(timeline.PlaceOfFrame(frame, fps)).copy());
    }
    return samples;
}

} // namespace

std::unique_ptr<FrameWriter> OpenFrameWriter(const std::string& output, OutputFormat format, QSize size,
    FrameRate fps, const VideoFileOptions& video, const std::function<std::vector<QImage>()>& paletteSamples)
{
    // Only the GIF case calls paletteSamples, so the other formats never draw sample frames.
    switch (format) {
    case OutputFormat::Mp4:
    case OutputFormat::Mkv:
    case OutputFormat::WebM:
    case OutputFormat::Mov:
        return OpenVideoFileWriter(output, size, fps, video);
    case OutputFormat::Gif:
        return OpenGifWriter(output, size, fps, video.FrameCount, paletteSamples());
    case OutputFormat::PngSequence:
        return OpenPngSequenceWriter(output, video.FrameCount);
    }
    // Reached only by a format value outside the enum, which fails as an unknown format.
    throw FailureOf({ExportProblem::Kind::UnknownFormat, output, {}, {}});
}

PanInput PanInputOf(const ExportRequest& request)
{
    const PanFrame frame {static_cast<double>(request.Frame.width()), static_cast<double>(request.Frame.height())};
    return {request.NodeLines, request.Mode, frame};
}

std::optional<double> VideoSecondsOf(const ExportRequest& request)
{
    // The music's length decides only when DurationOfMusic is set and an audio file is given;
    // otherwise the set duration is used, and none keeps the length the speeds give.
    if (request.DurationOfMusic && !request.AudioPath.empty())
        return AudioSeconds(request.AudioPath);
    return request.DurationSeconds;
}

Timeline PlayRequest(const ExportRequest& request)
{
    if (!request.Picture)
        throw FailureOf({ExportProblem::Kind::NoPicture, {}, {}, {}});
    // A list that gives no pan fails with its fault (FailureKind::NodeList).
    Timeline timeline = Timeline::Play(PanInputOf(request));
    timeline.Ease(request.Ease);
    if (const auto seconds = VideoSecondsOf(request)) {
        // Whole frames at the request's rate, the last one showing the end.
        const auto frames = std::max<std::int64_t>(2, std::llround(*seconds * request.Fps.PerSecond()));
        // Example: 10 s at 30 fps gives 300 frames, and the timeline is fitted to the time of 299
        // frames so that frame 299 shows the end; a duration that rounds below 2 frames still
        // gives 2.
        timeline.FitDuration(request.Fps.Seconds(frames - 1) * 1000.0);
    }
    return timeline;
}

ExportOutcome RunExport(const ExportRequest& given, const ExportProgress& progress)
{
    ExportOutcome outcome;
    try {
        if (auto problem = given.Validate())
            throw FailureOf(std::move(*problem));
        // Copied so that the picture loaded here never changes the caller's request.
        ExportRequest request = given;
        if (!request.Picture)
            request.Picture = LoadExportPicture(request.PicturePath, request.Fit);
        // Validate has passed, so a format is known here, whether asked for or told by the
        // output's name.
        const OutputFormat format = *request.FormatOf();
        const Timeline timeline = PlayRequest(request);
        outcome.EndedEarly = timeline.EndedEarly();
        outcome.EarlyEnd = timeline.EarlyEnd();
        outcome.Fps = request.Fps;
        outcome.Frames = timeline.FrameCount(outcome.Fps);

        // Cancel is heard before the picture is decoded, which may take a while.
        if (progress && !progress(0, outcome.Frames))
            throw FailureOf({ExportProblem::Kind::Cancelled, request.OutputPath, {}, {}});
        VideoDrawing drawing = PrepareDrawing(request, format, timeline);
        FrameRenderer& renderer = drawing.Renderer;
        const std::vector<View>& places = drawing.Places;
        const VideoFileOptions video {format, request.CodecOf(format), request.Depth, request.Crf.value_or(DefaultCrf),
            request.AudioPath, outcome.Frames};
        // The palette lambda holds timeline and renderer by reference; it runs inside
        // OpenFrameWriter, while both are still alive.
        auto writer = OpenFrameWriter(request.OutputPath, format, renderer.Size(), outcome.Fps, video,
            [&] { return PaletteSamplesOf(timeline, renderer, outcome.Frames, outcome.Fps); });
        if (!drawing.BlurViews.empty()) {
            // Each frame is several drawings averaged, drawn here in turn.
            FrameBlender blender;
            for (std::int64_t frame = 0; frame < outcome.Frames; ++frame) {
                if (progress && !progress(frame, outcome.Frames))
                    throw FailureOf({ExportProblem::Kind::Cancelled, request.OutputPath, {}, {}});
                writer->Write(blender.Blend(renderer, drawing.BlurViews[static_cast<std::size_t>(frame)]));
            }
        } else if (drawing.Zooms) {
            // Drawn on worker threads, ahead of the writer.
            FramePipeline pipeline(
                renderer, [&places](std::int64_t frame) { return places[static_cast<std::size_t>(frame)]; },
                outcome.Frames, DrawingThreads());
            for (std::int64_t frame = 0; frame < outcome.Frames; ++frame) {
                if (progress && !progress(frame, outcome.Frames))
                    throw FailureOf({ExportProblem::Kind::Cancelled, request.OutputPath, {}, {}});
                writer->Write(pipeline.Next());
            }
        } else {
            for (std::int64_t frame = 0; frame < outcome.Frames; ++frame) {
                if (progress && !progress(frame, outcome.Frames))
                    throw FailureOf({ExportProblem::Kind::Cancelled, request.OutputPath, {}, {}});
                writer->Write(renderer.Render(places[static_cast<std::size_t>(frame)]));
            }
        }
        // Finish follows the last Write. The last progress call reports completion and its answer
        // is ignored, so a cancel at that point does not stop the export.
        writer->Finish();
        if (progress)
            progress(outcome.Frames, outcome.Frames);
    } catch (const Failure& failure) {
        // Each problem is tied to the caller's output path. A foreseen failure is logged as
        // information in its English text; any other is logged as a warning with its raw message.
        outcome.Problem = ProblemOf(failure, {given.OutputPath, {}, false});
        if (Foreseen(failure))
            qCInfo(ExportLog) << "export to" << given.OutputPath.c_str()
                              << "ended:" << EnglishText(*outcome.Problem).c_str();
        else
            qCWarning(ExportLog) << "export to" << given.OutputPath.c_str() << "failed:" << failure.what();
    } catch (const std::exception& error) {
        // Out of memory (an allocation's std::bad_alloc) and the like: the
        // export ends, the program goes on.
        outcome.Problem = ProblemOf(Failure(FailureKind::Memory, error.what()), {given.OutputPath, {}, false});
        qCWarning(ExportLog) << "export to" << given.OutputPath.c_str() << "failed:" << error.what();
    }
    return outcome;
}

} // namespace lumivex
