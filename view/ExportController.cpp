/*
 * Turns the window's state into an export request and carries it from the Command6 button, through
 * the output dialog, to an export on a background thread. A click checks the request and the node
 * count, then opens ChooseOutput with a path suggested beside the picture. The choice comes back
 * through Chosen, which applies it, checks it again, asks before replacing PNG frames and calls
 * Begin. Begin runs RunExport on a QThread behind a non-modal progress dialog; the worker posts
 * progress and its outcome to the window's thread, where End joins the thread and reports through
 * the replaceable Dialogs and Finished.
 */
#include "view/ExportController.h"

#include "base/Units.h"
#include "export/ExportTexts.h"
#include "form/Form1.h"
#include "form/NodeListBox.h"
#include "view/Geometry.h"
#include "view/OutputDialog.h"
#include "view/Utf8.h"
#include "view/ViewTexts.h"

#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>

#include <cmath>

namespace lumivex {

namespace {

// Asked when shown: the language is installed after start.
QString TooFewNodesText()
{
    return Text(UserText(TimelineFault {TimelineFault::Kind::TooFewNodes, 0}));
}

} // namespace

// Takes the picture, its path and its fit only when a picture is loaded, so with none the picture
// stays empty and no input path is listed; the frame size is rounded to whole pixels.
ExportRequest RequestOfWindow(const Form1& form)
{
    const FormControls& c = form.Controls();
    ExportRequest request;
    request.Picture = c.Picture2.GetPicture();
    if (request.Picture) {
        request.PicturePath = form.PicturePath();
        request.Fit = request.Picture->Fitted;
        request.InputPaths.push_back(form.PicturePath());
    }
    // The lines as the box shows them (wrapped where the window wraps), so
    // that playback without the window reads the very same lines.
    request.NodeLines = c.Text1.ShownLines();
    request.Mode = form.Mode();
    request.Frame = QSize(static_cast<int>(std::lround(PixelsOf(c.Picture1.Width()))),
        static_cast<int>(std::lround(PixelsOf(c.Picture1.Height()))));
    return request;
}

ExportController::Dialogs ExportController::StandardDialogs()
{
    Dialogs d;
    d.ChooseOutput = AskOutput;
    // Only a Yes answer confirms; No, or closing the box, counts as a refusal.
    d.Confirm = [](QWidget& parent, const QString& question) {
        return QMessageBox::question(&parent, texts::ExportTitle, question) == QMessageBox::Yes;
    };
    d.Tell = [](QWidget& parent, const QString& text) { QMessageBox::information(&parent, texts::ExportTitle, text); };
    return d;
}

ExportController::ExportController(QWidget& window, Form1& form, Dialogs dialogs)
    : QObject(&window)
    , window_(window)
    , form_(form)
    , dialogs_(std::move(dialogs))
{
    button_ = new QPushButton(Tr(controls_.Command6.Caption().c_str()), &window);
    button_->setObjectName(QStringLiteral("Command6"));
    button_->setGeometry(ScreenRect(controls_.Command6));
    button_->setAutoDefault(false);
    button_->show();
    connect(button_, &QPushButton::clicked, this, [this] { Command6Click(); });
}

ExportController::~ExportController()
{
    // The worker's lambda captures this, so a running export is told to cancel and waited for
    // before the object goes.
    delete dialog_;
    if (thread_) {
        cancel_ = true;
        thread_->wait();
        delete thread_;
    }
}

void ExportController::Command6Click()
{
    // Allows one export at a time and one output dialog: a second click only raises the dialog
    // already open.
    if (Running())
        return;
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    ExportRequest request = RequestOfWindow(form_);
    if (auto problem = request.Validate())
        return Refuse(*problem);
    // Fewer than two nodes is refused here, before any dialog opens.
    bool tooFew = false;
    try {
        tooFew = NodeCount(TextBoxLines(form_.Controls().Text1)) < 2;
    } catch (const std::exception&) {
        // More lines than playback counts: the export says so when it plays.
    }
    if (tooFew) {
        dialogs_.Tell(window_, TooFewNodesText());
        emit Finished(false, TooFewNodesText());
        return;
    }

    // Next to the picture, named after it; the names go as the file
    // system's bytes to the dialog and back (see DialogFolder).
    const std::string& picture = request.PicturePath;
    // For example, /pics/sea.png gives folder /pics, name sea.png and stem sea; a bare name gives
    // folder ".", and /sea.png gives folder "/".
    const std::size_t slash = picture.rfind('/');
    const std::string name = slash == std::string::npos ? picture : picture.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // Kept while the dialog is open: it may name the folder through a
    // descriptor (see DialogFolder).
    const auto folder = std::make_shared<const DialogFolder>(slash == std::string::npos ? std::string(".")
            : slash == 0                                                                ? std::string("/")
                                                                                        : picture.substr(0, slash));
    // The root folder's own slash is dropped, so /sea.png suggests /sea.mp4 rather than //sea.mp4;
    // a name without a dot is kept whole as the stem.
    const QString suggested = (folder->Text() == QLatin1String("/") ? QString() : folder->Text()) + QLatin1Char('/')
        + NameText(dot == std::string::npos ? name : name.substr(0, dot)) + QStringLiteral(".mp4");
    Question question;
    question.Suggested = suggested;
    question.Request = std::move(request);
    question.Reread = [this] { return RequestOfWindow(form_); };
    // pickLine_ is read on each call, so a handler set after the dialog opened is still reached.
    question.PickLine = [this](int line) {
        if (pickLine_)
            pickLine_(line);
    };
    // The lambda holds the shared folder, so the folder lives as long as the dialog keeps this
    // callback.
    question.Chosen
        = [this, folder](const Choice& choice, const ExportRequest& chosen) { Chosen(*folder, choice, chosen); };
    dialog_ = dialogs_.ChooseOutput(window_, std::move(question));
}

void ExportController::Chosen(const DialogFolder& folder, const Choice& choice, ExportRequest request)
{
    if (Running())
        return;
    request = WithChoice(std::move(request), choice, folder);
    // The loaded picture is never offered for replacing. The music was
    // checked by the dialog, off this thread, and is again by the export.
    if (auto problem = request.Validate(MusicRead::Later))
        return Refuse(*problem);
    // Only a PNG sequence written into a folder that already holds PNG frames asks; declining
    // returns without emitting Finished.
    if (request.Format == OutputFormat::PngSequence && HoldsPngFrames(request.OutputPath)
        && !dialogs_.Confirm(window_, texts::ReplaceFramesQuestion.arg(choice.Path)))
        return;
    Begin(std::move(request));
}

ExportRequest ExportController::WithChoice(ExportRequest request, const Choice& choice, const DialogFolder& folder)
{
    ExportSettings settings = choice.Settings;
    // The chosen path goes back into file-system bytes through the same folder it was offered in.
    settings.OutputPath = folder.Bytes(choice.Path);
    return ApplyChoice(std::move(request), settings);
}

void ExportController::Refuse(const ExportProblem& problem)
{
    const QString text = Text(UserText(problem));
    dialogs_.Tell(window_, text);
    emit Finished(false, text);
}

void ExportController::Begin(ExportRequest request)
{
    // shownPercent_ starts at -1, so the first reported percent, 0, differs from it and is posted.
    cancel_ = false;
    shownPercent_ = -1;
    button_->setEnabled(false);

    progress_ = new QProgressDialog(texts::ExportingLabel, texts::CancelButton, 0, 100, &window_);
    progress_->setObjectName(QStringLiteral("ExportProgress"));
    progress_->setWindowTitle(texts::ExportTitle);
    // The window stays usable while the video is written.
    progress_->setWindowModality(Qt::NonModal);
    // The dialog neither closes nor resets at 100, shows at once, and stays until End hides it.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setMinimumDuration(0);
    progress_->setValue(0);
    connect(progress_, &QProgressDialog::canceled, this, &ExportController::Cancel);
    progress_->show();

    const QString path = NameText(request.OutputPath);
    // The inputs and the output count as in use until End clears the list.
    inUse_ = request.InputPaths;
    inUse_.push_back(request.OutputPath);
    thread_ = QThread::create([this, request = std::move(request), path] {
        const ExportOutcome outcome = RunExport(request, [this](std::int64_t done, std::int64_t total) {
            // Only whole percents cross to the window's thread.
            const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
            if (shownPercent_.exchange(percent) != percent)
                QMetaObject::invokeMethod(
                    this, [this, done, total] { ShowProgress(done, total); }, Qt::QueuedConnection);
            // The callback's result carries the cancel flag into RunExport at each report.
            return !cancel_;
        });
        // The outcome is copied into the queued call, so End runs on the window's thread.
        QMetaObject::invokeMethod(
            this, [this, outcome, path] { End(outcome, path); }, Qt::QueuedConnection);
    });
    thread_->start();
}

void ExportController::ShowProgress(std::int64_t done, std::int64_t total)
{
    if (!progress_)
        return;
    progress_->setLabelText(texts::ExportProgress.arg(done).arg(total));
    progress_->setValue(total > 0 ? static_cast<int>(done * 100 / total) : 100);
}

void ExportController::End(const ExportOutcome& outcome, const QString& path)
{
    if (thread_) {
        // Posting End is the worker's last step, so the wait here is short before the thread is
        // deleted.
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
    }
    inUse_.clear();
    if (progress_) {
        progress_->hide();
        progress_->deleteLater();
        progress_ = nullptr;
    }
    button_->setEnabled(true);

    QString text;
    if (!outcome.Problem) {
        text = texts::ExportDone.arg(path).arg(outcome.Frames).arg(QString::fromStdString(FrameRateText(outcome.Fps)));
        if (outcome.EndedEarly)
            text += QString(texts::EndedEarlyNote) + Text(UserText(outcome.EarlyEnd));
    } else if (outcome.Problem->What != ExportProblem::Kind::Cancelled) {
        text = Text(UserText(*outcome.Problem));
    }
    if (!text.isEmpty())
        dialogs_.Tell(window_, text);
    emit Finished(!outcome.Problem, text);
}

} // namespace lumivex
