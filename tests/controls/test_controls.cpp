// The controls' own rules: scroll bars refuse values outside their range and
// run their change handler only on a change, places read back exactly and
// refuse non-finite values, the timer re-arms on enabling and on a new interval.
#include "controls/Control.h"
#include "base/Failure.h"
#include "controls/ScrollBar.h"
#include "controls/Timer.h"

#include <QTest>

#include <limits>

using namespace lumivex;

class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    void scrollBarRules()
    {
        ScrollBar bar(0, 0, 10, 10, {0, 100, 1, 1}, 50);
        int changes = 0;
        bar.OnChange([&] { ++changes; });
        bar.SetValue(50);
        QCOMPARE(changes, 0);
        bar.SetValue(51);
        QCOMPARE(changes, 1);
        QVERIFY_THROWS_EXCEPTION(Failure, bar.SetValue(101));
        QVERIFY_THROWS_EXCEPTION(Failure, bar.SetValue(-1));
        QCOMPARE(bar.Value(), 51);
        QCOMPARE(changes, 1);
    }

    void placesReadBackExactlyAndRefuseNonFiniteValues()
    {
        Control control;
        control.SetLeft(-1500.0625);
        QCOMPARE(control.Left(), -1500.0625f);
        control.SetTop(-0.1);
        QCOMPARE(control.Top(), static_cast<float>(-0.1));
        QVERIFY_THROWS_EXCEPTION(Failure, control.SetLeft(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY_THROWS_EXCEPTION(Failure, control.SetLeft(1e39));
        QVERIFY_THROWS_EXCEPTION(Failure, control.SetTop(-std::numeric_limits<double>::infinity()));
        QCOMPARE(control.Left(), -1500.0625f);
    }

    void timerArmsOnEnableAndOnANewInterval()
    {
        Timer timer(40);
        QVERIFY(!timer.Enabled());
        timer.SetInterval(41); // not running: nothing to restart
        QCOMPARE(timer.Arming(), 0u);
        timer.SetEnabled(true);
        QCOMPARE(timer.Arming(), 1u);
        timer.SetEnabled(true);
        QCOMPARE(timer.Arming(), 1u);
        timer.SetInterval(20);
        QCOMPARE(timer.Arming(), 2u);
        QVERIFY_THROWS_EXCEPTION(Failure, timer.SetInterval(0));
        QCOMPARE(timer.Interval(), 20);
    }
};

QTEST_APPLESS_MAIN(ControlsTest)
#include "test_controls.moc"
