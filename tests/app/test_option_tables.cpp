// The option tables of both programs against what is read from them: the
// manual pages list exactly the table's options with the same names and
// values, the help shows every option and keeps to its width, and the
// shared parser takes both spellings of a value and refuses what it must.
#include "app/RenderOptions.h"
#include "app/WindowOptions.h"
#include "base/Failure.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace lumivex;

namespace {

// The entries of the manual page's OPTIONS section as the help names them:
// ".BR \-q \", \" \-\-quiet" gives "-q, --quiet".
QSet<QString> ManualOptions(const QString& page)
{
    QFile file(QStringLiteral(LUMIVEX_MAN_DIR "/") + page);
    // A page that cannot be opened gives an empty set, so the page test fails when it removes "--"
    // rather than crashing.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    QSet<QString> entries;
    bool inOptions = false;
    // The lines are walked by index so that a .TP line can read the tag on the line after it.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Every .SH heading resets the state: only the OPTIONS section counts, and the next
        // heading of any other name ends it.
        if (lines[i].startsWith(".SH"))
            inOptions = lines[i] == ".SH OPTIONS";
        // An entry is a .TP line and the tag on the line after it; a .TP that is the page's last
        // line has no tag and is passed over.
        if (!inOptions || lines[i] != ".TP" || i + 1 >= lines.size())
            continue;
        // A font macro's arguments stand side by side, quoted ones with
        // their spaces: .BI \-\-frame " WxH" is "--frame WxH".
        QString item;
        // Strips the leading macro name and its space, such as ".BR " or ".BI "; a tag line that
        // starts with no upper-case macro is kept whole.
        const QString arguments = QString(lines[i + 1]).remove(QRegularExpression("^\\.[A-Z]+ "));
        // Each match is either a quoted argument (group 1, without its quotes but with its spaces)
        // or a bare word (group 2). The pieces are joined with nothing between them, because the
        // font macros print their arguments side by side. For .BR \-q ", " \-\-quiet the pieces
        // are \-q, ", " and \-\-quiet, which join to \-q, \-\-quiet.
        auto it = QRegularExpression(QStringLiteral("\"([^\"]*)\"|(\\S+)")).globalMatch(arguments);
        while (it.hasNext()) {
            const auto match = it.next();
            item += match.hasCaptured(1) ? match.captured(1) : match.captured(2);
        }
        // Turns each escaped hyphen into a plain one and drops only the \fR and \fP font escapes,
        // so the example ends as "-q, --quiet". Any other escape stays in the entry, and that
        // entry would then not match the table.
        item.replace("\\-", "-").remove("\\fR").remove("\\fP");
        // Because this is a set, an option listed twice on the page counts once.
        entries.insert(item);
    }
    return entries;
}

// Gives each table row the name the help prints for it, built from its long name, short name and
// value placeholder. The result compares directly with ManualOptions and is what the help test
// searches the usage text for.
template <class Options> QSet<QString> TableOptions(std::span<const Option<Options>> table)
{
    QSet<QString> names;
    for (const auto& option : table)
        names.insert(QString::fromStdString(OptionNames(option.Long, option.Short, option.Value)));
    return names;
}

} // namespace

class OptionTablesTest : public QObject {
    Q_OBJECT
private slots:
    void manualPagesListTheTables()
    {
        // Beside the options, the pages list "--" and the window's PICTURE.
        QSet<QString> render = ManualOptions("lumivex-render.1");
        // QSet::remove returns whether the entry was there, so this also requires the page to list
        // "--". What is left must then equal the table's rows exactly, with nothing more and
        // nothing less.
        QVERIFY(render.remove("--"));
        QCOMPARE(render, TableOptions(RenderOptionRows()));
        QSet<QString> window = ManualOptions("lumivex.1");
        // Because of &&, a page without "--" fails before PICTURE is looked for; both must be
        // present.
        QVERIFY(window.remove("--") && window.remove("PICTURE"));
        QCOMPARE(window, TableOptions(WindowOptionRows()));
    }

    void helpShowsEveryOptionWithinItsWidth()
    {
        // Each pair holds one program's usage text and its table's names, so one loop checks both
        // programs.
        for (const auto& [usage, names] : {std::pair {RenderUsage(), TableOptions(RenderOptionRows())},
                 std::pair {WindowUsage(), TableOptions(WindowOptionRows())}}) {
            const QString help = QString::fromStdString(usage);
            for (const QString& name : names)
                QVERIFY2(help.contains("\n  " + name + " ") || help.contains("\n  " + name + "\n"), qPrintable(name));
            // The width is counted in QString units, which are UTF-16 code units, not display
            // columns.
            for (const QString& line : help.split('\n'))
                QVERIFY2(line.size() <= 100, qPrintable(line));
        }
    }

    // The numbers the help gives are the tables' own.
    void renderHelpReadsTheLimits()
    {
        const QString help = QString::fromStdString(RenderUsage());
        // Each phrase passes if it is found verbatim, or in the help with its whitespace runs
        // collapsed to single spaces. A phrase that the help wraps over two indented lines still
        // matches.
        for (const char* expected : {"320x240, 400x300, 576x324, 576x432 (default), 243x432, 432x432 or 344x430",
                 "1280x720, 1920x1080, 3840x2160 for 576x324",
                 "960x720, 1440x1080, 2880x2160 for the other landscape frames", "16 to 7680 pixels wide",
                 "fit 1238x1194", "1 to 120 (default 30; a GIF at most 50)",
                 "from 0 (best, largest file) to 51; default 18", "0.0625 to 16", "0 to 600000",
                 "read up to 8421119 bytes (32767 lines of 255 bytes)", "more than its 1 GiB",
                 "steps of 3 pixels instead of 1", "frame-00001.png, frame-00002.png"})
            QVERIFY2(help.contains(QString::fromUtf8(expected)) || help.simplified().contains(expected), expected);
    }

    // The columns are the parsed frame index, the frame rate, the audio path, and the three
    // positional arguments in order: picture, node list, output.
    void parses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("fps");
        QTest::addColumn<QString>("audio");
        QTest::addColumn<QStringList>("files");
        // Options stand between and after the positional arguments. 320x240 is the table's first
        // frame, index 0, and the audio path stays empty when none is given.
        QTest::newRow("values apart") << QStringList {"--frame", "320x240", "a", "--fps", "25", "b", "c"} << 0 << 25
                                      << "" << QStringList {"a", "b", "c"};
        // The --name=value form: "400X300" with a capital X gives index 1, and a joined value may
        // hold a space.
        QTest::newRow("values joined") << QStringList {"--frame=400X300", "--fps=60", "--audio=m p3", "a", "b", "c"}
                                       << 1 << 60 << "m p3" << QStringList {"a", "b", "c"};
        // Without --frame and --fps the defaults show: index 3 (576x432, the fourth frame in the
        // table) and 30 fps. "-m.mp3" is taken as --audio's value despite its dash, and a lone "-"
        // stays a positional argument.
        QTest::newRow("a value that starts with a dash")
            << QStringList {"--audio", "-m.mp3", "a", "-", "c"} << 3 << 30 << "-m.mp3" << QStringList {"a", "-", "c"};
        // After "--", arguments shaped like options fill the node list and output slots without
        // being parsed.
        QTest::newRow("after --, options are files")
            << QStringList {"a", "--", "--fps", "-q"} << 3 << 30 << "" << QStringList {"a", "--fps", "-q"};
    }
    void parses()
    {
        QFETCH(QStringList, args);
        QFETCH(int, preset);
        QFETCH(int, fps);
        QFETCH(QString, audio);
        QFETCH(QStringList, files);
        std::vector<std::string> list;
        for (const QString& arg : args)
            list.push_back(arg.toStdString());
        const RenderOptions options = ParseRenderOptions(list);
        QCOMPARE(options.Preset, preset);
        QCOMPARE(options.Settings.Fps, fps);
        QCOMPARE(QString::fromStdString(options.Settings.AudioPath), audio);
        // The extra parentheses stop the braced list's commas from splitting the QCOMPARE macro's
        // arguments.
        QCOMPARE((QStringList {QString::fromStdString(options.Picture), QString::fromStdString(options.Nodes),
                     QString::fromStdString(options.Output)}),
            files);
    }

    void refuses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // --fit takes no value, so when one is attached the whole argument is reported as unknown;
        // the value is not quietly dropped.
        QTest::newRow("a flag with a value") << QStringList {"--fit=yes", "a", "b", "c"} << "unknown option --fit=yes";
        QTest::newRow("a value missing") << QStringList {"a", "b", "c", "--fps"} << "--fps needs a value";
        QTest::newRow("a frame not in the table")
            << QStringList {"--frame", "640x480", "a", "b", "c"}
            << "--frame must be one of 320x240, 400x300, 576x324, 576x432, 243x432, 432x432, 344x430, not '640x480'";
        QTest::newRow("a rate out of range") << QStringList {"--fps", "121", "a", "b", "c"}
                                             << "--fps must be a rate from 1 to 120: a whole number, 23.976, 29.97, "
                                                "59.94 or a fraction such as 24000/1001, not '121'";
        // Option names are matched whole: --fpsx is not read as --fps.
        QTest::newRow("a prefix is no option") << QStringList {"--fpsx=3", "a", "b", "c"} << "unknown option --fpsx=3";
    }
    void refuses()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        std::vector<std::string> list;
        for (const QString& arg : args)
            list.push_back(arg.toStdString());
        // The parse must throw; if it returns normally, QFAIL is reached. The caught Failure must
        // be of the option kind and carry exactly the row's message.
        try {
            ParseRenderOptions(list);
            QFAIL("taken");
        } catch (const Failure& failure) {
            QCOMPARE(failure.Kind(), FailureKind::Option);
            QCOMPARE(QString::fromStdString(failure.what()), message);
        }
    }

    // Arguments are bytes: a name that is no UTF-8 comes through unchanged.
    void fileNamesStayBytes()
    {
        // The bytes 0xFF and 0xFE are not valid UTF-8. The name is passed and compared as
        // std::string, so any round trip through text would show up as a mismatch.
        const std::string name = "\xff\xfe.png";
        const RenderOptions options = ParseRenderOptions({name, "n.txt", "o.gif"});
        QCOMPARE(options.Picture, name);
    }
};

// No QApplication is made: these tests only read files and call the parser.
QTEST_APPLESS_MAIN(OptionTablesTest)
#include "test_option_tables.moc"
