// The pan as the export plays it, headless: exact tick times and frame
// counts, the place at any frame time, step mode, speeds, and the faults
// that stop it. That its ticks are the window's is shown beside the window
// (tests/view/test_export_controller.cpp), the faults' words beside the
// export's other texts (tests/export/test_export_errors.cpp).
#include "base/Failure.h"
#include "path/FrameRate.h"
#include "render/Timeline.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace lumivex;

Q_DECLARE_METATYPE(TimelineFault::Kind)
Q_DECLARE_METATYPE(TimelineFault::Field)

namespace {

// The window's frame at its start-up size, in pixels.
constexpr PanFrame Frame {576, 432};

} // namespace

class TimelineTest : public QObject {
    Q_OBJECT
private slots:
    // 67 steps of 15 twips and one arrival, each 41 ms apart (speed 3).
    void durationAndFrameCountAreExact()
    {
        const Timeline timeline
            = Timeline::Play({SplitAtLineBreaks("0,0,3\r\n-900,-450,5\r\n"), StepMode::Normal, Frame});
        QCOMPARE(timeline.Ticks().size(), std::size_t(69));
        QCOMPARE(timeline.DurationMs(), std::int64_t(68 * 41));
        QVERIFY(!timeline.EndedEarly());
        // ceil(2.788 s x fps) + 1, the last frame at the last node.
        QCOMPARE(timeline.FrameCount(30), std::int64_t(85));
        QCOMPARE(timeline.FrameCount(25), std::int64_t(71));
        QCOMPARE(timeline.FrameCount(60), std::int64_t(169));
        QCOMPARE(timeline.FrameTimeMs(84, 30), 2788.0);
        QCOMPARE(timeline.FrameTimeMs(83, 30), 83 * 1000.0 / 30);
        const View last = timeline.PlaceOfFrame(84, 30);
        QCOMPARE(last.X, -900.0);
        QCOMPARE(last.Y, -450.0);
        const View first = timeline.PlaceOfFrame(0, 30);
        QCOMPARE(first.X, 0.0);
        QCOMPARE(first.Y, 0.0);
    }

    // A pan whose length is a multiple of the frame time ends exactly on a
    // frame: no extra frame.
    void wholeFrameDuration()
    {
        // 24 steps and one arrival at 20 ms: 500 ms, 15 frames at 30 fps.
        const Timeline timeline = Timeline::Play({SplitAtLineBreaks("0,0,10\n-360,0,10\n"), StepMode::Normal, Frame});
        QCOMPARE(timeline.DurationMs(), std::int64_t(500));
        QCOMPARE(timeline.FrameCount(30), std::int64_t(16));
        QCOMPARE(timeline.FrameCount(50), std::int64_t(26));
    }

    // Each segment runs at the interval of the node it leaves; the last
    // node's speed is never used.
    void eachSegmentAtItsStartNodesInterval()
    {
        const Timeline timeline
            = Timeline::Play({SplitAtLineBreaks("0,0,10\n-150,0,1\n-300,0,4\n"), StepMode::Normal, Frame});
        const auto& ticks = timeline.Ticks();
        QCOMPARE(ticks.size(), std::size_t(23));
        for (std::size_t i = 1; i <= 11; ++i)
            QCOMPARE(ticks[i].TimeMs - ticks[i - 1].TimeMs, std::int64_t(20));
        for (std::size_t i = 12; i < ticks.size(); ++i)
            QCOMPARE(ticks[i].TimeMs - ticks[i - 1].TimeMs, std::int64_t(101));
        QCOMPARE(ticks[11].Place.X, -150.0); // arrival at node 1
        QCOMPARE(ticks.back().Place.X, -300.0);
        QCOMPARE(timeline.DurationMs(), std::int64_t(11 * 20 + 11 * 101));
    }

    void highModeStepsThreePixels()
    {
        const Timeline normal = Timeline::Play({SplitAtLineBreaks("0,0,3\n-900,0,3\n"), StepMode::Normal, Frame});
        const Timeline high = Timeline::Play({SplitAtLineBreaks("0,0,3\n-900,0,3\n"), StepMode::High, Frame});
        QCOMPARE(normal.DurationMs(), std::int64_t(61 * 41));
        QCOMPARE(high.DurationMs(), std::int64_t(21 * 41));
        QCOMPARE(high.Ticks()[1].Place.X, -45.0);
        QCOMPARE(normal.Ticks()[1].Place.X, -15.0);
    }

    // Between ticks the place moves in a straight line; at a tick it is the
    // tick's place; before and after the pan it stays at its ends.
    void placeBetweenTicks()
    {
        const Timeline timeline
            = Timeline::Play({SplitAtLineBreaks("0,0,3\r\n-900,-450,5\r\n"), StepMode::Normal, Frame});
        const auto& t = timeline.Ticks();
        for (std::size_t i : {std::size_t(0), std::size_t(1), std::size_t(30), t.size() - 1}) {
            const View at = timeline.PlaceAt(static_cast<double>(t[i].TimeMs));
            QCOMPARE(at.X, static_cast<double>(t[i].Place.X));
            QCOMPARE(at.Y, static_cast<double>(t[i].Place.Y));
        }
        const View quarter = timeline.PlaceAt(static_cast<double>(t[5].TimeMs) + 41 / 4.0);
        QVERIFY(std::fabs(quarter.X - (0.75 * t[5].Place.X + 0.25 * t[6].Place.X)) < 1e-9);
        QVERIFY(std::fabs(quarter.Y - (0.75 * t[5].Place.Y + 0.25 * t[6].Place.Y)) < 1e-9);
        QCOMPARE(timeline.PlaceAt(-5).X, 0.0);
        QCOMPARE(timeline.PlaceAt(1e9).X, -900.0);
    }

    // A slow pan sampled at 30 frames per second moves by the same fraction
    // of a pixel every frame: no frame repeats a place and none jumps a
    // whole pixel, as whole-tick sampling would.
    void framesMoveEvenly_data()
    {
        QTest::addColumn<int>("fps");
        QTest::newRow("25") << 25;
        QTest::newRow("30") << 30;
        QTest::newRow("60") << 60;
    }
    void framesMoveEvenly()
    {
        QFETCH(int, fps);
        const Timeline timeline = Timeline::Play({SplitAtLineBreaks("0,0,3\n-900,0,3\n"), StepMode::Normal, Frame});
        const double expected = -15.0 * (1000.0 / fps) / 41.0; // twips per frame
        // Up to the last full step; the arrival after it moves no further.
        const double lastStep = static_cast<double>(timeline.Ticks()[60].TimeMs);
        int checked = 0;
        for (std::int64_t i = 0; timeline.FrameTimeMs(i + 1, fps) <= lastStep; ++i) {
            const double v = timeline.PlaceOfFrame(i + 1, fps).X - timeline.PlaceOfFrame(i, fps).X;
            QVERIFY2(std::fabs(v - expected) < 1e-3, qPrintable(QString("frame %1: %2").arg(i).arg(v)));
            ++checked;
        }
        QVERIFY(checked > 50);
    }

    // A zooming segment: t goes linearly from tick to tick and every frame
    // lies on the segment's own path, so the zoom grows by the same ratio
    // every frame; the pan ends at the node's place and zoom, here where a
    // fault in the next segment stops it.
    void framesOfAZoomLieOnItsPath()
    {
        const Timeline timeline
            = Timeline::Play({SplitAtLineBreaks("-900,-450,3\n-300,0,5,2\n-300,0,5,2\n"), StepMode::Normal, Frame});
        QVERIFY(timeline.Zooms());
        QCOMPARE(timeline.EarlyEnd().What, TimelineFault::Kind::SameTwice);
        const ZoomSegment path({-900, -450, 1}, {-300, 0, 2}, {576 * 15 / 2.0, 432 * 15 / 2.0});
        const double length = path.LengthInPixels(576, 432);
        const double moves = std::floor(length);
        QCOMPARE(double(timeline.Ticks().size()), moves + 2);
        QCOMPARE(timeline.DurationMs(), std::int64_t(41 * (moves + 1)));
        // One pixel of the length per tick of 41 ms, and the rest of it at the arrival.
        const auto along = [&](double timeMs) {
            const double ticks = timeMs / 41;
            return ticks <= moves ? ticks / length : (moves + (length - moves) * (ticks - moves)) / length;
        };
        for (std::int64_t frame = 0; frame < timeline.FrameCount(30); ++frame) {
            const double time = timeline.FrameTimeMs(frame, 30);
            const View at = timeline.PlaceOfFrame(frame, 30);
            const View expected = path.ViewAt(along(time));
            const QString where = QString("frame %1").arg(frame);
            QVERIFY2(std::fabs(at.X - expected.X) < 1e-9 && std::fabs(at.Y - expected.Y) < 1e-9, qPrintable(where));
            QVERIFY2(std::fabs(at.Zoom / expected.Zoom - 1) < 1e-12, qPrintable(where));
            if (time <= 41 * moves)
                QVERIFY2(std::fabs(std::log2(at.Zoom) - time / 41 / length) < 1e-12, qPrintable(where));
        }
        const View end = timeline.PlaceAt(1e9);
        QCOMPARE(end.X, -300.0);
        QCOMPARE(end.Y, 0.0);
        QCOMPARE(end.Zoom, 2.0);
    }

    // Zoom 1 written out is no zoom: the very ticks and frames of the list
    // without it.
    void zoomOneIsAPlainPan()
    {
        const Timeline plain = Timeline::Play({SplitAtLineBreaks("0,0,3\r\n-900,-450,5\r\n"), StepMode::Normal, Frame});
        const Timeline one
            = Timeline::Play({SplitAtLineBreaks("0,0,3,1\r\n-900,-450,5,1.0\r\n"), StepMode::Normal, Frame});
        QVERIFY(!plain.Zooms() && !one.Zooms());
        QCOMPARE(one.Ticks().size(), plain.Ticks().size());
        for (std::size_t i = 0; i < plain.Ticks().size(); ++i) {
            const TimelineTick& a = plain.Ticks()[i];
            const TimelineTick& b = one.Ticks()[i];
            QVERIFY(a.TimeMs == b.TimeMs && a.Place.X == b.Place.X && a.Place.Y == b.Place.Y);
            QVERIFY(a.Place.Zoom == 1 && b.Place.Zoom == 1 && a.Segment == -1 && b.Segment == -1);
        }
        for (std::int64_t frame = 0; frame < plain.FrameCount(30); ++frame) {
            const View a = plain.PlaceOfFrame(frame, 30);
            const View b = one.PlaceOfFrame(frame, 30);
            QVERIFY(a.X == b.X && a.Y == b.Y && a.Zoom == 1 && b.Zoom == 1);
        }
    }

    void listsThatGiveNoPan_data()
    {
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<TimelineFault::Kind>("kind");
        QTest::addColumn<int>("node");
        QTest::addColumn<TimelineFault::Field>("field");
        using K = TimelineFault::Kind;
        using F = TimelineFault::Field;
        QTest::newRow("empty") << "" << K::TooFewNodes << 0 << F::None;
        QTest::newRow("one node") << "0,0,3\r\n" << K::TooFewNodes << 0 << F::None;
        QTest::newRow("speed 0 at node 0") << "0,0,0\n-900,0,3\n" << K::UnusableSpeed << 0 << F::Speed;
        QTest::newRow("interval below 1 ms") << "0,0,-5\n-900,0,3\n" << K::UnusableSpeed << 0 << F::Speed;
        QTest::newRow("speed beyond 16 bits") << "0,0,99999\n-900,0,3\n" << K::UnusableSpeed << 0 << F::Speed;
        QTest::newRow("first segment of length 0") << "-300,-300,3\n-300,-300,3\n" << K::SameTwice << 1 << F::None;
        QTest::newRow("first segment's length rounds to 0") << "0,0,10\n1e-300,0,10\n" << K::ZeroLength << 1 << F::None;
        QTest::newRow("X of node 0 beyond positions") << "1e39,0,3\n0,0,3\n" << K::PositionOutOfRange << 0 << F::X;
        QTest::newRow("Y of node 0 beyond positions") << "0,-1e39,3\n0,0,3\n" << K::PositionOutOfRange << 0 << F::Y;
        QTest::newRow("zoom of node 0 out of range") << "0,0,3,17\n-900,0,3\n" << K::UnusableZoom << 0 << F::Zoom;
        QTest::newRow("pause of node 0 no number") << "0,0,3,1,soon\n-900,0,3\n" << K::UnusablePause << 0 << F::Pause;
        QTest::newRow("a pause past an hour") << "0,0,3,1,600000\n-900,0,3,1,600000\n-1800,0,3,1,600000\n"
                                                 "-2700,0,3,1,600000\n-3600,0,3,1,600000\n-4500,0,3,1,600000\n"
                                              << K::TooLong << 5 << F::None;
        QTest::newRow("longer than an hour") << "0,0,1\n-100000000,0,3\n" << K::TooLong << 1 << F::None;
        QTest::newRow("too many lines") << QString("0,0,3\n").repeated(33000) << K::TooManyLines << 0 << F::None;
    }
    void listsThatGiveNoPan()
    {
        QFETCH(QString, nodes);
        QFETCH(TimelineFault::Kind, kind);
        QFETCH(int, node);
        QFETCH(TimelineFault::Field, field);
        try {
            Timeline::Play({SplitAtLineBreaks(nodes.toStdString()), StepMode::Normal, Frame});
            QFAIL("no error");
        } catch (const Failure& failure) {
            QCOMPARE(failure.Kind(), FailureKind::NodeList);
            const PanFault* fault = failure.Detail<PanFault>();
            QVERIFY(fault);
            QCOMPARE(fault->What, kind);
            QCOMPARE(fault->Node, node);
            QCOMPARE(fault->Where, field);
        }
    }

    // A pause holds the pan at its node for exactly that long: before the
    // node the video is the list's without the pause, during the hold it
    // shows the node, after it the same video later by the pause.
    void pauseHoldsAtItsNode_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("paused");
        QTest::addColumn<int>("node");
        QTest::addColumn<int>("pause");
        QTest::newRow("at an inner node") << "0,0,3\n-150,0,3\n-300,-90,7"
                                          << "0,0,3\n-150,0,3,1,500\n-300,-90,7" << 1 << 500;
        QTest::newRow("at node 0") << "0,0,3\n-150,0,3\n-300,-90,7"
                                   << "0,0,3,1,777\n-150,0,3\n-300,-90,7" << 0 << 777;
        QTest::newRow("at the last node") << "0,0,3\n-150,0,3\n-300,-90,7"
                                          << "0,0,3\n-150,0,3\n-300,-90,7,,1000" << 2 << 1000;
        QTest::newRow("between two zooming segments") << "0,0,5,1\n-300,-150,5,2\n-300,-150,5,1"
                                                      << "0,0,5,1\n-300,-150,5,2,250\n-300,-150,5,1" << 1 << 250;
        QTest::newRow("a fraction of the interval") << "0,0,10\n-150,0,10\n-300,0,10"
                                                    << "0,0,10\n-150,0,10,1,7\n-300,0,10" << 1 << 7;
    }
    void pauseHoldsAtItsNode()
    {
        QFETCH(QString, plain);
        QFETCH(QString, paused);
        QFETCH(int, node);
        QFETCH(int, pause);
        const Timeline without = Timeline::Play({SplitAtLineBreaks(plain.toStdString()), StepMode::Normal, Frame});
        const Timeline with = Timeline::Play({SplitAtLineBreaks(paused.toStdString()), StepMode::Normal, Frame});
        QCOMPARE(with.DurationMs(), without.DurationMs() + pause);
        // The node's arrival: the end of its move (0 for node 0).
        std::int64_t arrival = 0;
        int moves = 0;
        for (const TimelineLeg& leg : without.Legs())
            if (!leg.Hold && moves++ < node)
                arrival = leg.EndMs;
        const auto holdLeg
            = std::find_if(with.Legs().begin(), with.Legs().end(), [](const TimelineLeg& leg) { return leg.Hold; });
        QVERIFY(holdLeg != with.Legs().end());
        QCOMPARE(holdLeg->StartMs, arrival);
        QCOMPARE(holdLeg->EndMs, arrival + pause);
        const auto same = [](const View& a, const View& b) {
            return std::abs(a.X - b.X) < 1e-6 && std::abs(a.Y - b.Y) < 1e-6 && std::abs(a.Zoom - b.Zoom) < 1e-12;
        };
        const double from = static_cast<double>(arrival);
        const View atNode = without.PlaceAt(from);
        for (double t = 0; t <= static_cast<double>(with.DurationMs()); t += 3.5) {
            const bool holding = t >= from && t < from + pause;
            const View expected = holding ? atNode : without.PlaceAt(t < from ? t : t - pause);
            QVERIFY2(same(with.PlaceAt(t), expected), qPrintable(QString("at %1 ms").arg(t)));
        }
    }

    // Far from the frame a 15-twip step is lost in rounding to the holder's
    // 32-bit place: the pan ends at the first such tick instead of never
    // arriving, and says why.
    void stepLostInRoundingEndsThePan()
    {
        const Timeline timeline
            = Timeline::Play({SplitAtLineBreaks("300000000,0,10\n300001000,0,10\n"), StepMode::Normal, Frame});
        QVERIFY(timeline.EndedEarly());
        QCOMPARE(timeline.EarlyEnd().What, TimelineFault::Kind::StepLost);
        QCOMPARE(timeline.EarlyEnd().Node, 1);
        QCOMPARE(timeline.Ticks().size(), std::size_t(2));
        QCOMPARE(timeline.Ticks().back().Place.X, 300000000.0);
    }

    // A fault met on the way ends the pan where playback stops, as a note,
    // not an error.
    void faultsOnTheWayEndThePanThere_data()
    {
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<TimelineFault::Kind>("kind");
        QTest::addColumn<int>("node");
        QTest::addColumn<float>("lastLeft");
        using K = TimelineFault::Kind;
        QTest::newRow("speed 0 at node 1") << "0,0,10\n-150,0,0\n-300,0,3\n" << K::UnusableSpeed << 1 << -150.0f;
        QTest::newRow("nodes 1 and 2 equal") << "0,0,10\n-150,0,10\n-150,0,10\n-300,0,10\n"
                                             << K::SameTwice << 2 << -150.0f;
        QTest::newRow("last two nodes equal") << "0,0,10\n-150,0,10\n-150,0,10\n" << K::SameTwice << 2 << -150.0f;
        QTest::newRow("zoom of node 2 not finite") << "0,0,10\n-150,0,10\n-300,0,10,1e400\n"
                                                   << K::UnusableZoom << 2 << -150.0f;
        QTest::newRow("pause of node 2 out of range; node 1's is not held")
            << "0,0,10\n-150,0,10,1,400\n-300,0,10,1,700000\n"
            << K::UnusablePause << 2 << -150.0f;
    }
    void faultsOnTheWayEndThePanThere()
    {
        QFETCH(QString, nodes);
        QFETCH(TimelineFault::Kind, kind);
        QFETCH(int, node);
        QFETCH(float, lastLeft);
        const Timeline timeline = Timeline::Play({SplitAtLineBreaks(nodes.toStdString()), StepMode::Normal, Frame});
        QVERIFY(timeline.EndedEarly());
        QCOMPARE(timeline.EarlyEnd().What, kind);
        QCOMPARE(timeline.EarlyEnd().Node, node);
        QCOMPARE(timeline.Ticks().back().Place.X, double(lastLeft));
        // 10 steps and the arrival at node 1, 20 ms apart; then nothing.
        QCOMPARE(timeline.DurationMs(), std::int64_t(220));
        QCOMPARE(timeline.PlaceOfFrame(timeline.FrameCount(30) - 1, 30).X, static_cast<double>(lastLeft));
    }

    // At 30000/1001 frame 30 is at 1001 ms and frame 30000 at 1001 s: the
    // frames follow the fraction, not a rate rounded to 29.97.
    void framesFollowTheExactRate()
    {
        // A long pan: 1500 pixels at speed 1, 1500 ticks of 40 ms = 60 s.
        const Timeline timeline
            = Timeline::Play({SplitAtLineBreaks("0,0,1\r\n-22500,0,1\r\n"), StepMode::Normal, {576, 432}});
        const FrameRate ntsc(30000, 1001);
        QVERIFY(timeline.DurationMs() > 50050);
        QCOMPARE(timeline.FrameTimeMs(30, ntsc), 1001.0);
        QCOMPARE(timeline.FrameTimeMs(1500, ntsc), 50050.0);
        const double rounded = 1500 * 1000.0 / 29.97;
        QVERIFY(std::fabs(timeline.FrameTimeMs(1500, ntsc) - rounded) > 0.01);
        // ceil(duration x 30000 / 1001000) + 1 frames.
        const std::int64_t duration = timeline.DurationMs();
        QCOMPARE(timeline.FrameCount(ntsc), (duration * 30000 + 1000999) / 1001000 + 1);
        // A whole rate is what it always was.
        QCOMPARE(timeline.FrameTimeMs(7, 30), 7 * 1000.0 / 30);
        QCOMPARE(timeline.FrameCount(30), (duration * 30 + 999) / 1000 + 1);
    }
};

QTEST_GUILESS_MAIN(TimelineTest)
#include "test_timeline.moc"
