#include "export/ExportChoice.h"

namespace lumivex {

ExportRequest ApplyChoice(ExportRequest request, const ExportChoice& choice)
{
    request.OutputPath = choice.OutputPath;
    request.Format = choice.Format;
    request.Fps = choice.Fps;
    request.VideoSize = choice.Size;
    request.Ease = choice.Ease;
    request.DurationSeconds = choice.DurationSeconds;
    request.DurationOfMusic = choice.DurationOfMusic;
    request.ShutterDegrees = choice.ShutterDegrees;
    if (IsEncodedVideo(choice.Format)) {
        request.Codec = choice.Codec;
        request.Depth = choice.Depth;
        request.Crf = choice.Crf;
        request.AudioPath = choice.AudioPath;
        if (!request.AudioPath.empty())
            request.InputPaths.push_back(request.AudioPath);
    }
    return request;
}

} // namespace lumivex
