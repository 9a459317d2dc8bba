#pragma once

#include <QPlainTextEdit>
#include <QString>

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
    static constexpr qsizetype MaxLineChars = 4096;
    static constexpr qsizetype MaxTextChars = 1024 * 1024;
    static constexpr qsizetype MaxInsertLines = 1000;

    using QPlainTextEdit::QPlainTextEdit;

    // Why inserting `text` at the cursor, in place of the selection, is
    // refused; empty when it fits.
    QString Refusal(const QString& text) const;

signals:
    // An insertion was refused; `message` says the limit.
    void Refused(const QString& message);

protected:
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool Allow(const QString& text);
};

} // namespace lumivex
