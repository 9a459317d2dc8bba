#include "form/ListFile.h"

#include "form/NodeListBox.h"
#include "path/NodeLimits.h"
#include "path/TextEncoding.h"

#include <QByteArray>
#include "picture/FileName.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace lumivex {

namespace {

ListFileRefusal Refuse(ListFileRefusal::Kind what, std::int64_t value, std::int64_t limit = 0)
{
    return {what, value, limit, {}};
}

// The length of the UTF-8 sequence that starts at `i`, and its code point;
// 0 when the bytes there are no well-formed UTF-8 (overlong forms, UTF-16
// surrogates and code points beyond U+10FFFF included).
std::size_t Utf8Sequence(std::string_view s, std::size_t i, char32_t& point)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        point = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        point = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        point = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > s.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        point = (point << 6) | (byte(i + k) & 0x3F);
    }
    if (point < min || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

ListFileText CheckListFileBytes(std::string_view bytes)
{
    using Kind = ListFileRefusal::Kind;
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (bytes.size() > NodeLimits::MaxListFileBytes)
        return {{}, Refuse(Kind::TooLarge, size, static_cast<std::int64_t>(NodeLimits::MaxListFileBytes))};
    if (LooksLikeUtf16(bytes))
        return {{}, Refuse(Kind::Utf16, 0)};
    if (const auto zero = bytes.find('\0'); zero != std::string_view::npos)
        return {{}, Refuse(Kind::ZeroByte, static_cast<std::int64_t>(zero) + 1)};
    // Notepad and others begin UTF-8 with a byte order mark; no node line does.
    std::size_t start = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;

    // Counted as the box counts a paste: UTF-16 characters, a line break
    // (CR LF one) ends a line; the whole text with each break one character.
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 16);
    std::int64_t breaks = 0;
    std::int64_t line = 0;
    std::int64_t longest = 0;
    std::int64_t chars = 0;
    for (std::size_t i = start; i < bytes.size();) {
        char32_t point = 0;
        const std::size_t length = Utf8Sequence(bytes, i, point);
        if (length == 0)
            return {{}, Refuse(Kind::NotUtf8, static_cast<std::int64_t>(i) + 1)};
        if (point == U'\r' || point == U'\n') {
            text += "\r\n";
            i += point == U'\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
        } else {
            text.append(bytes.substr(i, length));
            i += length;
        }
        const bool lineBreak = point == U'\r' || point == U'\n' || point == 0x2028 || point == 0x2029;
        if (lineBreak) {
            ++breaks;
            longest = std::max(longest, line);
            line = 0;
            ++chars;
        } else {
            const std::int64_t units = point >= 0x10000 ? 2 : 1;
            line += units;
            chars += units;
        }
    }
    longest = std::max(longest, line);
    // Counted as playback counts them: a last line break ends the last line.
    const std::int64_t lines = breaks + (line > 0 ? 1 : 0);
    if (lines > NodeLimits::MaxLineCount)
        return {{}, Refuse(Kind::TooManyLines, lines, NodeLimits::MaxLineCount)};
    if (longest > NodeListBoxLimits::MaxLineChars)
        return {{}, Refuse(Kind::LineTooLong, longest, NodeListBoxLimits::MaxLineChars)};
    if (chars > NodeListBoxLimits::MaxTextChars)
        return {{}, Refuse(Kind::TextTooLong, chars, NodeListBoxLimits::MaxTextChars)};
    return {std::move(text), std::nullopt};
}

ListFileText ReadListFile(const std::string& path)
{
    ListFileText read = ReadNodeListFile(path);
    if (read.Refusal)
        return read;
    return CheckListFileBytes(read.Text);
}

std::optional<std::string> SaveListFile(const std::string& path, const std::string& text)
{
    QSaveFile file(NameText(path));
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString().toStdString();
    const auto size = static_cast<qint64>(text.size());
    if (file.write(text.data(), size) != size) {
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString().toStdString();
    return std::nullopt;
}

} // namespace lumivex
