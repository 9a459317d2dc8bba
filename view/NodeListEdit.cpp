#include "view/NodeListEdit.h"

#include "view/ViewTexts.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>

#include <algorithm>

namespace lumivex {

namespace {

bool IsBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator
        || c == QChar::LineSeparator;
}

} // namespace

QString NodeListEdit::Refusal(const QString& text) const
{
    const QTextCursor cursor = textCursor();
    const qsizetype selected = cursor.selectionEnd() - cursor.selectionStart();

    // The line the insertion lands in keeps what stands before the selection
    // on its first line and what follows it on its last.
    const QTextBlock first = document()->findBlock(cursor.selectionStart());
    const QTextBlock last = document()->findBlock(cursor.selectionEnd());
    qsizetype line = cursor.selectionStart() - first.position();
    qsizetype longest = 0;
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (IsBreak(c)) {
            longest = std::max(longest, line);
            line = 0;
            // CR LF is one line break.
            if (!(c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')))
                ++breaks;
        } else {
            ++line;
        }
    }
    if (breaks > MaxInsertLines)
        return texts::TooManyLinesAtOnce.arg(MaxInsertLines).arg(breaks);
    line += last.length() - 1 - (cursor.selectionEnd() - last.position());
    longest = std::max(longest, line);
    if (longest > MaxLineChars)
        return texts::LineTooLong.arg(MaxLineChars).arg(longest);
    const qsizetype total = document()->characterCount() - 1 - selected + text.size();
    if (total > MaxTextChars)
        return texts::TextTooLong.arg(MaxTextChars).arg(total);
    return {};
}

bool NodeListEdit::Allow(const QString& text)
{
    const QString refusal = Refusal(text);
    if (refusal.isEmpty())
        return true;
    emit Refused(refusal);
    return false;
}

void NodeListEdit::insertFromMimeData(const QMimeData* source)
{
    // The pasted text is read once: a clipboard owner may change it or go
    // away between two reads, and with it the data `source` stands for. What
    // was weighed is what is inserted, from a copy of our own.
    const QString text = source ? source->text() : QString();
    if (text.isEmpty() || !Allow(text))
        return;
    QMimeData read;
    read.setText(text);
    QPlainTextEdit::insertFromMimeData(&read);
}

void NodeListEdit::keyPressEvent(QKeyEvent* event)
{
    // Only keys that insert text are weighed; a line break never lengthens a
    // line.
    const QString text = event->text();
    const bool inserts = !text.isEmpty() && text.front().isPrint() && !(event->modifiers() & Qt::ControlModifier);
    if (inserts && !Allow(text)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void NodeListEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty() && !Allow(event->commitString())) {
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void NodeListEdit::SetMenuActions(const QList<QAction*>& actions)
{
    menuActions_.clear();
    for (QAction* action : actions)
        menuActions_.append(action);
}

QMenu* NodeListEdit::MakeContextMenu()
{
    QMenu* menu = createStandardContextMenu();
    bool separated = false;
    for (const QPointer<QAction>& action : menuActions_) {
        if (!action)
            continue;
        if (!separated)
            menu->addSeparator();
        separated = true;
        menu->addAction(action);
    }
    return menu;
}

void NodeListEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = MakeContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace lumivex
