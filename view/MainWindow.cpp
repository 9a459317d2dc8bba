#include "view/MainWindow.h"

#include "form/FormLog.h"
#include "path/LineSource.h"
#include "frame/HolderZoom.h"
#include "resources/Resources.h"
#include "view/ExportController.h"
#include "view/Fonts.h"
#include "view/FrameView.h"
#include "view/Geometry.h"
#include "view/NodeListEdit.h"
#include "view/NodeListFiles.h"
#include "view/PathProposer.h"
#include "view/PictureLoadRunner.h"
#include "view/StoryTexts.h"
#include "view/StoryWindow.h"
#include "view/TextBoxView.h"
#include "view/Utf8.h"
#include "view/VerticalLabel.h"
#include "view/ViewLog.h"
#include "view/ViewTexts.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStorageInfo>

#include <algorithm>
#include <exception>

namespace lumivex {

namespace {

void ShowScrollBar(QScrollBar& widget, const ScrollBar& control)
{
    const QSignalBlocker blocker(&widget);
    widget.setRange(control.Min(), control.Max());
    widget.setSingleStep(control.SmallChange());
    widget.setPageStep(control.LargeChange());
    widget.setValue(control.Value());
}

// A drive box that reads the mounted volumes again each time it opens, so
// that a volume mounted since shows.
class DriveBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> BeforePopup;
    void showPopup() override
    {
        if (BeforePopup)
            BeforePopup();
        QComboBox::showPopup();
    }
};

// The label's text in the window's font, or in a smaller one where the
// lines it wraps into would run past its box: a translation longer than the
// words the box was drawn for (the cut notice in English, beside the
// window's bottom edge) shrinks instead of being cut. Never below 7 pixels.
void FitWrappedText(QLabel& label)
{
    QFont font = label.parentWidget() ? label.parentWidget()->font() : label.font();
    const QRect box = label.contentsRect();
    const auto fits = [&] {
        const QRect needed = QFontMetrics(font).boundingRect(
            QRect(0, 0, box.width(), 1 << 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label.text());
        return needed.height() <= box.height() && needed.width() <= box.width();
    };
    constexpr int Smallest = 7;
    while (!fits()) {
        if (font.pixelSize() > Smallest)
            font.setPixelSize(font.pixelSize() - 1);
        else if (font.pixelSize() <= 0 && font.pointSizeF() > Smallest * 0.75)
            font.setPointSizeF(font.pointSizeF() - 0.5);
        else
            break;
    }
    if (label.font() != font)
        label.setFont(font);
}

} // namespace

MainWindow::MainWindow(DesktopServices& desktop, PictureDecoder decoder, std::string currentDirectory, QWidget* parent)
    : QWidget(parent)
    , desktop_(desktop)
    , form_(desktop, decoder, std::move(currentDirectory))
{
    // A load that takes long runs off this thread, so that the window stays
    // answering; its result comes back as an event of the form.
    loads_ = new PictureLoadRunner(
        std::move(decoder),
        [this](LoadResult result) {
            if (!ended_)
                form_.PictureLoaded(std::move(result));
        },
        std::chrono::milliseconds(100), this);
    form_.SetLoadStarter([this](const LoadRequest& request) { return loads_->Start(request); });
    setObjectName(QStringLiteral("Form1"));
    // A fixed dialog border: no resizing, no minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(ScreenRect(form_.Controls().Form1).size());
    setWindowIcon(AppIcon());
    setFont(InterfaceFont());

    BuildWidgets();
    auto* exporter = new ExportController(*this, form_); // the export button, owned by the window
    // The export dialog's map selects a node's line; it never edits the list.
    exporter->SetLinePicker([this](int line) { SelectShownLine(*text1_, line); });
    InstallLineLayout(form_.Controls().Text1, *text1_);
    ConnectInput();
    SetUpKeyboard();
    form_.OnStateChanged([this] {
        Refresh();
        PutShotList();
    });
    ReadVolumes();
    Refresh();
}

const std::vector<const char*>& MainWindow::TabOrder()
{
    // The file chooser with its option for large pictures, the frame's bars,
    // the controls below the frame from left to right, then the column of
    // buttons on the right. A name that this window lacks is left out.
    static const std::vector<const char*> order {"Drive1", "Dir1", "File1", "Check1", "HScroll1", "VScroll1",
        "HScroll2", "ZoomBox", "Option1", "Option2", "Option3", "Option4", "FrameBox", "Text1", "Command3", "Command4",
        "Command5", "Command1", "Command6", "Command2", "Command7"};
    return order;
}

void MainWindow::SetUpKeyboard()
{
    // Every control takes focus from Tab and from a click; the scroll bars
    // then move with the arrow keys, the buttons press with Space. The frame
    // size options are one stop, the checked one, and the arrow keys pick
    // among them (Qt keeps that policy for a group of radio buttons).
    // "建议路径" first, so that its button takes its place in the Tab order.
    auto* proposer
        = new PathProposer(*this, form_, *text1_, [this](const std::function<void()>& handle) { Input(handle); });
    QWidget* previous = nullptr;
    for (const char* name : TabOrder()) {
        auto* widget = findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
        if (!widget)
            continue;
        if (!qobject_cast<QRadioButton*>(widget))
            widget->setFocusPolicy(Qt::StrongFocus);
        if (previous)
            setTabOrder(previous, widget);
        previous = widget;
    }
    // Tab leaves the node list rather than typing a tab, which no node line
    // holds.
    text1_->setTabChangesFocus(true);
    file1_->installEventFilter(this);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setObjectName(QStringLiteral("HelpKey"));
    connect(help, &QShortcut::activated, this, [this] { Input([this] { form_.Command5Click(); }); });
    // Ctrl+O and Ctrl+S open and save the node list, Ctrl+P proposes one,
    // from anywhere in the window and from the list's context menu.
    auto* files = new NodeListFiles(
        *this, form_, [this](const std::function<void()>& handle) { Input(handle); },
        [this] {
            const auto* exporter = findChild<ExportController*>();
            return exporter ? exporter->FilesInUse() : std::vector<std::string> {};
        });
    auto* story = new QAction(texts::StoryMenuEntry, this);
    story->setObjectName(QStringLiteral("StoryAction"));
    story->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    story->setShortcutContext(Qt::WindowShortcut);
    addAction(story);
    connect(story, &QAction::triggered, this, [this] {
        Input([this] {
            StoryWindow& stories = Stories();
            stories.show();
            stories.raise();
            stories.activateWindow();
        });
    });
    text1_->SetMenuActions({files->OpenAction(), files->SaveAction(), proposer->Action(), story});
}

void MainWindow::PutShotList()
{
    if (!shotList_ || form_.LoadPending())
        return;
    // After this event: the paste is an event of its own.
    QMetaObject::invokeMethod(
        this,
        [this, list = std::move(*shotList_)] {
            const auto full = [](const std::string& path) { return QFileInfo(NameText(path)).absoluteFilePath(); };
            if (!ended_ && full(form_.PicturePath()) == full(list.first))
                ReplaceAsPaste(*text1_, ToWidgetText(list.second));
        },
        Qt::QueuedConnection);
    shotList_.reset();
}

StoryWindow& MainWindow::Stories()
{
    if (stories_)
        return *stories_;
    const auto same = [](const std::string& a, const std::string& b) {
        return QFileInfo(NameText(a)).absoluteFilePath() == QFileInfo(NameText(b)).absoluteFilePath();
    };
    StoryWindow::Host host;
    host.EditShot = [this](const std::string& picture, const std::vector<std::string>& lines) {
        Input([&] {
            std::string text;
            for (const std::string& line : lines)
                text += line + "\r\n";
            shotList_ = std::make_pair(picture, text);
            form_.OpenPicture(picture);
        });
    };
    host.ShownLines = [this, same](const std::string& picture) -> std::optional<std::vector<std::string>> {
        if (!same(form_.PicturePath(), picture))
            return std::nullopt;
        return SplitAtLineBreaks(form_.Controls().Text1.Text());
    };
    host.Window = [this] { return RequestOfWindow(form_); };
    stories_ = new StoryWindow(std::move(host), ExportController::StandardDialogs(), this);
    return *stories_;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Return or Space on a file loads it, as a click does.
    if (watched == file1_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && file1_->currentItem()) {
            const std::string name = FileChooserView::RowBytes(file1_->currentItem()->data(FileChooserView::PathRole));
            Input([&] { form_.File1Click(name); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::ReadVolumes()
{
    std::vector<Volume> volumes;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid())
            volumes.push_back({volume.device().toStdString(), NameBytes(volume.rootPath())});
    form_.VolumesChanged(volumes);
}

void MainWindow::WatchFolder(const std::string& folder)
{
    if (folder == watched_)
        return;
    if (!watcher_->directories().isEmpty())
        watcher_->removePaths(watcher_->directories());
    watched_ = folder;
    if (!folder.empty())
        watcher_->addPath(NameText(folder));
}

void MainWindow::changeEvent(QEvent* event)
{
    // Back in the window after a while: a volume may have come or gone.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Input([this] { ReadVolumes(); });
    QWidget::changeEvent(event);
}

MainWindow::~MainWindow()
{
    ended_ = true;
    form_.OnStateChanged(nullptr);
    form_.Controls().Text1.SetLineLayout(nullptr);
    // The widgets go before the controls they show and forward to.
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        delete child;
}

template <class W> W* MainWindow::Place(const Control& control, const char* name)
{
    W* widget = nullptr;
    if constexpr (std::is_same_v<W, FrameView>)
        widget = new FrameView(form_, this);
    else
        widget = new W(this);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(ScreenRect(control));
    placed_.emplace_back(&control, widget);
    return widget;
}

void MainWindow::BuildWidgets()
{
    const FormControls& c = form_.Controls();

    picture1_ = Place<FrameView>(c.Picture1, "Picture1");
    hScroll1_ = Place<QScrollBar>(c.HScroll1, "HScroll1");
    hScroll1_->setOrientation(Qt::Horizontal);
    vScroll1_ = Place<QScrollBar>(c.VScroll1, "VScroll1");
    vScroll1_->setOrientation(Qt::Vertical);

    label4_ = Place<QLabel>(c.Label4, "Label4");
    auto* driveBox = Place<DriveBox>(c.Drive1, "Drive1");
    driveBox->BeforePopup = [this] { Input([this] { ReadVolumes(); }); };
    drive1_ = driveBox;
    dir1_ = Place<QListWidget>(c.Dir1, "Dir1");
    file1_ = Place<QListWidget>(c.File1, "File1");
    for (QListWidget* list : {dir1_, file1_}) {
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setTextElideMode(Qt::ElideRight);
        list->setIconSize(QSize(14, 14));
    }

    check1_ = Place<QCheckBox>(c.Check1, "Check1");
    check1_->setText(Text(c.Check1.Caption()));
    check1_->setToolTip(Text(c.Check1.ToolTip()));

    commands_[0] = Place<QPushButton>(c.Command1, "Command1");
    commands_[1] = Place<QPushButton>(c.Command2, "Command2");

    hScroll2_ = Place<QScrollBar>(c.HScroll2, "HScroll2");
    hScroll2_->setOrientation(Qt::Horizontal);
    label1_ = Place<QLabel>(c.Label1, "Label1");
    label2_ = Place<QLabel>(c.Label2, "Label2");
    label2_->setWordWrap(true);
    label2_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    optionGroup_ = new QButtonGroup(this);
    optionGroup_->setExclusive(true);
    const std::array<const OptionButton*, 4> options {&c.Option1, &c.Option2, &c.Option3, &c.Option4};
    const std::array<const char*, 4> optionNames {"Option1", "Option2", "Option3", "Option4"};
    for (std::size_t i = 0; i < options.size(); ++i) {
        options_[i] = Place<QRadioButton>(*options[i], optionNames[i]);
        optionGroup_->addButton(options_[i], static_cast<int>(i));
    }
    frameBox_ = Place<QComboBox>(c.FrameBox, "FrameBox");
    for (const std::string& item : c.FrameBox.Items())
        frameBox_->addItem(Text(item));
    frameBox_->setCurrentIndex(c.FrameBox.Value());

    label3_ = Place<VerticalLabel>(c.Label3, "Label3");
    text1_ = Place<NodeListEdit>(c.Text1, "Text1");
    text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text1_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Like an edit control: wrap between words, inside a word only when it
    // is longer than the line.
    text1_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    label5_ = Place<QLabel>(c.Label5, "Label5");
    zoomBox_ = Place<QSpinBox>(c.ZoomBox, "ZoomBox");
    zoomBox_->setRange(c.ZoomBox.Min(), c.ZoomBox.Max());
    zoomBox_->setSuffix(texts::PercentSuffix);
    zoomBox_->setValue(ZoomPercent(c));
    // A typed value counts once it is complete (Return or leaving the box);
    // the arrows count at once.
    zoomBox_->setKeyboardTracking(false);
    zoomBox_->setAccelerated(true);
    label5_->setBuddy(zoomBox_);
    label6_ = Place<QLabel>(c.Label6, "Label6");
    label6_->setWordWrap(true);
    label6_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A warning's colour, so that the notice is seen when it appears.
    QPalette notice = label6_->palette();
    notice.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    label6_->setPalette(notice);

    commands_[2] = Place<QPushButton>(c.Command3, "Command3");
    commands_[3] = Place<QPushButton>(c.Command4, "Command4");
    commands_[4] = Place<QPushButton>(c.Command5, "Command5");
    for (QPushButton* button : commands_)
        button->setAutoDefault(false);

    lists_.emplace(*drive1_, *dir1_, *file1_);
    watcher_ = new QFileSystemWatcher(this);
    clock_.emplace(this, [this] { Input([this] { form_.Timer1Timer(); }); });
}

void MainWindow::ConnectInput()
{
    const std::array<void (Form1::*)(), 5> clicks {&Form1::Command1Click, &Form1::Command2Click, &Form1::Command3Click,
        &Form1::Command4Click, &Form1::Command5Click};
    for (std::size_t i = 0; i < commands_.size(); ++i)
        connect(
            commands_[i], &QPushButton::clicked, this, [this, click = clicks[i]] { Input([&] { (form_.*click)(); }); });

    const std::array<std::pair<QScrollBar*, void (Form1::*)(int)>, 3> bars {
        {{hScroll1_, &Form1::SetHScroll1}, {vScroll1_, &Form1::SetVScroll1}, {hScroll2_, &Form1::SetHScroll2}}};
    for (const auto& [bar, set] : bars)
        connect(bar, &QScrollBar::valueChanged, this,
            [this, set = set](int value) { Input([&] { (form_.*set)(value); }); });

    connect(zoomBox_, &QSpinBox::valueChanged, this,
        [this](int percent) { Input([&] { form_.SetZoomPercent(percent); }); });
    connect(
        optionGroup_, &QButtonGroup::idClicked, this, [this](int index) { Input([&] { form_.OptionClick(index); }); });
    connect(frameBox_, &QComboBox::activated, this, [this](int index) { Input([&] { form_.FrameBoxClick(index); }); });
    connect(check1_, &QCheckBox::toggled, this, [this](bool checked) { Input([&] { form_.Check1Click(checked); }); });
    connect(text1_, &NodeListEdit::Refused, this, [this](const QString& message) {
        // Told without waiting, so that the refusal holds nothing up.
        auto* box = new QMessageBox(QMessageBox::Warning, texts::NodeListTitle, message, QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
    connect(text1_, &QPlainTextEdit::textChanged, this, [this] {
        Input([this] {
            // The widget shows the text it gives: the refresh that follows
            // need not compare it again.
            const std::string text = ToModelText(text1_->toPlainText());
            fromWidget_ = true;
            form_.Text1Change(text);
            fromWidget_ = false;
        });
    });
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this,
        [this](const QString& folder) { Input([&] { form_.FolderChanged(NameBytes(folder)); }); });
    connect(drive1_, &QComboBox::activated, this, [this](int index) {
        Input([&] { form_.PickDrive(FileChooserView::RowBytes(drive1_->itemData(index, FileChooserView::PathRole))); });
    });
    connect(dir1_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        Input([&] { form_.PickDirectory(FileChooserView::RowBytes(item->data(FileChooserView::PathRole))); });
    });
    connect(file1_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        Input([&] { form_.File1Click(FileChooserView::RowBytes(item->data(FileChooserView::PathRole))); });
    });
}

void MainWindow::Input(const std::function<void()>& handle)
{
    if (ended_)
        return;
    try {
        handle();
    } catch (...) {
        qCWarning(ViewLog) << "an input ended by a failure:" << CaughtReason(std::current_exception());
    }
}

void MainWindow::Refresh()
{
    if (ended_)
        return;
    const FormControls& c = form_.Controls();
    setWindowTitle(Text(c.Form1.Caption()));

    for (const auto& [control, widget] : placed_) {
        const QRect place = ScreenRect(*control);
        if (widget->geometry() != place)
            widget->setGeometry(place);
        if (widget->isHidden() == control->Visible())
            widget->setVisible(control->Visible());
    }

    const std::array<const CommandButton*, 5> commands {
        &c.Command1, &c.Command2, &c.Command3, &c.Command4, &c.Command5};
    for (std::size_t i = 0; i < commands.size(); ++i)
        commands_[i]->setText(Text(commands[i]->Caption()));
    label1_->setText(Text(c.Label1.Caption()));
    label2_->setText(Text(c.Label2.Caption()));
    label3_->setText(Text(c.Label3.Caption()));
    label4_->setText(Text(c.Label4.Caption()));
    label5_->setText(Text(c.Label5.Caption()));
    if (const QString notice = Text(c.Label6.Caption()); label6_->text() != notice) {
        label6_->setText(notice);
        FitWrappedText(*label6_);
    }
    // Set only when it differs, so that a tick does not undo what is being
    // typed into the box.
    if (const int percent = ZoomPercent(c); zoomBox_->value() != percent) {
        const QSignalBlocker blocker(zoomBox_);
        zoomBox_->setValue(percent);
    }

    const std::array<const OptionButton*, 4> options {&c.Option1, &c.Option2, &c.Option3, &c.Option4};
    // A frame of the list alone leaves no option checked, which an exclusive
    // group would not allow.
    optionGroup_->setExclusive(false);
    const bool optionFrame = std::any_of(options.begin(), options.end(), [](auto* o) { return o->Value(); });
    for (std::size_t i = 0; i < options.size(); ++i) {
        const QSignalBlocker blocker(options_[i]);
        options_[i]->setText(Text(options[i]->Caption()));
        options_[i]->setChecked(options[i]->Value());
        // Tab stops at the checked option only, as Qt arranges once one of
        // them has had focus; at the first when none is checked.
        const bool stop = options[i]->Value() || (!optionFrame && i == 0);
        options_[i]->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
    optionGroup_->setExclusive(true);
    if (frameBox_->currentIndex() != c.FrameBox.Value()) {
        const QSignalBlocker blocker(frameBox_);
        frameBox_->setCurrentIndex(c.FrameBox.Value());
    }

    {
        const QSignalBlocker blocker(check1_);
        check1_->setChecked(c.Check1.Value());
    }

    ShowScrollBar(*hScroll1_, c.HScroll1);
    ShowScrollBar(*vScroll1_, c.VScroll1);
    ShowScrollBar(*hScroll2_, c.HScroll2);
    // Compared only when the text changed: a tick must not cost a pass over
    // a long list.
    if (c.Text1.Revision() != shownTextRevision_) {
        if (!fromWidget_)
            ShowText(*text1_, c.Text1.Text());
        shownTextRevision_ = c.Text1.Revision();
    }
    lists_->Show(c);
    WatchFolder(c.Dir1.Path());

    picture1_->update();
    clock_->Sync(c.Timer1);
}

void MainWindow::End()
{
    ended_ = true;
    clock_->Stop();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (!ended_)
        desktop_.Quit();
}

} // namespace lumivex
