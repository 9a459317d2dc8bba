// Segments that zoom, played by the stepper from node lines: the path's
// invariants at every tick (the zoom geometric in t, the picture point under
// the marker on the straight line between its ends, one point of the frame
// fixed), the tick count from the segment's length, the caption's remaining
// pixels, the arrival exactly at the node, a change of step mode on the way;
// and the length tending to the plain distance as the zooms meet.
#include "path/LineSource.h"
#include "path/NumericText.h"
#include "path/Stepper.h"
#include "path/ZoomPath.h"

#include <QTest>

#include <cmath>

using namespace lumivex;

Q_DECLARE_METATYPE(View)

namespace {

using Outcome = PanTick::Outcome;

constexpr PanFrame Frame {576, 432};
const FrameCentre Centre {576 * 15 / 2.0, 432 * 15 / 2.0};

std::string NodeLine(View v)
{
    return QString("%1,%2,3,%3").arg(v.X, 0, 'g', 17).arg(v.Y, 0, 'g', 17).arg(v.Zoom, 0, 'g', 17).toStdString();
}

// The segment's length in frame pixels as written out for users: with L the
// logarithmic mean of the zooms, sqrt((Z0 Z1 / L)^2 |dP|^2 + ln^2(Z1/Z0) (W^2 + H^2) / 12).
double LengthOf(View from, View to)
{
    const double dp = std::hypot(to.X - from.X, to.Y - from.Y) / 15;
    if (from.Zoom == to.Zoom)
        return from.Zoom * dp;
    const double l = std::log(to.Zoom / from.Zoom);
    const double mean = (to.Zoom - from.Zoom) / l;
    const double pan = from.Zoom * to.Zoom / mean;
    return std::sqrt(pan * pan * dp * dp + l * l * (Frame.Width * Frame.Width + Frame.Height * Frame.Height) / 12);
}

// The holder's corner of a place at a zoom: the picture is magnified about
// the frame's centre.
double Corner(double place, double zoom, double centre)
{
    return centre + zoom * (place - centre);
}

struct Played {
    PanStart Start;
    std::vector<PanTick> Ticks;
};

// Plays the two nodes to the end; from tick `switchAt` on (from 1) in the other step mode.
Played Play(View from, View to, StepMode mode, int switchAt = 0)
{
    const FixedLines lines({NodeLine(from), NodeLine(to)});
    PanState state;
    Played p;
    p.Start = StartPan(state, lines, mode, {}, Frame);
    View holder = p.Start.Place;
    for (int i = 1; i < 100000 && !p.Start.Fault; ++i) {
        if (i == switchAt)
            mode = mode == StepMode::Normal ? StepMode::High : StepMode::Normal;
        p.Ticks.push_back(StepPan(state, lines, mode, holder, Frame));
        holder = p.Ticks.back().Place;
        if (p.Ticks.back().What != Outcome::Moved)
            break;
    }
    return p;
}

} // namespace

class ZoomPathTest : public QObject {
    Q_OBJECT
private slots:
    void segmentKeepsThePathsInvariants_data()
    {
        QTest::addColumn<View>("from");
        QTest::addColumn<View>("to");
        QTest::addColumn<bool>("high");
        QTest::newRow("zoom in about the centre") << View {0, 0, 1} << View {0, 0, 2} << false;
        QTest::newRow("zoom out while panning") << View {-900, -450, 1} << View {-300, 200, 0.25} << false;
        QTest::newRow("pan at zoom 2") << View {0, 0, 2} << View {-900, -450, 2} << false;
        QTest::newRow("the least zoom to the most, high mode")
            << View {100, 50, 0.0625} << View {-2000, -900, 16} << true;
        QTest::newRow("nearly equal zooms") << View {0, 0, 1} << View {-900, 0, 1.000001} << false;
        QTest::newRow("zoom in with a pan, high mode") << View {-4320, -3240, 1} << View {0, 0, 4} << true;
    }
    void segmentKeepsThePathsInvariants()
    {
        QFETCH(View, from);
        QFETCH(View, to);
        QFETCH(bool, high);
        const double step = high ? 3 : 1;
        const double length = LengthOf(from, to);
        const Played p = Play(from, to, high ? StepMode::High : StepMode::Normal);
        QVERIFY(!p.Start.Fault);
        QCOMPARE(p.Start.Place, (View {ToTwips(from.X), ToTwips(from.Y), from.Zoom}));
        QCOMPARE(double(p.Ticks.size()), std::floor(length / step) + 1);

        // The picture point at frame point F stays u for the whole segment
        // when F = A0 + u Z0 with u = -(A1 - A0) / (Z1 - Z0); only with
        // zooms far enough apart for F to be a place in the frame's range.
        const bool fixedPoint = std::fabs(to.Zoom - from.Zoom) > 1e-3;
        const auto fixed = [&](double p0, double p1, double c) {
            const double u = -(Corner(p1, to.Zoom, c) - Corner(p0, from.Zoom, c)) / (to.Zoom - from.Zoom);
            return std::pair {Corner(p0, from.Zoom, c) + u * from.Zoom, u};
        };
        const auto [fx, ux] = fixed(from.X, to.X, Centre.X);
        const auto [fy, uy] = fixed(from.Y, to.Y, Centre.Y);
        const double dx = to.X - from.X;
        const double dy = to.Y - from.Y;
        const double span = std::hypot(dx, dy);
        // Places are 32-bit reals: a tick's place is exact to about 1e-7 of its size.
        const double placeTolerance = 1e-6 * (std::max({std::fabs(from.X), std::fabs(from.Y), std::fabs(to.X),
                                                  std::fabs(to.Y), Centre.X, Centre.Y}));
        for (std::size_t k = 0; k + 1 < p.Ticks.size(); ++k) {
            const PanTick& tick = p.Ticks[k];
            const QString at = QString("tick %1").arg(k + 1);
            QCOMPARE(tick.What, Outcome::Moved);
            const double t = double(k + 1) * step / length;
            // ln Z linear in t.
            QVERIFY2(std::fabs(std::log(tick.Place.Zoom) - (std::log(from.Zoom) + t * std::log(to.Zoom / from.Zoom)))
                    < 1e-12,
                qPrintable(at));
            // The picture point under the marker is C - P: P goes on the
            // straight line between the two places, between its ends.
            const double px = tick.Place.X - from.X;
            const double py = tick.Place.Y - from.Y;
            if (span == 0) {
                QVERIFY2(std::hypot(px, py) <= placeTolerance, qPrintable(at));
            } else {
                QVERIFY2(std::fabs(px * dy - py * dx) / span <= placeTolerance, qPrintable(at));
                const double along = (px * dx + py * dy) / (span * span);
                QVERIFY2(along >= -1e-9 && along <= 1 + 1e-9, qPrintable(at));
            }
            if (fixedPoint) {
                const double ax = Corner(tick.Place.X, tick.Place.Zoom, Centre.X);
                const double ay = Corner(tick.Place.Y, tick.Place.Zoom, Centre.Y);
                QVERIFY2(std::fabs((fx - ax) / tick.Place.Zoom - ux) <= 4 * placeTolerance, qPrintable(at));
                QVERIFY2(std::fabs((fy - ay) / tick.Place.Zoom - uy) <= 4 * placeTolerance, qPrintable(at));
            }
            // The caption reads the whole pixels left, round((1 - t) D).
            QCOMPARE(WholePart(tick.Remaining / 15), std::round((1 - t) * length));
        }
        const PanTick& last = p.Ticks.back();
        QCOMPARE(last.What, Outcome::Ended);
        QCOMPARE(last.Place, (View {ToTwips(to.X), ToTwips(to.Y), to.Zoom}));
    }

    // A change of step mode on the way takes effect at the next tick: the
    // segment goes on from the pixels it has gone, whatever the holder's
    // place (a zooming segment follows its path).
    void stepModeChangesOnTheWay()
    {
        const View from {-900, -450, 1};
        const View to {300, 0, 3};
        const double length = LengthOf(from, to);
        const Played p = Play(from, to, StepMode::Normal, 11);
        QCOMPARE(double(p.Ticks.size()), 10 + std::floor((length - 10) / 3) + 1);
        QVERIFY(std::fabs(std::log(p.Ticks[10].Place.Zoom) - 13 / length * std::log(3.0)) < 1e-12);
        QCOMPARE(p.Ticks.back().Place, (View {300, 0, 3}));

        const FixedLines lines({NodeLine(from), NodeLine(to)});
        PanState state;
        StartPan(state, lines, StepMode::Normal, {}, Frame);
        const PanTick dragged = StepPan(state, lines, StepMode::Normal, {5000, 5000, 9}, Frame);
        QCOMPARE(dragged.Place, p.Ticks[0].Place);
    }

    // As the zooms meet, the length tends to the distance between the places
    // in pixels at that zoom (today's length at zoom 1), the difference of
    // the order of the zooms' difference.
    void lengthTendsToThePanLength_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("apart");
        for (const double zoom : {1.0, 3.0})
            for (const double apart : {0.0, 1e-11, 1e-8, 1e-5, 1e-2})
                QTest::addRow("zoom %g, apart %g", zoom, apart) << zoom << apart;
    }
    void lengthTendsToThePanLength()
    {
        QFETCH(double, zoom);
        QFETCH(double, apart);
        const ZoomSegment segment({0, 0, zoom}, {-900, 450, zoom * (1 + apart)}, Centre);
        const double pan = zoom * std::hypot(900, 450) / 15;
        const double length = segment.LengthInPixels(Frame.Width, Frame.Height);
        QVERIFY2(std::fabs(length - pan) / pan <= std::max(apart, 1e-15), qPrintable(QString::number(length - pan)));
    }
};

QTEST_APPLESS_MAIN(ZoomPathTest)
#include "test_zoom_path.moc"
