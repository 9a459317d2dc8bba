// The node list's files in the window, on the offscreen platform: the two
// actions as window shortcuts and context menu entries, opening through the
// dialog (the list replaced, or a message saying why not, with the same words
// a paste gets), saving and opening back; and the cut notice beside Check1.
#include "ViewFixture.h"

#include "form/ListFile.h"
#include "view/NodeListEdit.h"
#include "view/NodeListFiles.h"
#include "view/TextBoxView.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>

using namespace lumivex;
using namespace lumivex::testing;

namespace {

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write a fixture file");
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The dialog an action opened, or null; those closed before are gone.
QFileDialog* Dialog(ViewFixture& f, const char* name)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return f.Window->findChild<QFileDialog*>(QString::fromLatin1(name));
}

// Picks `file` in the dialog `action` opens, as a user would.
bool Choose(ViewFixture& f, const char* action, const char* dialogName, const QString& file)
{
    f.Window->findChild<QAction*>(QString::fromLatin1(action))->trigger();
    QFileDialog* dialog = Dialog(f, dialogName);
    if (!dialog || !dialog->isVisible())
        return false;
    dialog->selectFile(file);
    static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own, as its button calls it
    return true;
}

QString Message(ViewFixture& f)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto* box = f.Window->findChild<QMessageBox*>(QStringLiteral("NodeListFileMessage"));
    return box ? box->text() : QString();
}

} // namespace

class NodeListFilesTest : public QObject {
    Q_OBJECT
private slots:
    void actionsAreShortcutsAndMenuEntries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("open") << "OpenNodeList" << "打开节点列表…" << QKeySequence("Ctrl+O") << "OpenNodeListDialog";
        QTest::newRow("save") << "SaveNodeList" << "保存节点列表…" << QKeySequence("Ctrl+S") << "SaveNodeListDialog";
    }
    void actionsAreShortcutsAndMenuEntries()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QKeySequence, key);
        QFETCH(QString, dialog);
        ViewFixture f;
        auto* action = f.Window->findChild<QAction*>(name);
        QVERIFY(action);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->shortcut(), key);
        QCOMPARE(action->shortcutContext(), Qt::WindowShortcut);
        QVERIFY(f.Window->actions().contains(action));

        auto* edit = f.Get<NodeListEdit>("Text1");
        std::unique_ptr<QMenu> menu(edit->MakeContextMenu());
        QVERIFY(menu->actions().contains(action));
        // The editing entries stay, before ours.
        QVERIFY(menu->actions().size() > 3);
        QVERIFY(menu->actions().indexOf(action) > 2);

        // The key, pressed in the node list, opens the dialog at the folder
        // the file list shows.
        f.Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.Window.get()));
        edit->setFocus();
        QTest::keyClick(edit, key[0].key(), key[0].keyboardModifiers());
        QFileDialog* shown = Dialog(f, dialog.toLatin1().constData());
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        QCOMPARE(QDir(shown->directory()).canonicalPath(), QString::fromStdString(f.Path()));
        // Typing into the list is untouched by the key.
        QCOMPARE(edit->toPlainText(), QString());
        shown->reject();
    }

    // A file picked in the open dialog replaces the whole list, as the list
    // holds it (CR LF), or is refused with a message and the list stays.
    void openReplacesTheListOrSaysWhyNot_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("list"); // as the widget shows it
        QTest::addColumn<QString>("message"); // empty: opened
        QTest::newRow("LF lines") << QByteArray("0,0,3\n-900,-450,5,2\n") << "0,0,3\n-900,-450,5,2\n" << "";
        QTest::newRow("an empty file empties the list") << QByteArray() << "" << "";
        QTest::newRow("zero bytes") << QByteArray("0,0,3\0", 6) << "1,1,1\n"
                                    << "“%1”不是文本文件：第6字节是零字节，所以没有打开。";
        QTest::newRow("not UTF-8") << QByteArray("\xB9\xFD") << "1,1,1\n"
                                   << "“%1”不是UTF-8文本：第1字节起不是有效的UTF-8字符，所以没有打开。";
        // Opening is no paste: a list saved here opens again, whatever its
        // length, up to as many lines as playback counts.
        QTest::newRow("more lines than a paste takes") << QByteArray("0,0,3\n").repeated(1003)
                                                       << QString("0,0,3\n").repeated(1003) << "";
        QTest::newRow("as many lines as playback counts, ended by a line break")
            << QByteArray("0,0,3\r\n").repeated(32767) << QString("0,0,3\n").repeated(32767) << "";
        QTest::newRow("more lines than playback counts")
            << QByteArray("0,0,3\n").repeated(32768) << "1,1,1\n"
            << "“%1”有32768行，节点列表最多32767行，所以没有打开。";
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFE" "0\0,\0", 6) << "1,1,1\n"
                                << "“%1”是UTF-16文本，节点列表须是UTF-8文本，所以没有打开。请在编辑器中另存为UTF-8。";
    }
    void openReplacesTheListOrSaysWhyNot()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, list);
        QFETCH(QString, message);
        ViewFixture f;
        const QString file = QDir(f.Directory.path()).filePath(QStringLiteral("列表.txt"));
        WriteBytes(file, bytes);
        f.Window->Form().Text1Change("1,1,1\r\n");

        QVERIFY(Choose(f, "OpenNodeList", "OpenNodeListDialog", file));

        QCOMPARE(f.Get<QPlainTextEdit>("Text1")->toPlainText(), list);
        QCOMPARE(f.C().Text1.Text(), ToModelText(list));
        if (message.contains("%1"))
            message = message.arg(QDir(f.Directory.path()).filePath("列表.txt"));
        QCOMPARE(Message(f), message);
    }

    // The box's limits refuse a file with the words they refuse a paste over
    // the whole list with.
    void fileAndPasteAreRefusedAlike_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a long line") << QByteArray("0,0,3\n" + QByteArray(5000, '9') + "\n");
        QByteArray text;
        for (int i = 0; i < 600; ++i)
            text += QByteArray(2000, '1') + '\n';
        QTest::newRow("a long text") << text;
    }
    void fileAndPasteAreRefusedAlike()
    {
        QFETCH(QByteArray, bytes);
        ViewFixture f;
        auto* edit = f.Get<NodeListEdit>("Text1");
        f.Window->Form().Text1Change("0,0,3\r\n");
        edit->selectAll();
        const QString pasted = edit->Refusal(QString::fromUtf8(bytes));
        const ListFileText read = CheckListFileBytes(std::string_view(bytes.constData(), bytes.size()));
        QVERIFY(!pasted.isEmpty());
        QVERIFY(read.Refusal.has_value());
        QCOMPARE(ListFileMessage(*read.Refusal, "x"), pasted);
    }

    // What is saved through the dialog is the list's bytes, and opening it
    // brings back the same list.
    void saveThenOpenThroughTheWindow()
    {
        ViewFixture f;
        const std::string list = "0,0,3\r\n-900,-450,5,2.5\r\n\r\n-1800,0,10 终点";
        f.Window->Form().Text1Change(list);
        const QString file = QDir(f.Directory.path()).filePath(QStringLiteral("pan"));

        QVERIFY(Choose(f, "SaveNodeList", "SaveNodeListDialog", file));
        // The dialog gives the name its ending.
        QCOMPARE(ReadBytes(file + ".txt"), QByteArray::fromStdString(list));
        QCOMPARE(Message(f), QString());

        f.Window->Form().Text1Change("");
        QVERIFY(Choose(f, "OpenNodeList", "OpenNodeListDialog", file + ".txt"));
        QCOMPARE(f.C().Text1.Text(), list);
        QCOMPARE(f.Get<QPlainTextEdit>("Text1")->toPlainText(), ToWidgetText(list));
    }

    // A save that fails says why; nothing else changes.
    void failedSaveSaysWhy()
    {
        ViewFixture f;
        f.Window->Form().Text1Change("0,0,3\r\n");
        auto* files = f.Window->findChild<NodeListFiles*>();
        QVERIFY(files);
        const QString folder = QDir(f.Directory.path()).filePath(QStringLiteral("album"));
        files->Save(folder);
        QVERIFY2(Message(f).startsWith("无法保存“" + folder + "”："), qPrintable(Message(f)));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(f.C().Text1.Text(), std::string("0,0,3\r\n"));
    }

    // "设置", a paste and opening a file are one undo step each: Ctrl+Z
    // brings the list back as it was, in the box and in the model.
    void eachEditIsOneUndoStep_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("times"); // the same edit made in a row, undone as many times
        QTest::newRow("设置") << "set" << 1;
        QTest::newRow("设置 twice: two steps") << "set" << 2;
        QTest::newRow("a paste") << "paste" << 1;
        QTest::newRow("opening a file") << "open" << 1;
    }
    void eachEditIsOneUndoStep()
    {
        QFETCH(QString, edit);
        QFETCH(int, times);
        ViewFixture f;
        auto* box = f.Get<NodeListEdit>("Text1");
        const QString file = QDir(f.Directory.path()).filePath(QStringLiteral("list.txt"));
        WriteBytes(file, "7,7,7\n8,8,8\n");
        QTest::keyClicks(box, "1,1,1");
        const std::string before = f.C().Text1.Text();
        QCOMPARE(before, std::string("1,1,1"));
        std::vector<std::string> steps {before};
        for (int i = 0; i < times; ++i) {
            if (edit == "set") {
                f.Window->Form().Command3Click();
            } else if (edit == "paste") {
                box->moveCursor(QTextCursor::End);
                QGuiApplication::clipboard()->setText("\n5,5,5");
                box->paste();
            } else {
                QVERIFY(Choose(f, "OpenNodeList", "OpenNodeListDialog", file));
            }
            QVERIFY(f.C().Text1.Text() != steps.back());
            steps.push_back(f.C().Text1.Text());
        }
        for (int i = times; i > 0; --i) {
            QCOMPARE(f.C().Text1.Text(), steps[static_cast<std::size_t>(i)]);
            box->undo();
            QCOMPARE(f.C().Text1.Text(), steps[static_cast<std::size_t>(i - 1)]);
            QCOMPARE(box->toPlainText(), ToWidgetText(steps[static_cast<std::size_t>(i - 1)]));
        }
    }

    // The loaded picture is never replaced by a save, by any of its names;
    // another file is.
    void saveNeverReplacesTheLoadedPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("its own name") << "scene.png" << true;
        QTest::newRow("a link to it") << "link.png" << true;
        QTest::newRow("another file") << "other.txt" << false;
    }
    void saveNeverReplacesTheLoadedPicture()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        ViewFixture f;
        const QDir root(f.Directory.path());
        QVERIFY(QFile::link(root.filePath("scene.png"), root.filePath("link.png")));
        WriteBytes(root.filePath("other.txt"), "old");
        f.Window->Form().File1Click("scene.png");
        QTRY_VERIFY(!f.Window->Form().LoadPending());
        QVERIFY(f.C().Picture2.GetPicture());
        const QByteArray picture = ReadBytes(root.filePath("scene.png"));
        f.Window->Form().Text1Change("0,0,3\r\n");

        f.Window->findChild<NodeListFiles*>()->Save(root.filePath(name));

        QCOMPARE(ReadBytes(root.filePath("scene.png")), picture);
        if (refused) {
            QVERIFY2(Message(f).startsWith("不能把节点列表保存到“" + root.filePath(name) + "”"), qPrintable(Message(f)));
            QVERIFY(Message(f).contains("scene.png"));
        } else {
            QCOMPARE(Message(f), QString());
            QCOMPARE(ReadBytes(root.filePath(name)), QByteArray("0,0,3\r\n"));
        }
    }

    // The cut notice shows beside Check1 while the model says so, in space
    // no other control takes, with its words whole.
    void cutNoticeStandsInFreeSpace()
    {
        ViewFixture f;
        QImage large(3000, 2000, QImage::Format_RGB32);
        large.fill(Qt::darkGreen);
        QVERIFY(large.save(QDir(f.Directory.path()).filePath("large.png")));
        auto* notice = f.Get<QLabel>("Label6");
        QVERIFY(notice);
        QVERIFY(!notice->isVisible());

        f.Window->Form().File1Click("large.png");
        QTRY_VERIFY(!f.Window->Form().LoadPending());
        QVERIFY(f.C().Label6.Visible());
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QStringLiteral("图像只显示了左上部分：勾选此项并重新装载可显示全图"));
        const QRect place = notice->geometry();
        for (QWidget* other : f.Window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (other != notice && other->isVisible())
                QVERIFY2(!other->geometry().intersects(place), qPrintable(other->objectName()));
        }
        QVERIFY(QRect(QPoint(), f.Window->size()).contains(place));
        // Every word fits: the text laid out at the label's width is no
        // taller than the label.
        QVERIFY(notice->heightForWidth(place.width()) <= place.height());

        f.Window->Form().File1Click("scene.png");
        QTRY_VERIFY(!f.Window->Form().LoadPending());
        QVERIFY(!f.C().Label6.Visible());
        QVERIFY(!notice->isVisible());
    }
};

QTEST_MAIN(NodeListFilesTest)
#include "test_view_node_list_files.moc"
