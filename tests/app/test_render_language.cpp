// lumivex-render speaks English in every locale: its own messages, the
// export's faults (written once, in Chinese, and read from the program's
// English catalogue) and the early end of a pan read exactly the same under
// C, English, Chinese and other locales, as they always read under C.
#include "RenderRun.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace lumivex::testing;

namespace {

// In `locale`, as LANG gives it, with no other locale variable set.
RenderRun Render(const QString& dir, const QStringList& args, const QString& locale)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), locale);
    return RunRender(dir, args, env);
}

} // namespace

class RenderLanguageTest : public QObject {
    Q_OBJECT
private slots:
    void sameEnglishInEveryLocale_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char* locale : {"C", "POSIX", "C.UTF-8", "en_US.UTF-8", "zh_CN.UTF-8", "fr_FR.UTF-8"})
            QTest::newRow(locale) << QString::fromLatin1(locale);
    }
    void sameEnglishInEveryLocale()
    {
        QFETCH(QString, locale);
        QTemporaryDir dir;
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        QVERIFY(picture.save(dir.filePath("picture.png")));
        QVERIFY(WriteFile(dir.filePath("speed0.txt"), "0,0,0\n-150,0,3\n"));
        QVERIFY(WriteFile(dir.filePath("s2.txt"), "0,0,3\n-15,0,0\n-30,0,3\n"));
        QVERIFY(WriteFile(dir.filePath("zoom.txt"), "0,0,3\n-150,0,3,99\n"));
        struct Case {
            QStringList Args;
            int ExitCode;
            QString LastLine; // of stderr
        };
        // The node's fault is told by its line, counted from 1.
        const Case cases[] = {
            {{"absent.png", "speed0.txt", "pan.gif"}, 3, "lumivex-render: picture not found: absent.png"},
            {{"picture.png", "speed0.txt", "pan.gif", "--crf", "20"}, 2,
                "lumivex-render: a quality (--crf) applies only to a video (.mp4, .mkv, .webm, .mov), not to pan.gif"},
            {{"picture.png", "speed0.txt", "pan.gif", "--fps", "60"}, 2,
                "lumivex-render: a GIF runs at 50 frames per second at most, not 60 (GIF delays are whole hundredths "
                "of a second); choose a lower --fps or MP4"},
            {{"picture.png", "speed0.txt", "pan.avi"}, 2,
                "lumivex-render: cannot tell the output format from pan.avi (use a name ending in .mp4, .mkv, .webm, .mov "
                "or .gif, or a folder for a PNG sequence)"},
            {{"-q", "picture.png", "speed0.txt", "pan.gif"}, 3,
                "lumivex-render: faulty node list: line 1: the speed (the third field) gives no timer interval (use 1 "
                "to 10)"},
            {{"-q", "picture.png", "s2.txt", "pan.gif"}, 5,
                "lumivex-render: the pan ends early, as playback in the window does: line 2: the speed (the third "
                "field) gives no timer interval (use 1 to 10)"},
            {{"-q", "picture.png", "zoom.txt", "pan.gif"}, 3,
                "lumivex-render: faulty node list: line 2: the zoom (the fourth field) is no factor from 0.0625 to 16"},
        };
        for (const Case& c : cases) {
            const RenderRun run = Render(dir.path(), c.Args, locale);
            QCOMPARE(run.ExitCode, c.ExitCode);
            const QStringList lines = run.Err.split('\n', Qt::SkipEmptyParts);
            QVERIFY2(!lines.isEmpty(), qPrintable(c.Args.join(' ')));
            QCOMPARE(lines.last(), c.LastLine);
            QVERIFY2(!run.Err.contains(QRegularExpression("[\\x{4e00}-\\x{9fff}]")), qPrintable(run.Err));
        }
    }
};

QTEST_GUILESS_MAIN(RenderLanguageTest)
#include "test_render_language.moc"
