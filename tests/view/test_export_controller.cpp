// The window's export button: its place among the existing controls, the one
// sentence it says when something is missing, an export in a worker thread
// while the window goes on, Cancel, asking before replacing PNG frames, and
// the window's state taken once when the export begins.
#include "DialogDriver.h"
#include "FormFixture.h"
#include "export/ExportFixture.h"
#include "export/Exporter.h"
#include "render/Timeline.h"
#include "view/ExportController.h"
#include "view/MainWindow.h"
#include "view/Utf8.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumivex;
using namespace lumivex::testing;

Q_DECLARE_METATYPE(OutputFormat)
Q_DECLARE_METATYPE(Easing)

namespace {

// Dialogs that answer as the test says and remember what they were shown.
struct ScriptedDialogs {
    std::optional<ExportController::Choice> Answer;
    bool ConfirmAnswer = false;
    int Chosen = 0;
    QStringList Questions;
    QStringList Told;

    ExportController::Dialogs Make()
    {
        ExportController::Dialogs d;
        d.ChooseOutput = [this](QWidget&, ExportController::Question question) -> QWidget* {
            ++Chosen;
            if (Answer)
                question.Chosen(*Answer, question.Request);
            return nullptr;
        };
        d.Confirm = [this](QWidget&, const QString& question) {
            Questions << question;
            return ConfirmAnswer;
        };
        d.Tell = [this](QWidget&, const QString& text) { Told << text; };
        return d;
    }
};

// What the save dialog is given: a request holding a picture, at the
// 576 x 432 frame, that reads `keep`.
ExportRequest HeldRequest(const std::vector<std::string>& keep = {})
{
    ExportRequest request;
    request.Picture = std::make_shared<Picture>();
    request.InputPaths = keep;
    return request;
}

struct ControllerFixture : ExportFixture {
    ControllerFixture()
        : Form(DecodeHolderPicture, Dir.path().toStdString())
    {
    }

    void LoadPicture() { Form.Form.File1Click("picture.png"); }
    void SetNodes(const std::string& nodes) { Form.Form.Text1Change(nodes); }
    ExportController::Choice Output(const QString& name, OutputFormat format, int fps = 30) const
    {
        ExportController::Choice choice {Dir.filePath(name), {}};
        choice.Settings.Format = format;
        choice.Settings.Fps = fps;
        return choice;
    }
    // Waits for the export's end, which the worker reports through the event
    // loop; the limit only guards against a hang.
    static bool WaitForEnd(QSignalSpy& finished) { return finished.size() > 0 || finished.wait(120000); }

    FormFixture Form;
    QWidget Window;
    ScriptedDialogs Dialogs;
};

// The window model played as the view's timer would: each tick one interval
// after the one before, the interval read after every tick.
std::vector<TimelineTick> PlayWindow(const std::string& nodes, bool high)
{
    FormFixture f;
    f.Form.Text1Change(nodes);
    if (high)
        f.Form.Command4Click();
    f.Form.Command1Click();
    std::vector<TimelineTick> ticks {{0, {f.C().Picture2.Left(), f.C().Picture2.Top()}}};
    std::int64_t time = 0;
    while (f.C().Timer1.Enabled() && ticks.size() < 100000) {
        time += f.C().Timer1.Interval();
        f.Form.Timer1Timer();
        ticks.push_back({time, {f.C().Picture2.Left(), f.C().Picture2.Top()}});
    }
    return ticks;
}

} // namespace

class ExportControllerTest : public QObject {
    Q_OBJECT
private slots:
    // The video's ticks are the window's: the same times and places, tick for
    // tick, whatever the list and step mode.
    void ticksAreThoseOfTheWindow_data()
    {
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<bool>("high");
        QTest::newRow("mainly horizontal") << "0,0,3\r\n-900,-450,5\r\n" << false;
        QTest::newRow("mainly vertical") << "0,0,5\n-100,-900,5\n" << false;
        QTest::newRow("three nodes, high mode") << "0,0,7\n-1234.5,-300,2\n-200,-2000,9" << true;
        QTest::newRow("empty line read as a node at 0,0") << "-600,-450,4\r\n\r\n-30,0,4" << false;
        QTest::newRow("speed 0 on the way") << "0,0,10\n-150,0,0\n-300,0,3\n" << false;
        QTest::newRow("speeds above 10") << "0,0,90\n-450,-30,40\n-900,0,3\n" << false;
        QTest::newRow("a zoom, then pans") << "0,0,7,2\n-600,-300,9\n-900,-300,9,1\n-1200,0,9" << true;
    }
    void ticksAreThoseOfTheWindow()
    {
        QFETCH(QString, nodes);
        QFETCH(bool, high);
        const std::vector<TimelineTick> window = PlayWindow(nodes.toStdString(), high);
        const Timeline timeline = Timeline::Play(
            {SplitAtLineBreaks(nodes.toStdString()), high ? StepMode::High : StepMode::Normal, {576, 432}});
        QCOMPARE(timeline.Ticks().size(), window.size());
        for (std::size_t i = 0; i < window.size(); ++i) {
            QCOMPARE(timeline.Ticks()[i].TimeMs, window[i].TimeMs);
            QCOMPARE(timeline.Ticks()[i].Place.X, window[i].Place.X);
            QCOMPARE(timeline.Ticks()[i].Place.Y, window[i].Place.Y);
        }
    }

    // Between "开始" and "退出", touching neither; nothing else moved.
    void buttonInTheWindow()
    {
        QTemporaryDir dir;
        RecordingDesktop desktop;
        MainWindow window(desktop, DecodeHolderPicture, dir.path().toStdString());
        auto* button = window.findChild<QPushButton*>("Command6");
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("导出视频"));
        QCOMPARE(button->geometry(), QRect(696, 500, 73, 33));
        auto* start = window.findChild<QPushButton*>("Command1");
        auto* exit = window.findChild<QPushButton*>("Command2");
        QCOMPARE(start->geometry(), QRect(696, 456, 73, 33));
        QCOMPARE(exit->geometry(), QRect(696, 544, 73, 33));
        QVERIFY(!button->geometry().intersects(start->geometry()));
        QVERIFY(!button->geometry().intersects(exit->geometry()));
    }

    void saysWhatIsMissing_data()
    {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<QString>("sentence");
        const QString noPicture = "请先装载一幅图像，再导出视频。";
        const QString tooFew = "节点列表中至少需要两个节点才能导出视频。";
        QTest::newRow("no picture") << false << "0,0,3\n-150,0,3\n" << noPicture;
        QTest::newRow("no nodes") << true << "" << tooFew;
        QTest::newRow("one node") << true << "0,0,3\r\n" << tooFew;
    }
    void saysWhatIsMissing()
    {
        QFETCH(bool, picture);
        QFETCH(QString, nodes);
        QFETCH(QString, sentence);
        ControllerFixture f;
        if (picture)
            f.LoadPicture();
        f.SetNodes(nodes.toStdString());
        ExportController controller(f.Window, f.Form.Form, f.Dialogs.Make());
        controller.Command6Click();
        QCOMPARE(f.Dialogs.Told, QStringList {sentence});
        QCOMPARE(f.Dialogs.Chosen, 0);
        QVERIFY(!controller.Running());
    }

    // The save dialog: the filter chosen gives the format and the name its
    // ending, unless the name ends as the other video does; the frame rate
    // sits in the dialog, 30 by default.
    void saveDialog_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rate"); // -1: left as it is
        QTest::addColumn<QString>("existing"); // a file, or a folder ending in '/', made first
        QTest::addColumn<int>("answer"); // to the replace question: -1 none expected, 0 No, 1 Yes
        QTest::addColumn<QString>("name"); // empty: no choice made
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<QSize>("fps"); // frames x seconds
        QTest::addColumn<int>("sizeIndex"); // -1: left as it is
        QTest::addColumn<QSize>("size"); // of the video, for the frame of 576 x 432
        const QSize fps30(30, 1);
        QTest::newRow("mp4 by default") << -1 << "clip" << -1 << "" << -1 << "clip.mp4" << OutputFormat::Mp4 << fps30
                                        << -1 << QSize(576, 432);
        QTest::newRow("gif at 50, its fastest") << 1 << "clip" << 5 << "" << -1 << "clip.gif" << OutputFormat::Gif
                                                << QSize(50, 1) << 2 << QSize(1440, 1080);
        QTest::newRow("mp4 at 60") << 0 << "clip" << 7 << "" << -1 << "clip.mp4" << OutputFormat::Mp4 << QSize(60, 1)
                                   << -1 << QSize(576, 432);
        QTest::newRow("mp4 at 29.97, exactly") << 0 << "clip" << 3 << "" << -1 << "clip.mp4" << OutputFormat::Mp4
                                               << QSize(30000, 1001) << -1 << QSize(576, 432);
        QTest::newRow("gif named under mp4") << 0 << "clip.gif" << 2 << "" << -1 << "clip.gif" << OutputFormat::Gif
                                             << QSize(25, 1) << 0 << QSize(576, 432);
        QTest::newRow("png folder") << 2 << "frames" << 5 << "" << -1 << "frames" << OutputFormat::PngSequence
                                    << QSize(50, 1) << 3 << QSize(2880, 2160);
        QTest::newRow("existing png folder") << 2 << "frames" << -1 << "frames/" << -1 << "frames"
                                             << OutputFormat::PngSequence << fps30 << -1 << QSize(576, 432);
        QTest::newRow("ending added to an existing video, kept")
            << 0 << "clip.v2" << -1 << "clip.v2.mp4" << 0 << "" << OutputFormat::Mp4 << fps30 << -1 << QSize(576, 432);
        QTest::newRow("ending added to an existing video, replaced")
            << 0 << "clip.v2" << -1 << "clip.v2.mp4" << 1 << "clip.v2.mp4" << OutputFormat::Mp4 << fps30 << -1
            << QSize(576, 432);
        QTest::newRow("ending added to an existing gif, replaced")
            << 1 << "clip.final" << -1 << "clip.final.gif" << 1 << "clip.final.gif" << OutputFormat::Gif << fps30 << -1
            << QSize(576, 432);
    }
    void saveDialog()
    {
        QFETCH(int, filter);
        QFETCH(QString, typed);
        QFETCH(int, rate);
        QFETCH(QString, existing);
        QFETCH(int, answer);
        QFETCH(QString, name);
        QFETCH(OutputFormat, format);
        QFETCH(QSize, fps);
        QFETCH(int, sizeIndex);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        if (existing.endsWith('/'))
            QVERIFY(QDir(dir.path()).mkdir(existing.chopped(1)));
        else if (!existing.isEmpty()) {
            QFile earlier(dir.filePath(existing));
            QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("an earlier video") > 0);
        }
        QWidget window;
        bool driven = false;
        int asked = 0;
        QList<QSize> offered; // the frame rates offered for the filter picked, as fractions
        QList<QSize> sizesOffered; // the video sizes offered for the filter picked
        const auto drive = [&](QFileDialog& shown) {
            QFileDialog* dialog = &shown;
            auto* rates = dialog->findChild<QComboBox*>("FrameRate");
            driven = rates && rates->currentData().toSize() == QSize(30, 1);
            // As the user picks a filter: through the dialog's own list.
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            if (!types)
                return;
            if (filter >= 0) {
                types->setCurrentIndex(filter);
                emit types->activated(filter);
                emit types->textActivated(types->itemText(filter));
            }
            for (int i = 0; rates && i < rates->count(); ++i)
                offered << rates->itemData(i).toSize();
            dialog->setDirectory(dir.path());
            dialog->selectFile(typed);
            if (rates && rate >= 0)
                rates->setCurrentIndex(rate);
            // The frame's own size first, then the larger with its shape
            // that the format can ever be exported at.
            auto* sizes = dialog->findChild<QComboBox*>("VideoSize");
            driven = driven && sizes && sizes->currentIndex() == 0;
            for (int i = 0; sizes && i < sizes->count(); ++i)
                sizesOffered << sizes->itemData(i).toSize();
            if (sizes && sizeIndex >= 0)
                sizes->setCurrentIndex(sizeIndex);
            // The replace question, if one comes, is answered as the row says.
            QTimer::singleShot(0, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    ++asked;
                    box->button(answer == 1 ? QMessageBox::Yes : QMessageBox::No)->click();
                }
            });
            QMetaObject::invokeMethod(dialog, "accept");
        };
        const auto choice = AnswerExportDialog(window, dir.filePath("picture.mp4"), HeldRequest(), drive);
        QVERIFY(driven);
        // A GIF is offered no rate above 50 frames per second.
        const QList<QSize> rates {QSize(24000, 1001), QSize(24, 1), QSize(25, 1), QSize(30000, 1001), QSize(30, 1),
            QSize(50, 1), QSize(60000, 1001), QSize(60, 1)};
        QCOMPARE(offered, filter == 1 ? rates.mid(0, 6) : rates);
        // Nor 2880 x 2160, whose frames alone need more memory than a GIF
        // export may use, whatever the picture.
        const QList<QSize> all {QSize(576, 432), QSize(960, 720), QSize(1440, 1080), QSize(2880, 2160)};
        QCOMPARE(sizesOffered, filter == 1 ? all.mid(0, 3) : all);
        QCOMPARE(asked, answer < 0 ? 0 : 1);
        QCOMPARE(choice.has_value(), !name.isEmpty());
        if (!choice)
            return;
        QCOMPARE(choice->Path, QDir(dir.path()).filePath(name));
        QCOMPARE(choice->Settings.Format, std::optional(format));
        QCOMPARE(QSize(choice->Settings.Fps.Num, choice->Settings.Fps.Den), fps);
        QCOMPARE(choice->Settings.VideoSize, size);
    }

    // The export runs in its own thread: the click returns at once with the
    // button disabled and a progress dialog shown; the end is reported.
    void exportsInTheBackground()
    {
        ControllerFixture f;
        f.LoadPicture();
        f.SetNodes(ExportFixture::ShortPan);
        f.Dialogs.Answer = f.Output("pan.mp4", OutputFormat::Mp4, 25);
        ExportController controller(f.Window, f.Form.Form, f.Dialogs.Make());
        QSignalSpy finished(&controller, &ExportController::Finished);
        controller.Command6Click();
        QVERIFY(controller.Running());
        QVERIFY(!controller.Button().isEnabled());
        auto* progress = f.Window.findChild<QProgressDialog*>("ExportProgress");
        QVERIFY(progress && progress->isVisible());

        QVERIFY(ControllerFixture::WaitForEnd(finished));
        QCOMPARE(finished.front().at(0).toBool(), true);
        QVERIFY(!controller.Running());
        QVERIFY(controller.Button().isEnabled());
        QVERIFY(QFile::exists(f.Dir.filePath("pan.mp4")));
        QCOMPARE(f.Dialogs.Told.size(), 1);
        QVERIFY2(f.Dialogs.Told.front().contains(f.Dir.filePath("pan.mp4")) && f.Dialogs.Told.front().contains("25帧"),
            qPrintable(f.Dialogs.Told.front()));
        // The frame size is the window's: 576 x 432 at start.
        QCOMPARE(static_cast<int>(DecodeVideo(f.Dir.filePath("pan.mp4"), QSize(576, 432)).size()), 25);
    }

    // The size chosen in the dialog is the video's.
    void exportsAtTheChosenSize()
    {
        ControllerFixture f;
        f.LoadPicture();
        f.SetNodes(ExportFixture::ShortPan);
        f.Dialogs.Answer = f.Output("pan.mp4", OutputFormat::Mp4);
        f.Dialogs.Answer->Settings.VideoSize = QSize(960, 720);
        ExportController controller(f.Window, f.Form.Form, f.Dialogs.Make());
        QSignalSpy finished(&controller, &ExportController::Finished);
        controller.Command6Click();
        QVERIFY(ControllerFixture::WaitForEnd(finished));
        QCOMPARE(finished.front().at(0).toBool(), true);
        QCOMPARE(static_cast<int>(DecodeVideo(f.Dir.filePath("pan.mp4"), QSize(960, 720)).size()), 30);
    }

    // The node list changed after the click does not change the video.
    void takesTheWindowsStateOnce()
    {
        ControllerFixture f;
        f.LoadPicture();
        f.SetNodes(ExportFixture::ShortPan);
        f.Dialogs.Answer = f.Output("frames", OutputFormat::PngSequence);
        ExportController controller(f.Window, f.Form.Form, f.Dialogs.Make());
        QSignalSpy finished(&controller, &ExportController::Finished);
        controller.Command6Click();
        f.SetNodes("0,0,1\n-6000,0,1\n");
        f.Form.Form.OptionClick(0);
        QVERIFY(ControllerFixture::WaitForEnd(finished));
        const QDir frames(f.Dir.filePath("frames"));
        QCOMPARE(frames.entryList(QDir::Files).size(), 30);
        QCOMPARE(QImage(frames.filePath("frame-00001.png")).size(), QSize(576, 432));
    }

    void cancelLeavesNoFile()
    {
        ControllerFixture f;
        f.LoadPicture();
        f.SetNodes("0,0,1\n-6000,0,1\n"); // 40 s of pan
        f.Dialogs.Answer = f.Output("pan.mp4", OutputFormat::Mp4);
        ExportController controller(f.Window, f.Form.Form, f.Dialogs.Make());
        QSignalSpy finished(&controller, &ExportController::Finished);
        controller.Command6Click();
        auto* progress = f.Window.findChild<QProgressDialog*>("ExportProgress");
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        QVERIFY(ControllerFixture::WaitForEnd(finished));
        QCOMPARE(finished.front().at(0).toBool(), false);
        QCOMPARE(f.Dialogs.Told, QStringList {});
        QCOMPARE(QDir(f.Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"picture.png"});
    }

    // Closing the window during an export stops it and removes its file.
    void closingDuringAnExport()
    {
        ControllerFixture f;
        f.LoadPicture();
        f.SetNodes("0,0,1\n-6000,0,1\n");
        f.Dialogs.Answer = f.Output("pan.gif", OutputFormat::Gif);
        auto controller = std::make_unique<ExportController>(f.Window, f.Form.Form, f.Dialogs.Make());
        controller->Command6Click();
        QVERIFY(controller->Running());
        controller.reset();
        QCOMPARE(QDir(f.Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"picture.png"});
    }

    // A folder that holds frames is replaced only when the user agrees.
    void asksBeforeReplacingFrames_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void asksBeforeReplacingFrames()
    {
        QFETCH(bool, agree);
        ControllerFixture f;
        f.LoadPicture();
        f.SetNodes(ExportFixture::ShortPan);
        QDir(f.Dir.path()).mkdir("frames");
        QImage old(8, 8, QImage::Format_RGB32);
        old.fill(Qt::red);
        old.save(f.Dir.filePath("frames/frame-00001.png"));
        f.Dialogs.Answer = f.Output("frames", OutputFormat::PngSequence);
        f.Dialogs.ConfirmAnswer = agree;
        ExportController controller(f.Window, f.Form.Form, f.Dialogs.Make());
        QSignalSpy finished(&controller, &ExportController::Finished);
        controller.Command6Click();
        QCOMPARE(f.Dialogs.Questions.size(), 1);
        QVERIFY(f.Dialogs.Questions.front().contains(f.Dir.filePath("frames")));
        QCOMPARE(controller.Running(), agree);
        if (agree)
            QVERIFY(ControllerFixture::WaitForEnd(finished));
        QCOMPARE(QImage(f.Dir.filePath("frames/frame-00001.png")).size(), agree ? QSize(576, 432) : QSize(8, 8));
    }

    // Cancelling an export into a folder of frames leaves the earlier frames
    // exactly as they were.
    void cancelKeepsTheEarlierFrames()
    {
        ControllerFixture f;
        f.LoadPicture();
        QDir(f.Dir.path()).mkdir("frames");
        QImage old(8, 8, QImage::Format_RGB32);
        old.fill(Qt::red);
        for (int i = 1; i <= 3; ++i)
            QVERIFY(old.save(f.Dir.filePath(QString("frames/frame-0000%1.png").arg(i))));
        f.SetNodes("0,0,1\n-6000,0,1\n"); // 40 s of pan
        f.Dialogs.Answer = f.Output("frames", OutputFormat::PngSequence);
        f.Dialogs.ConfirmAnswer = true;
        ExportController controller(f.Window, f.Form.Form, f.Dialogs.Make());
        QSignalSpy finished(&controller, &ExportController::Finished);
        controller.Command6Click();
        QVERIFY(controller.Running());
        QTest::qWait(200);
        auto* progress = f.Window.findChild<QProgressDialog*>("ExportProgress");
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        QVERIFY(ControllerFixture::WaitForEnd(finished));
        QCOMPARE(QDir(f.Dir.filePath("frames")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList {"frame-00001.png", "frame-00002.png", "frame-00003.png"}));
        QCOMPARE(QImage(f.Dir.filePath("frames/frame-00003.png")).size(), QSize(8, 8));
    }

    // A picture file replaced after it was loaded is not used for a video of
    // another size than the frame, which reads the file again: the window
    // says so and writes nothing. Untouched, the same export completes.
    void changedPictureIsRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("unchanged") << "none";
        QTest::newRow("other pixels, same size") << "retouched";
        QTest::newRow("same bytes written again") << "touched";
    }
    void changedPictureIsRefused()
    {
        QFETCH(QString, change);
        ControllerFixture f;
        f.LoadPicture();
        QVERIFY(f.Form.C().Picture2.GetPicture());
        f.SetNodes(ExportFixture::ShortPan);
        const QString picture = f.Dir.filePath("picture.png");
        const QByteArray path = QFile::encodeName(picture);
        struct stat loaded { };
        QVERIFY(::stat(path.constData(), &loaded) == 0);
        if (change == "retouched") {
            QImage other = TestPicture();
            other.invertPixels();
            QVERIFY(other.save(picture, "PNG"));
        } else if (change == "touched") {
            QFile file(picture);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            file.close();
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
            file.close();
            const timespec times[2] = {loaded.st_atim, {loaded.st_mtim.tv_sec + 1, loaded.st_mtim.tv_nsec}};
            QVERIFY(::utimensat(AT_FDCWD, path.constData(), times, 0) == 0);
        }
        f.Dialogs.Answer = f.Output("pan.mp4", OutputFormat::Mp4);
        f.Dialogs.Answer->Settings.VideoSize = QSize(960, 720);
        ExportController controller(f.Window, f.Form.Form, f.Dialogs.Make());
        QSignalSpy finished(&controller, &ExportController::Finished);
        controller.Command6Click();
        QVERIFY(ControllerFixture::WaitForEnd(finished));
        const bool refused = change != "none";
        QCOMPARE(finished.front().at(0).toBool(), !refused);
        QCOMPARE(QFile::exists(f.Dir.filePath("pan.mp4")), !refused);
        QCOMPARE(f.Dialogs.Told.size(), 1);
        if (refused)
            QCOMPARE(f.Dialogs.Told.front(), "图像文件在装载后被修改，请重新装载：" + picture);
    }

    // A picture in a folder whose name is not UTF-8 (byte 0xE9, as an old
    // Latin-1 "café"): the name proposed reaches that folder, and the video is
    // saved there, through a dialog that takes the proposal as it is and
    // through the window's own save dialog.
    void folderNamedInAnotherEncoding_data()
    {
        QTest::addColumn<bool>("windowsDialog");
        QTest::newRow("the name proposed, taken") << false;
        QTest::newRow("the window's save dialog") << true;
    }
    void folderNamedInAnotherEncoding()
    {
        QFETCH(bool, windowsDialog);
        QTemporaryDir dir;
        const std::string folder = QFile::encodeName(QDir(dir.path()).canonicalPath()).toStdString() + "/caf\xE9";
        QVERIFY(::mkdir(folder.c_str(), 0700) == 0);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && TestPicture().save(&buffer, "PNG"));
        const std::string picture = folder + "/picture.png";
        {
            const int fd = ::open(picture.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            QVERIFY(fd >= 0);
            const bool written = ::write(fd, png.constData(), static_cast<std::size_t>(png.size())) == png.size();
            ::close(fd);
            QVERIFY(written);
        }
        FormFixture form(DecodeHolderPicture, folder);
        form.Form.File1Click("picture.png");
        QVERIFY(form.C().Picture2.GetPicture());
        QCOMPARE(form.Form.PicturePath(), picture);
        form.Form.Text1Change(ExportFixture::ShortPan);

        QWidget window;
        ScriptedDialogs scripted;
        ExportController::Dialogs dialogs = scripted.Make();
        QString suggested;
        bool reachable = false;
        const auto standard = ExportController::StandardDialogs().ChooseOutput;
        dialogs.ChooseOutput = [&](QWidget& parent, ExportController::Question question) -> QWidget* {
            const QString proposed = question.Suggested;
            suggested = proposed;
            reachable = QFileInfo(proposed).isAbsolute() && QFileInfo(proposed).dir().exists();
            if (!windowsDialog) {
                ExportController::Choice mp4 {proposed, {}};
                mp4.Settings.Format = OutputFormat::Mp4;
                question.Chosen(mp4, question.Request);
                return nullptr;
            }
            // The user saves under the name proposed.
            QWidget* dialog = standard(parent, std::move(question));
            QMetaObject::invokeMethod(dialog, "accept");
            return dialog;
        };
        ExportController controller(window, form.Form, dialogs);
        QSignalSpy finished(&controller, &ExportController::Finished);
        controller.Command6Click();
        QVERIFY(ControllerFixture::WaitForEnd(finished));

        // The proposal names a folder that exists, under the picture's name.
        QVERIFY2(reachable, qPrintable(suggested));
        QCOMPARE(QFileInfo(suggested).fileName(), QStringLiteral("picture.mp4"));
        QVERIFY2(finished.front().at(0).toBool(), qPrintable(finished.front().at(1).toString()));
        struct stat video { };
        QVERIFY(::stat((folder + "/picture.mp4").c_str(), &video) == 0 && S_ISREG(video.st_mode));
        // The video is whole: ffmpeg reads it through a descriptor of the folder.
        const int opened = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(opened >= 0);
        const auto frames
            = DecodeVideo(QStringLiteral("/proc/%1/fd/%2/picture.mp4").arg(::getpid()).arg(opened), QSize(576, 432));
        ::close(opened);
        QCOMPARE(static_cast<int>(frames.size()), 30);
    }

    // The loaded picture is never the output: the controller says so and
    // exports nothing, whatever the dialog gave.
    void theLoadedPictureIsNotReplaced_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<OutputFormat>("format");
        QTest::newRow("the picture's own name") << "picture.png" << OutputFormat::Gif;
        QTest::newRow("a folder that holds it as a frame") << "" << OutputFormat::PngSequence;
    }
    void theLoadedPictureIsNotReplaced()
    {
        QFETCH(QString, output);
        QFETCH(OutputFormat, format);
        ControllerFixture f;
        f.LoadPicture();
        if (output.isEmpty()) {
            // The picture loaded as frame 1 of a folder of frames.
            QDir(f.Dir.path()).mkdir("frames");
            QVERIFY(QFile::copy(f.Dir.filePath("picture.png"), f.Dir.filePath("frames/frame-00001.png")));
            f.Form.Form.PickDirectory(f.Dir.filePath("frames").toStdString());
            f.Form.Form.File1Click("frame-00001.png");
            QVERIFY(f.Form.C().Picture2.GetPicture());
            output = "frames";
        }
        QFile picture(f.Dir.filePath(output == "frames" ? "frames/frame-00001.png" : "picture.png"));
        QVERIFY(picture.open(QIODevice::ReadOnly));
        const QByteArray before = picture.readAll();
        picture.close();
        f.SetNodes(ExportFixture::ShortPan);
        f.Dialogs.Answer = f.Output(output, format);
        f.Dialogs.ConfirmAnswer = true;
        ExportController controller(f.Window, f.Form.Form, f.Dialogs.Make());
        controller.Command6Click();
        QVERIFY(!controller.Running());
        QCOMPARE(f.Dialogs.Questions, QStringList {});
        QCOMPARE(f.Dialogs.Told.size(), 1);
        QVERIFY2(f.Dialogs.Told.front().contains("已装载的图像"), qPrintable(f.Dialogs.Told.front()));
        QVERIFY(picture.open(QIODevice::ReadOnly));
        QCOMPARE(picture.readAll(), before);
    }

    // What the window hands over: its lines as shown, its step mode, the
    // frame and picture as shown, the holder at the size the window gave
    // it, the marker left out.
    void requestOfTheWindow()
    {
        ControllerFixture f;
        f.LoadPicture();
        f.Form.Form.OptionClick(1);
        f.SetNodes("0,0,3\r\n-150,0,3\r\n");
        f.Form.Form.Command4Click();
        const FormControls& c = f.Form.Form.Controls();
        QVERIFY(c.Image1.Visible());

        const ExportRequest request = RequestOfWindow(f.Form.Form);
        QCOMPARE(request.NodeLines, (std::vector<std::string> {"0,0,3", "-150,0,3", ""}));
        QCOMPARE(request.Mode, StepMode::High);
        QCOMPARE(request.Frame, QSize(400, 300));
        QCOMPARE(request.Picture, c.Picture2.GetPicture());
        QCOMPARE(request.InputPaths, std::vector<std::string> {request.PicturePath});
        QVERIFY(QString::fromStdString(request.PicturePath).endsWith("/picture.png"));
        const FrameScene scene = ExportScene(request);
        QCOMPARE(FramePixels(scene), QSize(400, 300));
        QCOMPARE(scene.HolderWidth, 700.0f * 15);
        QCOMPARE(scene.HolderHeight, 500.0f * 15);
        QCOMPARE(scene.HolderWidth, c.Picture2.Width());
        QCOMPARE(scene.HolderHeight, c.Picture2.Height());
        QVERIFY(scene.HolderPicture);
        QVERIFY(!scene.MarkerVisible);
    }

    // What the dialog chose becomes the export's, whole: the dialog gives
    // quality and music only for an MP4 (test_export_dialog_music), easing
    // and the length ("时长") for every format; the music joins the files the
    // export never replaces.
    void choiceReachesTheRequest_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<Easing>("ease");
        QTest::newRow("mp4, eased at the ends") << OutputFormat::Mp4 << Easing::Ends;
        QTest::newRow("gif, eased at the nodes") << OutputFormat::Gif << Easing::Nodes;
        QTest::newRow("png frames, not eased") << OutputFormat::PngSequence << Easing::Off;
    }
    void choiceReachesTheRequest()
    {
        QFETCH(OutputFormat, format);
        QFETCH(Easing, ease);
        QTemporaryDir dir;
        const bool mp4 = format == OutputFormat::Mp4;
        ExportController::Choice choice {dir.filePath("clip"), {}};
        ExportSettings& s = choice.Settings;
        s.Format = format;
        s.Fps = 50;
        s.VideoSize = QSize(960, 720);
        s.Ease = ease;
        s.DurationSeconds = 7.5;
        s.DurationOfMusic = format == OutputFormat::Gif;
        s.ShutterDegrees = 180;
        if (mp4) {
            s.Crf = 14;
            s.AudioPath = dir.filePath("music.wav").toStdString();
        }
        const ExportRequest request = ExportController::WithChoice(
            HeldRequest({"/pictures/loaded.png"}), choice, DialogFolder(dir.path().toStdString()));
        QCOMPARE(request.OutputPath, dir.filePath("clip").toStdString());
        QCOMPARE(request.Format, std::optional(format));
        QVERIFY(request.Fps == FrameRate(50));
        QCOMPARE(request.VideoSize, QSize(960, 720));
        QCOMPARE(request.Ease, ease);
        QCOMPARE(request.DurationSeconds, std::optional(7.5));
        QCOMPARE(request.DurationOfMusic, format == OutputFormat::Gif);
        QCOMPARE(request.ShutterDegrees, 180);
        // A GIF as long as its music has none and lasts the seconds.
        if (format == OutputFormat::Gif)
            QCOMPARE(VideoSecondsOf(request), std::optional(7.5));
        QCOMPARE(request.Crf, mp4 ? std::optional(14) : std::nullopt);
        QCOMPARE(request.AudioPath, mp4 ? dir.filePath("music.wav").toStdString() : std::string());
        QCOMPARE(request.InputPaths.size(), std::size_t(mp4 ? 2 : 1));
    }

    // The save dialog refuses the loaded picture's name with its own message
    // and offers no replacing.
    void saveDialogRefusesTheLoadedPicture()
    {
        QTemporaryDir dir;
        const QString loaded = dir.filePath("loaded.gif");
        QFile file(loaded);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("a picture") > 0);
        file.close();
        QWidget window;
        QString told;
        bool offeredYes = true;
        const auto drive = [&](QFileDialog& shown) {
            QFileDialog* dialog = &shown;
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            if (types) {
                types->setCurrentIndex(1); // GIF
                emit types->activated(1);
                emit types->textActivated(types->itemText(1));
            }
            dialog->setDirectory(dir.path());
            dialog->selectFile("loaded.gif");
            QTimer::singleShot(0, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    told = box->text();
                    offeredYes = box->button(QMessageBox::Yes) != nullptr;
                    box->accept();
                }
            });
            QMetaObject::invokeMethod(dialog, "accept");
        };
        const auto choice
            = AnswerExportDialog(window, dir.filePath("x.mp4"), HeldRequest({loaded.toStdString()}), drive);
        QVERIFY(!choice);
        QVERIFY2(told.contains("已装载的图像"), qPrintable(told));
        QVERIFY(!offeredYes);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("a picture"));
    }
};

QTEST_MAIN(ExportControllerTest)
#include "test_export_controller.moc"
