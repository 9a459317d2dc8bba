#include "controls/TextBox.h"

#include "path/LineSource.h"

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
    return lumivex::SplitAtLineBreaks(text);
}

} // namespace lumivex
