// The window without a mouse and from outside: the Tab order, keys that
// stand for clicks, a picture dropped on the frame, and the file lists
// following their folder on disk.
#include "ViewFixture.h"

#include "view/FileChooserView.h"
#include "view/FrameView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileSystemWatcher>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace lumivex;
using namespace lumivex::testing;

namespace {

// Gives the item texts in the list's own order, so a comparison also checks the order the list
// shows.
QStringList Names(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// Gives the text of the only selected item; with none or several selected it gives an empty
// string, so a comparison with a file name fails in both cases.
QString Selected(const QListWidget* list)
{
    const auto items = list->selectedItems();
    return items.size() == 1 ? items.front()->text() : QString();
}

// Sends a drop of `data` at the frame's centre; tells whether it was taken.
bool Drop(FrameView* frame, QMimeData& data)
{
    const QPointF at = QRectF(frame->rect()).center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &enter);
    // As with a real drag, a frame that refuses the entry gets no drop, so refusing text or a
    // remote link shows at this step.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &drop);
    return drop.isAccepted();
}

} // namespace

class WindowInputTest : public QObject {
    Q_OBJECT
private slots:
    // Tab walks every control once, in the order of the list, and comes
    // back round; Shift+Tab walks it backwards. The frame size options are
    // one stop, the checked option, and the arrow keys pick among them.
    void tabVisitsEveryControlInOrder()
    {
        ViewFixture f;
        // Focus and key tests stop here if the window was never shown on screen.
        QVERIFY(f.Exposed);
        f.Window->activateWindow();
        // Keeps every name from TabOrder except those starting with Option other than
        // checkedOption; with Option4 checked, only Option4 stands for the group, at its place in
        // the list.
        const auto expectedWith = [&](const QString& checkedOption) {
            QStringList expected;
            for (const char* name : MainWindow::TabOrder()) {
                const QString each = QString::fromLatin1(name);
                if (each.startsWith(QStringLiteral("Option")) && each != checkedOption)
                    continue;
                expected << each;
            }
            return expected;
        };
        // Forward, it records the focused widget and then presses Tab; backward, it presses
        // Shift+Tab and then records. Starting from the first stop, the forward walk lists the
        // stops in order, and the backward walk lists them from the last to the first, which, once
        // reversed, matches the forward list.
        const auto walk = [](int steps, bool back) {
            QStringList seen;
            for (int i = 0; i < steps; ++i) {
                if (back)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
                seen << QApplication::focusWidget()->objectName();
                if (!back)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            return seen;
        };

        QStringList expected = expectedWith(QStringLiteral("Option4"));
        // The walk starts at Drive1, so Drive1 must be the first stop of TabOrder for the
        // comparison below to hold.
        f.Get<QWidget>("Drive1")->setFocus(Qt::TabFocusReason);
        // A control missing from the window fails here under its own name rather than as a
        // mismatch of whole lists.
        for (const QString& name : expected)
            QVERIFY2(f.Window->findChild<QWidget*>(name), qPrintable(name));
        QCOMPARE(walk(int(expected.size()), false), expected);
        // After as many Tabs as there are stops, focus has come round to the first stop again.
        QCOMPARE(QApplication::focusWidget()->objectName(), expected.front());
        QStringList backward = walk(int(expected.size()), true);
        std::reverse(backward.begin(), backward.end());
        QCOMPARE(backward, expected);

        // Left from the checked option picks the one beside it, as a click does.
        f.Get<QWidget>("Option4")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Option3"));
        // The arrow key checks the option itself, and the frame takes the height that option
        // gives, as a click would.
        QVERIFY(f.C().Option3.Value());
        QCOMPARE(f.C().Picture1.Height(), 4860.0f);
        // With Option3 now checked, Option3 holds the group's one stop in the Tab order.
        expected = expectedWith(QStringLiteral("Option3"));
        f.Get<QWidget>("Drive1")->setFocus(Qt::TabFocusReason);
        QCOMPARE(walk(int(expected.size()), false), expected);
    }

    void tabLeavesTheNodeList()
    {
        ViewFixture f;
        QVERIFY(f.Exposed);
        auto* text = f.Get<QPlainTextEdit>("Text1");
        text->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(text, QStringLiteral("0,0,3"));
        // Tab leaves the box and moves focus on instead of typing a tab, so the text stays exactly
        // as keyed.
        QTest::keyClick(text, Qt::Key_Tab);
        QCOMPARE(f.C().Text1.Text(), std::string("0,0,3"));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Command3"));
    }

    // Space presses the focused button: each button's own effect shows.
    void spacePressesTheFocusedButton()
    {
        ViewFixture f;
        QVERIFY(f.Exposed);
        auto* help = f.Get<QAbstractButton>("Command5");
        help->setFocus(Qt::TabFocusReason);
        QTest::keyClick(help, Qt::Key_Space);
        // Space on the help button counts one help request on the fixture's desktop.
        QCOMPARE(f.Desktop.HelpRequests, 1);
        auto* set = f.Get<QAbstractButton>("Command3");
        set->setFocus(Qt::TabFocusReason);
        QTest::keyClick(set, Qt::Key_Space);
        // Command3's effect shows as the line it writes into Text1, ending in a carriage return
        // and a line feed.
        QCOMPARE(f.C().Text1.Text(), std::string("0,-6480,3\r\n"));
        auto* whole = f.Get<QAbstractButton>("Check1");
        whole->setFocus(Qt::TabFocusReason);
        QTest::keyClick(whole, Qt::Key_Space);
        QVERIFY(f.C().Check1.Value());
        // StrongFocus lets each of these controls take focus both by Tab and by a click.
        for (const char* name : {"Command1", "Command2", "Command3", "Command4", "Command5", "Command6", "Check1"})
            QVERIFY2(f.Get<QWidget>(name)->focusPolicy() == Qt::StrongFocus, name);
    }

    void f1OpensTheHelp()
    {
        ViewFixture f;
        QVERIFY(f.Exposed);
        f.Window->activateWindow();
        QTest::keyClick(f.Get<QWidget>("Text1"), Qt::Key_F1);
        QCOMPARE(f.Desktop.HelpRequests, 1);
    }

    void returnOrSpaceOnAFileLoadsIt_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void returnOrSpaceOnAFileLoadsIt()
    {
        QFETCH(int, key);
        ViewFixture f;
        auto* files = f.Get<QListWidget>("File1");
        files->setFocus(Qt::TabFocusReason);
        QTest::keyClick(files, Qt::Key_Down); // to the first file, without loading it
        QVERIFY(!f.C().Picture2.GetPicture());
        QTest::keyClick(files, Qt::Key(key));
        // After the fixed prefix, the caption names the loaded file by its full path.
        QCOMPARE(f.C().Form1.Caption(), "已装载文件：" + f.Path() + "/scene.png");
        QVERIFY(f.C().Picture2.GetPicture());
    }

    void droppedPictureLoadsAsIfPicked()
    {
        ViewFixture f;
        const std::string album = f.Path() + "/album";
        // The copy sits in the album folder, so the drop comes from a folder other than the one
        // the lists show.
        std::filesystem::copy_file(f.Path() + "/scene.png", album + "/dropped.png");
        auto* frame = f.Get<FrameView>("Picture1");

        // Plain text and an https link are both refused, and neither loads anything.
        QMimeData text;
        text.setText(QStringLiteral("0,0,3"));
        QVERIFY(!Drop(frame, text));
        QMimeData remote;
        remote.setUrls({QUrl(QStringLiteral("https://example.invalid/a.png"))});
        QVERIFY(!Drop(frame, remote));
        QVERIFY(!f.C().Picture2.GetPicture());

        QMimeData file;
        file.setUrls({QUrl::fromLocalFile(QString::fromStdString(album + "/dropped.png"))});
        // A local file is taken and loaded as a pick would load it: the folder list moves to its
        // folder and the file list selects it.
        QVERIFY(Drop(frame, file));
        QCOMPARE(f.C().Form1.Caption(), "已装载文件：" + album + "/dropped.png");
        QCOMPARE(f.C().Dir1.Path(), album);
        QCOMPARE(Selected(f.Get<QListWidget>("File1")), QStringLiteral("dropped.png"));
        QVERIFY(f.C().Picture2.GetPicture());
    }

    // A file copied in shows, a removed one goes; the picked file stays
    // selected and the list keeps its place.
    void fileListFollowsItsFolder()
    {
        ViewFixture f;
        auto* files = f.Get<QListWidget>("File1");
        // The watcher is found by type; at start it watches only the fixture's folder.
        const auto* watcher = f.Window->findChild<QFileSystemWatcher*>();
        QVERIFY(watcher);
        QCOMPARE(watcher->directories(), QStringList {QString::fromStdString(f.Path())});
        f.Window->Form().OpenPicture(f.Path() + "/scene.png");
        QCOMPARE(Selected(files), QStringLiteral("scene.png"));
        // Kept to show below that refreshing the lists does not load the picture again.
        const auto picture = f.C().Picture2.GetPicture();

        std::filesystem::copy_file(f.Path() + "/scene.png", f.Path() + "/added.png");
        // The refresh is called directly, so the test does not wait on the file system's notice
        // reaching the watcher.
        f.Window->Form().FolderChanged(f.Path());
        // The new file shows, listed before scene.png, and scene.png stays the one selected.
        QCOMPARE(Names(files), (QStringList {QStringLiteral("added.png"), QStringLiteral("scene.png")}));
        QCOMPARE(Selected(files), QStringLiteral("scene.png"));

        std::filesystem::remove(f.Path() + "/added.png");
        std::filesystem::create_directory(f.Path() + "/new folder");
        f.Window->Form().FolderChanged(f.Path());
        QCOMPARE(Names(files), QStringList {QStringLiteral("scene.png")});
        QCOMPARE(Selected(files), QStringLiteral("scene.png"));
        // The new folder shows as the last entry of the directory list, not in the file list.
        QVERIFY(Names(f.Get<QListWidget>("Dir1")).last().endsWith(QStringLiteral("new folder")));
        QCOMPARE(f.C().Picture2.GetPicture(), picture);

        // The watch follows the directory picked.
        f.Window->Form().PickDirectory(f.Path() + "/album");
        QCOMPARE(watcher->directories(), QStringList {QString::fromStdString(f.Path() + "/album")});
    }

    // The wheel over the frame zooms about the pointer and the zoom box
    // shows it; a value typed into the box zooms about the frame's centre.
    void wheelAndZoomBox()
    {
        ViewFixture f;
        QVERIFY(f.Exposed);
        auto* frame = f.Get<FrameView>("Picture1");
        auto* box = f.Get<QSpinBox>("ZoomBox");
        QVERIFY(frame && box);
        // The box shows the zoom in percent, starting at 100.
        QCOMPARE(box->value(), 100);
        const QPointF at(100, 80);
        // Sends an angle delta with no pixel delta at the point at, as a plain wheel does.
        const auto wheel = [&](QPoint angle) {
            QWheelEvent event(
                at, frame->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(frame, &event);
        };
        wheel(QPoint(0, 120));
        // One notch of 120 raises the zoom's power of two by 120/480 = 0.25, to about 1.189, which
        // the box rounds to 119 percent.
        QVERIFY(std::fabs(f.C().Picture2.Zoom() - std::pow(2.0, 0.25)) < 1e-12);
        QCOMPARE(box->value(), 119);
        wheel(QPoint(0, 30)); // a touchpad's quarter notch
        // A further 30 adds 30/480 = 0.0625, for 2^0.3125, about 1.242, shown as 124.
        QVERIFY(std::fabs(f.C().Picture2.Zoom() - std::pow(2.0, 0.3125)) < 1e-12);
        QCOMPARE(box->value(), 124);

        const float left = f.C().Picture2.Left();
        box->setFocus(Qt::TabFocusReason);
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("250"));
        QTest::keyClick(box, Qt::Key_Return);
        // The typed 250 percent becomes a zoom of exactly 2.5, and Left keeps the value it had
        // before the typing.
        QCOMPARE(f.C().Picture2.Zoom(), 2.5);
        QCOMPARE(f.C().Picture2.Left(), left);
        QCOMPARE(box->value(), 250);
    }
};

QTEST_MAIN(WindowInputTest)
#include "test_window_input.moc"
