#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lumivex {

class TextBox;

// The line services read at most this many bytes of a line, and playback
// counts at most this many lines.
constexpr std::size_t LineBufferBytes = 255;
constexpr std::int32_t MaxLineCount = 32767;

// The number of lines the text box shows, never less than 1.
std::int32_t TextLineCount(const TextBox& box);

// Line `index` (from 0) as the text box shows it, without its line break, cut
// to at most 255 bytes at a character boundary and at the first zero
// character; empty for a line that does not exist.
std::string TextLineAt(const TextBox& box, std::int32_t index);

// The longest start of `text` of at most `maxBytes` bytes that does not split
// a UTF-8 character.
std::string CutUtf8(const std::string& text, std::size_t maxBytes);

} // namespace lumivex
