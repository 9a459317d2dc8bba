// lumivex-render's --crf and --audio: the values taken and refused, with
// their exit codes and messages, and that a refusal leaves no output.
#include "RenderRun.h"
#include "export/ExportFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace lumivex::testing;

// Each row runs lumivex-render once on a short pan with extra options and checks its exit code, a
// part of its standard error, and which new files appear.
class RenderQualityMusicTest : public QObject {
    Q_OBJECT
private slots:
    void options_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message"); // empty: the output is written
        // Exit codes in these rows are 0 when the output is written, 2 for a refused command line,
        // 3 for a music file that cannot be used and 4 when the output would overwrite an input.
        QTest::newRow("crf 23") << QStringList {"--crf", "23"} << "pan.mp4" << 0 << "";
        QTest::newRow("crf 0, lossless") << QStringList {"--crf=0"} << "pan.mp4" << 0 << "";
        QTest::newRow("crf 51") << QStringList {"--crf", "51"} << "pan.mp4" << 0 << "";
        // 52 is one past the top of the range. Messages are matched as substrings, so rows such as
        // crf -1 give only a tail.
        QTest::newRow("crf 52") << QStringList {"--crf", "52"} << "pan.mp4" << 2
                                << "the quality (--crf) must be a whole number from 0 (best) to 51, not 52";
        QTest::newRow("crf -1") << QStringList {"--crf", "-1"} << "pan.mp4" << 2 << "from 0 (best) to 51, not -1";
        QTest::newRow("crf as text") << QStringList {"--crf", "high"} << "pan.mp4" << 2
                                     << "--crf must be a whole number from 0 to 51, not 'high'";
        // A fraction is refused as not whole, and the text is quoted as it was given.
        QTest::newRow("crf 18.5") << QStringList {"--crf=18.5"} << "pan.mp4" << 2 << "not '18.5'";
        QTest::newRow("crf without value") << QStringList {"--crf"} << "pan.mp4" << 2 << "--crf needs a value";
        QTest::newRow("crf with a gif") << QStringList {"--crf", "18"} << "pan.gif" << 2
                                        << "a quality (--crf) applies only to a video (.mp4, .mkv, .webm, .mov)";
        QTest::newRow("music") << QStringList {"--audio", "music.wav"} << "pan.mp4" << 0 << "";
        QTest::newRow("music with a gif")
            << QStringList {"--audio", "music.wav"} << "pan.gif" << 2 << "music (--audio) goes only into a video (.mp4, .mkv, .webm, .mov)";
        QTest::newRow("music that is text") << QStringList {"--audio", "notes.txt"} << "pan.mp4" << 3
                                            << "cannot use the music file notes.txt: it is no sound file that can be read (FFmpeg: Invalid data";
        QTest::newRow("music missing") << QStringList {"--audio", "absent.mp3"} << "pan.mp4" << 3
                                       << "cannot use the music file absent.mp3: No such file";
        // The output names the file already passed as the music, so the run must fail with 4 and
        // add nothing.
        QTest::newRow("music is the output")
            << QStringList {"--audio", "music.mp4"} << "music.mp4" << 4 << "would overwrite music.mp4";
    }
    void options()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, output);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        ExportFixture f;
        QVERIFY(WriteFile(f.Dir.filePath("nodes.txt"), ExportFixture::ShortPan));
        QVERIFY(WriteFile(f.Dir.filePath("notes.txt"), "not a sound\n"));
        // Half a second of silence, made by ffmpeg's own source.
        RunTool("ffmpeg",
            {"-v", "error", "-f", "lavfi", "-i", "anullsrc=r=44100:cl=mono", "-t", "0.5", f.Dir.filePath("music.wav")});
        QVERIFY(QFile::exists(f.Dir.filePath("music.wav")));
        // music.mp4 holds the WAV's bytes under a video name, so the last row can pass one file as
        // both music and output.
        QVERIFY(QFile::copy(f.Dir.filePath("music.wav"), f.Dir.filePath("music.mp4")));
        // Entries present before the run, hidden ones included; only names not among them count as
        // written afterwards.
        const QStringList inputs = QDir(f.Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const RenderRun run = RunRender(f.Dir.path(), QStringList {"picture.png", "nodes.txt", output, "-q"} + options);
        QVERIFY2(run.ExitCode == exitCode, qPrintable(run.Err));
        // Any text contains an empty message, so rows that expect a written output check only the
        // exit code here.
        QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
        QStringList written = QDir(f.Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& input : inputs)
            written.removeAll(input);
        // A success must add exactly the output file and a refusal nothing. In the overwrite row
        // music.mp4 is already an input, so it is not counted as new.
        QCOMPARE(written, message.isEmpty() ? QStringList {output} : QStringList {});
    }
};

QTEST_GUILESS_MAIN(RenderQualityMusicTest)
#include "test_render_quality_music.moc"
