// lumivex-render as a user runs it: its exit codes and messages for good and
// bad command lines and inputs, a full disk, and an interruption; none of the
// failures leaves a partial output.
#include "export/ExportFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace lumivex::testing;

namespace {

struct Run {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// The program in the folder `dir`; `fileLimit` > 0 caps the size of any file
// it writes, as a full disk would, so that the write fails instead of
// stopping the program.
Run Render(const QString& dir, const QStringList& args, rlim_t fileLimit = 0)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    if (fileLimit > 0)
        process.setChildProcessModifier([fileLimit] {
            const rlimit limit {fileLimit, fileLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, SIG_IGN);
        });
    process.start(QStringLiteral(LUMIVEX_RENDER), args);
    Run run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.ExitCode = process.exitCode();
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

bool WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

struct CliFixture : ExportFixture {
    CliFixture()
    {
        WriteText(Dir.filePath("nodes.txt"), ShortPan);
        WriteText(Dir.filePath("empty.txt"), "");
        WriteText(Dir.filePath("speed0.txt"), "0,0,0\n-150,0,3\n");
        WriteText(Dir.filePath("stops.txt"), "0,0,10\n-150,0,0\n-300,0,10\n");
        WriteText(Dir.filePath("text.jpg"), "not a picture");
    }
    // Whatever is in the folder besides the inputs.
    QStringList Outputs() const
    {
        QStringList names = QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        for (const char* input : {"picture.png", "nodes.txt", "empty.txt", "speed0.txt", "stops.txt", "text.jpg"})
            names.removeAll(QString::fromLatin1(input));
        return names;
    }
};

} // namespace

class RenderCliTest : public QObject {
    Q_OBJECT
private slots:
    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString pan = "pan.mp4";
        QTest::newRow("no arguments") << QStringList {} << 2 << "expected PICTURE NODES.txt OUTPUT";
        QTest::newRow("two files") << QStringList {"picture.png", "nodes.txt"} << 2 << "expected";
        QTest::newRow("frame size not offered")
            << QStringList {"picture.png", "nodes.txt", pan, "--frame", "640x480"} << 2 << "--frame must be";
        QTest::newRow("frame rate 0") << QStringList {"picture.png", "nodes.txt", pan, "--fps", "0"} << 2
                                      << "--fps must be";
        QTest::newRow("frame rate not a number")
            << QStringList {"picture.png", "nodes.txt", pan, "--fps=3x"} << 2 << "--fps must be";
        QTest::newRow("option without value")
            << QStringList {"picture.png", "nodes.txt", pan, "--fps"} << 2 << "--fps needs a value";
        QTest::newRow("unknown option") << QStringList {"picture.png", "nodes.txt", pan, "--slow"} << 2
                                        << "unknown option --slow";
        QTest::newRow("unknown output format")
            << QStringList {"picture.png", "nodes.txt", "pan.avi"} << 2 << "cannot tell the output format";
        QTest::newRow("missing picture") << QStringList {"absent.jpg", "nodes.txt", pan} << 3 << "picture not found";
        QTest::newRow("undecodable picture")
            << QStringList {"text.jpg", "nodes.txt", pan} << 3 << "cannot decode the picture";
        QTest::newRow("missing node list")
            << QStringList {"picture.png", "absent.txt", pan} << 3 << "cannot read the node list";
        QTest::newRow("empty node list") << QStringList {"picture.png", "empty.txt", pan} << 3 << "at least two nodes";
        QTest::newRow("faulty node list")
            << QStringList {"picture.png", "speed0.txt", pan} << 3 << "the speed of node 0";
        QTest::newRow("unwritable output")
            << QStringList {"picture.png", "nodes.txt", "missing/pan.mp4"} << 4 << "cannot write missing/pan.mp4";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        CliFixture f;
        const Run run = Render(f.Dir.path(), args);
        QCOMPARE(run.ExitCode, exitCode);
        QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
        QVERIFY(run.Out.isEmpty());
        QCOMPARE(f.Outputs(), QStringList {});
    }

    void help()
    {
        CliFixture f;
        const Run run = Render(f.Dir.path(), {"--help"});
        QCOMPARE(run.ExitCode, 0);
        QVERIFY(run.Out.startsWith("usage: lumivex-render PICTURE NODES.txt OUTPUT"));
    }

    // Done: the output's name on stdout, progress on stderr, the video there.
    void renders_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("frames");
        QTest::newRow("mp4, 320x240 at 25 fps") << QStringList {"--frame", "320x240", "--fps", "25"} << "pan.mp4" << 25;
        QTest::newRow("png sequence, high mode") << QStringList {"--frame=400X300", "--high"} << "frames/" << 11;
    }
    void renders()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, output);
        QFETCH(int, frames);
        CliFixture f;
        const Run run = Render(f.Dir.path(), QStringList {"picture.png", "nodes.txt", output} + options);
        QCOMPARE(run.ExitCode, 0);
        QCOMPARE(run.Out, output + "\n");
        QVERIFY2(run.Err.contains(QString("frame %1 of %1 (100%)").arg(frames)), qPrintable(run.Err));
        QCOMPARE(f.Outputs(), QStringList {QDir::cleanPath(output)});
    }

    // A list that plays but stops at a fault (speed 0 at node 1) gives the
    // video up to there, as the window's playback does, and says so with its
    // own exit status.
    void endsEarly()
    {
        CliFixture f;
        const Run run = Render(f.Dir.path(), {"picture.png", "stops.txt", "pan.mp4"});
        QCOMPARE(run.ExitCode, 5);
        QCOMPARE(run.Out, QStringLiteral("pan.mp4\n"));
        QVERIFY2(run.Err.contains("ends early") && run.Err.contains("node 1"), qPrintable(run.Err));
        QCOMPARE(f.Outputs(), QStringList {"pan.mp4"});
    }

    void fullDisk_data()
    {
        QTest::addColumn<QString>("output");
        QTest::newRow("mp4") << "pan.mp4";
        QTest::newRow("gif") << "pan.gif";
        QTest::newRow("png sequence") << "frames";
    }
    void fullDisk()
    {
        QFETCH(QString, output);
        CliFixture f;
        const Run run = Render(f.Dir.path(), {"picture.png", "nodes.txt", output}, 4096);
        QCOMPARE(run.ExitCode, 4);
        QVERIFY2(run.Err.contains("no room left to write"), qPrintable(run.Err));
        QCOMPARE(f.Outputs(), QStringList {});
    }

    // Interrupted once it has begun: exit 130, nothing left.
    void interrupt()
    {
        CliFixture f;
        WriteText(f.Dir.filePath("nodes.txt"), "0,0,1\n-6000,0,1\n"); // 40 s of pan
        QProcess process;
        process.setWorkingDirectory(f.Dir.path());
        process.setReadChannel(QProcess::StandardError);
        process.start(QStringLiteral(LUMIVEX_RENDER), {"picture.png", "nodes.txt", "pan.mp4"});
        QByteArray err;
        while (!err.contains("frame 0 of") && process.waitForReadyRead(60000))
            err += process.readAllStandardError();
        QVERIFY2(err.contains("frame 0 of"), err.constData());
        ::kill(static_cast<pid_t>(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 130);
        QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains("export cancelled"));
        QCOMPARE(f.Outputs(), QStringList {});
    }
};

QTEST_GUILESS_MAIN(RenderCliTest)
#include "test_render_cli.moc"
