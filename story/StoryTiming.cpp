#include "story/StoryTiming.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace lumivex {

namespace {

// The shortest a shot may be: one frame beside the overlaps it shares.
constexpr double MinShotFrames = 2;

// The longest a join of two shots may overlap them: half the shorter, less a frame.
double MostOverlap(double a, double b)
{
    return std::floor(std::max(0.0, std::min(a, b) - MinShotFrames) / 2);
}

struct Layout {
    std::vector<double> Lengths; // frames
    std::vector<double> Overlaps; // frames
};

// The shots stretched evenly so that the video lasts `total` frames, each
// join no longer than half the shorter shot it joins.
Layout Stretch(const std::vector<double>& natural, std::vector<double> overlaps, double total)
{
    Layout layout;
    const double sum = std::accumulate(natural.begin(), natural.end(), 0.0);
    for (int round = 0; round < 8; ++round) {
        const double joined = std::accumulate(overlaps.begin(), overlaps.end(), 0.0);
        const double scale = sum > 0 ? (total + joined) / sum : 0;
        layout.Lengths.clear();
        for (const double n : natural)
            layout.Lengths.push_back(sum > 0 ? n * scale : (total + joined) / static_cast<double>(natural.size()));
        bool changed = false;
        for (std::size_t j = 0; j < overlaps.size(); ++j) {
            const double most = MostOverlap(layout.Lengths[j], layout.Lengths[j + 1]);
            if (overlaps[j] > most) {
                overlaps[j] = most;
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    layout.Overlaps = overlaps;
    return layout;
}

double MedianInterval(const std::vector<Beat>& beats)
{
    std::vector<double> gaps;
    for (std::size_t i = 1; i < beats.size(); ++i)
        gaps.push_back(beats[i].Ms - beats[i - 1].Ms);
    if (gaps.empty())
        return 0;
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
    return gaps[gaps.size() / 2];
}

// The beat (in frames) for a change wanted at `wanted`, no earlier than
// `earliest` and no later than `latest`: the nearest downbeat within a beat,
// else the nearest beat; none when no beat lies in the range.
std::optional<double> BeatFor(
    double wanted, double earliest, double latest, const std::vector<double>& beats, const std::vector<bool>& down,
    double beatFrames)
{
    std::optional<double> nearest;
    std::optional<double> nearestDown;
    for (std::size_t i = 0; i < beats.size(); ++i) {
        const double at = beats[i];
        if (at < earliest || at > latest)
            continue;
        if (!nearest || std::abs(at - wanted) < std::abs(*nearest - wanted))
            nearest = at;
        if (down[i] && (!nearestDown || std::abs(at - wanted) < std::abs(*nearestDown - wanted)))
            nearestDown = at;
    }
    if (nearestDown && std::abs(*nearestDown - wanted) <= beatFrames)
        return nearestDown;
    return nearest;
}

} // namespace

double ChangeFrame(const StoryTiming& timing, std::size_t join)
{
    const auto overlap = static_cast<double>(timing.Overlaps[join]);
    const auto first = static_cast<double>(timing.Shots[join + 1].First);
    return overlap == 0 ? first : first + (overlap - 1) / 2;
}

double JoinWeight(std::int64_t frame, std::int64_t overlap)
{
    return static_cast<double>(frame + 1) / static_cast<double>(overlap + 1);
}

StoryTiming TimeStory(const StoryTimingInput& input)
{
    StoryTiming timing;
    const std::size_t count = input.NaturalMs.size();
    if (count == 0)
        return timing;
    const double perMs = input.Fps.PerSecond() / 1000;
    std::vector<double> natural;
    for (const double ms : input.NaturalMs)
        natural.push_back(std::max(MinShotFrames, ms * perMs));
    std::vector<double> overlaps;
    for (std::size_t j = 0; j + 1 < count; ++j) {
        const Transition& join = j < input.Joins.size() ? input.Joins[j] : Transition {};
        overlaps.push_back(join.What == Transition::Kind::Cut ? 0 : std::round(join.Ms * perMs));
    }
    const std::vector<double> asked = overlaps;
    // Without a length asked, the shots' own lengths less their overlaps.
    double total = std::accumulate(natural.begin(), natural.end(), 0.0);
    if (input.TotalMs) {
        total = std::max<double>(static_cast<double>(count) * MinShotFrames, std::round(*input.TotalMs * perMs));
    } else {
        for (std::size_t j = 0; j < overlaps.size(); ++j)
            overlaps[j] = std::min(overlaps[j], MostOverlap(natural[j], natural[j + 1]));
        total = std::round(total - std::accumulate(overlaps.begin(), overlaps.end(), 0.0));
    }
    const Layout layout = Stretch(natural, overlaps, total);
    for (std::size_t j = 0; j < asked.size(); ++j)
        timing.ShortenedJoins += layout.Overlaps[j] < asked[j] ? 1 : 0;

    // Where each change of picture falls, in frames from the video's start.
    std::vector<double> changes;
    double end = 0;
    for (std::size_t j = 0; j + 1 < count; ++j) {
        end += layout.Lengths[j] - (j > 0 ? layout.Overlaps[j - 1] : 0);
        changes.push_back(end - layout.Overlaps[j] / 2);
    }
    if (!input.Beats.empty()) {
        std::vector<double> beats;
        std::vector<bool> down;
        for (const Beat& beat : input.Beats) {
            beats.push_back(std::round(beat.Ms * perMs));
            down.push_back(beat.Downbeat);
        }
        const double beatFrames = MedianInterval(input.Beats) * perMs;
        for (std::size_t j = 0; j < changes.size(); ++j) {
            // Each join's mix keeps a frame of its own shot before and after it.
            const double half = std::ceil(layout.Overlaps[j] / 2);
            const double earliest
                = j == 0 ? half + 1 : changes[j - 1] + std::ceil(layout.Overlaps[j - 1] / 2) + half + 1;
            const double latest = total - half - 1;
            if (const auto beat = BeatFor(changes[j], earliest, latest, beats, down, beatFrames)) {
                changes[j] = *beat;
                ++timing.ChangesOnBeat;
            } else {
                changes[j] = std::clamp(changes[j], earliest, std::max(earliest, latest));
            }
        }
    }

    // Whole frames: each join's overlap centred on its change.
    timing.Frames = static_cast<std::int64_t>(total);
    std::int64_t first = 0;
    for (std::size_t j = 0; j < count; ++j) {
        std::int64_t next = timing.Frames;
        std::int64_t overlap = 0;
        if (j + 1 < count) {
            overlap = static_cast<std::int64_t>(layout.Overlaps[j]);
            next = std::max<std::int64_t>(first + 1, std::llround(changes[j] - static_cast<double>(overlap) / 2));
            timing.Overlaps.push_back(overlap);
        }
        const std::int64_t last = j + 1 < count ? next + overlap : timing.Frames;
        timing.Shots.push_back({first, std::max<std::int64_t>(1, last - first)});
        first = next;
    }
    return timing;
}

} // namespace lumivex
