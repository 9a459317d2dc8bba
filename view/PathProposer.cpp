/*
 * Works out a path proposal for the loaded picture on a QThread and writes it into the node list
 * as one undoable edit. Start snapshots the picture handle, its file and the frame size into a
 * shared Outcome, disables the action and the button, and starts the worker, which fills in the
 * text or a failure message. When the thread finishes, its handler re-enables both controls and
 * runs Apply through input_; Apply checks that the picture and frame are unchanged before
 * replacing the list. Only one proposal runs at a time, since thread_ is set while one runs.
 */
#include "view/PathProposer.h"

#include "base/Failure.h"
#include "form/Form1.h"
#include "view/Geometry.h"
#include "view/TextBoxView.h"
#include "view/ViewLog.h"

#include <QAction>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QThread>
#include <QWidget>

namespace lumivex {

// Shared by the worker and the window thread: the worker writes it and the window thread reads it
// only after the thread has finished. Text stays empty when propose threw, and Failure then holds
// its message.
struct PathProposer::Outcome {
    PictureHandle Copy;
    std::string PictureFile; // the file the copy was loaded from
    double FrameWidth = 0;
    double FrameHeight = 0;
    std::optional<std::string> Text;
    QString Failure;
};

void ReplaceAsPaste(QPlainTextEdit& edit, const QString& text)
{
    QTextCursor cursor(edit.document());
    // The edit block makes selecting all and inserting one undo step.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    // Puts the caret after the inserted text.
    edit.setTextCursor(cursor);
}

PathProposer::PathProposer(QWidget& window, Form1& form, QPlainTextEdit& list, Input input, Propose propose)
    : QObject(&window)
    , window_(window)
    , form_(form)
    , list_(list)
    , input_(std::move(input))
    , propose_(std::move(propose))
{
    // Without a propose given, ProposePath is used with TimingRules' default duration.
    if (!propose_)
        propose_ = [](const Picture& copy, double width, double height, const std::string& pictureFile) {
            return ProposePath(copy, width, height, TimingRules::DefaultDurationMs, {}, pictureFile);
        };
    action_ = new QAction(QCoreApplication::translate("PathProposer", "建议路径"), &window);
    action_->setObjectName(QStringLiteral("ProposePath"));
    action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    action_->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action_);
    button_ = new QPushButton(action_->text(), &window);
    button_->setObjectName(QStringLiteral("Command7"));
    button_->setGeometry(ScreenRect(controls_.Command7));
    button_->setAutoDefault(false);
    button_->setToolTip(QCoreApplication::translate("PathProposer", "按图中的人脸和主体建议一条路径，替换节点列表（可撤销）"));
    button_->show();
    // A trigger runs Start through input_, as window input; the button only triggers the action,
    // so button, shortcut and menu take the same path.
    connect(action_, &QAction::triggered, this, [this] { input_([this] { Start(); }); });
    connect(button_, &QPushButton::clicked, action_, &QAction::trigger);
}

PathProposer::~PathProposer()
{
    if (thread_) {
        // Qt aborts the program when a running QThread is destroyed, so the destructor first waits
        // for the worker.
        thread_->wait();
        delete thread_;
    }
}

void PathProposer::Start()
{
    // A request while a proposal is under way is ignored.
    if (Running())
        return;
    const FormControls& c = form_.Controls();
    auto outcome = std::make_shared<Outcome>();
    outcome->Copy = c.Picture2.GetPicture();
    if (!outcome->Copy) {
        Tell(QCoreApplication::translate("PathProposer", "请先装载一个图像，再建议路径。"));
        emit Finished(false);
        return;
    }
    outcome->PictureFile = form_.PicturePath();
    // Frame size converted from twips to pixels, as the proposal is worked out in pixels.
    outcome->FrameWidth = c.Picture1.Width() / TwipsPerPixel;
    outcome->FrameHeight = c.Picture1.Height() / TwipsPerPixel;
    action_->setEnabled(false);
    button_->setEnabled(false);
    // Looking at a large picture takes a moment: off the window's thread.
    thread_ = QThread::create([outcome, propose = propose_] {
        try {
            const Proposal proposal
                = propose(*outcome->Copy, outcome->FrameWidth, outcome->FrameHeight, outcome->PictureFile);
            if (!proposal.Found.Note.empty())
                qCWarning(ViewLog) << proposal.Found.Note.c_str();
            outcome->Text = proposal.Path.Text;
        } catch (const std::exception& error) {
            // Any std::exception from propose becomes the message shown by Apply; Text is left
            // empty.
            outcome->Failure = QString::fromUtf8(error.what());
        }
    });
    connect(thread_, &QThread::finished, this, [this, outcome] {
        // wait makes sure the thread's run has returned before deleteLater frees it.
        thread_->wait();
        thread_->deleteLater();
        thread_ = nullptr;
        action_->setEnabled(true);
        button_->setEnabled(true);
        input_([&] { Apply(outcome); });
    });
    thread_->start();
}

void PathProposer::Apply(const std::shared_ptr<Outcome>& outcome)
{
    const FormControls& c = form_.Controls();
    if (!outcome->Text) {
        qCWarning(ViewLog) << "no path proposed:" << outcome->Failure;
        Tell(QCoreApplication::translate("PathProposer", "无法建议路径：%1").arg(outcome->Failure));
        emit Finished(false);
        return;
    }
    // The handle is compared by identity, so a picture loaded again counts as changed even from
    // the same file. A dropped proposal shows no message but still emits Finished(false).
    if (c.Picture2.GetPicture() != outcome->Copy || c.Picture1.Width() / TwipsPerPixel != outcome->FrameWidth
        || c.Picture1.Height() / TwipsPerPixel != outcome->FrameHeight) {
        qCInfo(ViewLog) << "a proposed path dropped: the picture or the frame changed meanwhile";
        emit Finished(false);
        return;
    }
    ReplaceAsPaste(list_, ToWidgetText(*outcome->Text));
    emit Finished(true);
}

void PathProposer::Tell(const QString& message)
{
    // Told without waiting, as a refused paste is.
    auto* box = new QMessageBox(QMessageBox::Warning, QCoreApplication::translate("PathProposer", "建议路径"), message, QMessageBox::Ok, &window_);
    box->setObjectName(QStringLiteral("ProposeMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the box without blocking, and WA_DeleteOnClose frees it once it is closed.
    box->open();
}

} // namespace lumivex
