// The stepper alone: node lists played tick by tick to their end or to the
// fault that stops them, at the tick it happens; a start's partial place; the
// holder's place taken from the caller each tick; and node lines read from
// the line source when their segment begins.
#include "path/LineSource.h"
#include "path/Stepper.h"

#include <QTest>

using namespace lumivex;

Q_DECLARE_METATYPE(PanFault::Kind)
Q_DECLARE_METATYPE(PanFault::Field)

namespace {

using Outcome = PanTick::Outcome;

// The window's frame at its start-up size, in pixels.
constexpr PanFrame Frame {576, 432};

// A pan played to its end as the window's timer would: the place of every
// tick handed back to the next one.
struct Played {
    PanStart Start;
    std::vector<PanTick> Ticks;
    View Last;
};

Played Play(const std::string& text, StepMode mode, View holder = {})
{
    const FixedLines lines = FixedLines::FromText(text);
    PanState state;
    Played played;
    played.Start = StartPan(state, lines, mode, holder, Frame);
    played.Last = played.Start.Place;
    if (played.Start.Fault)
        return played;
    for (int i = 0; i < 100000; ++i) {
        played.Ticks.push_back(StepPan(state, lines, mode, played.Last, Frame));
        played.Last = played.Ticks.back().Place;
        if (played.Ticks.back().What == Outcome::Ended || played.Ticks.back().What == Outcome::Stopped)
            break;
    }
    return played;
}

// Lines that a test edits between ticks, as a user edits the text box.
struct EditableLines : LineSource {
    std::vector<std::string> Lines;
    std::int32_t LineCount() const override { return static_cast<std::int32_t>(Lines.size()); }
    std::string Line(std::int32_t index) const override
    {
        return index >= 0 && index < LineCount() ? Lines[static_cast<std::size_t>(index)] : std::string();
    }
};

} // namespace

class StepperTest : public QObject {
    Q_OBJECT
private slots:
    // Each list is played to where it ends; `tick` is the tick (from 1) that
    // ends it, `what` how, and the fault's kind, line and field when a fault
    // ends it; `left` is where the holder stands then.
    void listsPlayToTheirEnd_data()
    {
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<bool>("high");
        QTest::addColumn<int>("tick");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<PanFault::Kind>("kind");
        QTest::addColumn<int>("node");
        QTest::addColumn<PanFault::Field>("field");
        QTest::addColumn<float>("left");
        using K = PanFault::Kind;
        using F = PanFault::Field;
        // 900 twips: 60 steps of 15 and the arrival, or 20 of 45.
        QTest::newRow("normal mode") << "0,0,3\n-900,0,3" << false << 61 << true << K::TooFewNodes << 0 << F::None
                                     << -900.0f;
        QTest::newRow("high mode") << "0,0,3\n-900,0,3" << true << 21 << true << K::TooFewNodes << 0 << F::None
                                   << -900.0f;
        QTest::newRow("speed 0 at node 1: at the arrival there")
            << "0,0,10\n-150,0,0\n-300,0,3" << false << 11 << false << K::UnusableSpeed << 1 << F::Speed << -150.0f;
        QTest::newRow("interval below 1 ms at node 1")
            << "0,0,10\n-150,0,-8\n-300,0,3" << false << 11 << false << K::UnusableSpeed << 1 << F::Speed << -150.0f;
        QTest::newRow("nodes 1 and 2 equal")
            << "0,0,10\n-150,0,10\n-150,0,10" << false << 11 << false << K::SameTwice << 2 << F::None << -150.0f;
        QTest::newRow("node 2's distance rounds to zero")
            << "0,0,10\n-150,0,10\n-150,1e-300,10" << false << 11 << false << K::ZeroLength << 2 << F::None << -150.0f;
        QTest::newRow("node 2 beyond every distance") << "0,0,10\n-150,0,10\n1e308,1e308,10" << false << 11 << false
                                                      << K::PositionOutOfRange << 2 << F::X << -150.0f;
        QTest::newRow("zoom of node 2 unusable: at the arrival at node 1")
            << "0,0,10\n-150,0,10\n-300,0,10,0" << false << 11 << false << K::UnusableZoom << 2 << F::Zoom << -150.0f;
        QTest::newRow("step lost far from the frame")
            << "300000000,0,10\n300001000,0,10" << false << 1 << false << K::StepLost << 1 << F::None << 300000000.0f;
    }
    void listsPlayToTheirEnd()
    {
        QFETCH(QString, nodes);
        QFETCH(bool, high);
        QFETCH(int, tick);
        QFETCH(bool, ended);
        QFETCH(PanFault::Kind, kind);
        QFETCH(int, node);
        QFETCH(PanFault::Field, field);
        QFETCH(float, left);
        const Played p = Play(nodes.toStdString(), high ? StepMode::High : StepMode::Normal);
        QVERIFY(!p.Start.Fault);
        QCOMPARE(int(p.Ticks.size()), tick);
        for (std::size_t i = 0; i + 1 < p.Ticks.size(); ++i)
            QVERIFY(p.Ticks[i].What == Outcome::Moved || p.Ticks[i].What == Outcome::NextSegment);
        const PanTick& last = p.Ticks.back();
        QCOMPARE(last.What, ended ? Outcome::Ended : Outcome::Stopped);
        QCOMPARE(last.Fault.has_value(), !ended);
        if (last.Fault) {
            QCOMPARE(last.Fault->What, kind);
            QCOMPARE(last.Fault->Node, node);
            QCOMPARE(last.Fault->Where, field);
            QVERIFY(!last.Fault->Reason.empty());
        }
        QCOMPARE(p.Last.X, double(left));
    }

    // A start that meets a fault reports it with the place the holder got to:
    // untouched before node 0 is placed, at node 0's X when its Y is out of
    // range, at node 0 when the first segment cannot begin.
    void startFaults_data()
    {
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<PanFault::Kind>("kind");
        QTest::addColumn<int>("node");
        QTest::addColumn<PanFault::Field>("field");
        QTest::addColumn<bool>("interval");
        QTest::addColumn<float>("left");
        QTest::addColumn<float>("top");
        using K = PanFault::Kind;
        using F = PanFault::Field;
        QTest::newRow("speed 0") << "-30,-15,0\n0,0,3" << K::UnusableSpeed << 0 << F::Speed << false << -7.0f << -7.0f;
        QTest::newRow("speed beyond 16 bits")
            << "-30,-15,40000\n0,0,3" << K::UnusableSpeed << 0 << F::Speed << false << -7.0f << -7.0f;
        QTest::newRow("X out of range") << "1e39,-15,3\n0,0,3" << K::PositionOutOfRange << 0 << F::X << true << -7.0f
                                        << -7.0f;
        QTest::newRow("Y out of range") << "-30,-1e39,3\n0,0,3" << K::PositionOutOfRange << 0 << F::Y << true << -30.0f
                                        << -7.0f;
        QTest::newRow("first segment without length")
            << "-30,-15,3\n-30,-15,3" << K::SameTwice << 1 << F::None << true << -30.0f << -15.0f;
        QTest::newRow("zoom of node 0 unusable: at its place")
            << "-30,-15,3,17\n0,0,3" << K::UnusableZoom << 0 << F::Zoom << true << -30.0f << -15.0f;
        QTest::newRow("zoom of node 1 unusable") << "-30,-15,3\n0,0,3,0.01" << K::UnusableZoom << 1 << F::Zoom << true
                                                 << -30.0f << -15.0f;
        QTest::newRow("same place and zoom") << "-30,-15,3,2\n-30,-15,3,2" << K::SameTwice << 1 << F::None << true
                                             << -30.0f << -15.0f;
        QTest::newRow("too many lines") << QString("\n").repeated(32768) << K::TooManyLines << 0 << F::None << false
                                        << -7.0f << -7.0f;
    }
    void startFaults()
    {
        QFETCH(QString, nodes);
        QFETCH(PanFault::Kind, kind);
        QFETCH(int, node);
        QFETCH(PanFault::Field, field);
        QFETCH(bool, interval);
        QFETCH(float, left);
        QFETCH(float, top);
        const Played p = Play(nodes.toStdString(), StepMode::Normal, {-7, -7});
        QVERIFY(p.Start.Fault);
        QCOMPARE(p.Start.Fault->What, kind);
        QCOMPARE(p.Start.Fault->Node, node);
        QCOMPARE(p.Start.Fault->Where, field);
        QCOMPARE(p.Start.Interval.has_value(), interval);
        QCOMPARE(p.Start.Place.X, double(left));
        QCOMPARE(p.Start.Place.Y, double(top));
    }

    // Each segment's interval comes with the tick that begins it.
    void intervalComesWithEachSegment()
    {
        const Played p = Play("0,0,1\n-30,0,10\n-30,-60,0", StepMode::Normal);
        QCOMPARE(p.Start.Interval, std::optional<std::int32_t>(101));
        QCOMPARE(p.Ticks.size(), std::size_t(8)); // 2 steps, arrival, 4 steps, arrival
        QCOMPARE(p.Ticks[2].What, Outcome::NextSegment);
        QCOMPARE(p.Ticks[2].Interval, std::optional<std::int32_t>(20));
        for (const std::size_t i : {0, 1, 3, 7})
            QVERIFY(!p.Ticks[i].Interval);
        QCOMPARE(p.Ticks[1].Remaining, 0.0);
    }

    // The next step starts from wherever the caller says the holder is (the
    // window's holder can be dragged or scrolled during playback); the
    // segment's line and target stay.
    void stepStartsFromTheHoldersPlace()
    {
        const FixedLines lines = FixedLines::FromText("0,0,3\n-900,0,3");
        PanState state;
        StartPan(state, lines, StepMode::Normal, {}, Frame);
        const PanTick moved = StepPan(state, lines, StepMode::Normal, {-300, 40}, Frame);
        QCOMPARE(moved.What, Outcome::Moved);
        QCOMPARE(moved.Place, (View {-315, 0}));
        QCOMPARE(state.Target.X, -900.0);
        // Within a step of the target the tick arrives there.
        const PanTick arrived = StepPan(state, lines, StepMode::Normal, {-890, 5}, Frame);
        QCOMPARE(arrived.What, Outcome::Ended);
        QCOMPARE(arrived.Place, (View {-900, 0}));
    }

    // The step mode can change between ticks: the step under way keeps its
    // length, only the arrival test takes the new one.
    void modeSwitchChangesOnlyTheArrivalTest()
    {
        const FixedLines lines = FixedLines::FromText("0,0,3\n-900,0,3");
        PanState state;
        StartPan(state, lines, StepMode::Normal, {}, Frame);
        QCOMPARE(StepPan(state, lines, StepMode::High, {-800, 0}, Frame).Place, (View {-815, 0}));
        QCOMPARE(StepPan(state, lines, StepMode::Normal, {-870, 0}, Frame).Place, (View {-885, 0}));
        QCOMPARE(StepPan(state, lines, StepMode::High, {-870, 0}, Frame).What, Outcome::Ended);
    }

    // A node's line is read when the segment to it begins: an edit of a
    // later line during playback is played; an edit of the line being
    // approached is not, until the pan starts again.
    void linesAreReadWhenTheirSegmentBegins()
    {
        EditableLines lines;
        lines.Lines = {"0,0,10", "-30,0,10", "-60,0,10"};
        PanState state;
        View holder = StartPan(state, lines, StepMode::Normal, {}, Frame).Place;
        lines.Lines[1] = "-300,0,10"; // the segment to line 1 has begun
        lines.Lines[2] = "-30,-60,10";
        std::vector<View> arrivals;
        for (int i = 0; i < 100; ++i) {
            const PanTick tick = StepPan(state, lines, StepMode::Normal, holder, Frame);
            holder = tick.Place;
            if (tick.What != Outcome::Moved)
                arrivals.push_back(holder);
            if (tick.What == Outcome::Ended || tick.What == Outcome::Stopped)
                break;
        }
        QCOMPARE(arrivals.size(), std::size_t(2));
        QCOMPARE(arrivals[0], (View {-30, 0}));
        QCOMPARE(arrivals[1], (View {-30, -60}));
    }
};

QTEST_APPLESS_MAIN(StepperTest)
#include "test_stepper.moc"
