#include "export/ExportPreview.h"

#include "export/ExportDrawing.h"
#include "export/Exporter.h"
#include "encode/VideoSize.h"

#include "picture/DecodeStop.h"

namespace lumivex {

namespace {

// The request as the preview draws it: its picture loaded (RunExport's own
// load, heard by `stop`), its video at `size`. Throws what the export would
// find first about the picture, the rate and the size; the output, quality
// and music are the export's to check.
ExportRequest PreviewRequest(const ExportRequest& given, QSize size, OutputFormat format)
{
    ExportRequest request = given;
    ExportRequest beforeOutput = given;
    beforeOutput.OutputPath.clear();
    if (auto problem = beforeOutput.Validate())
        throw ExportFailure(std::move(*problem));
    if (!FpsFits(format, request.Fps))
        throw ExportFailure(
            {ExportProblem::Kind::FrameRateTooHigh, request.OutputPath, std::to_string(request.Fps), {}});
    // The request's own size as the export checks it; a pane's, of any size
    // of the frame's shape, need not have an MP4's even sides.
    const OutputFormat sizeRules = size.isEmpty() ? format : OutputFormat::PngSequence;
    if (!size.isEmpty())
        request.VideoSize = size;
    const QSize video = request.VideoSize;
    if (!video.isEmpty() && video != request.Frame
        && CheckVideoSize(request.Frame, video, sizeRules) != VideoSizeFault::None) {
        ExportProblem problem {ExportProblem::Kind::VideoSize, request.OutputPath, "not the frame's shape", {}};
        problem.Size.Width = video.width();
        problem.Size.Height = video.height();
        throw ExportFailure(problem);
    }
    if (!request.Picture)
        request.Picture = LoadExportPicture(request.PicturePath, request.Fit);
    return request;
}

} // namespace

VideoPreview PreparePreview(const ExportRequest& given, QSize size, const std::atomic<bool>* stop)
{
    const auto stopped = [stop] { return stop && stop->load(); };
    // Both decodes (the picture's load and the export's regions) stop between rows.
    const DecodeStopScope decodeStop(stopped);
    const OutputFormat format = given.FormatOf().value_or(OutputFormat::Mp4);
    const ExportRequest request = PreviewRequest(given, size, format);
    Timeline timeline = PlayRequest(request);
    VideoDrawing drawing = PrepareDrawing(request, format, timeline);
    // Also when nothing was decoded (the frame's own size): stop means no preview.
    if (stopped())
        throw ExportFailure({ExportProblem::Kind::Cancelled, given.OutputPath, {}, {}});
    return VideoPreview(std::move(timeline), given.Fps, std::move(drawing));
}

} // namespace lumivex
