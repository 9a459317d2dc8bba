// The export dialog's quality and music: offered for an MP4 only, 高 by
// default, the music chosen through its own file dialog and an unreadable
// one refused there; and the controller hands both to the export.
#include "DialogDriver.h"
#include "FormFixture.h"
#include "export/ExportFixture.h"
#include "view/ExportController.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <future>
#include <thread>

using namespace lumivex;
using namespace lumivex::testing;

namespace {

// Half a second of a tone, written by ffmpeg.
bool MakeMusic(const QString& path)
{
    // The lavfi source synthesises a 440 Hz sine for 0.5 s, so no sound file has to be kept with
    // the tests; success is judged only by whether the output file exists afterwards.
    RunTool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.5", path});
    return QFile::exists(path);
}

// Counts as written only when the file opens and the byte count written equals the text's size; it
// makes a file that exists but holds no sound.
bool WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Only Picture is set, to an empty Picture behind a shared pointer; every other field keeps its
// default, so these dialog tests never depend on a real image.
ExportRequest HeldRequest()
{
    ExportRequest request;
    request.Picture = std::make_shared<Picture>();
    return request;
}

} // namespace

class ExportDialogMusicTest : public QObject {
    Q_OBJECT
private slots:
    // Expected CRFs follow from the quality index: -1 keeps the default entry (18), 0 picks 23 and
    // 2 picks 14; the GIF row lists 18 but its answer is later checked to carry no CRF at all.
    void dialog_data()
    {
        QTest::addColumn<int>("filter"); // 0 MP4, 1 GIF
        QTest::addColumn<int>("quality"); // index to pick; -1 leave
        QTest::addColumn<QString>("music"); // file to choose; empty: none
        QTest::addColumn<bool>("chosen"); // the dialog gives an answer
        QTest::addColumn<int>("crf");
        QTest::addColumn<QString>("refusal"); // what the dialog warns, if anything
        QTest::newRow("mp4, default quality, no music") << 0 << -1 << "" << true << 18 << "";
        QTest::newRow("mp4, 标准") << 0 << 0 << "" << true << 23 << "";
        QTest::newRow("mp4, 最高, with music") << 0 << 2 << "music.wav" << true << 14 << "";
        // notes.txt exists but holds plain text, so the music check refuses it: the dialog gives
        // no answer, chosen is false and the CRF column goes unchecked.
        QTest::newRow("mp4, unreadable music") << 0 << -1 << "notes.txt" << false << 18 << "无法读取配乐文件";
        QTest::newRow("gif: neither") << 1 << -1 << "" << true << 18 << "";
    }
    void dialog()
    {
        QFETCH(int, filter);
        QFETCH(int, quality);
        QFETCH(QString, music);
        QFETCH(bool, chosen);
        QFETCH(int, crf);
        QFETCH(QString, refusal);
        // Both files are made in every row, so each row can pick either by name alone.
        QTemporaryDir dir;
        QVERIFY(MakeMusic(dir.filePath("music.wav")));
        QVERIFY(WriteText(dir.filePath("notes.txt"), "not a sound\n"));
        QWidget window;
        QStringList names;
        QList<int> crfs;
        // Stays -1 if drive returns early for a missing control, which makes the later CRF
        // comparison fail rather than pass by accident.
        int defaultCrf = -1;
        bool enabled = false;
        QString shownMusic;
        QString warned;
        const auto drive = [&](QFileDialog& shown) {
            QFileDialog* dialog = &shown;
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            auto* qualities = dialog->findChild<QComboBox*>("Quality");
            auto* musicButton = dialog->findChild<QPushButton*>("Music");
            // Without all three controls nothing is driven; the comparisons after the dialog then
            // fail on the empty name list.
            if (!types || !qualities || !musicButton)
                return;
            // setCurrentIndex alone does not emit activated or textActivated, which Qt sends only
            // on a user's choice, so both are emitted by hand for whichever the dialog listens to.
            types->setCurrentIndex(filter);
            emit types->activated(filter);
            emit types->textActivated(types->itemText(filter));
            for (int i = 0; i < qualities->count(); ++i) {
                names << qualities->itemText(i);
                crfs << qualities->itemData(i).toInt();
            }
            // Read before any quality is picked, so this is the dialog's own default.
            defaultCrf = qualities->currentData().toInt();
            enabled = qualities->isEnabled() && musicButton->isEnabled();
            if (quality >= 0)
                qualities->setCurrentIndex(quality);
            if (!music.isEmpty()) {
                // The music's own file dialog, answered with the file.
                QTimer::singleShot(0, [&] {
                    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                    if (!chooser || chooser->objectName() != "MusicChooser")
                        return;
                    chooser->selectFile(dir.filePath(music));
                    QMetaObject::invokeMethod(chooser, "accept");
                });
                musicButton->click();
            }
            // Read after the chooser was answered; with no music the expected caption is the
            // dialog's no-music text.
            if (auto* label = dialog->findChild<QLabel*>("MusicName"))
                shownMusic = label->text();
            dialog->setDirectory(dir.path());
            dialog->selectFile("clip");
            // A warning comes once the music is checked, off the window's thread.
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    warned = box->text();
                    box->accept();
                }
            });
            closer.start(10);
            const QPointer<QFileDialog> open(dialog); // an answer deletes it
            QMetaObject::invokeMethod(dialog, "accept");
            // Ends once the dialog is gone or no longer reports a check in progress; the 60 s
            // limit only guards against a hang, and the closer keeps firing while QTRY processes
            // events.
            QTRY_VERIFY_WITH_TIMEOUT(!open || !open->property("checkingMusic").toBool(), 60000);
            // One more pass so events posted as the check ended are handled while the closer still
            // exists.
            QCoreApplication::processEvents();
        };
        const auto choice = AnswerExportDialog(window, dir.filePath("picture.mp4"), HeldRequest(), drive);
        QCOMPARE(names, (QStringList {"标准", "高", "最高"}));
        QCOMPARE(crfs, (QList<int> {23, 18, 14}));
        QCOMPARE(defaultCrf, 18);
        // Quality and music are enabled only with the MP4 filter.
        QCOMPARE(enabled, filter == 0);
        QCOMPARE(shownMusic, music.isEmpty() ? QString("无配乐") : music);
        // A row without refusal needs no warning at all; otherwise the warning must contain it,
        // and the text seen is printed on failure.
        QVERIFY2(refusal.isEmpty() ? warned.isEmpty() : warned.contains(refusal), qPrintable(warned));
        QCOMPARE(choice.has_value(), chosen);
        if (!choice)
            return;
        // A GIF has no quality: the answer carries none.
        QCOMPARE(choice->Settings.Crf, filter == 0 ? std::optional<int>(crf) : std::nullopt);
        // AudioPath carries the full path inside the temporary folder, or nothing when no music
        // was chosen.
        QCOMPARE(QString::fromStdString(choice->Settings.AudioPath), music.isEmpty() ? QString() : dir.filePath(music));
    }

    // The music is opened on another thread while the dialog goes on
    // answering: a file on a network folder that is slow to answer never
    // holds the window.
    void musicIsCheckedOffTheWindowsThread()
    {
        QTemporaryDir dir;
        QVERIFY(MakeMusic(dir.filePath("music.wav")));
        QWidget window;
        std::optional<ExportController::Choice> chosen;
        // CheckMusic blocks on this future until the test sets the promise; the lambda holds its
        // own copy of the shared future.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        // Atomic because it is written on the checking thread and read on the test's.
        std::atomic<bool> checkedElsewhere = false;
        const auto windowThread = std::this_thread::get_id();
        ExportController::Question question;
        question.Suggested = dir.filePath("clip.mp4");
        question.Request = HeldRequest();
        question.CheckMusic = [&, released](const std::string&) -> std::optional<std::string> {
            checkedElsewhere = std::this_thread::get_id() != windowThread;
            released.wait(); // the slow folder
            return std::nullopt;
        };
        question.Chosen = [&](const ExportController::Choice& choice, const ExportRequest&) { chosen = choice; };
        const QPointer<QWidget> opened = ExportController::StandardDialogs().ChooseOutput(window, question);
        auto* dialog = qobject_cast<QFileDialog*>(opened.data());
        QVERIFY(dialog);
        QTimer::singleShot(0, [&] {
            if (auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                chooser->selectFile(dir.filePath("music.wav"));
                QMetaObject::invokeMethod(chooser, "accept");
            }
        });
        dialog->findChild<QPushButton*>("Music")->click();
        dialog->selectFile(dir.filePath("clip.mp4"));
        QMetaObject::invokeMethod(dialog, "accept");
        // The window's thread goes on: its events are handled while the check waits.
        bool handled = false;
        // A zero-delay timer that fires proves the window's event loop runs while CheckMusic is
        // still blocked.
        QTimer::singleShot(0, [&] { handled = true; });
        QTRY_VERIFY(handled);
        QVERIFY(opened && dialog->property("checkingMusic").toBool());
        QVERIFY(!chosen);
        release.set_value();
        QTRY_VERIFY_WITH_TIMEOUT(chosen.has_value(), 60000);
        QVERIFY(checkedElsewhere);
        QCOMPARE(QString::fromStdString(chosen->Settings.AudioPath), dir.filePath("music.wav"));
    }

    // What the dialog gives reaches the video: x264's CRF and an AAC stream.
    void controllerHandsThemOn()
    {
        ExportFixture f;
        FormFixture form(DecodeHolderPicture, f.Dir.path().toStdString());
        form.Form.File1Click("picture.png");
        form.Form.Text1Change(ExportFixture::ShortPan);
        QVERIFY(MakeMusic(f.Dir.filePath("music.wav")));
        ExportController::Choice answer {f.Dir.filePath("pan.mp4"), {}};
        answer.Settings.Format = OutputFormat::Mp4;
        answer.Settings.Crf = 14;
        answer.Settings.AudioPath = f.Dir.filePath("music.wav").toStdString();
        ExportController::Dialogs dialogs;
        dialogs.ChooseOutput = [&](QWidget&, ExportController::Question question) -> QWidget* {
            question.Chosen(answer, question.Request);
            return nullptr;
        };
        dialogs.Confirm = [](QWidget&, const QString&) { return false; };
        QStringList told;
        dialogs.Tell = [&](QWidget&, const QString& text) { told << text; };
        QWidget window;
        ExportController controller(window, form.Form, dialogs);
        QSignalSpy finished(&controller, &ExportController::Finished);
        controller.Command6Click();
        // Finished may be emitted within Command6Click itself, so the count is checked before
        // waiting up to 120 s.
        QVERIFY(finished.size() > 0 || finished.wait(120000));
        QVERIFY2(finished.front().at(0).toBool(), qPrintable(told.join('\n')));
        QFile video(f.Dir.filePath("pan.mp4"));
        QVERIFY(video.open(QIODevice::ReadOnly));
        // x264 writes its options as text into the stream, so the bare crf=14.0 shows the CRF
        // reached the encoder.
        QVERIFY(video.readAll().contains(" crf=14.0 "));
        const QString codec = QString::fromUtf8(RunTool("ffprobe",
            {"-v", "error", "-select_streams", "a:0", "-show_entries", "stream=codec_name", "-of", "default=nw=1:nk=1",
                f.Dir.filePath("pan.mp4")}));
        QCOMPARE(codec.trimmed(), QString("aac"));
    }
};

QTEST_MAIN(ExportDialogMusicTest)
#include "test_export_dialog_music.moc"
