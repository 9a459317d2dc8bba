#include "export/ExportPreview.h"

#include "export/ExportDrawing.h"
#include "export/Exporter.h"

#include "picture/DecodeStop.h"

namespace lumivex {

namespace {

// The request as the preview draws it: its picture loaded (RunExport's own
// load, heard by `stop`), its video at `size` (a pane's, of the video's
// shape). Throws the first problem Validate finds before an output is
// named; the output and the music are the export's to check.
ExportRequest PreviewRequest(const ExportRequest& given, QSize size, OutputFormat format)
{
    ExportRequest request = given;
    request.OutputPath.clear();
    request.Format = format;
    if (auto problem = request.Validate())
        throw FailureOf(std::move(*problem));
    request.OutputPath = given.OutputPath;
    if (!size.isEmpty())
        request.VideoSize = size;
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
