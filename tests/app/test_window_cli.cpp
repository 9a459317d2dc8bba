// The window program's command line: what it reads, and that help, version
// and a wrong command line are answered without any display.
#include "app/WindowOptions.h"
#include "base/Failure.h"

#include <QProcess>
#include <QTest>

using namespace lumivex;

namespace {

// Exit code and captured text of one run. ExitCode stays -1 when the program did not end normally
// in time, so every comparison against it fails.
struct Run {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// The program with no display at all.
Run Window(const QStringList& args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these removed, the program runs as it would on a machine with no display configured.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(LUMIVEX_WINDOW), args);
    Run run;
    // Waits up to 60 seconds; a timeout or a crash returns the default Run with empty text.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.ExitCode = process.exitCode();
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

class WindowCliTest : public QObject {
    Q_OBJECT
private slots:
    void parses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("version");
        // Each row gives the picture, help and version fields the parser should report; an empty
        // picture means none was given.
        QTest::newRow("nothing") << QStringList {} << "" << false << false;
        QTest::newRow("a picture") << QStringList {"a b.png"} << "a b.png" << false << false;
        QTest::newRow("help") << QStringList {"--help"} << "" << true << false;
        // Help does not drop the picture given beside it; both are recorded.
        QTest::newRow("short help beside a picture") << QStringList {"x.jpg", "-h"} << "x.jpg" << true << false;
        QTest::newRow("version") << QStringList {"--version"} << "" << false << true;
        QTest::newRow("short version, as lumivex-render has it") << QStringList {"-V"} << "" << false << true;
        QTest::newRow("short version of earlier versions") << QStringList {"-v"} << "" << false << true;
        // -platform takes xcb as its value and the other Qt options are accepted, leaving p.gif as
        // the only picture.
        QTest::newRow("Qt's options") << QStringList {"-platform", "xcb", "--style=Fusion", "-reverse", "p.gif"}
                                      << "p.gif" << false << false;
        // After -- an argument starting with a dash is a picture name, not an option.
        QTest::newRow("a picture named like an option")
            << QStringList {"--", "-odd.png"} << "-odd.png" << false << false;
        QTest::newRow("a lone dash is a name") << QStringList {"-"} << "-" << false << false;
    }
    void parses()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, picture);
        QFETCH(bool, help);
        QFETCH(bool, version);
        // ParseWindowOptions takes standard strings; toStdString gives their UTF-8 bytes.
        std::vector<std::string> list;
        for (const auto& arg : args)
            list.push_back(arg.toStdString());
        const WindowOptions options = ParseWindowOptions(list);
        QCOMPARE(QString::fromStdString(options.Picture), picture);
        QCOMPARE(options.Help, help);
        QCOMPARE(options.Version, version);
    }

    void refuses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown option") << QStringList {"--fullscreen"} << "unknown option --fullscreen";
        // -reverse is a flag, so a value attached with = makes the whole argument unknown.
        QTest::newRow("value for a flag") << QStringList {"-reverse=yes"} << "unknown option -reverse=yes";
        QTest::newRow("Qt option without its value") << QStringList {"-style"} << "-style needs a value";
        // The message reports how many pictures were found.
        QTest::newRow("two pictures") << QStringList {"a.png", "b.png"} << "expected at most one PICTURE, got 2";
    }
    void refuses()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        std::vector<std::string> list;
        for (const auto& arg : args)
            list.push_back(arg.toStdString());
        try {
            ParseWindowOptions(list);
            // Reached only if parsing returned; every row here must throw a Failure of kind
            // Option.
            QFAIL("accepted");
        } catch (const Failure& failure) {
            QCOMPARE(failure.Kind(), FailureKind::Option);
            // what() holds the bare message; the program adds the "lumivex: " prefix and the help
            // hint, as answersWithoutADisplay shows.
            QCOMPARE(QString::fromUtf8(failure.what()), message);
        }
    }

    // The same help and version options as lumivex-render, each answered
    // without a display.
    void helpAndVersionWithoutADisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("help");
        QTest::newRow("-h") << "-h" << true;
        QTest::newRow("--help") << "--help" << true;
        QTest::newRow("-V") << "-V" << false;
        QTest::newRow("--version") << "--version" << false;
    }
    void helpAndVersionWithoutADisplay()
    {
        QFETCH(QString, option);
        QFETCH(bool, help);
        const Run run = Window({option});
        QCOMPARE(run.ExitCode, 0);
        // Help and version write only to standard output.
        QCOMPARE(run.Err, QString());
        if (help) {
            QVERIFY2(run.Out.startsWith(QStringLiteral("usage: lumivex [PICTURE]\n")), qPrintable(run.Out));
            QVERIFY2(run.Out.contains(QStringLiteral("-h, --help")) && run.Out.contains(QStringLiteral("-V, --version")),
                qPrintable(run.Out));
        } else {
            // LUMIVEX_VERSION is joined by literal concatenation, so it must expand to a string
            // literal.
            QCOMPARE(run.Out, QStringLiteral("lumivex " LUMIVEX_VERSION "\n"));
        }
    }

    void answersWithoutADisplay()
    {
        // The unknown option is refused with exit code 2 and no display is needed for it, even
        // with a picture given.
        const Run wrong = Window({QStringLiteral("--bogus"), QStringLiteral("a.png")});
        QCOMPARE(wrong.ExitCode, 2);
        QCOMPARE(wrong.Err, QStringLiteral("lumivex: unknown option --bogus\nTry 'lumivex --help'.\n"));
        QCOMPARE(wrong.Out, QString());

        // A normal start still needs a display, and says so.
        const Run start = Window({QStringLiteral("a.png")});
        // A missing display also ends with exit code 2, under a message of its own.
        QCOMPARE(start.ExitCode, 2);
        QVERIFY2(start.Err.startsWith(QStringLiteral("lumivex: no display found or reachable")), qPrintable(start.Err));
    }
};

QTEST_GUILESS_MAIN(WindowCliTest)
#include "test_window_cli.moc"
