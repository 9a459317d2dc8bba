#pragma once

// A story to one video: its frames drawn in order by a StoryPlayer and
// written by the export's writers, with the music over the whole.

#include "encode/ExportProblem.h"
#include "story/StoryPlayer.h"

#include <optional>
#include <vector>

namespace lumivex {

// The shot a problem belongs to, when it is one shot's.
struct StoryProblem {
    ExportProblem Problem;
    std::optional<std::size_t> Shot;
};

struct StoryOutcome {
    std::optional<StoryProblem> Problem; // empty: the output is complete
    StoryTiming Timing;
    FrameRate Fps;
    std::vector<Beat> Beats; // on the beat: the music's
    std::size_t MostShotsHeld = 0; // the most shots whose pixels were held at once
};

// Prepares the story (StoryPlayer::Prepare: every picture read and every
// pan played before any frame is drawn), then draws and writes the video. A
// cancelled or failed story leaves no output; its failure is logged
// (lumivex.export) and returned. Safe to run on a worker thread.
StoryOutcome RunStory(const StoryRequest& request, const StoryProgress& progress);

} // namespace lumivex
