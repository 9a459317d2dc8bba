// A video fitted to a duration: its time stretched or shrunk evenly, so it
// begins at the pan's start, ends at its end, never goes back, and every
// hold (and easing) keeps its share of the video.

#include "render/Timeline.h"

#include <QTest>

#include <cmath>

using namespace lumivex;

Q_DECLARE_METATYPE(lumivex::Easing)

namespace {

// A hold of 500 ms at the start, a move, a hold of 800 ms at node 1, a move.
constexpr const char* HeldPan = "0,0,10,1,500\r\n-1500,0,10,1,800\r\n-1500,-900,3\r\n";

// The first video time (ms) at which playback is past `playbackMs`.
double VideoTimeAfter(const Timeline& t, double playbackMs)
{
    double low = 0;
    double high = t.VideoDurationMs();
    for (int i = 0; i < 60; ++i) {
        const double mid = (low + high) / 2;
        (t.PlaybackMs(mid) > playbackMs ? high : low) = mid;
    }
    return high;
}

} // namespace

class DurationFitTest : public QObject {
    Q_OBJECT
private slots:
    void TimeIsScaledEvenly_data()
    {
        QTest::addColumn<Easing>("easing");
        QTest::addColumn<double>("factor");
        QTest::newRow("stretched 2.5 times") << Easing::Off << 2.5;
        QTest::newRow("shrunk to 40 %") << Easing::Off << 0.4;
        QTest::newRow("eased at the ends, stretched") << Easing::Ends << 1.7;
        QTest::newRow("eased at the nodes, shrunk") << Easing::Nodes << 0.6;
    }
    void TimeIsScaledEvenly()
    {
        QFETCH(Easing, easing);
        QFETCH(double, factor);
        Timeline t = Timeline::Play({SplitAtLineBreaks(HeldPan), StepMode::Normal, {576, 432}});
        t.Ease(easing);
        const double before = t.VideoDurationMs();
        const double holdEnd = VideoTimeAfter(t, 500);
        const double target = before * factor;
        t.FitDuration(target);
        QCOMPARE(t.VideoDurationMs(), target);
        QCOMPARE(t.PlaybackMs(0), 0.0);
        QCOMPARE(t.PlaybackMs(target), static_cast<double>(t.DurationMs()));
        double last = 0;
        for (int i = 0; i <= 400; ++i) {
            const double now = t.PlaybackMs(target * i / 400);
            QVERIFY(now >= last);
            last = now;
        }
        // The start's hold takes the same share of the video as before.
        QVERIFY(std::fabs(VideoTimeAfter(t, 500) - holdEnd * factor) < 0.01);
        // Frames at 30 fps: the whole fitted time, the last one at its end.
        QCOMPARE(t.FrameCount(30), static_cast<std::int64_t>(std::ceil(target * 30 / 1000 - 1e-6)) + 1);
        QCOMPARE(t.FrameTimeMs(t.FrameCount(30) - 1, 30), target);
    }

    void AVideoWithoutADurationKeepsItsFrames()
    {
        const Timeline plain = Timeline::Play({SplitAtLineBreaks(HeldPan), StepMode::Normal, {576, 432}});
        QCOMPARE(plain.FrameCount(30), (plain.DurationMs() * 30 + 999) / 1000 + 1);
        for (const double at : {0.0, 250.0, 777.0, 1234.5})
            QCOMPARE(plain.PlaybackMs(at), at);
    }
};

QTEST_GUILESS_MAIN(DurationFitTest)
#include "test_duration_fit.moc"
