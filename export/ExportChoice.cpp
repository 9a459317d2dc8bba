#include "export/ExportChoice.h"

#include "encode/VideoSize.h"

namespace lumivex {

ExportRequest ApplyChoice(ExportRequest request, const ExportSettings& choice)
{
    static_cast<ExportSettings&>(request) = choice;
    // No size asked: the frame's own, and for a video file of a frame with
    // an odd side (the upright 243 x 432) the even size nearest it, 242 x
    // 430, as the dialog offers it.
    if (request.VideoSize.isEmpty())
        if (const auto format = request.FormatOf();
            format && CheckVideoSize(request.Frame, request.Frame, *format) == VideoSizeFault::OddSide)
            request.VideoSize = NearestVideoSize(request.Frame, request.Frame, *format);
    if (!request.AudioPath.empty())
        request.InputPaths.push_back(request.AudioPath);
    return request;
}

} // namespace lumivex
