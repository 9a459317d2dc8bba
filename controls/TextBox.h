#pragma once

#include "controls/Control.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumivex {

// A multi-line text box. Its text is UTF-8 and holds line breaks as the user
// or the program wrote them (CR LF, LF or a lone CR each end a line).
//
// The lines it shows depend on how it wraps long lines, which only the
// window knows; the window installs a layout that gives the shown lines.
// Without one, a line ends only at a line break.
//
// The text is the one source of truth; the shown lines are derived from it
// once and kept until the text or the layout changes, so that reading a line
// during playback costs nothing however long the list is.
class TextBox : public Control {
public:
    using LineLayout = std::function<std::vector<std::string>(const std::string& text)>;

    using Control::Control;

    const std::string& Text() const { return text_; }
    void SetText(std::string text);
    // Counts every change of the text, so that a view can tell cheaply
    // whether it still shows the current text.
    std::uint64_t Revision() const { return revision_; }

    void SetLineLayout(LineLayout layout);
    // The layout now wraps differently (another width or font): the shown
    // lines are laid out again when next read.
    void ForgetShownLines() { linesValid_ = false; }
    // The lines as shown, without their line breaks; never fewer than one.
    const std::vector<std::string>& ShownLines() const;

    // Splits at line breaks only: an empty text is one empty line and a text
    // that ends with a line break has an empty last line.
    static std::vector<std::string> SplitAtLineBreaks(const std::string& text);

private:
    std::string text_;
    std::uint64_t revision_ = 0;
    LineLayout layout_;
    mutable std::vector<std::string> lines_;
    mutable bool linesValid_ = false;
};

} // namespace lumivex
