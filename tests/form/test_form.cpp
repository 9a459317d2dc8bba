// The main window without a display: help and exit, and failures contained
// in the handler they happen in, with their reasons logged.
#include "FormFixture.h"
#include "base/Failure.h"

#include <QTest>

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
        // Each one ends its handler only, and its reason reaches the log.
        QTest::ignoreMessage(QtWarningMsg, "a handler ended by a failure: refused");
        f.Form.Route([] { throw Failure(FailureKind::Refused, "refused"); });
        QTest::ignoreMessage(QtWarningMsg, "a handler ended by a failure: unexpected");
        f.Form.Route([] { throw std::logic_error("unexpected"); });
        QTest::ignoreMessage(QtWarningMsg, "a handler ended by a failure: an exception of an unknown type");
        f.Form.Route([] { throw 42; });
        QCOMPARE(notified, 3);
        f.Form.Command3Click(); // the next event is handled as usual
        QCOMPARE(f.C().Text1.Text(), std::string("0,-6480,3\r\n"));
    }
};

QTEST_APPLESS_MAIN(FormTest)
#include "test_form.moc"
