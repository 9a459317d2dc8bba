// The export dialog's map and preview: a view leaving the picture shaded on
// the map, a click on a view selecting its line in the window's list while
// the window stays usable, the position text, play following a clock (late
// ticks skip frames), and the options reaching the preview and the choice.
#include "DialogDriver.h"
#include "ViewFixture.h"
#include "export/ExportFixture.h"
#include "export/ExportPreview.h"
#include "export/Exporter.h"
#include "path/PathMap.h"
#include "view/PathMapView.h"
#include "view/PreviewPane.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace lumivex;
using namespace lumivex::testing;

namespace {

// A picture of one colour, as the holder holds it.
PictureHandle PlainPicture(int width, int height, QRgb colour)
{
    auto picture = std::make_shared<Picture>();
    picture->FullWidth = picture->Width = width;
    picture->FullHeight = picture->Height = height;
    picture->Pixels.assign(static_cast<std::size_t>(width * height), colour);
    return picture;
}

// A preparation runs on a worker thread; the limit only guards against a hang.
constexpr int PrepareLimitMs = 60000;

PreviewPane* PaneOf(QWidget& dialog)
{
    return dynamic_cast<PreviewPane*>(dialog.findChild<QWidget*>("Preview"));
}

} // namespace

class ExportDialogPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void positionText_data()
    {
        QTest::addColumn<double>("frameMs");
        QTest::addColumn<double>("lastMs");
        QTest::addColumn<qint64>("frame");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("30 fps, frame 373 of 877")
            << 12400.0 << 29200.0 << qint64(372) << qint64(877) << "00:12.40 / 00:29.20 · 帧 373 / 877";
        QTest::newRow("the first of one") << 0.0 << 0.0 << qint64(0) << qint64(1) << "00:00.00 / 00:00.00 · 帧 1 / 1";
        QTest::newRow("a third of a hundredth rounds down")
            << 1000.0 / 30 << 960.0 << qint64(1) << qint64(30) << "00:00.03 / 00:00.96 · 帧 2 / 30";
        QTest::newRow("rounding carries into the seconds and minutes")
            << 59999.6 << 3723456.0 << qint64(1799) << qint64(111705) << "01:00.00 / 62:03.46 · 帧 1800 / 111705";
    }
    void positionText()
    {
        QFETCH(double, frameMs);
        QFETCH(double, lastMs);
        QFETCH(qint64, frame);
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(PreviewPositionText(frameMs, lastMs, frame, count), text);
    }

    // Each tick shows the frame for the time elapsed on the clock: a late
    // tick skips frames instead of slowing the video; play stops at the end.
    void playFollowsTheClock()
    {
        ExportFixture f;
        const ExportRequest request = ExportFixture::RequestFor(f.PicturePath, ExportFixture::ShortPan);
        auto preview = std::make_shared<VideoPreview>(PreparePreview(request, QSize(160, 120)));
        QCOMPARE(preview->FrameCount(), 30); // 960 ms at 30 fps
        double now = 5000;
        PreviewPane pane([&now] { return now; });
        pane.SetPreview(preview);
        QSignalSpy shown(&pane, &PreviewPane::ViewShown);
        auto* position = pane.findChild<QLabel*>("PreviewPosition");
        QCOMPARE(pane.CurrentFrame(), 0);

        pane.Play();
        QVERIFY(pane.Playing());
        now += 100;
        pane.PlayTick();
        QCOMPARE(pane.CurrentFrame(), 3);
        now += 500; // a tick half a second late: frames 4 to 17 are never drawn
        pane.PlayTick();
        QCOMPARE(pane.CurrentFrame(), 18);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(position->text(), QStringLiteral("00:00.60 / 00:00.96 · 帧 19 / 30"));
        // What is shown is the preview's own frame at that moment.
        VideoPreview again = PreparePreview(request, QSize(160, 120));
        QCOMPARE(pane.Shown(), again.Frame(18));
        const View place = again.PlaceOfFrame(18);
        QCOMPARE(shown.last().at(0).toDouble(), place.X);

        // Paused, the clock runs on without moving the video; play goes on
        // from the frame shown.
        pane.Pause();
        now += 10000;
        pane.Play();
        now += 200;
        pane.PlayTick();
        QCOMPARE(pane.CurrentFrame(), 24);
        now += 10000;
        pane.PlayTick();
        QCOMPARE(pane.CurrentFrame(), 29);
        QVERIFY(!pane.Playing());
        // Play at the end starts again from the first frame.
        pane.Play();
        QCOMPARE(pane.CurrentFrame(), 0);
    }

    // A view leaving the picture: its outside part shaded, the picture
    // inside it drawn as it is, the widget's margin left alone.
    void mapShadesAViewOutsideThePicture()
    {
        const PictureHandle picture = PlainPicture(200, 100, qRgb(0, 200, 0));
        PathMapView map;
        map.resize(480, 270);
        // Frame 160 x 120 over a picture 100 high: each view's lowest 20 pixels lie outside.
        map.SetMap(picture, MapOfPath(FixedLines({"0,0,5", "-1500,0,5"}), {160, 120}, {200, 100}));
        const QImage shot = map.grab().toImage();
        const QTransform toWidget = map.PictureToWidget();
        const auto at = [&](double x, double y) { return shot.pixelColor(toWidget.map(QPointF(x, y)).toPoint()); };
        const QColor below = at(70, 112);
        QVERIFY2(below.red() > 120 && below.green() < 60, qPrintable(below.name()));
        const QColor beyond = at(240, 112); // below and right of the picture, in the second view
        QVERIFY2(beyond.red() > 120 && beyond.green() < 60, qPrintable(beyond.name()));
        QCOMPARE(at(60, 30), QColor(0, 200, 0));
        QCOMPARE(at(150, 80), QColor(0, 200, 0));
        QCOMPARE(shot.pixelColor(1, 1), QColor(48, 48, 48));

        // Views within the picture shade nothing.
        map.SetMap(PlainPicture(400, 200, qRgb(0, 200, 0)),
            MapOfPath(FixedLines({"0,0,5", "-1500,0,5"}), {160, 120}, {400, 200}));
        const QImage within = map.grab().toImage();
        QCOMPARE(within.pixelColor(map.PictureToWidget().map(QPointF(70, 112)).toPoint()), QColor(0, 200, 0));
    }

    // The dialog is not modal: the window stays usable, a second click on
    // 导出视频 brings the same dialog forward, and a click on a view on the
    // map selects its line in the window's list without changing the list.
    void clickSelectsTheLineInTheWindow_data()
    {
        QTest::addColumn<QPointF>("at"); // holder pixels
        QTest::addColumn<QString>("line");
        // Views: line 1 (0,0) 576x432; line 2 (100,50) 576x432; line 3 zoom 2
        // centred on (488, 216), 288 x 216.
        QTest::newRow("only the first view") << QPointF(40, 40) << "0,0,5";
        QTest::newRow("the second view") << QPointF(640, 400) << "-1500,-750,5";
        QTest::newRow("the zoomed view inside both") << QPointF(488, 216) << "-3000,0,5,2";
    }
    void clickSelectsTheLineInTheWindow()
    {
        QFETCH(QPointF, at);
        QFETCH(QString, line);
        ViewFixture f;
        f.Window->Form().File1Click("scene.png");
        QTRY_VERIFY(f.C().Picture2.GetPicture() != nullptr);
        f.Window->Form().Text1Change("0,0,5\r\n-1500,-750,5\r\n-3000,0,5,2\r\n");
        const std::uint64_t revision = f.C().Text1.Revision();
        auto* button = f.Get<QPushButton>("Command6");
        QTest::mouseClick(button, Qt::LeftButton);
        QWidget* dialog = f.Window->findChild<QWidget*>("ExportDialog");
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(f.Window->findChildren<QWidget*>("ExportDialog").size(), 1);

        auto* map = dynamic_cast<PathMapView*>(dialog->findChild<QWidget*>("PathMap"));
        QVERIFY(map);
        QCOMPARE(map->Map().Nodes.size(), std::size_t(3));
        QTest::mouseClick(map, Qt::LeftButton, {}, map->PictureToWidget().map(at).toPoint());
        auto* text = f.Get<QPlainTextEdit>("Text1");
        QCOMPARE(text->textCursor().selectedText(), line);
        QCOMPARE(f.C().Text1.Revision(), revision);
        dialog->close();
    }

    // Every option that shows in the video prepares the preview again at
    // once; what the user chose, easing included, is the choice.
    void optionsReachThePreviewAndTheChoice()
    {
        ExportFixture f;
        const ExportRequest request = ExportFixture::RequestFor(f.PicturePath, ExportFixture::ShortPan);
        QWidget window;
        bool followed = false;
        const auto drive = [&](QFileDialog& dialog) {
            PreviewPane* pane = PaneOf(dialog);
            auto* rates = dialog.findChild<QComboBox*>("FrameRate");
            auto* easing = dialog.findChild<QComboBox*>("Easing");
            QVERIFY(pane && rates && easing);
            QCOMPARE(easing->currentText(), QStringLiteral("无"));
            QCOMPARE(easing->count(), 3);
            QTRY_VERIFY_WITH_TIMEOUT(pane->Preview(), PrepareLimitMs);
            QCOMPARE(pane->Preview()->FrameCount(), PlayRequest(request).FrameCount(30));
            // The preview fits its pane with the video's shape.
            QCOMPARE(pane->Preview()->Size().width() * 3, pane->Preview()->Size().height() * 4);

            rates->setCurrentIndex(rates->findData(QSize(60, 1)));
            QTRY_VERIFY_WITH_TIMEOUT(pane->Preview()->Fps() == FrameRate(60), PrepareLimitMs);
            QCOMPARE(pane->Preview()->FrameCount(), PlayRequest(request).FrameCount(60));

            // Waited for by what it shows, not by the preview's address: a
            // later preview may be made where an earlier one was freed.
            easing->setCurrentIndex(2);
            ExportRequest eased = request;
            eased.Ease = Easing::Nodes;
            const std::int64_t easedFrames = PlayRequest(eased).FrameCount(60);
            QTRY_VERIFY_WITH_TIMEOUT(pane->Preview() && pane->Preview()->FrameCount() == easedFrames, PrepareLimitMs);
            QVERIFY(pane->Preview()->FrameCount() > PlayRequest(request).FrameCount(60));
            followed = true;

            // Typed into the name field, which has the focus.
            auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            name->setText("clip");
            QMetaObject::invokeMethod(&dialog, "accept");
        };
        const auto choice = AnswerExportDialog(window, f.Dir.filePath("picture.mp4"), request, drive);
        QVERIFY(followed);
        QVERIFY(choice);
        QCOMPARE(choice->Settings.Fps, 60);
        QCOMPARE(choice->Settings.Ease, Easing::Nodes);
        QCOMPARE(choice->Path, f.Dir.filePath("clip.mp4"));
    }

    // A field that holds no number reads as 0; the map marks its node and
    // the note under the map names the line and the field. None: no note.
    void mapNamesFieldsWithoutNumber_data()
    {
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<QString>("note"); // empty: hidden
        QTest::newRow("numbers everywhere") << "0,0,5\n-1500,-750,5\n" << "";
        QTest::newRow("Y of line 2") << "0,0,5\n-1500,y,5\n" << "第2行的Y没有数字，按0处理。";
        QTest::newRow("two lines") << "0,0,5\nabc,-750,5\n-3000,0,fast\n"
                                   << "第2行的X没有数字，按0处理。\n第3行的速度没有数字，按0处理。";
    }
    void mapNamesFieldsWithoutNumber()
    {
        QFETCH(QString, nodes);
        QFETCH(QString, note);
        ExportFixture f;
        QWidget window;
        ExportController::Question question;
        question.Request = ExportFixture::RequestFor(f.PicturePath, nodes.toStdString());
        question.Suggested = f.Dir.filePath("picture.mp4");
        const QPointer<QWidget> dialog = ExportController::StandardDialogs().ChooseOutput(window, question);
        QVERIFY(dialog);
        auto* label = dialog->findChild<QLabel*>("MapNote");
        QVERIFY(label);
        QCOMPARE(label->text(), note);
        QCOMPARE(label->isVisibleTo(dialog), !note.isEmpty());
        delete dialog.data();
    }

    // A request that gives no pan: the preview pane says why, in the
    // export's words, and "刷新" reads the window's export again.
    void failureIsToldAndRefreshReadsAgain()
    {
        ExportFixture f;
        ExportRequest request = ExportFixture::RequestFor(f.PicturePath, "0,0,5\n");
        QWidget window;
        ExportController::Question question;
        question.Request = request;
        question.Suggested = f.Dir.filePath("picture.mp4");
        int rereads = 0;
        question.Reread = [&] {
            ++rereads;
            return ExportFixture::RequestFor(f.PicturePath, ExportFixture::ShortPan);
        };
        const QPointer<QWidget> dialog = ExportController::StandardDialogs().ChooseOutput(window, question);
        QVERIFY(dialog);
        PreviewPane* pane = PaneOf(*dialog);
        QTRY_VERIFY_WITH_TIMEOUT(pane->Message() == "节点列表中至少需要两个节点才能导出视频。", PrepareLimitMs);
        QVERIFY(!pane->Preview());

        dialog->findChild<QPushButton*>("Refresh")->click();
        QCOMPARE(rereads, 1);
        QTRY_VERIFY_WITH_TIMEOUT(pane->Preview(), PrepareLimitMs);
        QVERIFY(pane->Message().isEmpty());
        QCOMPARE(
            dynamic_cast<PathMapView*>(dialog->findChild<QWidget*>("PathMap"))->Map().Nodes.size(), std::size_t(2));
        delete dialog.data();
    }
};

QTEST_MAIN(ExportDialogPreviewTest)
#include "test_export_dialog_preview.moc"
