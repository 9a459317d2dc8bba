// What the window needs around its widgets: line breaks between the controls
// and the text widget, the help document, exit, containment of exceptions in
// event handling, the timer's clock, fonts, the vertical label and the
// compiled-in pictures.
#include "controls/Timer.h"
#include "resources/Resources.h"
#include "view/Fonts.h"
#include "view/GuardedApplication.h"
#include "view/HelpWindow.h"
#include "view/QtDesktopServices.h"
#include "view/TextBoxView.h"
#include "view/TimerClock.h"
#include "view/VerticalLabel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextBrowser>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace lumivex;

namespace {

class ThrowingObject : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("thrown while handling an event");
        return QObject::event(event);
    }
};

// Writes a minimal HTML body, so the path exists as a regular file that the help lookup can
// accept, and hands the path back unchanged.
QString Touch(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("<html></html>");
    return path;
}

// A failed open makes QVERIFY record the failure and return from this helper only; the calling
// test carries on after it.
void WriteFile(const QString& path, const char* text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

class ViewServicesTest : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs the model's bytes with the text the widget must show. Every CR LF, lone CR
    // and lone LF counts as one break, so "a\r\r\nb" is a CR followed by a CR LF, which gives
    // "a\n\nb".
    void lineBreaksForTheWidget_data()
    {
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QString>("widget");
        QTest::newRow("CR LF") << QByteArray("1,2,3\r\n4,5,6\r\n") << QStringLiteral("1,2,3\n4,5,6\n");
        QTest::newRow("lone CR") << QByteArray("1,2,3\r4,5,6") << QStringLiteral("1,2,3\n4,5,6");
        QTest::newRow("LF") << QByteArray("1,2,3\n4,5,6") << QStringLiteral("1,2,3\n4,5,6");
        QTest::newRow("CR CR LF is two breaks") << QByteArray("a\r\r\nb") << QStringLiteral("a\n\nb");
        QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringLiteral("a\n\nb");
        QTest::newRow("UTF-8 kept") << QByteArray("节点\r\n") << QStringLiteral("节点\n");
    }

    void lineBreaksForTheWidget()
    {
        QFETCH(QByteArray, model);
        QFETCH(QString, widget);
        QCOMPARE(ToWidgetText(model.toStdString()), widget);
    }

    // The other direction: each LF becomes CR LF, so "\n\n" gives two CR LF pairs, and text with
    // no break passes through byte for byte.
    void lineBreaksForTheModel()
    {
        QCOMPARE(ToModelText(QStringLiteral("0,0,10\n-300,-150,10\n")), std::string("0,0,10\r\n-300,-150,10\r\n"));
        QCOMPARE(ToModelText(QStringLiteral("\n\n")), std::string("\r\n\r\n"));
        QCOMPARE(ToModelText(QStringLiteral("速度")), std::string("速度"));
    }

    // Position 5 in "abc\ndef" lies between 'd' and 'e'. Both "abc\r\ndef" and "abc\rdef" convert
    // to the text already shown, so the cursor stays put. The spy proves that none of the three
    // ShowText calls, not even the one that replaces the text, emits textChanged.
    void showingTheSameTextKeepsTheCursor()
    {
        QPlainTextEdit edit;
        edit.setPlainText(QStringLiteral("abc\ndef"));
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(5);
        edit.setTextCursor(cursor);
        QSignalSpy changes(&edit, &QPlainTextEdit::textChanged);

        ShowText(edit, "abc\r\ndef");
        QCOMPARE(edit.textCursor().position(), 5);
        ShowText(edit, "abc\rdef");
        QCOMPARE(edit.textCursor().position(), 5);
        ShowText(edit, "x\r\n");
        QCOMPARE(edit.toPlainText(), QStringLiteral("x\n"));
        QCOMPARE(changes.count(), 0); // shown, not typed
    }

    // The candidates are tried in order, and the first one that exists as a file wins, whatever
    // comes later in the list.
    void helpDocumentIsTheFirstCandidateThatExists()
    {
        QTemporaryDir root;
        QDir dir(root.path());
        for (const char* name : {"current", "installed", "build"})
            dir.mkdir(QString::fromLatin1(name));
        const auto at = [&](const char* folder) { return dir.filePath(QString::fromLatin1(folder) + "/说明.html"); };
        const std::vector<QString> candidates {at("current"), at("installed"), at("build")};

        // None of the three exists yet, so the result is an empty QString.
        QCOMPARE(FindHelpDocument(candidates), QString());
        Touch(at("build"));
        QCOMPARE(FindHelpDocument(candidates), at("build"));
        Touch(at("installed"));
        QCOMPARE(FindHelpDocument(candidates), at("installed"));
        // "current" comes first, but here it is a folder named like the document, so it is skipped
        // and "installed" still wins.
        dir.mkdir(QStringLiteral("current/说明.html")); // a directory is no document
        QCOMPARE(FindHelpDocument(candidates), at("installed"));
    }

    // F1 shows the help in the program's own window, titled with the
    // document's title; its own links are followed there, outside ones go
    // to the desktop.
    void helpShowsTheDocumentInItsOwnWindow()
    {
        QTemporaryDir root;
        const QDir dir(root.path());
        const QString document = dir.filePath(QStringLiteral("说明.html"));
        WriteFile(document,
            "<html><head><title>帮助 一</title></head><body><a href=\"#end\">end</a>"
            "<a href=\"other.html\">other</a><p style=\"margin-top:3000px\"><a name=\"end\">end</a></p></body></html>");
        WriteFile(dir.filePath(QStringLiteral("other.html")), "<html><head><title>帮助 二</title></head></html>");
        std::vector<QUrl> opened;
        // The opener records each URL it is given and reports success, so the test can see exactly
        // which links were sent to the desktop.
        QtDesktopServices desktop({document}, [] {}, [&](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        // No help window exists until the first OpenHelp call creates one.
        QVERIFY(!desktop.Help());
        desktop.OpenHelp();
        HelpWindow* help = desktop.Help();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->windowTitle(), QStringLiteral("帮助 一"));
        QTextBrowser& browser = help->Browser();
        QCOMPARE(browser.source(), QUrl::fromLocalFile(document));

        // All three outside schemes go to the opener, and the browser's source stays on the
        // document.
        const QList<QUrl> outside {QUrl(QStringLiteral("https://example.org/a")),
            QUrl(QStringLiteral("http://example.org/b")), QUrl(QStringLiteral("mailto:someone@example.org"))};
        for (const QUrl& link : outside)
            emit browser.anchorClicked(link);
        QCOMPARE(opened, std::vector<QUrl>(outside.begin(), outside.end()));
        QCOMPARE(browser.source(), QUrl::fromLocalFile(document));

        // The anchor sits below a 3000px top margin, so following "#end" has to scroll the view,
        // which is why the scroll value must be above zero.
        emit browser.anchorClicked(QUrl(QStringLiteral("#end")));
        QCOMPARE(browser.source().fragment(), QStringLiteral("end"));
        QVERIFY(browser.verticalScrollBar()->value() > 0);
        // The relative link resolves against the document's folder and stays in the browser. The
        // title follows the new page, and the opener count stays at 3.
        emit browser.anchorClicked(QUrl(QStringLiteral("other.html")));
        QCOMPARE(browser.source(), QUrl::fromLocalFile(dir.filePath(QStringLiteral("other.html"))));
        QCOMPARE(help->windowTitle(), QStringLiteral("帮助 二"));
        QCOMPARE(opened.size(), std::size_t(3));

        // F1 again brings the same window back to the help.
        help->close();
        // After close, OpenHelp hands back the same window pointer and shows the first document
        // again, which puts its title back.
        desktop.OpenHelp();
        QCOMPARE(desktop.Help(), help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->windowTitle(), QStringLiteral("帮助 一"));
    }

    void theRealHelpDocumentShowsItsTitle()
    {
        // This test needs the build tree given by LUMIVEX_TEST_BUILD_DIR to hold the real
        // document.
        QtDesktopServices desktop(HelpDocumentCandidates(QStringLiteral(LUMIVEX_TEST_BUILD_DIR)), [] {});
        desktop.OpenHelp();
        QVERIFY(desktop.Help());
        QCOMPARE(desktop.Help()->windowTitle(), QStringLiteral("Lumivex 使用说明"));
        QVERIFY(desktop.Help()->Browser().toPlainText().contains(QStringLiteral("开始")));
        desktop.Help()->close();
    }

    // A missing document: a message that names every place looked in, and
    // no help window.
    void missingHelpSaysWhereItLooked()
    {
        QTemporaryDir root;
        const QString installed = QDir(root.path()).filePath(QStringLiteral("usr/share/lumivex/说明.html"));
        const QString build = QDir(root.path()).filePath(QStringLiteral("build/share/lumivex/说明.html"));
        std::vector<QUrl> opened;
        QtDesktopServices desktop({installed, build}, [] {}, [&](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        // ignoreMessage both silences the warning and requires it: the test fails if OpenHelp
        // never logs it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no help document at"));
        desktop.OpenHelp();
        QMessageBox* box = nullptr;
        // OpenHelp returns nothing, so the message box is found among the top-level widgets by its
        // object name and visibility.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("HelpMissing") && widget->isVisible())
                box = qobject_cast<QMessageBox*>(widget);
        QVERIFY(box);
        QVERIFY2(box->text().contains(installed) && box->text().contains(build), qPrintable(box->text()));
        QVERIFY(!desktop.Help());
        QVERIFY(opened.empty());
        box->close();
    }

    void helpCandidatesAreTheInstalledDataAndOnlyInABuildTreeTheBuildCopy()
    {
        QTemporaryDir root;
        QDir dir(root.path());
        dir.mkpath(QStringLiteral("usr/bin"));
        dir.mkpath(QStringLiteral("build"));
        Touch(dir.filePath(QStringLiteral("build/CMakeCache.txt")));
        const QString installed = dir.filePath(QStringLiteral("usr/share/lumivex/说明.html"));
        const QString beside = dir.filePath(QStringLiteral("share/lumivex/说明.html"));
        const QString buildCopy = dir.filePath(QStringLiteral("build/share/lumivex/说明.html"));

        QCOMPARE(HelpDocumentCandidates(dir.filePath(QStringLiteral("usr/bin"))), std::vector<QString> {installed});
        QCOMPARE(
            HelpDocumentCandidates(dir.filePath(QStringLiteral("build"))), (std::vector<QString> {beside, buildCopy}));

        // A document in the current directory is never the program's own.
        const QString previous = QDir::currentPath();
        // The working directory is restored before the QCOMPARE, because a failing QCOMPARE
        // returns at once and would leave the process in the temporary folder for the tests that
        // follow.
        QDir::setCurrent(dir.filePath(QStringLiteral("usr/bin")));
        Touch(QDir::current().filePath(QStringLiteral("说明.html")));
        const QString found = FindHelpDocument(HelpDocumentCandidates(QDir::currentPath()));
        QDir::setCurrent(previous);
        QCOMPARE(found, QString());
    }

    void theBuildTreeHoldsTheHelpDocument()
    {
        const std::vector<QString> candidates = HelpDocumentCandidates(QStringLiteral(LUMIVEX_TEST_BUILD_DIR));
        QFile help(FindHelpDocument(candidates));
        QVERIFY(help.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(help.readAll()).contains(QStringLiteral("开始")));
    }

    void anExceptionEndsOnlyItsEvent()
    {
        // This check passes only because main builds a GuardedApplication instead of using
        // QTEST_MAIN.
        QVERIFY(dynamic_cast<GuardedApplication*>(QCoreApplication::instance()));
        ThrowingObject object;
        QEvent event(QEvent::User);
        // Each failure's reason reaches the log.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ended by a failure: thrown while handling an event$"));
        // The thrown event counts as not handled, so sendEvent returns false rather than letting
        // the exception out of the call.
        QVERIFY(!QCoreApplication::sendEvent(&object, &event));

        bool later = false;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ended by a failure: thrown from a timer$"));
        // The first single shot throws inside the event loop. The second one, queued after it,
        // must still run, which shows the loop outlives the failure.
        QTimer::singleShot(0, &object, [] { throw std::logic_error("thrown from a timer"); });
        QTimer::singleShot(0, &object, [&] { later = true; });
        QTRY_VERIFY(later); // the next event is handled as usual
    }

    void clockFollowsTheModelsTimer()
    {
        QObject owner;
        int ticks = 0;
        TimerClock clock(&owner, [&] { ++ticks; });
        Timer model(40);
        QTimer& timer = clock.Clock();
        QCOMPARE(timer.timerType(), Qt::PreciseTimer);

        // Sync copies the model's state onto the QTimer. The model starts disabled, so nothing is
        // armed even though its interval is 40.
        clock.Sync(model);
        QVERIFY(!timer.isActive());
        model.SetEnabled(true);
        clock.Sync(model);
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), 40);

        model.SetInterval(41); // a new interval while running arms again
        clock.Sync(model);
        QCOMPARE(timer.interval(), 41);

        model.SetEnabled(false);
        // A change made while disabled does not arm the timer. The next Sync after enabling picks
        // up 101.
        model.SetInterval(101); // while disabled: not armed
        clock.Sync(model);
        QVERIFY(!timer.isActive());
        model.SetEnabled(true);
        clock.Sync(model);
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), 101);

        // Emitting timeout directly fires the callback once without waiting 101 ms in real time.
        QVERIFY(QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection));
        QCOMPARE(ticks, 1);
    }

    void fontHasSimplifiedChineseGlyphs()
    {
        // The family list asks for WenQuanYi Micro Hei first. QFontInfo reports the family
        // actually resolved, which only has to be one of the simplified Chinese families, and
        // every character of the interface words must have a glyph in the font.
        const QFont font = InterfaceFont();
        QCOMPARE(font.families().front(), QStringLiteral("WenQuanYi Micro Hei"));
        QCOMPARE(font.pixelSize(), 12);
        const QFontInfo used(font);
        QVERIFY2(SimplifiedChineseFamilies().contains(used.family()), qPrintable(used.family()));
        const QFontMetrics metrics(font);
        for (const QChar c : QStringLiteral("开始退出设置常速帮助请选择一个图像画面尺寸移动节点速度列表"))
            QVERIFY(metrics.inFont(c));
    }

    void verticalLabelShowsOneCharacterPerLine()
    {
        VerticalLabel label;
        label.setFont(InterfaceFont());
        label.setText(QStringLiteral("移动节点速度列表"));
        // A 12px-wide label holding 8 characters, one per line, at 105px high.
        label.resize(12, 105);
        QImage image(label.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        label.render(&image);
        // Ink in each eighth of the height, and all of it within the width.
        const int cell = 105 / 8;
        for (int line = 0; line < 8; ++line) {
            int ink = 0;
            for (int y = line * cell + 1; y < (line + 1) * cell - 1; ++y)
                for (int x = 0; x < image.width(); ++x)
                    ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
            QVERIFY2(ink > 5, qPrintable(QStringLiteral("line %1: %2").arg(line).arg(ink)));
        }
    }

    void picturesAreCompiledIn()
    {
        // The title picture is 576×432. No pixel may be pure blue, more than 5000 must be pure
        // white, and the corner's blue must exceed its red by over 100.
        const QImage title = TitleImage();
        QCOMPARE(title.size(), QSize(576, 432));
        // The program's name in white on a blue ground unlike the holder's.
        int white = 0;
        for (int y = 0; y < title.height(); ++y)
            for (int x = 0; x < title.width(); ++x) {
                const QRgb pixel = title.pixel(x, y);
                QVERIFY(pixel != qRgb(0, 0, 255));
                white += pixel == qRgb(255, 255, 255) ? 1 : 0;
            }
        QVERIFY(white > 5000);
        QCOMPARE(qBlue(title.pixel(0, 0)) > qRed(title.pixel(0, 0)) + 100, true);

        // The 10×10 marker is checked pixel by pixel to be pure red throughout.
        const QImage marker = MarkerImage();
        QCOMPARE(marker.size(), QSize(10, 10));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                QCOMPARE(marker.pixel(x, y), qRgb(255, 0, 0));
        QVERIFY(!AppIcon().isNull());
    }
};

// main is written out by hand instead of using QTEST_MAIN so that the test process runs under a
// GuardedApplication.
int main(int argc, char* argv[])
{
    GuardedApplication app(argc, argv);
    ViewServicesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_view_services.moc"
