#pragma once

#include "controls/Control.h"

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
class TextBox : public Control {
public:
    using LineLayout = std::function<std::vector<std::string>(const std::string& text)>;

    using Control::Control;

    const std::string& Text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    void SetLineLayout(LineLayout layout) { layout_ = std::move(layout); }
    // The lines as shown, without their line breaks; never fewer than one.
    std::vector<std::string> ShownLines() const;

    // Splits at line breaks only: an empty text is one empty line and a text
    // that ends with a line break has an empty last line.
    static std::vector<std::string> SplitAtLineBreaks(const std::string& text);

private:
    std::string text_;
    LineLayout layout_;
};

} // namespace lumivex
