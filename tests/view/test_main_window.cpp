// The window as a user meets it, on the offscreen platform: every control at
// its place with its caption and settings, input reaching the handlers, the
// frame drawn where the controls say, the drag gesture, the text box's line
// services and the timer.
#include "ViewFixture.h"

#include "form/NodeListBox.h"
#include "frame/FramePainter.h"
#include "path/NodeLine.h"
#include "resources/Resources.h"
#include "resources/Translation.h"
#include "view/Fonts.h"
#include "view/FrameView.h"
#include "view/NodeListEdit.h"
#include "view/VerticalLabel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTranslator>
#include <QTimer>

#include <cmath>
#include <filesystem>

using namespace lumivex;
using namespace lumivex::testing;

namespace {

// QRgb values are ARGB: the empty holder's opaque blue and the marker's opaque red, compared
// against grabbed pixels.
constexpr QRgb HolderBlue = 0xFF0000FF;
constexpr QRgb MarkerRed = 0xFFFF0000;

// Button and label text first, then VerticalLabel's own text, then a text edit's contents; any
// other widget reads as an empty caption, which the data rows expect for captionless controls.
QString CaptionOf(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* vertical = qobject_cast<const VerticalLabel*>(widget))
        return vertical->text();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return edit->toPlainText();
    return {};
}

// Converted to RGB32 so pixel comparisons with the title image do not depend on the grab's native
// format.
QImage Grab(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Builds the event by hand and sends it synchronously, because QTest's mouse helpers take
// whole-pixel points and the drag tests need positions such as 201.5.
void SendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Clicks into the viewport first to give the box focus; each line is followed by Return, so the
// typed text ends with a line break.
void TypeInto(QPlainTextEdit* edit, const QStringList& lines)
{
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    for (const auto& line : lines) {
        QTest::keyClicks(edit, line);
        QTest::keyClick(edit, Qt::Key_Return);
    }
}

// Removes the file when it leaves scope; the error_code overload keeps a missing file from
// throwing in a destructor.
struct RemovedAtEnd {
    std::string Path;
    ~RemovedAtEnd()
    {
        std::error_code error;
        std::filesystem::remove(Path, error);
    }
};

// Fails unless exactly one item has that exact name, then clicks its centre as a user would.
bool ClickFile(ViewFixture& f, const QString& name)
{
    auto* list = f.Get<QListWidget>("File1");
    const auto items = list->findItems(name, Qt::MatchExactly);
    if (items.size() != 1)
        return false;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.front()).center());
    return true;
}

// Clipboard data whose owner changes it after the first read, as an owner
// that serves one request and goes away (or copies anew) does.
class ChangingMimeData : public QMimeData {
public:
    explicit ChangingMimeData(QString later)
        : later_(std::move(later))
    {
    }
    int Reads() const { return reads_; }
    // Only plain text is offered, so a paste asks for no other format.
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }

protected:
    // The first read yields 9,9,9 and every later read yields the text given to the constructor,
    // so a paste that read twice would insert the later text.
    QVariant retrieveData(const QString& format, QMetaType) const override
    {
        if (format != QLatin1String("text/plain"))
            return {};
        return ++reads_ == 1 ? QStringLiteral("9,9,9") : later_;
    }

private:
    QString later_;
    // Mutable because retrieveData is const yet must count each read.
    mutable int reads_ = 0;
};

} // namespace

// Each slot builds its own ViewFixture, so no window state carries from one slot to the next; only
// the translators and the clipboard belong to the whole process.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Places are window coordinates; the caption defaults to empty for controls whose CaptionOf
    // reads nothing.
    void controlsStandAtTheirPlacesWithTheirCaptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("caption");
        const auto row = [](const char* name, int left, int top, int width, int height, const char* caption = "") {
            QTest::newRow(name) << QString::fromLatin1(name) << QRect(left, top, width, height)
                                << QString::fromUtf8(caption);
        };
        row("Picture1", 0, 0, 576, 432);
        row("HScroll1", 0, 440, 577, 25);
        row("VScroll1", 584, 0, 25, 433);
        row("Label4", 640, 16, 97, 17, "请选择一个图像");
        row("Drive1", 624, 32, 193, 20);
        row("Dir1", 624, 64, 193, 104);
        row("File1", 624, 176, 193, 222);
        row("Check1", 624, 408, 193, 25, "缩小大图以显示全图");
        row("Command1", 696, 456, 73, 33, "开始");
        row("Command2", 696, 544, 73, 33, "退出");
        row("HScroll2", 16, 480, 225, 25);
        row("Label1", 80, 512, 105, 17, "设置速度为：3");
        row("Label2", 16, 552, 41, 32, "画面尺寸选择");
        row("Option1", 80, 544, 65, 17, "320X240");
        row("Option2", 168, 544, 73, 17, "400X300");
        row("Option3", 80, 568, 65, 17, "576X324");
        row("Option4", 168, 568, 73, 17, "576X432");
        row("Label3", 264, 480, 12, 105, "移动节点速度列表");
        row("Text1", 280, 472, 257, 129);
        row("Command3", 560, 480, 65, 33, "设置");
        row("Command4", 560, 536, 65, 25, "常速");
        row("Command5", 560, 568, 65, 25, "帮助");
    }

    void controlsStandAtTheirPlacesWithTheirCaptions()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, caption);
        ViewFixture f;
        const QWidget* widget = f.Get<QWidget>(name.toLatin1().constData());
        QVERIFY(widget);
        // The direct parent must be the window, so the geometry is in the window's own
        // coordinates.
        QCOMPARE(widget->parentWidget(), f.Window.get());
        QCOMPARE(widget->geometry(), place);
        QVERIFY(widget->isVisible());
        QCOMPARE(CaptionOf(widget), caption);
    }

    void windowIsFixedAndCaptioned()
    {
        ViewFixture f;
        QVERIFY(f.Exposed);
        QCOMPARE(f.Window->windowTitle(), QStringLiteral("Lumivex"));
        // Equal minimum and maximum sizes leave the 831 x 610 window unresizable.
        QCOMPARE(f.Window->size(), QSize(831, 610));
        QCOMPARE(f.Window->minimumSize(), QSize(831, 610));
        QCOMPARE(f.Window->maximumSize(), QSize(831, 610));
        const Qt::WindowFlags flags = f.Window->windowFlags();
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!f.Window->windowIcon().isNull());
        // The captions are drawn with a Simplified Chinese family.
        const QFontInfo used(f.Get<QPushButton>("Command1")->font());
        QVERIFY2(SimplifiedChineseFamilies().contains(used.family()), qPrintable(used.family()));
    }

    void scrollBarsCarryTheirSettings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("smallChange");
        QTest::addColumn<int>("largeChange");
        QTest::addColumn<int>("value");
        // Both panning bars span 0 to 32767 with a step of 30 and a page of 1; the speed bar spans
        // 1 to 10 starting at 3.
        QTest::newRow("HScroll1") << "HScroll1" << Qt::Horizontal << 0 << 32767 << 30 << 1 << 0;
        QTest::newRow("VScroll1") << "VScroll1" << Qt::Vertical << 0 << 32767 << 30 << 1 << 0;
        QTest::newRow("HScroll2") << "HScroll2" << Qt::Horizontal << 1 << 10 << 1 << 1 << 3;
    }

    void scrollBarsCarryTheirSettings()
    {
        QFETCH(QString, name);
        QFETCH(Qt::Orientation, orientation);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, smallChange);
        QFETCH(int, largeChange);
        QFETCH(int, value);
        ViewFixture f;
        const auto* bar = f.Get<QScrollBar>(name.toLatin1().constData());
        QVERIFY(bar);
        QCOMPARE(bar->orientation(), orientation);
        QCOMPARE(bar->minimum(), minimum);
        QCOMPARE(bar->maximum(), maximum);
        QCOMPARE(bar->singleStep(), smallChange);
        QCOMPARE(bar->pageStep(), largeChange);
        QCOMPARE(bar->value(), value);
    }

    void otherSettingsAtStart()
    {
        ViewFixture f;
        // The four options are one group with "576X432" selected.
        const auto* option4 = f.Get<QRadioButton>("Option4");
        QVERIFY(option4->isChecked());
        QButtonGroup* group = option4->group();
        QVERIFY(group && group->exclusive());
        // The same exclusive group for all four, with only Option4 checked.
        for (const char* name : {"Option1", "Option2", "Option3"}) {
            QCOMPARE(f.Get<QRadioButton>(name)->group(), group);
            QVERIFY(!f.Get<QRadioButton>(name)->isChecked());
        }
        // Large pictures are cut until the box is checked; its tip says
        // when a change takes effect.
        const auto* check = f.Get<QCheckBox>("Check1");
        QVERIFY(!check->isChecked());
        QVERIFY(check->toolTip().contains(QStringLiteral("下一次装载")));
        // The node list: vertical scroll bar only, long lines wrap.
        const auto* text = f.Get<QPlainTextEdit>("Text1");
        QCOMPARE(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(text->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // The lists open at the current directory.
        const auto* dirs = f.Get<QListWidget>("Dir1");
        // Rows run from the root down to the fixture's folder, which is current, and end with its
        // album subfolder.
        QCOMPARE(dirs->item(0)->data(FileChooserView::PathRole).toString(), QStringLiteral("/"));
        QCOMPARE(dirs->currentItem()->data(FileChooserView::PathRole).toString(), QString::fromStdString(f.Path()));
        QCOMPARE(dirs->item(dirs->count() - 1)->data(FileChooserView::PathRole).toString(),
            QString::fromStdString(f.Path() + "/album"));
        const auto* files = f.Get<QListWidget>("File1");
        QCOMPARE(files->count(), 1);
        QCOMPARE(files->item(0)->text(), QStringLiteral("scene.png"));
        QCOMPARE(f.Get<QComboBox>("Drive1")->currentText(), QString::fromStdString(f.C().Drive1.Path()));
        // The frame shows its title picture at its corner.
        QCOMPARE(Grab(f.Get<QWidget>("Picture1")), TitleImage().convertToFormat(QImage::Format_RGB32));
    }

    void clicksReachTheHandlers()
    {
        ViewFixture f;
        auto* mode = f.Get<QPushButton>("Command4");
        QTest::mouseClick(mode, Qt::LeftButton);
        // The model's caption and the widget's text both change on the one click.
        QCOMPARE(f.C().Command4.Caption(), std::string(HighModeCaption));
        QCOMPARE(mode->text(), QStringLiteral("高速"));

        QTest::mouseClick(f.Get<QPushButton>("Command3"), Qt::LeftButton);
        // The model keeps CRLF line ends while the widget shows LF.
        QCOMPARE(f.C().Text1.Text(), std::string("0,-6480,3\r\n"));
        QCOMPARE(f.Get<QPlainTextEdit>("Text1")->toPlainText(), QStringLiteral("0,-6480,3\n"));

        QTest::mouseClick(f.Get<QPushButton>("Command5"), Qt::LeftButton);
        QCOMPARE(f.Desktop.HelpRequests, 1);
        QTest::mouseClick(f.Get<QPushButton>("Command2"), Qt::LeftButton);
        QCOMPARE(f.Desktop.QuitRequests, 1);

        auto* check = f.Get<QCheckBox>("Check1");
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(f.C().Check1.Value());
        // A second click leaves both the model and the box unchecked.
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(!f.C().Check1.Value());
        QVERIFY(!check->isChecked());

        // An option resizes the frame; the group keeps one selected.
        QTest::mouseClick(f.Get<QRadioButton>("Option1"), Qt::LeftButton);
        QVERIFY(f.C().Option1.Value());
        QVERIFY(!f.C().Option4.Value());
        // Option1 stands for 320X240, so the frame shrinks to 320 x 240 at the same corner.
        QCOMPARE(f.Get<QWidget>("Picture1")->geometry(), QRect(0, 0, 320, 240));
        QVERIFY(f.Get<QRadioButton>("Option1")->isChecked());
        QVERIFY(!f.Get<QRadioButton>("Option4")->isChecked());
    }

    void scrollBarMovesReachTheHandlers()
    {
        ViewFixture f;
        f.Get<QScrollBar>("HScroll1")->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(f.C().HScroll1.Value(), 30);
        // A step of 30 on a 0..32767 bar moves the holder left by 30/32767 of 8640 twips, about
        // 7.9.
        QCOMPARE(f.C().Picture2.Left(), -30.f * 8640.f / 32767.f);
        f.Get<QScrollBar>("VScroll1")->triggerAction(QAbstractSlider::SliderPageStepAdd);
        // A page step on VScroll1 is 1, so the value becomes 1.
        QCOMPARE(f.C().VScroll1.Value(), 1);

        f.Get<QScrollBar>("HScroll2")->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(f.C().HScroll2.Value(), 4);
        // The speed bar moves from 3 to 4 and the label follows.
        QCOMPARE(f.Get<QLabel>("Label1")->text(), QStringLiteral("设置速度为：4"));
    }

    void movingVScroll1BringsTheEmptyHolderOverTheTitle()
    {
        ViewFixture f;
        // 16384 is about half of 32767, so the holder's bottom lands near row 216; rows 215 to 217
        // go unchecked to allow for rounding.
        f.Get<QScrollBar>("VScroll1")->setValue(16384);
        QCOMPARE(f.C().VScroll1.Value(), 16384);
        // The holder, 432 pixels high, now reaches about half-way down.
        const QImage frame = Grab(f.Get<QWidget>("Picture1"));
        const QImage title = TitleImage().convertToFormat(QImage::Format_RGB32);
        for (const int x : {0, 300, 575}) {
            QCOMPARE(frame.pixel(x, 0), HolderBlue);
            QCOMPARE(frame.pixel(x, 214), HolderBlue);
            QCOMPARE(frame.pixel(x, 218), title.pixel(x, 218));
            QCOMPARE(frame.pixel(x, 431), title.pixel(x, 431));
        }
    }

    void typingReachesTheModelWithCrLf()
    {
        ViewFixture f;
        auto* text = f.Get<QPlainTextEdit>("Text1");
        TypeInto(text, {QStringLiteral("0,0,10"), QStringLiteral("-300,-150,10")});
        // Each Return became CRLF in the model.
        QCOMPARE(f.C().Text1.Text(), std::string("0,0,10\r\n-300,-150,10\r\n"));
        // Redrawing after each key left the cursor where the typing goes on.
        QCOMPARE(text->textCursor().position(), static_cast<int>(text->toPlainText().size()));
        // Backspace removes one character in the box but the whole CRLF pair in the model.
        QTest::keyClick(text, Qt::Key_Backspace);
        QCOMPARE(f.C().Text1.Text(), std::string("0,0,10\r\n-300,-150,10"));
    }

    void directoryListFollowsThePathPicked()
    {
        ViewFixture f;
        auto* dirs = f.Get<QListWidget>("Dir1");
        auto* files = f.Get<QListWidget>("File1");
        const auto rowOf = [&](const std::string& path) {
            for (int i = 0; i < dirs->count(); ++i)
                if (dirs->item(i)->data(FileChooserView::PathRole).toString() == QString::fromStdString(path))
                    return dirs->item(i);
            return static_cast<QListWidgetItem*>(nullptr);
        };
        const std::string album = f.Path() + "/album";
        QListWidgetItem* row = rowOf(album);
        QVERIFY(row);
        const QPoint at = dirs->visualItemRect(row).center();
        QTest::mouseClick(dirs->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(f.C().Dir1.Path(), f.Path()); // a click only selects
        // A double-click enters the folder; Dir1 and File1 both move there, and the album holds no
        // picture.
        QTest::mouseDClick(dirs->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(f.C().Dir1.Path(), album);
        QCOMPARE(f.C().File1.Path(), album);
        QCOMPARE(dirs->currentItem()->data(FileChooserView::PathRole).toString(), QString::fromStdString(album));
        QCOMPARE(files->count(), 0);

        // Back up through the row of an ancestor.
        row = rowOf(f.Path());
        QVERIFY(row);
        // Return on the current row enters it as a double-click does.
        dirs->setCurrentItem(row);
        QTest::keyClick(dirs, Qt::Key_Return);
        QCOMPARE(f.C().Dir1.Path(), f.Path());
        QCOMPARE(files->count(), 1);
        QCOMPARE(files->item(0)->text(), QStringLiteral("scene.png"));
    }

    // A name in a legacy encoding (here GBK, as unpacked from an old archive)
    // is not UTF-8: it shows with replacement marks and still loads.
    void fileWhoseNameIsNotUtf8Loads()
    {
        ViewFixture f;
        const std::string album = f.Path() + "/album";
        // The bytes are not valid UTF-8; the name is built from raw bytes so it reaches the
        // filesystem unchanged.
        const std::string name = "\xD5\xD5\xC6\xAC.png";
        std::filesystem::copy_file(f.Path() + "/scene.png", album + "/" + name);
        // The temporary folder cannot remove a name it cannot spell.
        const RemovedAtEnd removal {album + "/" + name};
        f.Window->Form().PickDirectory(album);
        auto* list = f.Get<QListWidget>("File1");
        QCOMPARE(list->count(), 1);
        // Invalid bytes show as replacement characters, yet the click below still loads the file
        // by its real name.
        QVERIFY(list->item(0)->text().contains(QChar::ReplacementCharacter));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        // On a busy machine the load goes to a worker thread: its end comes as an event.
        QTRY_VERIFY2(f.C().Form1.Caption() == "已装载文件：" + album + "/" + name, f.C().Form1.Caption().c_str());
        // 10500 twips is the picture's 700 pixels at 15 twips each.
        QCOMPARE(f.C().Picture2.Width(), 10500.f);
    }

    void loadedPictureIsDrawnWhereTheModelSays()
    {
        ViewFixture f;
        QVERIFY(ClickFile(f, QStringLiteral("scene.png")));
        // A load retitles the window with the full path.
        QCOMPARE(f.Window->windowTitle(), QString::fromStdString("已装载文件：" + f.Path() + "/scene.png"));
        QCOMPARE(f.C().Picture2.Width(), 10500.f);

        auto* frameView = f.Get<QWidget>("Picture1");
        const QImage picture = ScenePicture();
        QImage frame = Grab(frameView);
        // Frame corners match the picture's, so it is drawn unscaled from its top-left corner.
        QCOMPARE(frame.pixel(0, 0), picture.pixel(0, 0));
        QCOMPARE(frame.pixel(575, 431), picture.pixel(575, 431));
        // The marker stays where it was in the holder: both scroll bars
        // already stood at 0, so no panning moved it.
        QCOMPARE(frame.pixel(295, 195), MarkerRed);
        QCOMPARE(frame.pixel(304, 204), MarkerRed);
        // A 10 x 10 red square spans 295,195 to 304,204; the pixels just outside it show the
        // picture.
        QCOMPARE(frame.pixel(294, 195), picture.pixel(294, 195));
        QCOMPARE(frame.pixel(305, 204), picture.pixel(305, 204));

        // Sets the holder's left edge in twips, hides Image1 so only the picture is compared, and
        // redraws before grabbing.
        const auto drawnAt = [&](float left) {
            f.C().Picture2.SetLeft(left);
            f.C().Image1.SetVisible(false);
            f.Window->Refresh();
            return Grab(frameView);
        };
        frame = drawnAt(-105);
        // -105 twips is 7 pixels, so frame column 10 shows picture column 17.
        QCOMPARE(frame.pixel(10, 40), picture.pixel(17, 40));
        const QImage right = drawnAt(-105);
        const QImage left = drawnAt(-120);
        // -112.5 twips is 7.5 pixels, halfway between the two whole offsets above.
        const QImage between = drawnAt(-112.5);
        int blended = 0;
        for (int x = 1; x < 500; ++x) {
            const QRgb a = left.pixel(x, 40);
            const QRgb b = right.pixel(x, 40);
            const QRgb c = between.pixel(x, 40);
            // Each blended red lies between its neighbours' reds, within 1 for rounding.
            QVERIFY(qRed(c) >= std::min(qRed(a), qRed(b)) - 1 && qRed(c) <= std::max(qRed(a), qRed(b)) + 1);
            if (c != a && c != b)
                ++blended;
        }
        // More than 400 of 499 columns differing from both whole-pixel grabs shows the half pixel
        // is filtered, not rounded to either.
        QVERIFY2(blended > 400, qPrintable(QString::number(blended)));
    }

    void dragMovesThePictureByThePointersTravel()
    {
        ViewFixture f;
        QVERIFY(ClickFile(f, QStringLiteral("scene.png")));
        // Bring the holder's corner 200 pixels up and left of the frame's.
        f.Get<QScrollBar>("HScroll1")->setValue(9362);
        f.Get<QScrollBar>("VScroll1")->setValue(13107);
        const float startLeft = f.C().Picture2.Left();
        const float startTop = f.C().Picture2.Top();
        QVERIFY(std::fabs(startLeft + 3000) < 1 && std::fabs(startTop + 3000) < 1);

        auto* frame = f.Get<FrameView>("Picture1");
        const QImage before = Grab(frame);
        // The press only begins a drag; the first move over the holder anchors it.
        SendMouse(frame, QEvent::MouseButtonPress, {300, 200}, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(f.C().Picture2.DragState(), PictureBox::Drag::Begun);
        SendMouse(frame, QEvent::MouseMove, {301, 200}, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(f.C().Picture2.DragState(), PictureBox::Drag::Anchored);
        // The anchor: the pointer in the holder's own twips.
        QCOMPARE(f.Window->Form().Anchor().PointerX, 301 * 15 - static_cast<double>(startLeft));
        QCOMPARE(f.Window->Form().Anchor().PointerY, 200 * 15 - static_cast<double>(startTop));

        SendMouse(frame, QEvent::MouseMove, {201.5, 150.25}, Qt::NoButton, Qt::LeftButton);
        // The holder's rectangle in frame pixels is -200, -200, 700 x 500; the outline is it moved
        // by the travel from the anchor at 301,200, that is -99.5 and -49.75.
        const QRectF holder(static_cast<double>(startLeft) / 15, static_cast<double>(startTop) / 15, 700, 500);
        QCOMPARE(frame->DragOutline(), holder.translated(-99.5, -49.75));
        QCOMPARE(f.C().Picture2.Left(), startLeft); // the picture waits for the release
        const QImage dragging = Grab(frame);
        // The outline's right edge is drawn in black or white and differs from the undisturbed
        // frame on every checked row.
        const int edge = frame->DragOutline().toRect().right();
        for (int y = 20; y < 40; ++y) {
            const QRgb pixel = dragging.pixel(edge, y);
            QVERIFY(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255));
            QVERIFY(pixel != before.pixel(edge, y));
        }

        // The release clears the outline and moves the picture at last.
        SendMouse(frame, QEvent::MouseButtonRelease, {201.5, 150.25}, Qt::LeftButton, Qt::NoButton);
        QVERIFY(frame->DragOutline().isEmpty());
        // -3000 - 99.5 x 15 = -4492.5 and -3000 - 49.75 x 15 = -3746.25 twips.
        const double expectedLeft = startLeft - 99.5 * 15;
        const double expectedTop = startTop - 49.75 * 15;
        // The scroll bars take the new place, within a step of their scale.
        QVERIFY(std::fabs(f.C().Picture2.Left() - expectedLeft) < 1);
        QVERIFY(std::fabs(f.C().Picture2.Top() - expectedTop) < 1);
        // 32767 x 4492.5 / 10500 is about 14019.6, so HScroll1 must read 14020 within 1; the
        // vertical bar works out to about 16367.
        QVERIFY(std::abs(f.C().HScroll1.Value() - std::lround(32767 * -expectedLeft / 10500)) <= 1);
        QVERIFY(std::abs(f.C().VScroll1.Value() - std::lround(32767 * -expectedTop / 7500)) <= 1);
        // The widget's bar and the model agree after the release.
        QCOMPARE(f.Get<QScrollBar>("HScroll1")->value(), f.C().HScroll1.Value());
        QCOMPARE(f.C().Picture2.DragState(), PictureBox::Drag::None);
    }

    // The anchor is taken where the pointer first moves over the pressed
    // holder: a detour over the marker or out of the frame takes none.
    void anchorIsTakenOverTheHolderOnly_data()
    {
        QTest::addColumn<QPointF>("detour");
        // 300,200 lies on the marker and -20,100 lies left of the frame.
        QTest::newRow("over the marker") << QPointF(300, 200);
        QTest::newRow("out of the frame") << QPointF(-20, 100);
    }

    void anchorIsTakenOverTheHolderOnly()
    {
        QFETCH(QPointF, detour);
        ViewFixture f;
        QVERIFY(ClickFile(f, QStringLiteral("scene.png")));
        auto* frame = f.Get<FrameView>("Picture1");
        SendMouse(frame, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
        SendMouse(frame, QEvent::MouseMove, detour, Qt::NoButton, Qt::LeftButton);
        // A move off the holder leaves the drag begun and draws no outline.
        QCOMPARE(f.C().Picture2.DragState(), PictureBox::Drag::Begun);
        QVERIFY(frame->DragOutline().isEmpty());
        SendMouse(frame, QEvent::MouseMove, {120, 100}, Qt::NoButton, Qt::LeftButton);
        // The anchor is taken here at 120,100, so the release at 150,100 travels 30 pixels, 450
        // twips.
        QCOMPARE(f.C().Picture2.DragState(), PictureBox::Drag::Anchored);
        SendMouse(frame, QEvent::MouseButtonRelease, {150, 100}, Qt::LeftButton, Qt::NoButton);
        // Moved by the travel from the anchor, 30 pixels, mirrored to the
        // left by the panning as a positive drop is.
        QVERIFY2(std::fabs(f.C().Picture2.Left() + 450) < 1, qPrintable(QString::number(f.C().Picture2.Left())));
        // No vertical travel, so Top stays at 0.
        QCOMPARE(f.C().Picture2.Top(), 0.f);
    }

    // During playback the ticks move the holder, not the drag's anchor; the
    // outline still shows where the release will put the picture.
    void outlineShowsWhereTheReleaseLandsDuringPlayback()
    {
        ViewFixture f;
        QVERIFY(ClickFile(f, QStringLiteral("scene.png")));
        // Two nodes, both at speed 10, so playback pans towards -3000,-1500.
        f.Window->Form().Text1Change("0,0,10\r\n-3000,-1500,10");
        f.Window->Form().Command1Click();
        QVERIFY(f.C().Timer1.Enabled());
        auto* frame = f.Get<FrameView>("Picture1");
        SendMouse(frame, QEvent::MouseButtonPress, {400, 300}, Qt::LeftButton, Qt::LeftButton);
        SendMouse(frame, QEvent::MouseMove, {401, 300}, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(f.C().Picture2.DragState(), PictureBox::Drag::Anchored);
        // Left at the moment of anchoring, to measure the ticks' movement against.
        const float anchoredLeft = f.C().Picture2.Left();
        for (int i = 0; i < 20; ++i)
            f.Window->Form().Timer1Timer();
        // Twenty ticks moved the holder at least 10 pixels, 150 twips, away from where the anchor
        // was taken.
        QVERIFY(std::fabs(f.C().Picture2.Left() - anchoredLeft) >= 15 * 10);
        const QPointF drop(201, 200);
        // The drop at 201,200 lies 200 pixels left of and 100 above the anchor at 401,300.
        SendMouse(frame, QEvent::MouseMove, drop, Qt::NoButton, Qt::LeftButton);
        const QRectF outline = frame->DragOutline();
        QVERIFY(!outline.isEmpty());
        QVERIFY2(outline.left() < 0 && outline.top() < 0, "the drop is not mirrored by the panning");
        SendMouse(frame, QEvent::MouseButtonRelease, drop, Qt::LeftButton, Qt::NoButton);
        // The scroll bars take the place within a step of their scale.
        QVERIFY2(std::fabs(f.C().Picture2.Left() - outline.left() * 15) < 1,
            qPrintable(QStringLiteral("%1 vs %2").arg(f.C().Picture2.Left()).arg(outline.left() * 15)));
        QVERIFY(std::fabs(f.C().Picture2.Top() - outline.top() * 15) < 1);
    }

    void pressesOffTheHolderDoNothing_data()
    {
        QTest::addColumn<bool>("load");
        QTest::addColumn<QPointF>("press");
        // Before any load the press lands on the title picture; after a load, on the marker.
        QTest::newRow("on the title, before any picture") << false << QPointF(100, 100);
        QTest::newRow("on the marker") << true << QPointF(300, 200);
    }

    void pressesOffTheHolderDoNothing()
    {
        QFETCH(bool, load);
        QFETCH(QPointF, press);
        ViewFixture f;
        if (load)
            QVERIFY(ClickFile(f, QStringLiteral("scene.png")));
        const float left = f.C().Picture2.Left();
        const float top = f.C().Picture2.Top();
        auto* frame = f.Get<FrameView>("Picture1");
        SendMouse(frame, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        SendMouse(frame, QEvent::MouseMove, press + QPointF(1, 0), Qt::NoButton, Qt::LeftButton);
        // Two moves, one that would anchor and one that would travel, so any drag taken here would
        // show an outline.
        SendMouse(frame, QEvent::MouseMove, press + QPointF(-50, -40), Qt::NoButton, Qt::LeftButton);
        QVERIFY(frame->DragOutline().isEmpty());
        SendMouse(frame, QEvent::MouseButtonRelease, press + QPointF(-50, -40), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(f.C().Picture2.DragState(), PictureBox::Drag::None);
        QCOMPARE(f.C().Picture2.Left(), left);
        QCOMPARE(f.C().Picture2.Top(), top);
        // HScroll1 stays 0, showing no pan reached the bars.
        QCOMPARE(f.C().HScroll1.Value(), 0);
    }

    void lineServicesCountTheLinesAsTheBoxWrapsThem()
    {
        ViewFixture f;
        auto* text = f.Get<QPlainTextEdit>("Text1");
        // Eighty characters, checked next to be wider than the viewport, so the box must wrap it.
        const QString longLine = QStringLiteral("1234567890").repeated(8);
        QVERIFY(text->fontMetrics().horizontalAdvance(longLine) > text->viewport()->width());
        TypeInto(text, {longLine, QStringLiteral("0,0,3")});

        const TextBox& box = f.C().Text1;
        const std::int32_t count = TextBoxLines(box).LineCount();
        QVERIFY2(count >= 4, qPrintable(QString::number(count))); // two or more pieces, "0,0,3", the empty last
        std::string joined;
        // Every piece but the last two is a wrapped part of the long line; each must be non-empty
        // and fit the viewport's width.
        for (std::int32_t i = 0; i < count - 2; ++i) {
            const std::string piece = TextBoxLines(box).Line(i);
            QVERIFY(!piece.empty());
            QVERIFY(text->fontMetrics().horizontalAdvance(QString::fromStdString(piece)) <= text->viewport()->width());
            joined += piece;
        }
        // Joined, the pieces give back the long line with nothing lost or repeated at the wraps.
        QCOMPARE(QString::fromStdString(joined), longLine);
        QCOMPARE(TextBoxLines(box).Line(count - 2), std::string("0,0,3"));
        // The final Return leaves an empty last line, counted like any other.
        QCOMPARE(TextBoxLines(box).Line(count - 1), std::string());
        // The cursor is left where the typing goes on.
        QCOMPARE(text->textCursor().position(), static_cast<int>(text->toPlainText().size()));
    }

    void lineServicesShowTheModelsTextFirst()
    {
        ViewFixture f;
        // A handler changes the text and reads it back before any redraw.
        f.C().Text1.SetText("1,2,3\r4,5,6\r\n");
        // A lone CR counts as a line break as CRLF does: three lines, the last empty.
        QCOMPARE(TextBoxLines(f.C().Text1).LineCount(), 3);
        QCOMPARE(TextBoxLines(f.C().Text1).Line(1), std::string("4,5,6"));
        // The widget shows both breaks as LF.
        QCOMPARE(f.Get<QPlainTextEdit>("Text1")->toPlainText(), QStringLiteral("1,2,3\n4,5,6\n"));
    }

    // The node list takes only what it can lay out within a moment; more is
    // refused whole, with a message that gives the limit, and nothing is cut.
    void nodeListRefusesWhatItCannotLayOutQuickly_data()
    {
        QTest::addColumn<int>("before"); // characters already in the box's last line
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("refusal"); // empty: taken
        QTest::newRow("one line of 1 MB") << 0 << QString(1 << 20, '7') << "一行最多4096个字符";
        // 4000 + 97 = 4097 characters exceeds the 4096 a line may hold, while 4000 + 96 = 4096 is
        // taken exactly.
        QTest::newRow("a line that grows past the limit") << 4000 << QString(97, '7') << "一行最多4096个字符";
        QTest::newRow("a line that reaches the limit") << 4000 << QString(96, '7') << "";
        QTest::newRow("32,767 node lines at once")
            << 0 << QString("-1234.5,-678,10\n").repeated(32767) << "一次最多插入1000行，这次有32767行";
        // 1000 lines are taken; 32767 exceed the 1000 a paste may insert.
        QTest::newRow("1000 node lines at once") << 0 << QString("-1234.5,-678,10\r\n").repeated(1000) << "";
        // 300 lines of 4001 characters make 1,200,300, past 1,048,576, though each line alone
        // stays within 4096.
        QTest::newRow("a text that grows past 1 MiB characters")
            << 0 << (QString(4000, '1') + "\n").repeated(300) << "节点列表最多1048576个字符";
    }
    void nodeListRefusesWhatItCannotLayOutQuickly()
    {
        QFETCH(int, before);
        QFETCH(QString, pasted);
        QFETCH(QString, refusal);
        ViewFixture f;
        auto* text = f.Get<NodeListEdit>("Text1");
        // The spy records each refusal with its message.
        QSignalSpy refused(text, &NodeListEdit::Refused);
        // The box's last line holds the given number of characters, so a paste continues it.
        const QString shown = QStringLiteral("0,0,3\n") + QString(before, '5');
        text->setPlainText(shown);
        text->moveCursor(QTextCursor::End);
        // Pasting through the clipboard runs the same path a user's paste does.
        QGuiApplication::clipboard()->setText(pasted);
        text->paste();
        if (refusal.isEmpty()) {
            QCOMPARE(refused.size(), 0);
            QCOMPARE(text->toPlainText(), shown + QString(pasted).replace("\r\n", "\n"));
            // The model uses CRLF, so it is one character longer per line break than the widget,
            // and there are blockCount - 1 breaks.
            QCOMPARE(f.C().Text1.Text().size(),
                static_cast<std::size_t>(text->toPlainText().size() + text->blockCount() - 1));
            return;
        }
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused.front().front().toString().contains(refusal), qPrintable(refused.front().front().toString()));
        // The box text is left as it was before the paste.
        QCOMPARE(text->toPlainText(), shown);
        // A key typed at a line at the limit is refused the same way.
        if (before > 0) {
            // Ninety-six keys bring the last line to 4096 with no refusal; the next key is refused
            // and leaves the text as it was.
            QTest::keyClicks(text, QString(96, '7'));
            QCOMPARE(refused.size(), 1);
            QTest::keyClick(text, Qt::Key_7);
            QCOMPARE(refused.size(), 2);
            QCOMPARE(text->toPlainText(), shown + QString(96, '7'));
        }
    }

    // A paste reads the clipboard once and inserts what it weighed, however
    // the clipboard changes or goes away meanwhile.
    void pasteInsertsWhatItReadOnce_data()
    {
        QTest::addColumn<QString>("later"); // what the clipboard holds after the first read
        QTest::newRow("the owner went away") << QString();
        QTest::newRow("more lines than a paste takes") << QString("1,1,1\n").repeated(1200);
    }
    void pasteInsertsWhatItReadOnce()
    {
        QFETCH(QString, later);
        ViewFixture f;
        auto* text = f.Get<NodeListEdit>("Text1");
        QSignalSpy refused(text, &NodeListEdit::Refused);
        text->setPlainText(QStringLiteral("0,0,3\n"));
        text->moveCursor(QTextCursor::End);
        // The clipboard takes ownership on setMimeData, so the test keeps only a raw pointer and
        // never deletes it.
        auto* data = new ChangingMimeData(later);
        QGuiApplication::clipboard()->setMimeData(data); // the clipboard owns it
        text->paste();
        // One read only: a second read would have inserted the later text, or weighed the
        // 1200-line text.
        QCOMPARE(data->Reads(), 1);
        QCOMPARE(refused.size(), 0);
        // No newline follows, so the model holds a single CRLF between the two lines.
        QCOMPARE(text->toPlainText(), QStringLiteral("0,0,3\n9,9,9"));
        QCOMPARE(f.C().Text1.Text(), std::string("0,0,3\r\n9,9,9"));
    }

    // The notice beside "缩小大图以显示全图" stays whole inside its box and
    // the window in both languages: its English words, longer than the box
    // was drawn for, ran past the window's bottom edge.
    void cutNoticeFitsItsBox_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("begins");
        QTest::newRow("Chinese") << false << QString::fromUtf8("图像只显示了左上部分");
        QTest::newRow("English") << true << "Only the top-left part";
    }
    void cutNoticeFitsItsBox()
    {
        QFETCH(bool, english);
        QFETCH(QString, begins);
        // Installs the English catalogue for the English row; the destructor removes and deletes
        // every translator that is a child of the application, so later slots start in Chinese.
        struct Catalogue {
            explicit Catalogue(bool english)
            {
                QVERIFY(!english || InstallTranslation(*QCoreApplication::instance(), true));
            }
            ~Catalogue()
            {
                for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
                    QCoreApplication::removeTranslator(translator);
                    delete translator;
                }
            }
        } catalogue(english);
        ViewFixture f;
        QVERIFY(f.Exposed);
        // Shown through the model and the window refreshed before measuring.
        f.C().Label6.SetVisible(true);
        f.Window->Refresh();
        const auto* notice = f.Get<QLabel>("Label6");
        QVERIFY(notice && notice->isVisible());
        QVERIFY2(notice->text().startsWith(begins), qPrintable(notice->text()));
        const QRect box = notice->contentsRect();
        // Word-wrapped in the box's width with a height of 1 << 20, so the measured height is the
        // text's own, not the box's.
        const QRect text = QFontMetrics(notice->font())
                               .boundingRect(QRect(0, 0, box.width(), 1 << 20),
                                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, notice->text());
        QVERIFY2(text.height() <= box.height() && text.width() <= box.width(),
            qPrintable(QString("%1x%2 in %3x%4").arg(text.width()).arg(text.height()).arg(box.width()).arg(box.height())));
        // The whole notice must lie inside the window.
        QVERIFY(f.Window->rect().contains(notice->geometry()));
        // Chinese keeps the window's own font; English is made no smaller than it must.
        if (!english)
            QCOMPARE(notice->font(), f.Window->font());
        // Seven pixels is the smallest the notice's font may be.
        QVERIFY(QFontInfo(notice->font()).pixelSize() >= 7);
    }

    void timerFollowsTheModel()
    {
        ViewFixture f;
        TypeInto(f.Get<QPlainTextEdit>("Text1"),
            {QStringLiteral("0,0,10"), QStringLiteral("-300,-150,2"), QStringLiteral("-300,-1500,1")});
        auto* timer = f.Get<QTimer>("Timer1");
        QVERIFY(timer);
        QVERIFY(!timer->isActive());
        QTest::mouseClick(f.Get<QPushButton>("Command1"), Qt::LeftButton);
        // Started by Command1 as a precise timer with the interval for the first node's speed, 10.
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), IntervalFor(10));
        QCOMPARE(f.Get<QPushButton>("Command1")->text(), QStringLiteral("结束"));

        f.Window->Form().Timer1Timer();
        // One tick retitles the window with the distance left to the next node.
        QVERIFY(f.Window->windowTitle().startsWith(QStringLiteral("距离下一节点还有")));
        // At node 1 the timer is armed again with that node's speed.
        for (int i = 0; i < 100 && timer->interval() == IntervalFor(10); ++i)
            f.Window->Form().Timer1Timer();
        QCOMPARE(f.C().Picture2.Left(), -300.f);
        QCOMPARE(f.C().Picture2.Top(), -150.f);
        QVERIFY(timer->isActive());
        // Re-armed with node 1's speed of 2.
        QCOMPARE(timer->interval(), IntervalFor(2));

        // A second click stops the timer and restores the caption.
        QTest::mouseClick(f.Get<QPushButton>("Command1"), Qt::LeftButton);
        QVERIFY(!timer->isActive());
        QCOMPARE(f.Get<QPushButton>("Command1")->text(), QStringLiteral("开始"));
    }

    void closingTheWindowEndsTheProgram()
    {
        ViewFixture f;
        f.Window->close();
        // Closing counts as one quit request to the desktop.
        QCOMPARE(f.Desktop.QuitRequests, 1);
    }

    void noEventIsHandledOnceEnded()
    {
        ViewFixture f;
        TypeInto(f.Get<QPlainTextEdit>("Text1"), {QStringLiteral("0,0,10"), QStringLiteral("-300,-150,2")});
        QTest::mouseClick(f.Get<QPushButton>("Command1"), Qt::LeftButton);
        auto* timer = f.Get<QTimer>("Timer1");
        QVERIFY(timer->isActive());
        // End stops the timer; afterwards neither a click nor closing the window reaches a
        // handler.
        f.Window->End();
        QVERIFY(!timer->isActive());
        QTest::mouseClick(f.Get<QPushButton>("Command4"), Qt::LeftButton);
        // Command4's caption is still the normal one, so the click was ignored.
        QCOMPARE(f.C().Command4.Caption(), std::string(NormalModeCaption));
        f.Window->close();
        // Closing after End asks the desktop for no quit.
        QCOMPARE(f.Desktop.QuitRequests, 0);
    }
};

// Creates the application and runs each private slot in order, feeding each the rows from its
// _data slot.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
