// Playback driven tick by tick: positions, timer interval and state, and the
// window caption at each step; the step mode; Stop; and every failure.
#include "FormFixture.h"

#include <QTest>

#include <cmath>
#include <regex>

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

struct Playing : FormFixture {
    explicit Playing(const std::string& nodes)
    {
        Form.Text1Change(nodes);
        Form.Command1Click();
    }
    float Left() { return C().Picture2.Left(); }
    float Top() { return C().Picture2.Top(); }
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
        QCOMPARE(f.S().StepLength, std::int16_t {45});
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

    void diagonalTieIsHorizontal()
    {
        Playing p("0,0,3\r\n-450,-450,3\r\n");
        p.Form.Timer1Timer();
        QCOMPARE(float(p.S().MajorCoord), p.Left());
        QCOMPARE(p.Top(), p.Left());
        QVERIFY(p.Left() < 0);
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
        QCOMPARE(p.S().NodeIndex, std::int16_t {2});
        p.RunTicks(100);
        QCOMPARE(p.Top(), -60.0f);
        QCOMPARE(p.C().Command1.Caption(), std::string("开始"));
        QVERIFY(!p.C().Timer1.Enabled());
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
        QCOMPARE(p.S().StepLength, std::int16_t {15});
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
        QCOMPARE(p.S().NodeIndex, std::int16_t {1});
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
        QCOMPARE(p.S().NodeCount, std::int16_t {1});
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
};

QTEST_APPLESS_MAIN(PlaybackTest)
#include "test_playback.moc"
