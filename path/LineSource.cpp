#include "path/LineSource.h"

#include "path/NodeLimits.h"
#include "path/NumericText.h"

namespace lumivex {

std::string ReadableLine(std::string_view line)
{
    // Only the line buffer's worth is copied, however long the line.
    std::string_view start = line.substr(0, NodeLimits::LineBufferBytes + 1);
    const std::size_t zero = start.find('\0');
    if (zero != std::string_view::npos)
        start = start.substr(0, zero);
    return CutUtf8(start, NodeLimits::LineBufferBytes);
}

std::string CutUtf8(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    std::size_t end = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of a character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

std::vector<std::string> SplitAtLineBreaks(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(begin, i - begin));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        begin = i + 1;
    }
    lines.emplace_back(text.substr(begin));
    return lines;
}

FixedLines::FixedLines(std::vector<std::string> lines)
    : lines_(std::move(lines))
{
    if (lines_.empty())
        lines_.emplace_back();
}

std::int32_t FixedLines::LineCount() const
{
    return static_cast<std::int32_t>(lines_.size());
}

std::string FixedLines::Line(std::int32_t index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= lines_.size())
        return {};
    return ReadableLine(lines_[static_cast<std::size_t>(index)]);
}

std::int16_t NodeCount(const LineSource& lines)
{
    // The empty line after a last line break is no line: 32,767 lines that
    // end with a line break are 32,767 nodes.
    std::int32_t count = lines.LineCount();
    if (lines.Line(count - 1).empty())
        --count;
    return ToInt16(count);
}

} // namespace lumivex
