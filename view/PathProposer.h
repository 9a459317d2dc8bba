#pragma once

// "建议路径" (the button Command7, Ctrl+P and an entry of the node list's
// context menu): proposes a path for the picture in the holder, seen in the
// frame as it is, on a worker thread, and puts it into the node list as a
// paste over the whole list would (one undo step brings the old list back).
// A proposal that finds the picture or the frame changed is dropped.

#include "controls/ProposeControls.h"
#include "propose/Proposal.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QPlainTextEdit;
class QPushButton;
class QThread;
class QWidget;

namespace lumivex {

class Form1;

// The node list's whole text replaced as a paste replaces a selection of all
// of it: one edit, undone in one step.
void ReplaceAsPaste(QPlainTextEdit& edit, const QString& text);

class PathProposer : public QObject {
    Q_OBJECT
public:
    // Runs a handler as the window runs input: not once the program ends.
    using Input = std::function<void(const std::function<void()>&)>;
    // Proposes a path; runs on the worker thread.
    using Propose = std::function<Proposal(
        const Picture& copy, double frameWidth, double frameHeight, const std::string& pictureFile)>;

    PathProposer(QWidget& window, Form1& form, QPlainTextEdit& list, Input input, Propose propose = {});
    ~PathProposer() override;

    QAction* Action() const { return action_; }
    QPushButton* Button() const { return button_; }
    const ProposeControls& Controls() const { return controls_; }
    // A proposal is being worked out.
    bool Running() const { return thread_ != nullptr; }

    // Starts a proposal for the picture in the holder; with no picture,
    // says so.
    void Start();

signals:
    // A proposal was put into the list, or failed (the message shown).
    void Finished(bool applied);

private:
    struct Outcome;
    void Apply(const std::shared_ptr<Outcome>& outcome);
    void Tell(const QString& message);

    QWidget& window_;
    Form1& form_;
    QPlainTextEdit& list_;
    Input input_;
    Propose propose_;
    ProposeControls controls_;
    QAction* action_ = nullptr;
    QPushButton* button_ = nullptr;
    QThread* thread_ = nullptr;
};

} // namespace lumivex
