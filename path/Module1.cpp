#include "path/Module1.h"

#include "controls/TextBox.h"

namespace lumivex {

std::int32_t TextLineCount(const TextBox& box)
{
    return static_cast<std::int32_t>(box.ShownLines().size());
}

std::string TextLineAt(const TextBox& box, std::int32_t index)
{
    const auto& lines = box.ShownLines();
    if (index < 0 || static_cast<std::size_t>(index) >= lines.size())
        return {};
    const std::string& line = lines[static_cast<std::size_t>(index)];
    // Only the line buffer's worth is copied, however long the line.
    std::string start = line.substr(0, LineBufferBytes + 1);
    const std::size_t zero = start.find('\0');
    if (zero != std::string::npos)
        start.resize(zero);
    return CutUtf8(start, LineBufferBytes);
}

std::string CutUtf8(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of a character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace lumivex
