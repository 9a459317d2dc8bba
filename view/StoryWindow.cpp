/*
 * Edits a story in a window with a thumbnail strip, join and music controls, a scrubbed preview
 * and export. A story is an ordered list of picture shots with joins between them, optional music
 * and an on-beat setting. Every edit goes through draft_ and is followed by Show, which rebuilds
 * the widgets from the draft with showing_ set, so their change signals are ignored. One shot at a
 * time can be edited in the main window, and TakeBackLines copies its lines back before anything
 * saves, reorders or reads the story. Previews are drawn by PreviewWorker on its own thread and
 * exports run on thread_; both report back through queued calls.
 */
#include "view/StoryWindow.h"

#include "export/ExportTexts.h"
#include "picture/PictureDecoder.h"
#include "scene/Scene.h"
#include "story/StoryFile.h"
#include "view/StoryTexts.h"
#include "view/Utf8.h"
#include "view/ViewLog.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QThread>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>

namespace lumivex {

namespace {

// Thumbnails are at most 96 by 72 pixels; the strip's icon size and height follow from this.
constexpr QSize ThumbnailSize(96, 72);
// The role under which each strip item keeps its shot index.
constexpr int ShotRole = Qt::UserRole + 1;

// A picture file's thumbnail, decoded at about its size; a null image when it cannot be read.
QImage ThumbnailOf(const std::string& path)
{
    try {
        const PictureFacts facts = ReadPictureFacts(path);
        // The scale is never above 1, so a small picture is not enlarged. Example: 4000×3000 gives
        // 0.024 and 96×72; 1920×1080 gives 0.05 and 96×54; 50×40 stays 50×40. Sizes are clamped to
        // at least 1 so that a zero size does not divide by zero.
        const double scale = std::min(1.0,
            std::min(static_cast<double>(ThumbnailSize.width()) / std::max(1, facts.UprightWidth),
                static_cast<double>(ThumbnailSize.height()) / std::max(1, facts.UprightHeight)));
        const int width = std::max(1, static_cast<int>(facts.UprightWidth * scale));
        const int height = std::max(1, static_cast<int>(facts.UprightHeight * scale));
        const PictureHandle picture = DecodeRegion(path, {0, 0, facts.UprightWidth, facts.UprightHeight}, width, height);
        // copy() makes a deep copy, so the returned image holds its own pixels whatever ImageOf
        // shares with picture.
        return picture ? ImageOf(*picture).copy() : QImage();
    } catch (const Failure& failure) {
        qCInfo(ViewLog) << "no thumbnail of" << path.c_str() << ":" << failure.what();
        return {};
    }
}

Transition::Kind KindOfIndex(int index)
{
    // The index order follows the combo box: 0 is Dissolve, 1 is Dip, 2 is Cut. Any other index
    // reads as Dissolve, and IndexOfKind maps back the same way.
    return index == 1 ? Transition::Kind::Dip : index == 2 ? Transition::Kind::Cut : Transition::Kind::Dissolve;
}

int IndexOfKind(Transition::Kind kind)
{
    return kind == Transition::Kind::Dip ? 1 : kind == Transition::Kind::Cut ? 2 : 0;
}

} // namespace

// Prepares a StoryPlayer and draws its frames on a thread of its own, the
// latest frame asked for first; results come back on the window's thread.
class StoryWindow::PreviewWorker {
public:
    explicit PreviewWorker(StoryWindow& window)
        : window_(window)
    {
        // The thread runs an event loop and context_ is moved onto it, so every lambda queued with
        // context_ runs there.
        thread_.start();
        context_.moveToThread(&thread_);
    }
    ~PreviewWorker()
    {
        // stop_ makes the progress callback of a preparation under way return false. The player's
        // release is then queued on the worker thread, and that thread's loop is ended and waited
        // for.
        stop_ = true;
        QMetaObject::invokeMethod(&context_, [this] { player_.reset(); }, Qt::QueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    void Prepare(StoryRequest request)
    {
        // Each Prepare gets a new generation; a preparation or draw that finds generation_ has
        // moved on has been overtaken.
        const int generation = ++generation_;
        stop_ = false;
        QMetaObject::invokeMethod(
            &context_,
            [this, generation, request = std::move(request)] {
                // The old player is freed before the new one prepares.
                player_.reset();
                auto player = std::make_unique<StoryPlayer>(request);
                QString problem;
                try {
                    player->Prepare([this, generation](std::int64_t, std::int64_t total, std::size_t shot) {
                        // While the total is zero, the caption names the shot being prepared.
                        // Returning false, when stopped or overtaken, asks Prepare to give up.
                        if (total == 0)
                            Post([this, shot] { window_.frameCaption_->setText(texts::StoryPreparing.arg(shot + 1)); });
                        return !stop_ && generation == generation_;
                    });
                } catch (const Failure& failure) {
                    // The player reports the shot that failed, which lets ProblemText name its
                    // picture.
                    const StoryProblem told {ProblemOf(failure, {{}, {}, false}), player->ShotOfFailure()};
                    problem = window_.ProblemText(told);
                    player.reset();
                }
                // An overtaken preparation ends here: its player goes out of scope and player_
                // stays empty for the newer job.
                if (generation != generation_)
                    return;
                const std::int64_t frames = player ? player->Timing().Frames : 0;
                player_ = std::move(player);
                Post([this, frames, problem] {
                    window_.previewFrames_ = frames;
                    // Example: 877 frames give a range of 0 to 876; no frames give 0 to 0 with the
                    // slider disabled.
                    window_.scrub_->setRange(0, static_cast<int>(std::max<std::int64_t>(0, frames - 1)));
                    window_.scrub_->setEnabled(frames > 0);
                    emit window_.PreviewReady(frames > 0, problem);
                    if (frames > 0)
                        window_.ShowFrame(window_.scrub_->value());
                    else
                        window_.frameCaption_->setText(problem);
                });
            },
            Qt::QueuedConnection);
    }

    void Draw(int frame)
    {
        // wanted_ holds the latest frame asked for. Queued draws for earlier frames return without
        // drawing, so dragging the slider does not draw every frame it passes.
        wanted_ = frame;
        const int generation = generation_;
        QMetaObject::invokeMethod(
            &context_,
            [this, frame, generation] {
                if (!player_ || frame != wanted_ || generation != generation_)
                    return; // a later frame was asked for
                QImage image;
                std::size_t shot = 0;
                try {
                    // copy() gives the image its own pixels before it crosses to the window's
                    // thread.
                    image = player_->Frame(frame).copy();
                    shot = player_->ShotAt(frame);
                } catch (const Failure& failure) {
                    qCWarning(ViewLog) << "preview frame" << frame << "not drawn:" << failure.what();
                    return;
                }
                Post([this, frame, image, shot] {
                    // Shown whole within the pane, at most at its own size.
                    const QSize room = window_.frame_->size().boundedTo(image.size());
                    window_.frame_->setPixmap(
                        QPixmap::fromImage(image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
                    window_.frameCaption_->setText(
                        texts::StoryFrameOf.arg(frame + 1).arg(window_.previewFrames_).arg(shot + 1));
                    // Listeners get the full-size frame, not the scaled pixmap.
                    emit window_.PreviewFrame(frame, image);
                });
            },
            Qt::QueuedConnection);
    }

private:
    template <class F> void Post(F&& f)
    {
        // Queued on the window, so the lambda runs on the window's thread and may touch its
        // widgets.
        QMetaObject::invokeMethod(&window_, std::forward<F>(f), Qt::QueuedConnection);
    }

    StoryWindow& window_;
    QThread thread_;
    QObject context_;
    std::unique_ptr<StoryPlayer> player_; // used on the thread only
    // These three are written on the window's thread and read on the worker thread, which is why
    // they are atomic.
    std::atomic<int> generation_ = 0;
    std::atomic<int> wanted_ = -1;
    std::atomic<bool> stop_ = false;
};

StoryWindow::StoryWindow(Host host, ExportController::Dialogs dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , host_(std::move(host))
    , dialogs_(std::move(dialogs))
{
    setObjectName(QStringLiteral("StoryWindow"));
    setWindowTitle(texts::StoryTitle);
    // Build must come first, because Show fills the widgets that Build creates.
    Build();
    preview_ = std::make_unique<PreviewWorker>(*this);
    Show();
}

StoryWindow::~StoryWindow()
{
    // The preview worker goes first, so its thread ends while the widgets its queued calls touch
    // still exist.
    preview_.reset();
    // cancel_ makes the export's progress callback return false, so RunStory can end before the
    // wait.
    cancel_ = true;
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

void StoryWindow::Build()
{
    auto* layout = new QVBoxLayout(this);
    strip_ = new QListWidget(this);
    strip_->setObjectName(QStringLiteral("StoryStrip"));
    strip_->setViewMode(QListView::ListMode);
    strip_->setFlow(QListView::LeftToRight);
    strip_->setWrapping(false);
    strip_->setIconSize(ThumbnailSize);
    strip_->setFixedHeight(ThumbnailSize.height() + 60);
    strip_->setDragDropMode(QAbstractItemView::InternalMove);
    strip_->setDefaultDropAction(Qt::MoveAction);
    strip_->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(strip_);
    // A drop in the strip moves a row: the draft follows, as one step.
    connect(strip_->model(), &QAbstractItemModel::rowsMoved, this,
        [this](const QModelIndex&, int first, int, const QModelIndex&, int row) {
            // Show clears and refills the strip under showing_, so only the user's drops reach
            // this point.
            if (!showing_)
                QMetaObject::invokeMethod(
                    this, [this, first, row] { MoveShot(first, row > first ? row - 1 : row); }, Qt::QueuedConnection);
        });
    connect(strip_, &QListWidget::currentRowChanged, this, [this](int) {
        if (!showing_)
            ShowJoin();
    });
    connect(strip_, &QListWidget::itemDoubleClicked, this,
        [this](QListWidgetItem* item) { ChooseShot(strip_->row(item)); });

    auto* shots = new QHBoxLayout;
    auto* add = new QPushButton(texts::StoryAddPictures, this);
    add->setObjectName(QStringLiteral("StoryAdd"));
    connect(add, &QPushButton::clicked, this, [this] {
        AddPictures(QFileDialog::getOpenFileNames(this, texts::StoryAddPictures, QString(), texts::PictureFiles));
    });
    remove_ = new QPushButton(texts::StoryRemoveShot, this);
    connect(remove_, &QPushButton::clicked, this, &StoryWindow::RemoveChosen);
    edit_ = new QPushButton(texts::StoryEditShot, this);
    connect(edit_, &QPushButton::clicked, this, [this] { ChooseShot(strip_->currentRow()); });
    shots->addWidget(add);
    shots->addWidget(remove_);
    shots->addWidget(edit_);
    shots->addSpacing(16);
    shots->addWidget(new QLabel(texts::StoryJoin, this));
    joinKind_ = new QComboBox(this);
    joinKind_->setObjectName(QStringLiteral("StoryJoinKind"));
    joinKind_->addItems({texts::StoryDissolve, texts::StoryDip, texts::StoryCut});
    joinMs_ = new QSpinBox(this);
    joinMs_->setObjectName(QStringLiteral("StoryJoinMs"));
    joinMs_->setRange(1, Transition::MaxMs);
    joinMs_->setSingleStep(100);
    joinMs_->setSuffix(texts::StoryMilliseconds);
    const auto joinChanged = [this] {
        // Row 0 has no join before it; row r's join is Joins[r-1], the same one ShowJoin reads.
        if (showing_ || strip_->currentRow() < 1)
            return;
        SetJoin(strip_->currentRow(), {KindOfIndex(joinKind_->currentIndex()), joinMs_->value()});
    };
    connect(joinKind_, &QComboBox::currentIndexChanged, this, joinChanged);
    // editingFinished is used rather than valueChanged, so a typed duration is stored once when
    // editing ends, not at every keystroke.
    connect(joinMs_, &QSpinBox::editingFinished, this, joinChanged);
    shots->addWidget(joinKind_);
    shots->addWidget(joinMs_);
    shots->addStretch();
    layout->addLayout(shots);

    auto* sound = new QHBoxLayout;
    auto* music = new QPushButton(texts::StoryMusic, this);
    connect(music, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(this, texts::StoryMusic, QString(), texts::MusicFiles);
        // A cancelled dialog gives an empty name and leaves the music as it was; only the clear
        // button removes it.
        if (!chosen.isEmpty())
            SetMusic(chosen);
    });
    auto* clear = new QPushButton(texts::StoryClearMusic, this);
    connect(clear, &QPushButton::clicked, this, [this] { SetMusic({}); });
    music_ = new QLabel(this);
    onBeat_ = new QCheckBox(texts::StoryOnBeat, this);
    onBeat_->setObjectName(QStringLiteral("StoryOnBeat"));
    connect(onBeat_, &QCheckBox::toggled, this, [this](bool on) {
        // Show sets the box's checked state, and this guard keeps that from being stored back as
        // an edit.
        if (!showing_)
            SetOnBeat(on);
    });
    sound->addWidget(music);
    sound->addWidget(clear);
    sound->addWidget(music_, 1);
    sound->addWidget(onBeat_);
    layout->addLayout(sound);

    frame_ = new QLabel(this);
    frame_->setObjectName(QStringLiteral("StoryFrame"));
    frame_->setAlignment(Qt::AlignCenter);
    frame_->setMinimumSize(288, 216);
    layout->addWidget(frame_, 1);
    auto* scrubbing = new QHBoxLayout;
    auto* refresh = new QPushButton(texts::StoryPreview, this);
    connect(refresh, &QPushButton::clicked, this, &StoryWindow::RefreshPreview);
    scrub_ = new QSlider(Qt::Horizontal, this);
    scrub_->setObjectName(QStringLiteral("StoryScrub"));
    scrub_->setEnabled(false);
    connect(scrub_, &QSlider::valueChanged, this, &StoryWindow::ShowFrame);
    frameCaption_ = new QLabel(this);
    export_ = new QPushButton(texts::StoryExport, this);
    export_->setObjectName(QStringLiteral("StoryExport"));
    connect(export_, &QPushButton::clicked, this, &StoryWindow::Export);
    scrubbing->addWidget(refresh);
    scrubbing->addWidget(scrub_, 1);
    scrubbing->addWidget(frameCaption_);
    scrubbing->addWidget(export_);
    layout->addLayout(scrubbing);

    const auto key = [this](QKeySequence sequence, const char* name, auto handler) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setObjectName(QString::fromLatin1(name));
        // The keys act only while this window is the active one.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    key(QKeySequence::Open, "StoryOpenKey", [this] {
        const QString chosen = QFileDialog::getOpenFileName(this, texts::StoryOpenTitle, QString(), texts::StoryFiles);
        if (!chosen.isEmpty())
            OpenFile(chosen);
    });
    key(QKeySequence::Save, "StorySaveKey", [this] {
        // A story that has a file is saved to it again; only a story never saved asks for a name.
        QString chosen = NameText(draft_.Path());
        if (chosen.isEmpty())
            chosen = QFileDialog::getSaveFileName(this, texts::StorySaveTitle, QString(), texts::StoryFiles);
        if (!chosen.isEmpty())
            SaveFile(chosen);
    });
    key(QKeySequence::Undo, "StoryUndoKey", [this] { Undo(); });
    key(QKeySequence::Redo, "StoryRedoKey", [this] { Redo(); });
    resize(720, 560);
}

std::string StoryWindow::FullPath(const std::string& named) const
{
    // A story never saved keeps its full paths as given; a saved one's names are resolved against
    // its file by StoryFilePath.
    return draft_.Path().empty() ? named : StoryFilePath(draft_.Path(), named);
}

void StoryWindow::Show()
{
    showing_ = true;
    const Story& story = draft_.Tale();
    const int chosen = strip_->currentRow();
    strip_->clear();
    for (std::size_t i = 0; i < story.Shots.size(); ++i) {
        const Shot& shot = story.Shots[i];
        const QString name = QFileInfo(NameText(shot.PicturePath)).fileName();
        const QString what = shot.Propose ? QString(texts::StoryProposed)
                                          : texts::StoryNodes.arg(static_cast<int>(shot.NodeLines.size()));
        auto* item = new QListWidgetItem(QStringLiteral("%1. %2\n%3").arg(i + 1).arg(name, what), strip_);
        item->setData(ShotRole, static_cast<int>(i));
        item->setToolTip(NameText(FullPath(shot.PicturePath)));
        // Each thumbnail is decoded on the global thread pool and fills in its icon later.
        Thumbnail(static_cast<int>(i), FullPath(shot.PicturePath));
    }
    // The chosen row is kept but clamped to the new count: with row 4 chosen and one of five shots
    // removed, row 3 is chosen. An empty strip gives -1, which means no row.
    strip_->setCurrentRow(std::min(chosen, strip_->count() - 1));
    music_->setText(story.Music.empty() ? QString(texts::StoryNoMusic) : QFileInfo(NameText(story.Music)).fileName());
    onBeat_->setEnabled(!story.Music.empty());
    onBeat_->setChecked(story.OnBeat);
    const bool any = !story.Shots.empty();
    remove_->setEnabled(any);
    edit_->setEnabled(any);
    export_->setEnabled(any && !Exporting());
    setWindowTitle(draft_.Path().empty() ? QString(texts::StoryTitle)
                                         : texts::StoryTitleOf.arg(QFileInfo(NameText(draft_.Path())).fileName()));
    setWindowModified(draft_.Modified());
    // Cleared before ShowJoin, which saves and restores showing_ itself.
    showing_ = false;
    ShowJoin();
}

void StoryWindow::ShowJoin()
{
    const int shot = strip_->currentRow();
    // Only rows from 1 up to the number of joins have a join; row r shows Joins[r-1].
    const bool joined = shot >= 1 && static_cast<std::size_t>(shot) <= draft_.Tale().Joins.size();
    joinKind_->setEnabled(joined);
    const Transition join = joined ? draft_.Tale().Joins[static_cast<std::size_t>(shot) - 1] : Transition {};
    joinMs_->setEnabled(joined && join.What != Transition::Kind::Cut);
    const bool was = showing_;
    showing_ = true;
    joinKind_->setCurrentIndex(IndexOfKind(join.What));
    // A cut has no duration, so its box is disabled and shows DefaultMs instead.
    joinMs_->setValue(join.What == Transition::Kind::Cut ? Transition::DefaultMs : join.Ms);
    showing_ = was;
}

void StoryWindow::Thumbnail(int row, const std::string& picture)
{
    QPointer<StoryWindow> self(this);
    // The row count when the thumbnail is asked for. The result is dropped if the window is gone,
    // the picture could not be read, the row no longer exists, or the strip now has fewer rows
    // than this.
    const int generation = strip_->count();
    QThreadPool::globalInstance()->start([self, row, picture, generation] {
        const QImage image = ThumbnailOf(picture);
        QMetaObject::invokeMethod(
            self.data(),
            [self, row, image, generation] {
                if (!self || image.isNull() || row >= self->strip_->count() || self->strip_->count() < generation)
                    return;
                self->strip_->item(row)->setIcon(QIcon(QPixmap::fromImage(image)));
            },
            Qt::QueuedConnection);
    });
}

void StoryWindow::Tell(const QString& text)
{
    // With no Tell dialog the message is dropped.
    if (dialogs_.Tell)
        dialogs_.Tell(*this, text);
}

void StoryWindow::TakeBackLines()
{
    // There is nothing to take back when no shot is being edited, its index is past the end, or
    // the host cannot give lines.
    if (!editing_ || *editing_ >= draft_.Tale().Shots.size() || !host_.ShownLines)
        return;
    const Shot& shot = draft_.Tale().Shots[*editing_];
    const auto lines = host_.ShownLines(FullPath(shot.PicturePath));
    if (!lines)
        return;
    std::vector<std::string> kept;
    for (const std::string& line : *lines)
        if (!line.empty())
            kept.push_back(line);
    // A proposed shot stays proposed when the main window gives no lines, rather than becoming a
    // shot with zero nodes.
    if (kept.empty() && shot.Propose)
        return;
    draft_.SetLines(*editing_, kept);
}

bool StoryWindow::OpenFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Tell(texts::StoryUnreadable.arg(path, file.errorString()));
        return false;
    }
    // At most 16 MiB (16 << 20 = 16,777,216 bytes) are read, and a longer file is parsed only that
    // far.
    const QByteArray bytes = file.read(std::int64_t {16} << 20);
    const StoryReading reading = ReadStory(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (reading.Refusal) {
        if (reading.Refusal->Line > 0)
            Tell(texts::StoryBadLine.arg(path).arg(reading.Refusal->Line).arg(Text(reading.Refusal->Reason)));
        else
            Tell(texts::StoryUnreadable.arg(path, Text(reading.Refusal->Reason)));
        return false;
    }
    // The edited shot's index belongs to the old story, so no shot is left marked as edited.
    editing_.reset();
    draft_.Open(reading.Read, NameBytes(path));
    Show();
    return true;
}

bool StoryWindow::SaveFile(const QString& path)
{
    // The shot open in the main window is taken back first, so its current lines are the ones
    // written.
    TakeBackLines();
    const std::string target = NameBytes(path);
    // Pictures and music named from the story's new folder.
    Story story = draft_.Tale();
    for (Shot& shot : story.Shots)
        shot.PicturePath = NameInStory(target, FullPath(shot.PicturePath));
    if (!story.Music.empty())
        story.Music = NameInStory(target, FullPath(story.Music));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old file as it was.
    QSaveFile file(path);
    const std::string text = StoryText(story);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0
        || !file.commit()) {
        Tell(texts::StoryNotSaved.arg(path, file.errorString()));
        return false;
    }
    // The saved story and its path become the draft, so names added later are relative to the new
    // file.
    draft_.Open(story, target);
    Show();
    return true;
}

void StoryWindow::AddPictures(const QStringList& paths)
{
    const int chosen = strip_->currentRow();
    // New shots go after the chosen one, or at the end when none is chosen, and at++ keeps the
    // files in the order given. Example: with row 1 chosen, two pictures go to 2 and 3, and row 3
    // is chosen afterwards.
    std::size_t at = chosen < 0 ? draft_.Tale().Shots.size() : static_cast<std::size_t>(chosen) + 1;
    for (const QString& path : paths) {
        const std::string full = NameBytes(QFileInfo(path).absoluteFilePath());
        draft_.AddShot(draft_.Path().empty() ? full : NameInStory(draft_.Path(), full), at++);
    }
    Show();
    // With no paths given, this reselects the chosen row, or the last row when none was chosen.
    strip_->setCurrentRow(static_cast<int>(at) - 1);
}

void StoryWindow::RemoveChosen()
{
    const int chosen = strip_->currentRow();
    if (chosen < 0)
        return;
    TakeBackLines();
    // Keeps editing_ on the same shot: removing the edited shot ends editing, and removing an
    // earlier one shifts the index down. Example: editing 4 and removing 2 leaves 3.
    if (editing_ && *editing_ == static_cast<std::size_t>(chosen))
        editing_.reset();
    else if (editing_ && *editing_ > static_cast<std::size_t>(chosen))
        --*editing_;
    draft_.RemoveShot(static_cast<std::size_t>(chosen));
    Show();
}

void StoryWindow::ChooseShot(int shot)
{
    if (shot < 0 || static_cast<std::size_t>(shot) >= draft_.Tale().Shots.size())
        return;
    // Done before editing_ changes, so the previous shot keeps what was drawn for it in the main
    // window.
    TakeBackLines();
    editing_ = static_cast<std::size_t>(shot);
    const Shot& chosen = draft_.Tale().Shots[*editing_];
    strip_->setCurrentRow(shot);
    Show();
    if (host_.EditShot)
        host_.EditShot(FullPath(chosen.PicturePath), chosen.NodeLines);
}

int StoryWindow::ChosenShot() const
{
    return strip_->currentRow();
}

void StoryWindow::MoveShot(int from, int to)
{
    const auto count = static_cast<int>(draft_.Tale().Shots.size());
    // The view has already moved the row, so an invalid or null move redraws the strip from the
    // draft to put it back.
    if (from < 0 || from >= count || to < 0 || from == to) {
        Show();
        return;
    }
    to = std::min(to, count - 1);
    TakeBackLines();
    if (editing_) {
        // The shot in the main window stays the one it was.
        auto e = static_cast<int>(*editing_);
        // Example: editing 2, a move from 0 to 3 gives 1 and a move from 4 to 1 gives 3; a shot
        // outside the moved span keeps its index.
        if (e == from)
            e = to;
        else if (from < e && to >= e)
            --e;
        else if (from > e && to <= e)
            ++e;
        editing_ = static_cast<std::size_t>(e);
    }
    draft_.MoveShot(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
    Show();
    strip_->setCurrentRow(to);
}

void StoryWindow::SetJoin(int shot, Transition join)
{
    draft_.SetJoin(static_cast<std::size_t>(shot), join);
    Show();
    strip_->setCurrentRow(shot);
}

void StoryWindow::SetMusic(const QString& path)
{
    const std::string full = path.isEmpty() ? std::string() : NameBytes(QFileInfo(path).absoluteFilePath());
    draft_.SetMusic(draft_.Path().empty() || full.empty() ? full : NameInStory(draft_.Path(), full));
    Show();
}

void StoryWindow::SetOnBeat(bool onBeat)
{
    draft_.SetOnBeat(onBeat);
    Show();
}

void StoryWindow::Undo()
{
    draft_.Undo();
    // Undo may remove shots, so an editing index past the end is dropped.
    if (editing_ && *editing_ >= draft_.Tale().Shots.size())
        editing_.reset();
    Show();
}

void StoryWindow::Redo()
{
    draft_.Redo();
    if (editing_ && *editing_ >= draft_.Tale().Shots.size())
        editing_.reset();
    Show();
}

StoryRequest StoryWindow::Request()
{
    // Lines are taken back and shown first, so both the request and the strip carry the edited
    // shot's latest nodes.
    TakeBackLines();
    Show();
    StoryRequest request;
    request.Tale = draft_.Tale();
    // Relative names are the story file's; a story never saved holds full paths.
    request.StoryPath = draft_.Path().empty() ? std::string("story") : draft_.Path();
    if (host_.Window) {
        // Frame size, fit and mode follow the main window's current export request.
        const ExportRequest window = host_.Window();
        request.Frame = window.Frame;
        request.Fit = window.Fit;
        request.Mode = window.Mode;
    }
    if (!request.Tale.Music.empty())
        request.Settings.AudioPath = FullPath(request.Tale.Music);
    request.OnBeat = request.Tale.OnBeat;
    // A saved story's own file is listed among the inputs.
    if (!draft_.Path().empty())
        request.InputPaths.push_back(draft_.Path());
    return request;
}

void StoryWindow::RefreshPreview()
{
    StoryRequest request = Request();
    if (request.Tale.Shots.empty()) {
        frameCaption_->setText(texts::StoryEmpty);
        emit PreviewReady(false, texts::StoryEmpty);
        return;
    }
    // Kept off until the worker posts the new frame count.
    scrub_->setEnabled(false);
    preview_->Prepare(std::move(request));
}

void StoryWindow::ShowFrame(int frame)
{
    // No draw is asked for until a preview with frames exists.
    if (previewFrames_ > 0)
        preview_->Draw(frame);
}

QString StoryWindow::ProblemText(const StoryProblem& problem) const
{
    const QString text = Text(UserText(problem.Problem));
    // With no known shot, or one outside lastRequest_, the bare problem text is used. Otherwise
    // the text is prefixed with the shot's number from 1 and its picture's file name.
    if (!problem.Shot || *problem.Shot >= lastRequest_.Tale.Shots.size())
        return text;
    const Shot& shot = lastRequest_.Tale.Shots[*problem.Shot];
    return texts::StoryShotProblem.arg(*problem.Shot + 1).arg(QFileInfo(NameText(shot.PicturePath)).fileName(), text);
}

void StoryWindow::Export()
{
    if (Exporting())
        return;
    // An output dialog that is already open is brought forward instead of opening a second one.
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    // This snapshot is used by BeginExport and ProblemText, so edits made later do not change an
    // export in progress.
    lastRequest_ = Request();
    if (lastRequest_.Tale.Shots.empty()) {
        Tell(texts::StoryEmpty);
        return;
    }
    // The dialog asks of the first shot what it asks of a single export.
    ExportRequest first = ShotRequest(lastRequest_, lastRequest_.Tale.Shots.front());
    try {
        first.Picture = LoadExportPicture(first.PicturePath, first.Fit);
    } catch (const Failure& failure) {
        // Reported as shot 0, which ProblemText shows as shot 1 with its picture's name.
        Tell(ProblemText({ProblemOf(failure, {{}, first.PicturePath, false}), std::size_t {0}}));
        return;
    }
    first.AudioPath = lastRequest_.Settings.AudioPath;
    const std::string base = draft_.Path().empty() ? first.PicturePath : draft_.Path();
    ExportController::Question question;
    // Example: a story saved as /a/trip.story suggests /a/trip.mp4; an unsaved story uses its
    // first picture's folder and base name instead.
    question.Suggested = QFileInfo(NameText(base)).absolutePath() + QLatin1Char('/')
        + QFileInfo(NameText(base)).completeBaseName() + QStringLiteral(".mp4");
    question.Request = first;
    // Rereading gives back the same first-shot request, and picking a line does nothing here.
    question.Reread = [first] { return first; };
    question.PickLine = [](int) {};
    question.Chosen = [this](const ExportController::Choice& choice, const ExportRequest&) { BeginExport(choice); };
    dialog_ = dialogs_.ChooseOutput(*this, std::move(question));
}

void StoryWindow::BeginExport(const ExportController::Choice& choice)
{
    if (Exporting())
        return;
    StoryRequest request = lastRequest_;
    const std::string music = request.Settings.AudioPath;
    // The dialog's settings replace the snapshot's, but the story's music is kept when they name
    // no audio.
    request.Settings = choice.Settings;
    request.Settings.OutputPath = NameBytes(choice.Path);
    if (request.Settings.AudioPath.empty())
        request.Settings.AudioPath = music;
    const std::size_t shots = request.Tale.Shots.size();
    cancel_ = false;
    // -1 matches no percent, so the first progress report is always posted.
    shownPercent_ = -1;
    export_->setEnabled(false);
    progress_ = new QProgressDialog(texts::ExportingLabel, texts::CancelButton, 0, 100, this);
    progress_->setObjectName(QStringLiteral("StoryExportProgress"));
    progress_->setWindowTitle(texts::ExportTitle);
    progress_->setWindowModality(Qt::NonModal);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    // Shown at once rather than after a delay; it stays open at 100 until EndExport removes it.
    progress_->setMinimumDuration(0);
    connect(progress_, &QProgressDialog::canceled, this, [this] { cancel_ = true; });
    progress_->show();
    const QString path = choice.Path;
    thread_ = QThread::create([this, request = std::move(request), path, shots] {
        const StoryOutcome outcome = RunStory(request, [this](std::int64_t done, std::int64_t total, std::size_t) {
            const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
            // Posted only when the whole percent changes, so a long export queues about one update
            // per percent. Example: 37 of 200 frames is 18.
            if (shownPercent_.exchange(percent) != percent)
                QMetaObject::invokeMethod(
                    this,
                    [this, done, total, percent] {
                        if (!progress_)
                            return;
                        if (total > 0)
                            progress_->setLabelText(texts::ExportProgress.arg(done).arg(total));
                        progress_->setValue(percent);
                    },
                    Qt::QueuedConnection);
            // cancel_ is set by the progress dialog's Cancel or by the destructor; returning false
            // asks RunStory to stop.
            return !cancel_;
        });
        QMetaObject::invokeMethod(
            this, [this, outcome, path, shots] { EndExport(outcome, path, shots); }, Qt::QueuedConnection);
    });
    thread_->start();
}

void StoryWindow::EndExport(const StoryOutcome& outcome, const QString& path, std::size_t shots)
{
    if (thread_) {
        // The thread may still be returning after posting this call, so it is waited for before
        // being deleted.
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
    }
    if (progress_) {
        progress_->hide();
        progress_->deleteLater();
        progress_ = nullptr;
    }
    // Show refreshes the buttons, Export among them, now that the export is over.
    Show();
    QString text;
    if (!outcome.Problem)
        text = texts::StoryExportDone.arg(path)
                   .arg(static_cast<int>(shots))
                   .arg(outcome.Timing.Frames)
                   .arg(QString::fromStdString(FrameRateText(outcome.Fps)));
    else if (outcome.Problem->Problem.What != ExportProblem::Kind::Cancelled)
        text = ProblemText(*outcome.Problem);
    if (!text.isEmpty())
        Tell(text);
    emit ExportFinished(!outcome.Problem, text);
}

} // namespace lumivex
