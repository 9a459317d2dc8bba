#pragma once

#include "form/NodeListBox.h"

#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QMimeData;

namespace lumivex {

// The node list's editor. It refuses, with a message, any insertion (paste,
// drop, typing, input method) that would make a line or the whole text
// longer than it can lay out within a moment, or that brings more lines at
// once than the text document can take in one (each line is a block of its
// own), so that the window answers every edit quickly; what was refused is
// not inserted at all, never cut. A longer list is pasted in parts, or grows
// by "设置".
class NodeListEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    // The longest line (between two line breaks) and the longest text, in
    // characters, and the most lines one insertion brings.
    static constexpr qsizetype MaxLineChars = NodeListBoxLimits::MaxLineChars;
    static constexpr qsizetype MaxTextChars = NodeListBoxLimits::MaxTextChars;
    static constexpr qsizetype MaxInsertLines = NodeListBoxLimits::MaxInsertLines;

    using QPlainTextEdit::QPlainTextEdit;

    // Why inserting `text` at the cursor, in place of the selection, is
    // refused; empty when it fits.
    QString Refusal(const QString& text) const;

    // Actions that the context menu offers after the editing ones (opening
    // and saving the list); the window owns them.
    void SetMenuActions(const QList<QAction*>& actions);
    // The context menu as a right click shows it; the caller owns it.
    QMenu* MakeContextMenu();

signals:
    // An insertion was refused; `message` says the limit.
    void Refused(const QString& message);

protected:
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool Allow(const QString& text);

    QList<QPointer<QAction>> menuActions_;
};

} // namespace lumivex
