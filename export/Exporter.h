#pragma once

#include "export/ExportJob.h"
#include "export/ExportProblem.h"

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
    int Fps = 0; // the rate written
    bool EndedEarly = false; // playback stops early on a fault in the list
    TimelineFault EarlyEnd;
};

// Plays the job's node list headless, draws every frame with the live
// frame's drawing code and writes them in the job's format. A cancelled or
// failed export leaves no output behind. Safe to run on a worker thread.
ExportOutcome RunExport(const ExportJob& job, const ExportProgress& progress);

// Playback of the job's node list: the frames it gives, or why it gives none.
// Throws ExportFailure.
Timeline PlayJob(const ExportJob& job);

} // namespace lumivex
