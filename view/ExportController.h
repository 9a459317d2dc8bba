#pragma once

#include "controls/ExportControls.h"
#include "export/ExportChoice.h"
#include "export/Exporter.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QProgressDialog;
class QPushButton;
class QThread;
class QWidget;

namespace lumivex {

class DialogFolder;
class Form1;

// The export of what the window shows: its picture, its node list as the
// text box shows its lines, its step mode and its frame. No output yet.
ExportRequest RequestOfWindow(const Form1& form);

// The window's "导出视频" button: opens the export dialog (where to, at what
// frame rate and size, with a map and a preview of the video), renders the
// pan in a worker thread while a progress dialog offers Cancel, and says how
// it ended. The dialog is not modal: the window stays usable while it is
// open, and a second click on the button brings the open dialog forward
// instead of opening another. The dialog reads the window's state when it
// opens and when asked to again ("刷新"); the video is made from the state
// it read last, which is what its preview shows.
class ExportController : public QObject {
    Q_OBJECT
public:
    // The export dialog's answer: the output as the dialog names it (with
    // its format's ending) and what the user chose, whole. The name travels
    // as text too, so that the dialog's folder can give its bytes.
    struct Choice {
        QString Path;
        ExportSettings Settings;
    };
    // What the export dialog is given.
    struct Question {
        QString Suggested; // a file name next to the picture
        // The export so far (its frame, the files it reads), whose Validate()
        // the dialog asks about each answer.
        ExportRequest Request;
        // The window's export as it is now ("刷新").
        std::function<ExportRequest()> Reread;
        // Selects a node's line (from 0) in the window's node list.
        std::function<void(int line)> PickLine;
        // Why the music file at a path cannot be used, or none: asked on a
        // worker thread, as a file on a slow network folder may take a while
        // (empty: the export's own check, AudioProblem).
        std::function<std::optional<std::string>(const std::string& path)> CheckMusic;
        // Called once, when the user has chosen, with the request the dialog
        // read last; never when the user cancels.
        std::function<void(const Choice& choice, const ExportRequest& request)> Chosen;
    };
    // The dialogs it shows; tests put their own in place.
    struct Dialogs {
        // Where to, in which format, at what rate and size and easing: calls
        // the question's Chosen (perhaps before it returns). Gives the dialog
        // while it stays open, none when it was answered at once.
        std::function<QWidget*(QWidget& parent, Question question)> ChooseOutput;
        std::function<bool(QWidget& parent, const QString& question)> Confirm;
        std::function<void(QWidget& parent, const QString& text)> Tell;
    };
    static Dialogs StandardDialogs();

    ExportController(QWidget& window, Form1& form, Dialogs dialogs = StandardDialogs());
    // Closes the export dialog; cancels a running export and waits for its
    // thread.
    ~ExportController() override;

    const ExportControls& Controls() const { return controls_; }
    QPushButton& Button() { return *button_; }
    bool Running() const { return thread_ != nullptr; }
    // The files the export under way reads and writes; none when none runs.
    const std::vector<std::string>& FilesInUse() const { return inUse_; }
    // The export dialog while it is open.
    QWidget* OpenDialog() const { return dialog_; }
    // How a node's line is selected in the window's list.
    void SetLinePicker(std::function<void(int line)> pick) { pickLine_ = std::move(pick); }

    void Command6Click();
    void Cancel() { cancel_ = true; }

    // The export of `request` as `choice` makes it (ApplyChoice), the
    // output's name as the file system's bytes through `folder`.
    static ExportRequest WithChoice(ExportRequest request, const Choice& choice, const DialogFolder& folder);

signals:
    // The export has ended; `text` is what the user was told (empty when
    // nothing was said).
    void Finished(bool done, const QString& text);

private:
    void Chosen(const DialogFolder& folder, const Choice& choice, ExportRequest request);
    void Begin(ExportRequest request);
    // Tells a problem that stops the export before it begins.
    void Refuse(const ExportProblem& problem);
    void ShowProgress(std::int64_t done, std::int64_t total);
    void End(const ExportOutcome& outcome, const QString& path);

    QWidget& window_;
    Form1& form_;
    Dialogs dialogs_;
    ExportControls controls_;
    QPushButton* button_ = nullptr;
    QPointer<QWidget> dialog_;
    std::function<void(int line)> pickLine_;
    QProgressDialog* progress_ = nullptr;
    QThread* thread_ = nullptr;
    std::vector<std::string> inUse_;
    std::atomic<bool> cancel_ = false;
    std::atomic<int> shownPercent_ = -1;
};

} // namespace lumivex
