// Eased videos: the motion starts from rest and comes to rest, blends its
// changes of speed at nodes, keeps every hold, passes every node, and grows
// by the stated time; without easing the video is playback's, frame for frame.
// That the written frames hold still for a pause, eased or not, is shown
// beside the export's other videos (tests/export/test_export_formats.cpp).
#include "render/Timeline.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace lumivex;

Q_DECLARE_METATYPE(Easing)

namespace {

constexpr PanFrame Frame {576, 432};

Timeline Eased(const QString& nodes, Easing easing)
{
    Timeline timeline = Timeline::Play({SplitAtLineBreaks(nodes.toStdString()), StepMode::Normal, Frame});
    timeline.Ease(easing);
    return timeline;
}

// Steps gone at a playback time: each move goes a step per interval but in
// its last, which goes only its share of a step; a hold none. Continuous, so
// its rate is the pan's real speed.
double StepsGone(const Timeline& timeline, double playbackMs)
{
    double steps = 0;
    for (const TimelineLeg& leg : timeline.Legs()) {
        if (leg.Hold)
            continue;
        const double start = static_cast<double>(leg.StartMs);
        const double end = static_cast<double>(leg.EndMs);
        const double lastStart = end - leg.IntervalMs;
        const double within = std::clamp(playbackMs, start, lastStart) - start;
        const double inLast = std::clamp(playbackMs, lastStart, end) - lastStart;
        steps += (within + inLast * leg.LastStepShare) / leg.IntervalMs;
    }
    return steps;
}

// The holder's left edge, in twips, at a time of the video.
double LeftAt(const Timeline& timeline, double videoMs)
{
    return timeline.PlaceAt(timeline.PlaybackMs(videoMs)).X;
}

double StepsAtVideo(const Timeline& timeline, double videoMs)
{
    return StepsGone(timeline, timeline.PlaybackMs(videoMs));
}

} // namespace

class EasingTest : public QObject {
    Q_OBJECT
private slots:
    // Off changes nothing: the same frames at the same places.
    void offIsPlayback()
    {
        const QString nodes = "0,0,3\n-600,-90,10,1,300\n-1200,0,3,2\n-900,-300,7";
        const Timeline plain = Timeline::Play({SplitAtLineBreaks(nodes.toStdString()), StepMode::Normal, Frame});
        const Timeline off = Eased(nodes, Easing::Off);
        QCOMPARE(off.FrameCount(30), plain.FrameCount(30));
        QCOMPARE(off.VideoDurationMs(), static_cast<double>(plain.DurationMs()));
        for (std::int64_t frame = 0; frame < plain.FrameCount(30); ++frame) {
            const View a = plain.PlaceAt(plain.FrameTimeMs(frame, 30));
            const View b = off.PlaceOfFrame(frame, 30);
            QCOMPARE(b.X, a.X);
            QCOMPARE(b.Y, a.Y);
            QCOMPARE(b.Zoom, a.Zoom);
        }
    }

    // For each list and easing: the growth of the video (worked out by hand
    // from the moves' lengths: 41 ms per tick at speed 3, 20 at speed 10;
    // a move's last tick goes nothing when its length is whole steps, and
    // eased it takes no time); the ends at rest; the place and, where the
    // easing smooths it, the speed continuous; playback's time never going
    // back, so every node and every place of playback is passed in order.
    void easedTimelines_data()
    {
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<Easing>("easing");
        QTest::addColumn<double>("growth");
        // One move of 60 whole steps (2460 ms, and the arrival's 41): a
        // ramp of 1 s at each end.
        QTest::newRow("one long move, ends") << "0,0,3\n-900,0,3" << Easing::Ends << 1000.0 - 41;
        QTest::newRow("one long move, nodes") << "0,0,3\n-900,0,3" << Easing::Nodes << 1000.0 - 41;
        // A first move of 410 ms ramps over half of it, 205 ms; the last
        // move (3690 ms) over 1 s.
        QTest::newRow("short first move") << "0,0,3\n-150,0,3\n-1500,0,3" << Easing::Ends << 602.5 - 2 * 41;
        // Speed 3 for 1640 ms, then 10 for 800 ms: ramps of 820 and 400
        // ms; the blend at node 1 (over 400 ms) adds nothing.
        QTest::newRow("a change of speed, ends") << "0,0,3\n-600,0,10\n-1200,0,3" << Easing::Ends << 610.0 - 41 - 20;
        QTest::newRow("a change of speed, nodes") << "0,0,3\n-600,0,10\n-1200,0,3" << Easing::Nodes << 610.0 - 41 - 20;
        QTest::newRow("slower after the node, nodes")
            << "0,0,10\n-600,0,3\n-1200,0,3" << Easing::Nodes << (400.0 + 820) / 2 - 20 - 41;
        // A hold splits the motion in two, each with its own ramps of 820 ms.
        QTest::newRow("a hold, ends") << "0,0,3\n-600,0,3,1,500\n-1200,0,3" << Easing::Ends << 1640.0 - 2 * 41;
        // 7 twips of a last step: 7/15 of its interval.
        QTest::newRow("a part of a step at the end")
            << "0,0,10\n-3007,0,10" << Easing::Ends << 1000.0 - 20 * 8.0 / 15;
        QTest::newRow("a hold and a change of speed, nodes")
            << "0,0,3\n-600,0,10,1,500\n-1200,0,3\n-1500,-300,3" << Easing::Nodes << -1.0;
        QTest::newRow("a zoom, ends") << "0,0,5,1\n-300,-150,5,2\n-300,-150,5,0.5" << Easing::Ends << -1.0;
        QTest::newRow("a zoom, nodes") << "0,0,10,1\n-300,-150,3,2\n-300,-150,5,0.5" << Easing::Nodes << -1.0;
    }
    void easedTimelines()
    {
        QFETCH(QString, nodes);
        QFETCH(Easing, easing);
        QFETCH(double, growth);
        const Timeline timeline = Eased(nodes, easing);
        const double playback = static_cast<double>(timeline.DurationMs());
        const double video = timeline.VideoDurationMs();
        if (growth >= 0)
            QVERIFY2(std::abs(video - playback - growth) < 1e-9, qPrintable(QString::number(video - playback)));
        QVERIFY(video > playback);
        QCOMPARE(timeline.PlaybackMs(0), 0.0);
        QCOMPARE(timeline.PlaybackMs(video), playback);

        // Sampled every half millisecond of video.
        const double h = 0.5;
        double fastest = 0;
        for (double t = 0; t + h <= video; t += h)
            fastest = std::max(fastest, (StepsAtVideo(timeline, t + h) - StepsAtVideo(timeline, t)) / h);
        double before = timeline.PlaybackMs(0);
        double speedBefore = 0;
        for (double t = h; t <= video; t += h) {
            const double now = timeline.PlaybackMs(t);
            QVERIFY2(now >= before, qPrintable(QString("playback goes back at %1 ms").arg(t)));
            const double speed = (StepsGone(timeline, now) - StepsGone(timeline, before)) / h;
            // Continuous: never faster than playback's own pace allows (a
            // step per 20 ms at the fastest speed here). Playback's time
            // leaps only over a last tick that goes nothing.
            QVERIFY2(speed <= 1.5 / 20 + 1e-9, qPrintable(QString("a jump at %1 ms").arg(t)));
            // The speed never jumps; with Ends it may only where playback's
            // own speed changes at a node.
            const bool smooth = std::abs(speed - speedBefore) <= 0.01 * fastest;
            if (easing == Easing::Nodes || t < 2 * h)
                QVERIFY2(smooth, qPrintable(QString("speed %1 after %2 at %3 ms").arg(speed).arg(speedBefore).arg(t)));
            before = now;
            speedBefore = speed;
        }
        // At rest at both ends.
        QVERIFY(StepsAtVideo(timeline, h) < 0.01 * fastest * h);
        QVERIFY(StepsAtVideo(timeline, video) - StepsAtVideo(timeline, video - h) < 0.01 * fastest * h);
        // Holds keep their places and times: the place at each hold's
        // playback time is shown for as long as it lasts.
        for (const TimelineLeg& leg : timeline.Legs()) {
            if (!leg.Hold)
                continue;
            double shown = 0;
            for (double t = 0; t <= video; t += h)
                if (timeline.PlaybackMs(t) > static_cast<double>(leg.StartMs)
                    && timeline.PlaybackMs(t) < static_cast<double>(leg.EndMs))
                    shown += h;
            QVERIFY(std::abs(shown - static_cast<double>(leg.EndMs - leg.StartMs)) <= 2 * h);
        }
    }

    // The ramp follows the smooth step: over R = 1 s of video the pan covers
    // R x (u^3 - u^4 / 2) of playback, half of R at its end; so the frames'
    // displacement grows from 0 without a jump.
    void rampFollowsTheSmoothStep()
    {
        const Timeline timeline = Eased("0,0,3\n-900,0,3", Easing::Ends);
        // Playback's last tick (at 2501 ms) goes nothing: the move ends at
        // 2460 ms, and the video at 2460 + 1000.
        QCOMPARE(timeline.VideoDurationMs(), 3460.0);
        QCOMPARE(timeline.PlaybackMs(500), 93.75);
        QCOMPARE(timeline.PlaybackMs(1000), 500.0);
        QCOMPARE(timeline.PlaybackMs(1500), 1000.0);
        QCOMPARE(timeline.PlaybackMs(3460 - 500), 2460 - 93.75);
        double last = 0;
        for (std::int64_t frame = 1; frame <= 30; ++frame) {
            const double moved = timeline.PlaceOfFrame(frame - 1, 30).X - timeline.PlaceOfFrame(frame, 30).X;
            QVERIFY2(moved > last, qPrintable(QString("frame %1 moved %2 after %3").arg(frame).arg(moved).arg(last)));
            // The smooth step's speed rises by at most 1.5 x cruise per ramp.
            QVERIFY(moved - last < 1.5 * (15.0 / 41 * 1000 / 30) / 30 + 1e-9);
            last = moved;
        }
        QCOMPARE(timeline.FrameCount(30), static_cast<std::int64_t>(std::ceil(3460 * 30 / 1000.0)) + 1);
    }

    // The motion comes to rest as it started, mirrored: the place moves by
    // as much in the video's last moments as in its first, down to rest at
    // the very end, and no frame before the last stands at the end's place.
    void endRampMirrorsTheStart_data()
    {
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<Easing>("easing");
        QTest::newRow("whole steps, speed 10") << "0,0,10\n-3000,0,10" << Easing::Ends;
        QTest::newRow("whole steps, speed 3") << "0,0,3\n-900,0,3" << Easing::Ends;
        QTest::newRow("a part of a step at the end") << "0,0,10\n-3007,0,10" << Easing::Ends;
        QTest::newRow("a slower node between, blended") << "0,0,10\n-1500,0,3\n-2400,0,10\n-3900,0,10"
                                                         << Easing::Nodes;
        QTest::newRow("a hold between") << "0,0,10\n-1500,0,10,1,500\n-3000,0,10" << Easing::Ends;
    }
    void endRampMirrorsTheStart()
    {
        QFETCH(QString, nodes);
        QFETCH(Easing, easing);
        const Timeline timeline = Eased(nodes, easing);
        const double video = timeline.VideoDurationMs();
        const double frame = 1000.0 / 30;
        // One frame's travel at speed 10 (25 twips) or 3 (about 12): the
        // ends may differ by far less.
        for (int k = 1; k <= 40; ++k) {
            const double first = LeftAt(timeline, (k - 1) * frame) - LeftAt(timeline, k * frame);
            const double last = LeftAt(timeline, video - k * frame) - LeftAt(timeline, video - (k - 1) * frame);
            QVERIFY2(std::abs(first - last) < 0.05,
                qPrintable(QString("%1 frames from the start %2 twips, from the end %3").arg(k).arg(first).arg(last)));
        }
        const std::int64_t frames = timeline.FrameCount(30);
        QVERIFY(timeline.PlaceOfFrame(frames - 2, 30).X != timeline.PlaceOfFrame(frames - 1, 30).X);
    }

    // A blended node lies within its neighbouring moves and the pan never
    // stops there: its speed stays between the two moves' speeds.
    void nodeBlendNeverStops()
    {
        const Timeline timeline = Eased("0,0,3\n-600,0,10\n-1200,0,3", Easing::Nodes);
        const double slow = 1.0 / 41;
        const double fast = 1.0 / 20;
        // Node 1 is reached after 40 steps, 1640 ms (playback's arrival tick
        // goes nothing), at video 1640 + 820 / 2; the blend spans 400 ms of
        // video around it.
        const double node = 1640 + 820.0 / 2;
        for (double t = node - 200; t < node + 200; t += 1) {
            const double speed = StepsAtVideo(timeline, t + 1) - StepsAtVideo(timeline, t);
            QVERIFY2(speed >= slow - 1e-9 && speed <= fast + 1e-9, qPrintable(QString("at %1: %2").arg(t).arg(speed)));
        }
        QVERIFY(std::abs(StepsAtVideo(timeline, node - 201) - StepsAtVideo(timeline, node - 202) - slow) < 1e-9);
        QVERIFY(std::abs(StepsAtVideo(timeline, node + 201) - StepsAtVideo(timeline, node + 200) - fast) < 1e-9);
    }
};

QTEST_GUILESS_MAIN(EasingTest)
#include "test_easing.moc"
