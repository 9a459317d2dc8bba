#include "controls/TextBox.h"

namespace lumivex {

void TextBox::SetText(std::string text)
{
    if (text == text_)
        return;
    text_ = std::move(text);
    ++revision_;
    linesValid_ = false;
}

void TextBox::SetLineLayout(LineLayout layout)
{
    layout_ = std::move(layout);
    linesValid_ = false;
}

const std::vector<std::string>& TextBox::ShownLines() const
{
    if (!linesValid_) {
        // Marked valid only once laid out: a layout that throws leaves the
        // lines to be laid out again next time.
        lines_ = layout_ ? layout_(text_) : SplitAtLineBreaks(text_);
        if (lines_.empty())
            lines_.emplace_back();
        linesValid_ = true;
    }
    return lines_;
}

std::vector<std::string> TextBox::SplitAtLineBreaks(const std::string& text)
{
    std::vector<std::string> lines(1);
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.back().assign(text, begin, i - begin);
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            begin = i + 1;
            lines.emplace_back();
        }
    }
    lines.back().assign(text, begin, text.size() - begin);
    return lines;
}

} // namespace lumivex
