#pragma once

#include "export/ExportRequest.h"
#include "encode/OutputFormat.h"
#include "encode/VideoQuality.h"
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
    int Fps = 30;
    QSize Size {}; // the video's; empty for the frame's own
    int Crf = DefaultCrf; // an MP4's quality
    std::string AudioPath {}; // an MP4's music; empty for none
    Easing Ease = Easing::Off;
    std::optional<double> DurationSeconds {}; // the video's length, when asked (ExportRequest)
    bool DurationOfMusic = false;
};

// The request with the user's choice: the output, format, rate, size,
// easing and length; the quality and the music only for an MP4. The music is a file the
// export reads, so it joins InputPaths and the output never replaces it.
// The one mapping from the dialog's choices to a request: the dialog's own
// check of an answer and the export it starts both use it.
ExportRequest ApplyChoice(ExportRequest request, const ExportChoice& choice);

} // namespace lumivex
