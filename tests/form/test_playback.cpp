// Playback driven tick by tick: positions, timer interval and state, and the
// window caption at each step; the step mode; Stop; and every failure.
#include "FormFixture.h"
#include "path/NodeLine.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <regex>
#include <string>

using namespace lumivex;
using namespace lumivex::testing;

namespace {

// The pixel count shown in "距离下一节点还有N像素", or -1 when the caption is another.
int ShownDistance(const std::string& caption)
{
    static const std::regex pattern("距离下一节点还有([0-9]+)像素");
    std::smatch match;
    return std::regex_match(caption, match, pattern) ? std::stoi(match[1]) : -1;
}

// The caption a tick shows with `pixels` whole pixels left to the next node.
QString DistanceCaption(int pixels)
{
    return QString::fromStdString("距离下一节点还有" + std::to_string(pixels) + "像素");
}

// A node list of two nodes at speed 3, each coordinate written so that it
// reads back as the same 64-bit real.
std::string TwoNodes(double x0, double y0, double x1, double y1)
{
    const auto number = [](double v) { return QString::number(v, 'g', 17).toStdString(); };
    return number(x0) + "," + number(y0) + ",3\r\n" + number(x1) + "," + number(y1) + ",3\r\n";
}

struct Playing : FormFixture {
    explicit Playing(const std::string& nodes)
    {
        Form.Text1Change(nodes);
        Form.Command1Click();
    }
    float Left() { return C().Picture2.Left(); }
    float Top() { return C().Picture2.Top(); }

    // Runs the segment from x0, y0 to x1, y1 in normal mode, which must take
    // `moves` steps, and checks every tick exactly, as the holder stores its
    // place in 32-bit reals: the major coordinate is the holder's place plus
    // one step, the minor one lies on the line through the segment's start
    // and target; the caption counts the whole pixels left down to 0; the
    // tick after the last step lands on the target.
    void WalkSegment(double x0, double y0, double x1, double y1, int moves)
    {
        const double dx = x1 - x0;
        const double dy = y1 - y0;
        const double stepCount = std::sqrt(dx * dx + dy * dy) / 15;
        const double stepX = dx / stepCount;
        const double stepY = dy / stepCount;
        const bool horizontal = std::fabs(dx) >= std::fabs(dy);
        for (int tick = 1; tick <= moves; ++tick) {
            const float left = Left();
            const float top = Top();
            Form.Timer1Timer();
            double major = 0;
            double onLine = 0;
            float expectedLeft = 0;
            float expectedTop = 0;
            if (horizontal) {
                major = left + stepX;
                onLine = y0 + dy * (major - x0) / dx;
                expectedLeft = static_cast<float>(major);
                expectedTop = static_cast<float>(onLine);
            } else {
                major = top + stepY;
                onLine = x0 + dx * (major - y0) / dy;
                expectedLeft = static_cast<float>(onLine);
                expectedTop = static_cast<float>(major);
            }
            const QString caption = QString::fromStdString(C().Form1.Caption());
            if (!C().Timer1.Enabled() || Pan().MajorCoord != major || Left() != expectedLeft || Top() != expectedTop
                || caption != DistanceCaption(moves - tick)) {
                QFAIL(qPrintable(QString("tick %1: holder at %2, %3 (major %4), caption %5; expected %6, %7 (major "
                                         "%8), caption %9")
                                     .arg(tick)
                                     .arg(double(Left()), 0, 'g', 9)
                                     .arg(double(Top()), 0, 'g', 9)
                                     .arg(Pan().MajorCoord, 0, 'g', 17)
                                     .arg(caption)
                                     .arg(double(expectedLeft), 0, 'g', 9)
                                     .arg(double(expectedTop), 0, 'g', 9)
                                     .arg(major, 0, 'g', 17)
                                     .arg(DistanceCaption(moves - tick))));
            }
        }
        Form.Timer1Timer();
        QCOMPARE(Left(), static_cast<float>(x1));
        QCOMPARE(Top(), static_cast<float>(y1));
        QCOMPARE(QString::fromStdString(C().Form1.Caption()), DistanceCaption(0)); // the arrival keeps it
    }
};

} // namespace

class PlaybackTest : public QObject {
    Q_OBJECT
private slots:
    void intervalRule()
    {
        const int expected[] = {101, 56, 41, 34, 29, 26, 24, 22, 21, 20};
        for (std::int16_t speed = 1; speed <= 10; ++speed)
            QCOMPARE(IntervalFor(speed), expected[speed - 1]);
        QCOMPARE(IntervalFor(90), 12);
        QCOMPARE(IntervalFor(-10), 2);
    }

    // The picture steps 15 twips per tick along the major axis, the minor
    // coordinate stays on the line, the caption counts down, and the last
    // tick lands exactly on the node.
    void mainlyHorizontalSegment()
    {
        Playing p("0,0,3\r\n-900,-450,5\r\n");
        QCOMPARE(p.C().Command1.Caption(), std::string("结束"));
        QVERIFY(!p.C().Image1.Visible());
        QCOMPARE(p.Left(), 0.0f);
        QCOMPARE(p.Top(), 0.0f);
        QCOMPARE(p.C().Timer1.Interval(), 41);
        QVERIFY(p.C().Timer1.Enabled());

        const double step = 900 / (std::sqrt(900.0 * 900 + 450 * 450) / 15);
        int lastShown = 1000;
        int moves = 0;
        while (p.C().Timer1.Enabled() && moves < 1000) {
            const float before = p.Left();
            p.Form.Timer1Timer();
            if (!p.C().Timer1.Enabled())
                break;
            ++moves;
            QVERIFY(std::fabs(before - p.Left() - step) < 1e-3);
            QVERIFY(std::fabs(p.Top() - p.Left() / 2) < 1e-3);
            const int shown = ShownDistance(p.C().Form1.Caption());
            QVERIFY(shown >= 0 && shown <= lastShown);
            lastShown = shown;
            if (moves == 1)
                QCOMPARE(shown, 66);
        }
        QCOMPARE(moves, 67);
        QCOMPARE(lastShown, 0);
        QCOMPARE(p.Left(), -900.0f);
        QCOMPARE(p.Top(), -450.0f);
        QCOMPARE(p.C().Command1.Caption(), std::string("开始"));
        QCOMPARE(ShownDistance(p.C().Form1.Caption()), 0); // the last distance stays
        QVERIFY(!p.C().Image1.Visible());
    }

    void mainlyVerticalSegmentInHighMode()
    {
        FormFixture f;
        f.Form.Command4Click();
        QCOMPARE(f.C().Command4.Caption(), std::string("高速"));
        QCOMPARE(f.Form.Mode(), StepMode::High);
        QCOMPARE(StepLengthOf(f.Form.Mode()), std::int16_t {45});
        f.Form.Text1Change("0,0,10\r\n-300,-900,1\r\n");
        f.Form.Command1Click();
        QCOMPARE(f.C().Timer1.Interval(), 20);
        f.Form.Timer1Timer();
        const double step = 900 / (std::sqrt(300.0 * 300 + 900 * 900) / 45);
        QVERIFY(std::fabs(f.C().Picture2.Top() + step) < 1e-3);
        QVERIFY(std::fabs(f.C().Picture2.Left() - f.C().Picture2.Top() / 3) < 1e-3);
        f.RunTicks(100);
        QCOMPARE(f.C().Picture2.Left(), -300.0f);
        QCOMPARE(f.C().Picture2.Top(), -900.0f);
    }

    // A segment as wide as it is high is taken as horizontal: the left
    // position advances by the step and the top is computed on the line. On
    // the falling diagonal from the corner both readings agree; on an
    // anti-diagonal a vertical reading would make the top the major
    // coordinate (of the other sign), and away from the corner it would also
    // round the places differently.
    void diagonalTieIsHorizontal_data()
    {
        QTest::addColumn<double>("x0");
        QTest::addColumn<double>("y0");
        QTest::addColumn<double>("x1");
        QTest::addColumn<double>("y1");
        QTest::newRow("falling diagonal") << 0.0 << 0.0 << -450.0 << -450.0;
        QTest::newRow("anti-diagonal") << 0.0 << 0.0 << -450.0 << 450.0;
        QTest::newRow("anti-diagonal away from the corner") << -20000.0 << 0.0 << -20450.0 << 450.0;
    }
    void diagonalTieIsHorizontal()
    {
        QFETCH(double, x0);
        QFETCH(double, y0);
        QFETCH(double, x1);
        QFETCH(double, y1);
        Playing p(TwoNodes(x0, y0, x1, y1));
        p.Form.Timer1Timer();
        QCOMPARE(float(p.Pan().MajorCoord), p.Left());
        QVERIFY(p.Left() < float(x0));

        // 450 * sqrt(2) twips = 42.4 pixels: 42 steps, then the arrival.
        Playing walk(TwoNodes(x0, y0, x1, y1));
        walk.WalkSegment(x0, y0, x1, y1, 42);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!walk.C().Timer1.Enabled());
        QCOMPARE(walk.C().Command1.Caption(), std::string("开始"));
    }

    // Only the major coordinate moves by the step; the minor one is computed
    // on the line from the segment's start each tick. Adding the step to it
    // instead would round differently in 32-bit reals and, over a long segment
    // whose minor extent is no multiple of the step, leave the line.
    void minorCoordinateIsTakenOnTheLine_data()
    {
        QTest::addColumn<double>("x0");
        QTest::addColumn<double>("y0");
        QTest::addColumn<double>("x1");
        QTest::addColumn<double>("y1");
        QTest::newRow("mainly horizontal") << 0.0 << 0.0 << -30000.0 << -7777.0;
        QTest::newRow("mainly vertical") << 0.0 << 0.0 << -7777.0 << -30000.0;
        QTest::newRow("mainly horizontal, away from the corner") << -1234.5 << -321.25 << -31234.5 << -8098.25;
        QTest::newRow("mainly vertical, away from the corner") << -321.25 << -1234.5 << -8098.25 << -31234.5;
    }
    void minorCoordinateIsTakenOnTheLine()
    {
        QFETCH(double, x0);
        QFETCH(double, y0);
        QFETCH(double, x1);
        QFETCH(double, y1);
        Playing p(TwoNodes(x0, y0, x1, y1));
        // sqrt(30000^2 + 7777^2) twips = 2066.1 pixels.
        p.WalkSegment(x0, y0, x1, y1, 2066);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(p.C().Command1.Caption(), std::string("开始"));
    }

    // The caption shows the whole pixels left, not the nearest number: every
    // distance below has a fraction of at least one half.
    void captionShowsWholePixelsLeft()
    {
        Playing p("0,0,3\r\n-57.75,0,3\r\n-57.75,-100,3\r\n");
        struct Tick {
            float left;
            float top;
            int shown;
        };
        const Tick ticks[] = {
            {-15.0f, 0.0f, 2}, // 42.75 twips = 2.85 pixels left
            {-30.0f, 0.0f, 1}, // 1.85 pixels
            {-45.0f, 0.0f, 0}, // 0.85 pixels
            {-57.75f, 0.0f, 0}, // within one step: arrival at node 1, the caption stays
            {-57.75f, -15.0f, 5}, // 85 twips = 5.67 pixels
            {-57.75f, -30.0f, 4}, {-57.75f, -45.0f, 3}, {-57.75f, -60.0f, 2}, {-57.75f, -75.0f, 1},
            {-57.75f, -90.0f, 0}, // 0.67 pixels
            {-57.75f, -100.0f, 0}, // arrival at the last node
        };
        int tick = 0;
        for (const Tick& t : ticks) {
            ++tick;
            QVERIFY(p.C().Timer1.Enabled());
            p.Form.Timer1Timer();
            QCOMPARE(p.Left(), t.left);
            QCOMPARE(p.Top(), t.top);
            QCOMPARE(QString("tick %1: ").arg(tick) + QString::fromStdString(p.C().Form1.Caption()),
                QString("tick %1: ").arg(tick) + DistanceCaption(t.shown));
        }
        QVERIFY(!p.C().Timer1.Enabled());
        QCOMPARE(p.C().Command1.Caption(), std::string("开始"));
    }

    // Node 0's speed times the first segment, node 1's the second; the last
    // node's speed is never used.
    void severalNodesWithTheirSpeeds()
    {
        Playing p("0,0,1\r\n-30,0,10\r\n-30,-60,0\r\n");
        QCOMPARE(p.C().Timer1.Interval(), 101);
        const auto armed = p.C().Timer1.Arming();
        QCOMPARE(p.RunTicks(3), 3); // two steps, then the arrival at node 1
        QCOMPARE(p.Left(), -30.0f);
        QCOMPARE(p.C().Timer1.Interval(), 20);
        QVERIFY(p.C().Timer1.Enabled());
        QVERIFY(p.C().Timer1.Arming() > armed); // a new interval begins at the node
        QCOMPARE(p.Pan().NodeIndex, std::int16_t {2});
        p.RunTicks(100);
        QCOMPARE(p.Top(), -60.0f);
        QCOMPARE(p.C().Command1.Caption(), std::string("开始"));
        QVERIFY(!p.C().Timer1.Enabled());
    }

    // A node's pause holds the picture still on a simulated clock: the timer
    // keeps its interval, the caption shows 0 left, and the pan goes on (or,
    // at the last node, ends) at the first tick once the pause has passed.
    void pauseHoldsThePictureStill_data()
    {
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<float>("node"); // the node's Left
        QTest::addColumn<int>("pause");
        QTest::addColumn<bool>("last");
        // -37 is no whole number of steps away: the arrival is a tick of its own.
        QTest::newRow("not a whole number of intervals") << "0,0,3\r\n-37,0,3,1,100\r\n-60,0,3\r\n" << -37.0f << 100
                                                         << false;
        QTest::newRow("three intervals exactly") << "0,0,3\r\n-37,0,3,1,123\r\n-60,0,3\r\n" << -37.0f << 123 << false;
        QTest::newRow("1 ms") << "0,0,3\r\n-37,0,3,1,1\r\n-60,0,3\r\n" << -37.0f << 1 << false;
        QTest::newRow("the last node") << "0,0,3\r\n-37,0,3\r\n-60,0,3,1,200\r\n" << -60.0f << 200 << true;
    }
    void pauseHoldsThePictureStill()
    {
        QFETCH(QString, nodes);
        QFETCH(float, node);
        QFETCH(int, pause);
        QFETCH(bool, last);
        Playing p(nodes.toStdString());
        const int interval = p.C().Timer1.Interval();
        QCOMPARE(interval, 41);
        std::int64_t now = 0;
        while (p.C().Timer1.Enabled() && p.Left() != node) {
            p.Form.Timer1Timer();
            now += p.C().Timer1.Interval();
        }
        const std::int64_t arrival = now;
        const auto armed = p.C().Timer1.Arming();
        // Still, with nothing left to go, until the pause has passed.
        int heldTicks = 0;
        for (;;) {
            p.Form.Timer1Timer();
            now += interval;
            if (!p.C().Timer1.Enabled() || p.Left() != node)
                break;
            ++heldTicks;
            QCOMPARE(QString::fromStdString(p.C().Form1.Caption()), DistanceCaption(0));
            QCOMPARE(p.C().Timer1.Interval(), interval);
            QCOMPARE(p.C().Timer1.Arming(), armed);
        }
        const std::int64_t held = heldTicks * std::int64_t {interval};
        QVERIFY2(held >= pause && held < pause + interval, qPrintable(QString("held %1 ms").arg(held)));
        QCOMPARE(now - arrival, held + interval);
        if (last) {
            QVERIFY(!p.C().Timer1.Enabled());
            QCOMPARE(p.C().Command1.Caption(), std::string("开始"));
            QCOMPARE(p.Left(), node);
        } else {
            QVERIFY(p.C().Timer1.Enabled());
            QCOMPARE(p.Left(), node - 15);
        }
    }

    // The longer step applies to the arrival test at once, not to the step
    // vector of the segment under way.
    void highModeSwitchedMidSegment()
    {
        Playing p("0,0,3\r\n-900,0,3\r\n");
        for (int i = 0; i < 10; ++i)
            p.Form.Timer1Timer();
        QCOMPARE(p.Left(), -150.0f);
        p.Form.Command4Click();
        p.Form.Timer1Timer();
        QCOMPARE(p.Left(), -165.0f);
        int ticks = 0;
        while (p.Left() > -870.0f && ticks++ < 100)
            p.Form.Timer1Timer();
        QCOMPARE(p.Left(), -870.0f); // 30 twips short: within one long step
        p.Form.Timer1Timer();
        QCOMPARE(p.Left(), -900.0f);
        QCOMPARE(p.C().Command1.Caption(), std::string("开始"));
        p.Form.Command4Click();
        QCOMPARE(p.C().Command4.Caption(), std::string("常速"));
        QCOMPARE(p.Form.Mode(), StepMode::Normal);
    }

    void stopAndRestartBeginsAtNodeZero()
    {
        Playing p("-15,0,3\r\n-900,0,3\r\n");
        p.RunTicks(5);
        const float stoppedAt = p.Left();
        p.Form.Command1Click();
        QCOMPARE(p.C().Command1.Caption(), std::string("开始"));
        QVERIFY(!p.C().Timer1.Enabled());
        p.Form.Command1Click();
        QCOMPARE(p.Left(), -15.0f);
        QVERIFY(p.Left() != stoppedAt);
        QCOMPARE(p.Pan().NodeIndex, std::int16_t {1});
        QVERIFY(p.C().Timer1.Enabled());
    }

    void emptyListStartsNothing()
    {
        Playing p("");
        QCOMPARE(p.C().Command1.Caption(), std::string("结束"));
        QVERIFY(!p.C().Image1.Visible());
        QVERIFY(!p.C().Timer1.Enabled());
        QCOMPARE(p.Top(), -6480.0f); // the holder did not move
        p.Form.Command1Click();
        QCOMPARE(p.C().Command1.Caption(), std::string("开始"));
    }

    // The empty line after a single node reads as a node at 0, 0.
    void singleNodeGlidesBackToTheCorner()
    {
        Playing p("-300,-150,3\r\n");
        QCOMPARE(p.Left(), -300.0f);
        QCOMPARE(p.Pan().NodeCount, std::int16_t {1});
        p.RunTicks(1000);
        QCOMPARE(p.Left(), 0.0f);
        QCOMPARE(p.Top(), 0.0f);
        QCOMPARE(p.C().Command1.Caption(), std::string("开始"));
    }

    // A failed start ends silently: what it did before the fault stands and
    // the next click is a Stop.
    void failedStart_data()
    {
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<bool>("holderAtStartNode");
        QTest::newRow("speed 0") << "-30,-15,0\r\n0,0,3\r\n" << false;
        QTest::newRow("empty start line") << "\r\n-30,0,3\r\n" << false;
        QTest::newRow("speed beyond 16 bits") << "-30,-15,40000\r\n0,0,3\r\n" << false;
        QTest::newRow("interval below 1 ms") << "-30,-15,-5\r\n0,0,3\r\n" << false;
        QTest::newRow("start too far for a 32-bit place") << "1e300,0,3\r\n0,0,3\r\n" << false;
        QTest::newRow("zero-length first segment") << "-30,-15,3\r\n-30,-15,3\r\n" << true;
        QTest::newRow("target too far") << "-30,-15,3\r\n1e308,1e308,3\r\n" << true;
    }
    void failedStart()
    {
        QFETCH(QString, nodes);
        QFETCH(bool, holderAtStartNode);
        Playing p(nodes.toStdString());
        QCOMPARE(p.C().Command1.Caption(), std::string("结束"));
        QVERIFY(!p.C().Image1.Visible());
        QVERIFY(!p.C().Timer1.Enabled());
        QCOMPARE(p.C().Timer1.Interval() >= 1, true);
        if (holderAtStartNode) {
            QCOMPARE(p.Left(), -30.0f);
            QCOMPARE(p.Top(), -15.0f);
        } else {
            QCOMPARE(p.Top(), -6480.0f);
        }
        p.Form.Command1Click();
        QCOMPARE(p.C().Command1.Caption(), std::string("开始"));
    }

    void nodeCountAbove16BitsFailsTheStart()
    {
        std::string nodes = "0,0,3\n-30,0,3\n";
        nodes += std::string(32767, '\n');
        Playing p(nodes);
        QCOMPARE(p.C().Command1.Caption(), std::string("结束"));
        QVERIFY(!p.C().Timer1.Enabled());
        QCOMPARE(p.Top(), -6480.0f);
    }

    // A fault met by a tick ends playback as Stop does; the picture stays at
    // its last position and never becomes NaN or infinite.
    void faultDuringPlaybackStops_data()
    {
        QTest::addColumn<QString>("nodes");
        QTest::newRow("two equal nodes") << "0,0,3\r\n-30,0,3\r\n-30,0,3\r\n";
        QTest::newRow("zero speed on a node") << "0,0,3\r\n-30,0,0\r\n-60,0,3\r\n";
        QTest::newRow("interval refused") << "0,0,3\r\n-30,0,-8\r\n-60,0,3\r\n";
        QTest::newRow("speed beyond 16 bits") << "0,0,3\r\n-30,0,99999\r\n-60,0,3\r\n";
    }
    void faultDuringPlaybackStops()
    {
        QFETCH(QString, nodes);
        Playing p(nodes.toStdString());
        QVERIFY(p.C().Timer1.Enabled());
        p.RunTicks(100);
        QVERIFY(!p.C().Timer1.Enabled());
        QCOMPARE(p.C().Command1.Caption(), std::string("开始"));
        QCOMPARE(p.Left(), -30.0f);
        QCOMPARE(p.Top(), 0.0f);
    }

    // At 300,000,000 twips a 32-bit place moves in steps of 32: a 15-twip
    // step leaves the holder where it is. The tick ends playback as the other
    // faults do, instead of showing the distance left for ever.
    void stepLostInRoundingStops()
    {
        Playing p("300000000,0,10\r\n300001000,0,10\r\n");
        QVERIFY(p.C().Timer1.Enabled());
        p.RunTicks(100);
        QVERIFY(!p.C().Timer1.Enabled());
        QCOMPARE(p.C().Command1.Caption(), std::string("开始"));
        QCOMPARE(p.Left(), 300000000.0f);
    }

    // Playback reads a node's line from the box when the segment to it
    // begins: an edit of a later node while the picture moves is played, an
    // edit of the node being approached waits for the next start.
    void editDuringPlaybackActsWhenItsSegmentBegins()
    {
        Playing p("0,0,10\r\n-30,0,10\r\n-60,0,10\r\n");
        p.Form.Timer1Timer();
        QCOMPARE(p.Left(), -15.0f);
        p.Form.Text1Change("0,0,10\r\n-300,0,10\r\n-30,-60,10\r\n");
        p.RunTicks(2); // the second step, then the arrival at node 1 as it was read
        QCOMPARE(p.Left(), -30.0f);
        QVERIFY(p.C().Timer1.Enabled());
        p.RunTicks(100);
        QCOMPARE(p.Left(), -30.0f);
        QCOMPARE(p.Top(), -60.0f);
        QCOMPARE(p.C().Command1.Caption(), std::string("开始"));
    }

    // A list that refuses to start or stops on the way leaves its reason in
    // the log once, with the line it met.
    void faultsAreLoggedOnce()
    {
        QTest::failOnWarning(QRegularExpression(".")); // nothing escapes to the event dispatch
        QTest::ignoreMessage(QtInfoMsg,
            QRegularExpression("^playback does not start at line 1 \\(unusable speed, speed\\): division by zero$"));
        Playing refused("-30,-15,0\r\n0,0,3\r\n");
        QTest::ignoreMessage(
            QtInfoMsg, QRegularExpression("^playback stopped at line 3 \\(same place twice\\): division by zero$"));
        Playing stopped("0,0,3\r\n-30,0,3\r\n-30,0,3\r\n");
        stopped.RunTicks(100);
        QCOMPARE(stopped.Left(), -30.0f);
    }
};

QTEST_APPLESS_MAIN(PlaybackTest)
#include "test_playback.moc"
