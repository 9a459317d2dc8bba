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
        throw FailureOf(std::move(*problem));
    if (!FpsFits(format, request.Fps))
        throw FailureOf({ExportProblem::Kind::FrameRateTooHigh, request.OutputPath, FrameRateText(request.Fps), {}});
    // The request's own size as the export checks it; a pane's, of any size
    // of the frame's shape, need not have an MP4's even sides.
    const OutputFormat sizeRules = size.isEmpty() ? format : OutputFormat::PngSequence;
    if (!size.isEmpty())
        request.VideoSize = size;
    const QSize video = request.VideoSize;
    if (!video.isEmpty() && video != request.Frame)
        if (auto problem = VideoSizeProblem(request.Frame, video, sizeRules, request.OutputPath))
            throw FailureOf(std::move(*problem));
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
        throw FailureOf({ExportProblem::Kind::Cancelled, given.OutputPath, {}, {}});
    return VideoPreview(std::move(timeline), given.Fps, std::move(drawing));
}

} // namespace lumivex
