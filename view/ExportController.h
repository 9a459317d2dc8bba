#pragma once

#include "controls/ExportControls.h"
#include "export/Exporter.h"
#include "export/VideoQuality.h"

#include <QObject>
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

class Form1;

// The export of what the window shows: its picture, its node list as the
// text box shows its lines, its step mode and its frame. No output yet.
ExportRequest RequestOfWindow(const Form1& form);

// The window's "导出视频" button: asks where to and at what frame rate,
// renders the pan of the current node list in a worker thread while a
// progress dialog offers Cancel, and says how it ended. It only reads the
// window's state, once, when the export begins.
class ExportController : public QObject {
    Q_OBJECT
public:
    struct Choice {
        QString Path;
        OutputFormat Format = OutputFormat::Mp4;
        int Fps = 30;
        QSize Size {}; // the video's; empty for the frame's own
        int Crf = DefaultCrf; // an MP4's quality
        QString Audio {}; // an MP4's music; empty for none
    };
    // The dialogs it shows; tests put their own in place.
    struct Dialogs {
        // Where to, in which format, at what rate and size; none when the
        // user cancels. `suggested` is a file name next to the picture;
        // `request` the export so far (its frame, the files it reads), whose
        // Validate() the dialog asks about each answer.
        std::function<std::optional<Choice>(QWidget& parent, const QString& suggested, const ExportRequest& request)>
            ChooseOutput;
        std::function<bool(QWidget& parent, const QString& question)> Confirm;
        std::function<void(QWidget& parent, const QString& text)> Tell;
    };
    static Dialogs StandardDialogs();

    ExportController(QWidget& window, Form1& form, Dialogs dialogs = StandardDialogs());
    // Cancels a running export and waits for its thread.
    ~ExportController() override;

    const ExportControls& Controls() const { return controls_; }
    QPushButton& Button() { return *button_; }
    bool Running() const { return thread_ != nullptr; }

    void Command6Click();
    void Cancel() { cancel_ = true; }

signals:
    // The export has ended; `text` is what the user was told (empty when
    // nothing was said).
    void Finished(bool done, const QString& text);

private:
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
    QProgressDialog* progress_ = nullptr;
    QThread* thread_ = nullptr;
    std::atomic<bool> cancel_ = false;
    std::atomic<int> shownPercent_ = -1;
};

} // namespace lumivex
