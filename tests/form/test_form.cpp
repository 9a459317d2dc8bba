// The main window without a display: help and exit, failures contained in
// the handler they happen in, and the controls' own rules.
#include "FormFixture.h"
#include "controls/Failure.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace lumivex;
using namespace lumivex::testing;

class FormTest : public QObject {
    Q_OBJECT
private slots:
    void helpAndExitGoToTheDesktop()
    {
        FormFixture f;
        f.Form.Command5Click();
        QCOMPARE(f.Desktop.HelpRequests, 1);
        QCOMPARE(f.Desktop.QuitRequests, 0);
        f.Form.Command2Click();
        QCOMPARE(f.Desktop.QuitRequests, 1);
    }

    void aFailureEndsOnlyItsHandler()
    {
        FormFixture f;
        int notified = 0;
        f.Form.OnStateChanged([&] { ++notified; });
        f.Form.Route([] { throw Failure("refused"); });
        f.Form.Route([] { throw std::logic_error("unexpected"); });
        f.Form.Route([] { throw 42; });
        QCOMPARE(notified, 3);
        f.Form.Command3Click(); // the next event is handled as usual
        QCOMPARE(f.C().Text1.Text(), std::string("0,-6480,3\r\n"));
    }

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

QTEST_APPLESS_MAIN(FormTest)
#include "test_form.moc"
