#include "controls/TextBox.h"

namespace lumivex {

std::vector<std::string> TextBox::ShownLines() const
{
    std::vector<std::string> lines = layout_ ? layout_(text_) : SplitAtLineBreaks(text_);
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

std::vector<std::string> TextBox::SplitAtLineBreaks(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

} // namespace lumivex
