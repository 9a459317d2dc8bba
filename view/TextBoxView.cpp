#include "view/TextBoxView.h"

#include "controls/TextBox.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <optional>

namespace lumivex {

namespace {

// Tells, without laying it out, that a paragraph of plain printable ASCII is
// narrower than the line with room to spare, and so shows as one line: a
// node list is mostly such lines, and laying out thousands of them costs far
// more than adding up their characters' advances.
class OneLineTest {
public:
    OneLineTest(const QFont& font, qreal lineWidth)
    {
        const QFontMetricsF metrics(font);
        qreal widest = 0;
        for (char16_t c = 0x20; c < 0x7F; ++c) {
            advance_[c] = metrics.horizontalAdvance(QChar(c));
            widest = std::max(widest, advance_[c]);
        }
        // Kerning and rounding move a shaped line by far less than this.
        limit_ = lineWidth - 2 * widest;
    }

    bool operator()(const QString& text) const
    {
        qreal width = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u < 0x20 || u >= 0x7F)
                return false;
            width += advance_[u];
            if (width >= limit_)
                return false;
        }
        return true;
    }

private:
    std::array<qreal, 0x7F> advance_ {};
    qreal limit_ = 0;
};

// Lines are kept until the text changes; a new width or font wraps them anew.
class WrapWatcher : public QObject {
public:
    WrapWatcher(TextBox& box, QPlainTextEdit& edit)
        : QObject(&edit)
        , box_(box)
    {
        edit.installEventFilter(this);
        edit.viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)
            box_.ForgetShownLines();
        return false;
    }

private:
    TextBox& box_;
};

} // namespace

QString ToWidgetText(const std::string& text)
{
    std::string unified;
    unified.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            unified += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            unified += text[i];
        }
    }
    return QString::fromStdString(unified);
}

std::string ToModelText(const QString& text)
{
    const std::string plain = text.toStdString();
    std::string model;
    model.reserve(plain.size() + plain.size() / 8);
    for (const char c : plain) {
        if (c == '\n')
            model += '\r';
        model += c;
    }
    return model;
}

void ShowText(QPlainTextEdit& edit, const std::string& text)
{
    const QString shown = ToWidgetText(text);
    const QString current = edit.toPlainText();
    if (current == shown)
        return;
    // Only the part that differs is replaced: adding a line to a long list
    // costs what the line costs, and the widget keeps its place.
    const qsizetype shorter = std::min(current.size(), shown.size());
    qsizetype prefix = 0;
    while (prefix < shorter && current[prefix] == shown[prefix])
        ++prefix;
    if (prefix > 0 && current[prefix - 1].isHighSurrogate())
        --prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && current[current.size() - 1 - suffix] == shown[shown.size() - 1 - suffix])
        ++suffix;
    if (suffix > 0 && current[current.size() - suffix].isLowSurrogate())
        --suffix;

    const QSignalBlocker blocker(&edit);
    QTextDocument* document = edit.document();
    QTextCursor cursor(document);
    cursor.setPosition(static_cast<int>(prefix));
    cursor.setPosition(static_cast<int>(current.size() - suffix), QTextCursor::KeepAnchor);
    // One step of the box's undo, as a paste is: a line "设置" added, a list
    // opened or emptied by a load comes back with Ctrl+Z.
    cursor.beginEditBlock();
    cursor.insertText(shown.mid(prefix, shown.size() - suffix - prefix));
    cursor.endEditBlock();
}

std::vector<std::string> ShownLines(QPlainTextEdit& edit)
{
    std::vector<std::string> lines;
    const QTextDocument* document = edit.document();
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document->documentLayout());
    std::optional<OneLineTest> oneLine;
    if (layout) {
        // The width every line is laid out to, read from the first.
        const QTextBlock first = document->begin();
        layout->ensureBlockLayout(first);
        if (first.layout() && first.layout()->lineCount() > 0)
            oneLine.emplace(document->defaultFont(), first.layout()->lineAt(0).width());
    }
    lines.reserve(static_cast<std::size_t>(document->blockCount()));
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (oneLine && (*oneLine)(text)) {
            lines.push_back(text.toStdString());
            continue;
        }
        if (layout)
            layout->ensureBlockLayout(block);
        const QTextLayout* blockLayout = block.layout();
        if (!blockLayout || blockLayout->lineCount() == 0) {
            lines.push_back(text.toStdString());
            continue;
        }
        for (int i = 0; i < blockLayout->lineCount(); ++i) {
            const QTextLine line = blockLayout->lineAt(i);
            lines.push_back(text.mid(line.textStart(), line.textLength()).toStdString());
        }
    }
    return lines;
}

void SelectShownLine(QPlainTextEdit& edit, int index)
{
    if (index < 0)
        return;
    const QTextDocument* document = edit.document();
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document->documentLayout());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (layout)
            layout->ensureBlockLayout(block);
        const QTextLayout* blockLayout = block.layout();
        const int lines = blockLayout ? std::max(blockLayout->lineCount(), 1) : 1;
        if (index >= lines) {
            index -= lines;
            continue;
        }
        int start = 0;
        int length = block.length() - 1;
        if (blockLayout && blockLayout->lineCount() > 0) {
            const QTextLine line = blockLayout->lineAt(index);
            start = line.textStart();
            length = line.textLength();
        }
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + start);
        cursor.setPosition(block.position() + start + length, QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
        edit.ensureCursorVisible();
        return;
    }
}

void InstallLineLayout(TextBox& box, QPlainTextEdit& edit)
{
    box.SetLineLayout([widget = QPointer<QPlainTextEdit>(&edit)](const std::string& text) {
        if (!widget)
            return TextBox::SplitAtLineBreaks(text);
        ShowText(*widget, text);
        return ShownLines(*widget);
    });
    new WrapWatcher(box, edit);
}

} // namespace lumivex
