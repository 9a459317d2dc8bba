#pragma once

// A story to one video: each shot's picture loaded and its pan played as a
// single export plays one, the shots timed one after another (StoryTiming),
// each frame drawn from the one or two shots on screen and mixed at a join,
// written by the export's writers with the music over the whole.

#include "encode/ExportProblem.h"
#include "export/ExportSettings.h"
#include "path/FrameRate.h"
#include "path/Stepper.h"
#include "story/Story.h"
#include "story/StoryTiming.h"

#include <QSize>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumivex {

struct StoryRequest {
    Story Tale;
    std::string StoryPath; // the story file; its folder is where relative pictures are
    // What applies to every shot: output, format, rate, size, codec, depth,
    // quality, music, easing, shutter; the duration is the whole video's.
    ExportSettings Settings;
    QSize Frame; // pixels
    bool Fit = false;
    StepMode Mode = StepMode::Normal;
    // The changes of picture on the music's beats, the video as long as the
    // music (Settings.AudioPath must name it).
    bool OnBeat = false;
    // Files the output must never replace (the story file).
    std::vector<std::string> InputPaths;
};

// How long a shot whose pan takes no time (a single node) is held.
inline constexpr double StillShotMs = 3000;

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

// Told before each frame with the shot on screen (the later one at a join);
// before any frame, with a total of 0 as each shot's picture is read and
// its pan played, and of -1 while the music's beats are heard. Returning
// false cancels the export.
using StoryProgress = std::function<bool(std::int64_t done, std::int64_t total, std::size_t shot)>;

// Checks the request as a single export checks its own, then loads every
// shot's picture (a proposal made where asked) and plays its pan before any
// frame is drawn; then draws and writes the video, holding the pixels of the
// shots on screen only. A cancelled or failed story leaves no output.
StoryOutcome RunStory(const StoryRequest& request, const StoryProgress& progress);

// The mix of two frames of one size: `weight` of `next` over `from`, each
// channel rounded. A weight of 0.5 is the mean of the two.
void MixFrames(const QImage& from, const QImage& next, double weight, QImage& into);
// `frame` faded towards black: `light` 1 leaves it, 0 is black.
void FadeFrame(const QImage& frame, double light, QImage& into);

} // namespace lumivex
