#pragma once

// A story made ready to draw: its request checked, each shot's picture read
// and its pan played, the shots timed (StoryTiming); then any frame of the
// whole story drawn on demand from the one or two shots it shows, mixed at a
// join. The export draws its frames in order, the window's preview at
// random; both hold the pixels of the shots on screen only.

#include "encode/OutputFormat.h"
#include "export/ExportRequest.h"
#include "render/Timeline.h"
#include "story/Story.h"
#include "story/StoryTiming.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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
    QSize Frame {FrameSizes[DefaultFrameSize].Width, FrameSizes[DefaultFrameSize].Height}; // pixels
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

// Told before each frame with the shot on screen (the later one at a join);
// before any frame, with a total of 0 as each shot's picture is read and
// its pan played, and of -1 while the music's beats are heard. Returning
// false cancels.
using StoryProgress = std::function<bool(std::int64_t done, std::int64_t total, std::size_t shot)>;

// The request of one shot: the story's settings with the shot's picture and
// lines; the length is the story's to give and the music its own.
ExportRequest ShotRequest(const StoryRequest& story, const Shot& shot);

class StoryPlayer {
public:
    explicit StoryPlayer(StoryRequest request);
    ~StoryPlayer();
    StoryPlayer(const StoryPlayer&) = delete;
    StoryPlayer& operator=(const StoryPlayer&) = delete;

    // Checks the request as a single export checks its own (the first
    // shot's request carries the music and the output), then reads every
    // shot's picture (a proposal made where asked), plays its pan and times
    // the story. Throws an export's Failure; ShotOfFailure tells whose.
    void Prepare(const StoryProgress& progress);

    const StoryRequest& Request() const { return request_; }
    const StoryTiming& Timing() const { return timing_; }
    const std::vector<Beat>& Beats() const { return beats_; }
    // The output's format; MP4 while no output is named.
    OutputFormat Format() const { return format_; }
    // The shot on screen at `frame`: the later one during a join.
    std::size_t ShotAt(std::int64_t frame) const;
    // The node lines each shot plays (a proposed shot's proposal).
    const std::vector<std::string>& LinesOf(std::size_t shot) const;

    // The video's frame size; reads the first shot's picture when no frame was drawn yet.
    QSize Size();
    // Frame `frame` of the story (0 to Timing().Frames - 1), valid until the
    // next call. Reads the pictures of the shots it shows, lets go of the
    // others'. Throws an export's Failure.
    const QImage& Frame(std::int64_t frame);

    // The shot the last failure belongs to, when it was one shot's.
    std::optional<std::size_t> ShotOfFailure() const { return failingShot_; }
    // The most shots whose pixels were held at once.
    std::size_t MostShotsHeld() const { return mostHeld_; }

private:
    struct Played;
    struct Live;
    Live& LiveShot(std::size_t shot);
    const QImage& ShotFrame(std::size_t shot, std::int64_t frame);

    StoryRequest request_;
    std::vector<std::unique_ptr<Played>> played_;
    std::map<std::size_t, std::unique_ptr<Live>> live_;
    StoryTiming timing_;
    std::vector<Beat> beats_;
    OutputFormat format_ = OutputFormat::Mp4;
    QImage mixed_;
    std::optional<std::size_t> failingShot_;
    std::size_t mostHeld_ = 0;
};

// The mix of two frames of one size: `weight` of `next` over `from`, each
// channel rounded. A weight of 0.5 is the mean of the two.
void MixFrames(const QImage& from, const QImage& next, double weight, QImage& into);
// `frame` faded towards black: `light` 1 leaves it, 0 is black.
void FadeFrame(const QImage& frame, double light, QImage& into);

} // namespace lumivex
