// The window's answer to a logout (SIGTERM), a closed terminal (SIGHUP) or
// the interrupt key (SIGINT) during an export: the signal reaches the event
// loop, the program quits as lumivex's main does, and the export that ran is
// cancelled and leaves no file, its temporary file included.
#include "FormFixture.h"
#include "export/ExportFixture.h"
#include "view/ExportController.h"
#include "view/GuardedApplication.h"

#include <QDir>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <memory>

using namespace lumivex;
using namespace lumivex::testing;

Q_DECLARE_METATYPE(OutputFormat)

namespace {

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class StopSignalsTest : public QObject {
    Q_OBJECT
private slots:
    void signalDuringAnExport_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("SIGTERM, mp4") << int(SIGTERM) << OutputFormat::Mp4 << "pan.mp4";
        QTest::newRow("SIGHUP, gif") << int(SIGHUP) << OutputFormat::Gif << "pan.gif";
        QTest::newRow("SIGINT, png frames") << int(SIGINT) << OutputFormat::PngSequence << "frames";
    }
    void signalDuringAnExport()
    {
        QFETCH(int, signal);
        QFETCH(OutputFormat, format);
        QFETCH(QString, name);
        ExportFixture f;
        FormFixture form(DecodeHolderPicture, f.Dir.path().toStdString());
        form.Form.File1Click("picture.png");
        form.Form.Text1Change("0,0,1\n-6000,0,1\n"); // 40 s of pan
        QWidget window;
        ExportController::Dialogs dialogs;
        dialogs.ChooseOutput = [&](QWidget&, ExportController::Question question) -> QWidget* {
            ExportController::Choice choice {f.Dir.filePath(name), {}};
            choice.Settings.Format = format;
            question.Chosen(choice, question.Request);
            return nullptr;
        };
        dialogs.Confirm = [](QWidget&, const QString&) { return true; };
        QStringList told;
        dialogs.Tell = [&told](QWidget&, const QString& text) { told << text; };
        auto controller = std::make_unique<ExportController>(window, form.Form, dialogs);

        // As lumivex's main: quit with the shell's status for the signal;
        // the window, and with it the controller, goes after the loop.
        QEventLoop loop;
        StopSignals stops([&loop](int received) { loop.exit(128 + received); });
        controller->Command6Click();
        QVERIFY(controller->Running());
        // Frames are being written: the temporary file (or folder) is there.
        QTRY_VERIFY_WITH_TIMEOUT(Entries(f.Dir.path()).size() > 1, 60000);
        QVERIFY(::raise(signal) == 0);
        QCOMPARE(loop.exec(), 128 + signal);
        QVERIFY(controller->Running());
        controller.reset();
        QCOMPARE(Entries(f.Dir.path()), QStringList {"picture.png"});
        QCOMPARE(told, QStringList {});
    }
};

QTEST_MAIN(StopSignalsTest)
#include "test_stop_signals.moc"
