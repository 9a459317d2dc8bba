#pragma once

#include "export/ExportRequest.h"
#include "encode/OutputFormat.h"
#include "encode/VideoCodec.h"
#include "encode/VideoQuality.h"
#include "path/FrameRate.h"
#include "render/Easing.h"

#include <QSize>

#include <optional>
#include <string>

namespace lumivex {

// What the export dialog asks of the user, file names as the file system's
// bytes: the output, its format and the video's options.
struct ExportChoice {
    std::string OutputPath;
    OutputFormat Format = OutputFormat::Mp4;
    FrameRate Fps = DefaultFps;
    QSize Size {}; // the video's; empty for the frame's own
    int Crf = DefaultCrf; // a video file's quality
    std::string AudioPath {}; // a video file's music; empty for none
    Easing Ease = Easing::Off;
    std::optional<double> DurationSeconds {}; // the video's length, when asked (ExportRequest)
    bool DurationOfMusic = false;
    int ShutterDegrees = 0; // motion blur; 0 for sharp frames
    std::optional<VideoCodec> Codec {}; // a video file's codec; none for the format's own
    int Depth = 8; // a video file's bits per channel
};

// The request with the user's choice: the output, format, rate, size,
// easing, length and motion blur; the codec, depth, quality and music only
// for a video file (not a GIF or PNG frames). The music is a file the
// export reads, so it joins InputPaths and the output never replaces it.
// The one mapping from the dialog's choices to a request: the dialog's own
// check of an answer and the export it starts both use it.
ExportRequest ApplyChoice(ExportRequest request, const ExportChoice& choice);

} // namespace lumivex
