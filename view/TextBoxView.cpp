#include "view/TextBoxView.h"

#include "controls/TextBox.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextLayout>

namespace lumivex {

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
    if (edit.toPlainText() == shown)
        return;
    const QSignalBlocker blocker(&edit);
    edit.setPlainText(shown);
}

std::vector<std::string> ShownLines(QPlainTextEdit& edit)
{
    std::vector<std::string> lines;
    const QTextDocument* document = edit.document();
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document->documentLayout());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (layout)
            layout->ensureBlockLayout(block);
        const QString text = block.text();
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

void InstallLineLayout(TextBox& box, QPlainTextEdit& edit)
{
    box.SetLineLayout([widget = QPointer<QPlainTextEdit>(&edit)](const std::string& text) {
        if (!widget)
            return TextBox::SplitAtLineBreaks(text);
        ShowText(*widget, text);
        return ShownLines(*widget);
    });
}

} // namespace lumivex
