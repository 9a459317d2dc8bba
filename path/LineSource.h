#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumivex {

// Where the pan reads its node lines: the stepper asks for a node's line when
// the segment to it begins, so a source that shows a text being edited gives
// each segment the line as it stands at that moment.
class LineSource {
public:
    virtual ~LineSource() = default;
    // The number of lines, never less than 1.
    virtual std::int32_t LineCount() const = 0;
    // Line `index` (from 0) as read (see ReadableLine); empty for a line that
    // does not exist.
    virtual std::string Line(std::int32_t index) const = 0;
};

// A line as the pan reads it: cut at the first zero byte and to at most
// NodeLimits::LineBufferBytes bytes, never inside a UTF-8 character.
std::string ReadableLine(std::string_view line);

// The longest start of `text` of at most `maxBytes` bytes that does not split
// a UTF-8 character.
std::string CutUtf8(std::string_view text, std::size_t maxBytes);

// Splits at line breaks (CR LF, LF or a lone CR): an empty text is one empty
// line and a text that ends with a line break has an empty last line.
std::vector<std::string> SplitAtLineBreaks(std::string_view text);

// Lines fixed once: a node list file, or a list copied from the window.
class FixedLines : public LineSource {
public:
    explicit FixedLines(std::vector<std::string> lines);
    static FixedLines FromText(std::string_view text) { return FixedLines(SplitAtLineBreaks(text)); }

    std::int32_t LineCount() const override;
    std::string Line(std::int32_t index) const override;

private:
    std::vector<std::string> lines_;
};

// The count of nodes in the lines as playback counts them: every line, less
// an empty last one. Fails (Failure) beyond NodeLimits::MaxLineCount lines.
std::int16_t NodeCount(const LineSource& lines);

} // namespace lumivex
