#pragma once

#include <QPlainTextEdit>
#include <QString>

class QMimeData;

namespace lumivex {

// The node list's editor. It refuses, with a message, any insertion (paste,
// drop, typing, input method) that would make a line or the whole text
// longer than it can lay out within a moment, so that the window answers
// every edit quickly; what was refused is not inserted at all, never cut.
// The limits are far above what playback reads: 255 bytes of each of 32,767
// lines.
class NodeListEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    // The longest line (between two line breaks) and the longest text, in
    // characters.
    static constexpr qsizetype MaxLineChars = 4096;
    static constexpr qsizetype MaxTextChars = 4 * 1024 * 1024;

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
