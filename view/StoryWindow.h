#pragma once

// The story window ("故事"): a story of several pictures edited beside the
// main window. Its shots as a strip of thumbnails (added, removed, reordered
// by dragging), each join's transition, the music and whether the changes
// of picture fall on its beats, a preview that scrubs the whole story, and
// its export through the export dialog. Choosing a shot loads its picture
// and node list into the main window; the list edited there is taken back
// into the shot when another is chosen, and before a preview, a save or an
// export. Ctrl+O and Ctrl+S open and save the story file; Ctrl+Z and
// Ctrl+Shift+Z take every change back and forth. Nothing is remembered from
// one run to the next.

#include "story/StoryDraft.h"
#include "story/StoryExport.h"
#include "view/ExportController.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressDialog;
class QPushButton;
class QSlider;
class QSpinBox;
class QThread;

namespace lumivex {

class StoryWindow : public QWidget {
    Q_OBJECT
public:
    // What the story window needs of the main window.
    struct Host {
        // Loads the picture (a full path) and the node lines into the main window.
        std::function<void(const std::string& picture, const std::vector<std::string>& lines)> EditShot;
        // The main window's node lines while it shows `picture`; none when it shows another.
        std::function<std::optional<std::vector<std::string>>(const std::string& picture)> ShownLines;
        // The main window's frame, fit and step mode, which every shot is played in.
        std::function<ExportRequest()> Window;
    };

    StoryWindow(Host host, ExportController::Dialogs dialogs = ExportController::StandardDialogs(),
        QWidget* parent = nullptr);
    ~StoryWindow() override;

    const StoryDraft& Draft() const { return draft_; }

    // Opens a story file (Ctrl+O's dialog, `lumivex --story FILE`); a file
    // that is not a story is told and changes nothing.
    bool OpenFile(const QString& path);
    // Saves the story to `path`, its pictures and music named relative to
    // its folder.
    bool SaveFile(const QString& path);
    // Adds pictures after the chosen shot (at the end when none is chosen).
    void AddPictures(const QStringList& paths);
    void RemoveChosen();
    // Chooses a shot and loads it into the main window.
    void ChooseShot(int shot);
    int ChosenShot() const;
    // A shot dragged from `from` to `to` in the strip.
    void MoveShot(int from, int to);
    void SetJoin(int shot, Transition join);
    void SetMusic(const QString& path);
    void SetOnBeat(bool onBeat);
    void Undo();
    void Redo();

    // Prepares the preview off the window's thread; PreviewReady follows.
    void RefreshPreview();
    // Shows frame `frame` of the prepared preview; PreviewFrame follows.
    void ShowFrame(int frame);
    // Opens the export dialog for the story; the chosen export runs on a worker thread.
    void Export();
    bool Exporting() const { return thread_ != nullptr; }

    // The story as the export and the preview take it: the draft, with the
    // main window's list taken back, its frame, fit and step mode.
    StoryRequest Request();

signals:
    void PreviewReady(bool ready, const QString& problem);
    void PreviewFrame(int frame, const QImage& image);
    void ExportFinished(bool done, const QString& text);

private:
    class PreviewWorker;
    void Build();
    // The strip and the controls drawn anew from the draft.
    void Show();
    void ShowJoin();
    // The main window's list into the shot being edited there, as one step.
    void TakeBackLines();
    std::string FullPath(const std::string& named) const;
    void Tell(const QString& text);
    void BeginExport(const ExportController::Choice& choice);
    void EndExport(const StoryOutcome& outcome, const QString& path, std::size_t shots);
    QString ProblemText(const StoryProblem& problem) const;
    void Thumbnail(int row, const std::string& picture);

    Host host_;
    ExportController::Dialogs dialogs_;
    StoryDraft draft_;
    std::optional<std::size_t> editing_; // the shot loaded into the main window
    StoryRequest lastRequest_;

    QListWidget* strip_ = nullptr;
    QComboBox* joinKind_ = nullptr;
    QSpinBox* joinMs_ = nullptr;
    QLabel* music_ = nullptr;
    QCheckBox* onBeat_ = nullptr;
    QSlider* scrub_ = nullptr;
    QLabel* frame_ = nullptr;
    QLabel* frameCaption_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* export_ = nullptr;
    bool showing_ = false; // the controls are being set from the draft

    std::unique_ptr<PreviewWorker> preview_;
    std::int64_t previewFrames_ = 0;

    QPointer<QWidget> dialog_;
    QProgressDialog* progress_ = nullptr;
    QThread* thread_ = nullptr;
    std::atomic<bool> cancel_ = false;
    std::atomic<int> shownPercent_ = -1;
};

} // namespace lumivex
