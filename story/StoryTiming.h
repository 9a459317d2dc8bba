#pragma once

// When each shot of a story is on screen, in whole video frames: the shots
// one after another, overlapping by their transitions, stretched to a length
// asked and, on the beat, each change of picture moved onto the music's beats.
// Pure arithmetic: no picture, no clock.

#include "path/FrameRate.h"
#include "story/Story.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace lumivex {

// A beat of the music: its time and whether it starts a bar.
struct Beat {
    double Ms = 0;
    bool Downbeat = false;
};

struct StoryTimingInput {
    std::vector<double> NaturalMs; // each shot's length as its speeds make it
    std::vector<Transition> Joins; // one fewer than the shots
    FrameRate Fps;
    // The whole video's length (a duration asked, or the music's); none: the
    // shots' own lengths less the transitions' overlaps.
    std::optional<double> TotalMs;
    // When not empty: each change of picture is moved to the nearest beat,
    // a downbeat where one lies within a beat.
    std::vector<Beat> Beats;
};

// A shot's frames in the video: [First, First + Frames).
struct ShotFrames {
    std::int64_t First = 0;
    std::int64_t Frames = 0;
};

struct StoryTiming {
    std::vector<ShotFrames> Shots;
    // Frames the shots overlap at each join (0 for a cut): the join's mix
    // runs over the last Overlaps[i] frames of shot i, which are the first
    // of shot i + 1.
    std::vector<std::int64_t> Overlaps;
    std::int64_t Frames = 0; // of the whole video
    int ShortenedJoins = 0; // transitions longer than their shots allowed, shortened
    int ChangesOnBeat = 0; // with beats: the changes of picture moved onto one
};

// The frame at which the change of picture of join `join` happens: where
// the mix is half way (a dissolve's even mix), or the next shot's first frame
// for a cut.
double ChangeFrame(const StoryTiming& timing, std::size_t join);

// The weight (0 to 1) of the next shot in frame `frame` of join `join`'s
// overlap, counted from the overlap's first frame: (frame + 1) / (overlap + 1),
// so that the middle frame of an odd overlap is the even mix.
double JoinWeight(std::int64_t frame, std::int64_t overlap);

StoryTiming TimeStory(const StoryTimingInput& input);

} // namespace lumivex
