// When the shots of a story are on screen: laid end to end over their
// joins, stretched to a length asked, and moved onto the beats of a click
// track that the beat tracker hears.

#include "story/BeatTracker.h"
#include "story/StoryTiming.h"

#include <QTest>

#include <cmath>

using namespace lumivex;

namespace {

// A click track: a short decaying 1 kHz burst on every beat, every fourth
// one twice as loud, after `leadMs` of silence.
std::vector<float> ClickTrack(double bpm, double seconds, double leadMs)
{
    std::vector<float> samples(static_cast<std::size_t>(seconds * BeatSampleRate));
    const double period = 60.0 / bpm * BeatSampleRate;
    const double lead = leadMs / 1000 * BeatSampleRate;
    for (int beat = 0;; ++beat) {
        const auto start = static_cast<std::size_t>(lead + beat * period);
        if (start >= samples.size())
            break;
        const double loud = beat % 4 == 0 ? 0.9 : 0.45;
        for (std::size_t i = 0; i < 2000 && start + i < samples.size(); ++i)
            samples[start + i] = static_cast<float>(
                loud * std::exp(-static_cast<double>(i) / 300)
                * std::sin(2 * M_PI * 1000 * static_cast<double>(i) / BeatSampleRate));
    }
    return samples;
}

// Each shot starts where the one before ends, less their overlap, and the
// last ends with the video.
void CheckLaidEndToEnd(const StoryTiming& timing)
{
    QCOMPARE(timing.Shots.front().First, std::int64_t {0});
    for (std::size_t i = 0; i + 1 < timing.Shots.size(); ++i) {
        QCOMPARE(timing.Shots[i + 1].First, timing.Shots[i].First + timing.Shots[i].Frames - timing.Overlaps[i]);
        QVERIFY(timing.Shots[i].Frames >= 2);
    }
    QCOMPARE(timing.Shots.back().First + timing.Shots.back().Frames, timing.Frames);
}

} // namespace

class StoryTimingTest : public QObject {
    Q_OBJECT

private slots:
    void shotsAreLaidEndToEnd_data()
    {
        QTest::addColumn<QList<double>>("naturalMs");
        QTest::addColumn<QList<int>>("joinMs"); // 0 for a cut
        QTest::addColumn<double>("totalMs"); // 0: none asked
        QTest::addColumn<QList<int>>("frames"); // each shot's, at 30 fps
        QTest::addColumn<int>("shortened");

        QTest::newRow("cuts") << QList<double> {1000, 2000} << QList<int> {0} << 0.0 << QList<int> {30, 60} << 0;
        QTest::newRow("a dissolve overlaps") << QList<double> {2000, 2000} << QList<int> {500} << 0.0
                                             << QList<int> {60, 60} << 0;
        // 3 s of video from 2 + 2 s of shots joined by 0.5 s: each shot grows by 3.5/4.
        QTest::newRow("stretched to a length") << QList<double> {2000, 2000} << QList<int> {500} << 3000.0
                                               << QList<int> {53, 52} << 0;
        QTest::newRow("shrunk to a length") << QList<double> {4000, 2000, 2000} << QList<int> {0, 0} << 4000.0
                                            << QList<int> {60, 30, 30} << 0;
        // A 3 s join of two 1 s shots: at most half the shorter shot less a frame.
        QTest::newRow("a join longer than its shots") << QList<double> {1000, 1000} << QList<int> {3000} << 0.0
                                                      << QList<int> {30, 30} << 1;
    }
    void shotsAreLaidEndToEnd()
    {
        QFETCH(QList<double>, naturalMs);
        QFETCH(QList<int>, joinMs);
        QFETCH(double, totalMs);
        QFETCH(QList<int>, frames);
        QFETCH(int, shortened);
        StoryTimingInput input;
        input.NaturalMs.assign(naturalMs.begin(), naturalMs.end());
        for (const int ms : joinMs)
            input.Joins.push_back(ms == 0 ? Transition {Transition::Kind::Cut, 0} : Transition {Transition::Kind::Dissolve, ms});
        input.Fps = 30;
        if (totalMs > 0)
            input.TotalMs = totalMs;
        const StoryTiming timing = TimeStory(input);
        CheckLaidEndToEnd(timing);
        QList<int> got;
        for (const ShotFrames& shot : timing.Shots)
            got << static_cast<int>(shot.Frames);
        QCOMPARE(got, frames);
        QCOMPARE(timing.ShortenedJoins, shortened);
        if (totalMs > 0)
            QCOMPARE(timing.Frames, static_cast<std::int64_t>(std::llround(totalMs * 30 / 1000)));
    }

    void aJoinsMixRisesEvenly()
    {
        // Five frames of overlap: 1/6 to 5/6, the middle one the even mix.
        QCOMPARE(JoinWeight(0, 5), 1.0 / 6);
        QCOMPARE(JoinWeight(2, 5), 0.5);
        QCOMPARE(JoinWeight(4, 5), 5.0 / 6);
    }

    void theTrackerHearsTheClicksAndTheirBars()
    {
        // 123 beats a minute for 20 s, the first click at 250 ms.
        const std::vector<float> clicks = ClickTrack(123, 20, 250);
        BeatTracker tracker;
        for (std::size_t at = 0; at < clicks.size(); at += 4096)
            tracker.Feed(clicks.data() + at, static_cast<int>(std::min<std::size_t>(4096, clicks.size() - at)));
        const std::vector<Beat> beats = tracker.Beats();
        QVERIFY2(std::abs(tracker.Bpm() - 123) < 3, QByteArray::number(tracker.Bpm()));
        QVERIFY2(beats.size() >= 35, QByteArray::number(static_cast<int>(beats.size())));
        const double period = 60000.0 / 123;
        int downbeats = 0;
        for (const Beat& beat : beats) {
            // Each beat heard within 25 ms of a click; each downbeat on a loud one.
            const double clicksIn = (beat.Ms - 250) / period;
            const double off = std::abs(clicksIn - std::round(clicksIn)) * period;
            QVERIFY2(off < 25, QByteArray::number(beat.Ms));
            if (beat.Downbeat) {
                ++downbeats;
                QCOMPARE(static_cast<int>(std::lround(clicksIn)) % 4, 0);
            }
        }
        QVERIFY(downbeats >= 7);
    }

    void changesOfPictureFallOnTheBeats()
    {
        const std::vector<float> clicks = ClickTrack(100, 30, 400);
        BeatTracker tracker;
        tracker.Feed(clicks.data(), static_cast<int>(clicks.size()));
        StoryTimingInput input;
        input.NaturalMs = {3000, 5000, 2500, 4000, 6000, 3500, 2000};
        input.Joins = {{Transition::Kind::Dissolve, 500}, {Transition::Kind::Cut, 0}, {Transition::Kind::Dip, 700},
            {Transition::Kind::Dissolve, 300}, {Transition::Kind::Dissolve, 1000}, {Transition::Kind::Cut, 0}};
        input.Fps = 30;
        input.TotalMs = 30000;
        input.Beats = tracker.Beats();
        const StoryTiming timing = TimeStory(input);
        CheckLaidEndToEnd(timing);
        QCOMPARE(timing.Frames, std::int64_t {900});
        QCOMPARE(timing.ChangesOnBeat, 6);
        for (std::size_t j = 0; j < timing.Overlaps.size(); ++j) {
            const double change = ChangeFrame(timing, j);
            double nearest = 1e9;
            for (const Beat& beat : input.Beats)
                nearest = std::min(nearest, std::abs(beat.Ms * 30 / 1000 - change));
            QVERIFY2(nearest <= 1, QByteArray::number(change) + " frames, a beat " + QByteArray::number(nearest) + " away");
            QCOMPARE(timing.Overlaps[j], std::int64_t(std::lround(input.Joins[j].Ms * 30.0 / 1000)));
        }
    }

    void downbeatsArePreferredWithinABeat()
    {
        // Beats every 500 ms, downbeats every 2 s; a change wanted at 1.6 s
        // (less than a beat from the downbeat at 2 s, 100 ms from the beat at 1.5 s).
        StoryTimingInput input;
        for (int i = 0; i < 20; ++i)
            input.Beats.push_back({500.0 * i, i % 4 == 0});
        input.NaturalMs = {1600, 2400};
        input.Joins = {{Transition::Kind::Cut, 0}};
        input.Fps = 30;
        input.TotalMs = 4000;
        const StoryTiming timing = TimeStory(input);
        QCOMPARE(ChangeFrame(timing, 0), 60.0); // 2 s
        // Without downbeats: the nearest beat.
        for (Beat& beat : input.Beats)
            beat.Downbeat = false;
        QCOMPARE(ChangeFrame(TimeStory(input), 0), 45.0); // 1.5 s
    }
};

QTEST_GUILESS_MAIN(StoryTimingTest)
#include "test_story_timing.moc"
