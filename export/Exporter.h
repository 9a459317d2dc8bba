#pragma once

#include "encode/ExportProblem.h"
#include "encode/FrameWriter.h"
#include "export/ExportRequest.h"
#include "render/Timeline.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace lumivex {

// Told the frames done out of the total before each frame and once at the
// end; returning false cancels the export.
using ExportProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

struct ExportOutcome {
    std::optional<ExportProblem> Problem; // empty: the output is complete
    std::int64_t Frames = 0;
    FrameRate Fps = 0; // the rate written
    bool EndedEarly = false; // playback stops early on a fault in the list
    TimelineFault EarlyEnd;
};

// Checks the request (ExportRequest::Validate), loads its picture when it
// holds none, plays its node list headless, draws every frame of its scene
// with the live frame's drawing function and writes them in its format. A
// cancelled or failed export leaves no output behind; its failure is logged
// (lumivex.export) and returned. Safe to run on a worker thread.
ExportOutcome RunExport(const ExportRequest& request, const ExportProgress& progress);

// The writer of `format` at `output` (encode/FrameWriter.h); a GIF's palette
// is chosen from the frames paletteSamples draws. Throws an export's Failure.
std::unique_ptr<FrameWriter> OpenFrameWriter(const std::string& output, OutputFormat format, QSize size,
    FrameRate fps, const VideoFileOptions& video, const std::function<std::vector<QImage>()>& paletteSamples);

// What the request's pan is played from: its node lines, step mode and frame.
PanInput PanInputOf(const ExportRequest& request);
// Playback of the request's node list: the frames it gives, or why it gives
// none (also when it holds no picture). Throws a Failure (encode/ExportProblem.h).
Timeline PlayRequest(const ExportRequest& request);
// The length the request asks its video to have, in seconds: its
// DurationSeconds, or the music's length with DurationOfMusic; none for as
// the speeds make it.
std::optional<double> VideoSecondsOf(const ExportRequest& request);

} // namespace lumivex
