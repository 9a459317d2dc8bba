// The story window end to end: pictures added, a shot edited in the (here
// stand-in) main window and its list taken back, shots reordered by a drop in
// the strip and a join set, every step undone and redone, the story saved and
// opened again, the whole story previewed and exported through the dialog.

#include "ViewFixture.h"
#include "story/StoryFile.h"
#include "view/StoryWindow.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace lumivex;

namespace {

QString SolidPicture(const QTemporaryDir& dir, const QString& name, QRgb colour)
{
    QImage image(700, 500, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

bool WaitFor(QSignalSpy& spy)
{
    return spy.size() > 0 || spy.wait(120000);
}

} // namespace

class StoryWindowTest : public QObject {
    Q_OBJECT

private slots:
    void aStoryIsMadeReorderedPreviewedAndExported()
    {
        QTemporaryDir dir;
        const QStringList pictures {SolidPicture(dir, "red.png", qRgb(200, 40, 40)),
            SolidPicture(dir, "green.png", qRgb(40, 200, 40)), SolidPicture(dir, "blue.png", qRgb(40, 40, 200))};

        // The main window stand-in: what it shows and the list typed in it.
        std::string shown;
        std::vector<std::string> typed {"0,0,10", "-645,-300,10"};
        StoryWindow::Host host;
        host.EditShot = [&](const std::string& picture, const std::vector<std::string>&) { shown = picture; };
        host.ShownLines = [&](const std::string& picture) -> std::optional<std::vector<std::string>> {
            if (picture != shown)
                return std::nullopt;
            return typed;
        };
        host.Window = [] {
            ExportRequest request;
            request.Frame = QSize(320, 240);
            return request;
        };
        QStringList told;
        ExportController::Dialogs dialogs;
        const QString output = dir.filePath("story.mp4");
        QString asked;
        dialogs.ChooseOutput = [&](QWidget&, ExportController::Question question) -> QWidget* {
            asked = QString::fromStdString(question.Request.PicturePath);
            ExportController::Choice choice;
            choice.Path = output;
            choice.Settings.Format = OutputFormat::Mp4;
            question.Chosen(choice, question.Request);
            return nullptr;
        };
        dialogs.Tell = [&](QWidget&, const QString& text) { told << text; };
        dialogs.Confirm = [](QWidget&, const QString&) { return true; };
        StoryWindow window(host, dialogs);

        window.AddPictures(pictures);
        QCOMPARE(window.Draft().Tale().Shots.size(), std::size_t {3});
        QVERIFY(window.Draft().Tale().Shots[0].Propose);
        // Each shot chosen in turn, its list typed in the main window and
        // taken back when the next is chosen.
        for (int shot = 0; shot < 3; ++shot) {
            window.ChooseShot(shot);
            QVERIFY(QString::fromStdString(shown).endsWith(QFileInfo(pictures[shot]).fileName()));
        }
        window.ChooseShot(0);
        for (const Shot& shot : window.Draft().Tale().Shots)
            QCOMPARE(shot.NodeLines, typed);

        // Blue dragged to the front: a drop moves the strip's row.
        auto* strip = window.findChild<QListWidget*>(QStringLiteral("StoryStrip"));
        QVERIFY(strip);
        QVERIFY(strip->model()->moveRow(QModelIndex(), 2, QModelIndex(), 0));
        QTRY_VERIFY(QString::fromStdString(window.Draft().Tale().Shots[0].PicturePath).endsWith("blue.png"));
        QVERIFY(QString::fromStdString(window.Draft().Tale().Shots[1].PicturePath).endsWith("red.png"));
        window.SetJoin(2, {Transition::Kind::Cut, 0});
        QCOMPARE(window.Draft().Tale().Joins[1].What, Transition::Kind::Cut);
        // Undone and redone, step by step.
        window.Undo();
        QCOMPARE(window.Draft().Tale().Joins[1].What, Transition::Kind::Dissolve);
        window.Undo();
        QVERIFY(QString::fromStdString(window.Draft().Tale().Shots[0].PicturePath).endsWith("red.png"));
        window.Redo();
        window.Redo();
        QCOMPARE(window.Draft().Tale().Joins[1].What, Transition::Kind::Cut);

        // Saved beside the pictures, they are named relative to it; opened again, the same story.
        const QString file = dir.filePath("trip.story");
        QVERIFY(window.SaveFile(file));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const StoryReading reading = ReadStory(saved.readAll().toStdString());
        QVERIFY(!reading.Refusal);
        QCOMPARE(reading.Read.Shots[0].PicturePath, std::string("blue.png"));
        QVERIFY(window.OpenFile(file));
        QCOMPARE(window.Draft().Tale().Shots.size(), std::size_t {3});
        QVERIFY(!window.Draft().Modified());

        // The preview scrubs the whole story.
        QSignalSpy ready(&window, &StoryWindow::PreviewReady);
        window.RefreshPreview();
        QVERIFY(WaitFor(ready));
        QVERIFY(ready.first().at(0).toBool());
        QSignalSpy drawn(&window, &StoryWindow::PreviewFrame);
        window.ShowFrame(0);
        QVERIFY(WaitFor(drawn));
        const QImage first = drawn.last().at(1).value<QImage>();
        QCOMPARE(first.pixel(first.width() / 2, first.height() / 2), qRgb(40, 40, 200));

        // Exported through the dialog.
        QSignalSpy finished(&window, &StoryWindow::ExportFinished);
        window.Export();
        QVERIFY(WaitFor(finished));
        QVERIFY2(asked.endsWith("blue.png"), qPrintable(asked)); // the dialog asks about the first shot
        QVERIFY2(finished.first().at(0).toBool(), qPrintable(finished.first().at(1).toString()));
        QVERIFY(QFile::exists(output));
        QCOMPARE(told.size(), 1); // what the export did
    }

    // With the real main window: a shot chosen loads its picture there and,
    // once loaded, its list; the list edited there comes back into the shot.
    void aShotIsEditedInTheMainWindow()
    {
        testing::ViewFixture view;
        QVERIFY(view.Exposed);
        StoryWindow& stories = view.Window->Stories();
        const QString picture = QDir(view.Directory.path()).filePath("scene.png");
        stories.AddPictures({picture});
        stories.ChooseShot(0);
        QTRY_VERIFY(!view.Window->Form().LoadPending() && view.C().Picture2.GetPicture());
        auto* list = view.Get<QPlainTextEdit>("Text1");
        list->setPlainText(QStringLiteral("0,0,10\n-300,-150,10"));
        stories.AddPictures({picture}); // a second shot of it, chosen next
        stories.ChooseShot(1);
        QCOMPARE(stories.Draft().Tale().Shots[0].NodeLines, (std::vector<std::string> {"0,0,10", "-300,-150,10"}));
        QTRY_VERIFY(!view.Window->Form().LoadPending());
        QTRY_COMPARE(list->toPlainText(), QString()); // the second shot is proposed: no list yet
        stories.ChooseShot(0);
        QTRY_COMPARE(list->toPlainText(), QStringLiteral("0,0,10\n-300,-150,10\n"));
    }

    void aFileThatIsNoStoryIsToldAndChangesNothing()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("bad.story");
        QFile bad(file);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("picture a.jpg\n0,0,1\nwipe 300\n");
        bad.close();
        QStringList told;
        ExportController::Dialogs dialogs;
        dialogs.Tell = [&](QWidget&, const QString& text) { told << text; };
        StoryWindow window({}, dialogs);
        window.AddPictures({SolidPicture(dir, "red.png", qRgb(200, 40, 40))});
        QVERIFY(!window.OpenFile(file));
        QCOMPARE(told.size(), 1);
        QVERIFY(told.first().contains(QStringLiteral("3")));
        QCOMPARE(window.Draft().Tale().Shots.size(), std::size_t {1});
    }
};

QTEST_MAIN(StoryWindowTest)
#include "test_story_window.moc"
