#pragma once

// The node list as the window holds it: the lines of Text1 as the box shows
// them, and the handlers that write the list and the speed label.

#include "path/LineSource.h"

#include <cstdint>
#include <string>

namespace lumivex {

class TextBox;
struct FormControls;

// What the node list's box takes in one insertion (a paste, a drop, an opened
// file), so that the window answers every edit quickly: the longest line
// (between two line breaks) and the longest text, in UTF-16 characters as the
// box counts them, and the most line breaks one insertion brings.
struct NodeListBoxLimits {
    static constexpr std::int64_t MaxLineChars = 4096;
    static constexpr std::int64_t MaxTextChars = 1024 * 1024;
    static constexpr std::int64_t MaxInsertLines = 1000;
};

// The text box's lines as shown at the moment each is read, so that playback
// reads an edit made while it runs when the segment to that line begins.
// Each line is read as every line source gives it (ReadableLine). The box
// must outlive the source.
class TextBoxLines : public LineSource {
public:
    explicit TextBoxLines(const TextBox& box)
        : box_(box)
    {
    }
    std::int32_t LineCount() const override;
    std::string Line(std::int32_t index) const override;

private:
    const TextBox& box_;
};

// Command3: adds a node at the holder's place with the chosen speed, and
// its zoom when that is not 1.
void Command3Click(FormControls& c);
// The speed selector shows its value.
void HScroll2Change(FormControls& c);

} // namespace lumivex
