#pragma once

// The beats of a piece of music, found by a beat tracker (aubio's tempo
// detection) on its decoded sound.

#include "story/StoryTiming.h"

#include <functional>
#include <string>
#include <vector>

namespace lumivex {

// The sound the tracker listens to: one channel at this rate.
inline constexpr int BeatSampleRate = 44100;

// The beats of one channel of `samples` at BeatSampleRate, fed piece by
// piece. Downbeats are marked when one beat in four is plainly the strongest
// (its sound's energy at least DownbeatLead times that of the other phases);
// otherwise none is.
class BeatTracker {
public:
    BeatTracker();
    ~BeatTracker();
    BeatTracker(const BeatTracker&) = delete;
    BeatTracker& operator=(const BeatTracker&) = delete;

    void Feed(const float* samples, int count);
    // The beats heard so far, in time order.
    std::vector<Beat> Beats() const;
    double Bpm() const;

    static constexpr double DownbeatLead = 1.15;

private:
    void Release();
    struct State;
    State* state_;
};

// The beats of the music file at `path`. Throws a Failure of kind Music when
// it cannot be read; `stop` is asked between pieces and ends the listening.
std::vector<Beat> BeatsOfMusic(const std::string& path, const std::function<bool()>& stop = {});

} // namespace lumivex
