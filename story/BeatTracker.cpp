/*
 * Feeds decoded sound to aubio's tempo detection one hop at a time, keeping the time of each beat
 * it reports and the mean energy of each hop. State holds the aubio objects and the part-filled
 * hop between Feed calls, so samples must be fed in order, while Beats may be asked at any point
 * for the beats so far. Beats makes the heard times a steady grid and marks downbeats from the hop
 * energies. BeatsOfMusic joins a tracker to the music reader.
 */
#include "story/BeatTracker.h"

#include "encode/AudioTrack.h"

#include "base/Failure.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace lumivex {

namespace {

// Windows of 1024 samples taken every 512, so each overlaps the next by half; at 44100 Hz a hop is
// about 11.6 ms.
constexpr uint_t Window = 1024;
constexpr uint_t Hop = 512;

} // namespace

struct BeatTracker::State {
    aubio_tempo_t* Tempo = nullptr;
    fvec_t* In = nullptr;
    fvec_t* Out = nullptr;
    // Samples written into In for the current hop, 0 to Hop; kept across Feed calls so that a hop
    // may span them.
    uint_t Filled = 0;
    std::vector<double> BeatSeconds;
    std::vector<float> HopEnergy; // the mean square of each hop, for the downbeats
    // The sum of squares over the hop being filled.
    double Energy = 0;
};

BeatTracker::BeatTracker()
    : state_(new State)
{
    state_->Tempo = new_aubio_tempo("default", Window, Hop, BeatSampleRate);
    state_->In = new_fvec(Hop);
    state_->Out = new_fvec(1);
    // A constructor that throws runs no destructor, so whatever was made is freed here.
    if (!state_->Tempo || !state_->In || !state_->Out) {
        Release();
        throw Failure(FailureKind::Memory, "the beat tracker could not be made");
    }
}

BeatTracker::~BeatTracker()
{
    Release();
}

void BeatTracker::Release()
{
    // Null once released, so a second Release does nothing.
    if (!state_)
        return;
    if (state_->Tempo)
        del_aubio_tempo(state_->Tempo);
    if (state_->In)
        del_fvec(state_->In);
    if (state_->Out)
        del_fvec(state_->Out);
    delete state_;
    state_ = nullptr;
}

void BeatTracker::Feed(const float* samples, int count)
{
    State& s = *state_;
    for (int i = 0; i < count; ++i) {
        s.In->data[s.Filled++] = samples[i];
        s.Energy += static_cast<double>(samples[i]) * samples[i];
        if (s.Filled < Hop)
            continue;
        aubio_tempo_do(s.Tempo, s.In, s.Out);
        // A non-zero output marks a beat within this hop; its time comes from the tracker, not
        // from the hop's index.
        if (s.Out->data[0] != 0)
            s.BeatSeconds.push_back(aubio_tempo_get_last_s(s.Tempo));
        // The mean square of the hop: a hop held at 0.5 gives 0.25.
        s.HopEnergy.push_back(static_cast<float>(s.Energy / Hop));
        s.Energy = 0;
        s.Filled = 0;
    }
}

double BeatTracker::Bpm() const
{
    return aubio_tempo_get_bpm(state_->Tempo);
}

namespace {

// The beats heard, made a steady grid: the tracker may miss a beat where the
// music falls silent and hears none in its first second or two, so each gap
// of about a whole number of beats is filled evenly and the grid is carried
// on to the music's start and end at its median beat.
std::vector<double> SteadyBeats(std::vector<double> heard, double endSeconds)
{
    // Fewer than two beats give no gap to measure.
    if (heard.size() < 2)
        return heard;
    std::vector<double> gaps;
    for (std::size_t i = 1; i < heard.size(); ++i)
        gaps.push_back(heard[i] - heard[i - 1]);
    // The median gap (the upper one for an even count) is taken, so the longer gaps of missed
    // beats do not stretch the period.
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
    const double period = gaps[gaps.size() / 2];
    if (period <= 0)
        return heard;
    std::vector<double> steady;
    // Inserted at the front to keep time order: a first beat at 1.3 s with a period of 0.5 adds
    // 0.3 and 0.8.
    for (double at = heard.front() - period; at >= 0; at -= period)
        steady.insert(steady.begin(), at);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        if (i > 0) {
            const double gap = heard[i] - heard[i - 1];
            const double beats = std::round(gap / period);
            // Period 0.5, gap 1.55: 3.1 rounds to 3 and 0.05 is under 0.125, so two beats go in, a
            // third and two thirds of the way; a gap of 1.25 rounds to 3 but is 0.25 off and gets
            // none.
            if (beats >= 2 && std::abs(gap - beats * period) < period / 4)
                for (int k = 1; k < static_cast<int>(beats); ++k)
                    steady.push_back(heard[i - 1] + gap * k / beats);
        }
        steady.push_back(heard[i]);
    }
    for (double at = heard.back() + period; at <= endSeconds; at += period)
        steady.push_back(at);
    return steady;
}

} // namespace

std::vector<Beat> BeatTracker::Beats() const
{
    const State& s = *state_;
    std::vector<double> heard;
    // Only times later than the last one kept, so a repeated beat is dropped.
    for (const double seconds : s.BeatSeconds)
        if (heard.empty() || seconds > heard.back())
            heard.push_back(seconds);
    // Whole hops only; a trailing part-hop is not counted.
    const double end = static_cast<double>(s.HopEnergy.size()) * Hop / BeatSampleRate;
    std::vector<Beat> beats;
    std::vector<double> strength;
    for (const double seconds : SteadyBeats(heard, end)) {
        beats.push_back({seconds * 1000, false});
        // The loudest hop from just before the beat to a tenth of a second
        // after it: an accent starts on its beat.
        const auto first = static_cast<std::size_t>(std::max(0.0, seconds * BeatSampleRate / Hop - 1));
        const std::size_t last = std::min(s.HopEnergy.size(), first + 1 + BeatSampleRate / 10 / Hop + 1);
        float loudest = 0;
        for (std::size_t h = first; h < last; ++h)
            loudest = std::max(loudest, s.HopEnergy[h]);
        strength.push_back(loudest);
    }
    // Eight beats give each of the four phases at least two.
    if (beats.size() < 8)
        return beats;
    std::array<double, 4> phase {};
    std::array<int, 4> counted {};
    for (std::size_t i = 0; i < beats.size(); ++i) {
        phase[i % 4] += strength[i];
        ++counted[i % 4];
    }
    for (std::size_t k = 0; k < 4; ++k)
        phase[k] /= std::max(1, counted[k]);
    const auto strongest = static_cast<std::size_t>(std::max_element(phase.begin(), phase.end()) - phase.begin());
    double next = 0;
    for (std::size_t k = 0; k < 4; ++k)
        if (k != strongest)
            next = std::max(next, phase[k]);
    // The strongest phase must lead the runner-up by 1.15 times: 0.23 against 0.2 passes, 0.22
    // does not.
    if (phase[strongest] < DownbeatLead * next)
        return beats;
    for (std::size_t i = strongest; i < beats.size(); i += 4)
        beats[i].Downbeat = true;
    return beats;
}

std::vector<Beat> BeatsOfMusic(const std::string& path, const std::function<bool()>& stop)
{
    BeatTracker tracker;
    // Returning false from the callback asks the reader to stop.
    ReadMusicSamples(path, BeatSampleRate, [&](const float* samples, int count) {
        tracker.Feed(samples, count);
        return !stop || !stop();
    });
    return tracker.Beats();
}

} // namespace lumivex
