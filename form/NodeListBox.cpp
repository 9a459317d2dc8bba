/*
 * Reads the node list box's lines for playback and writes nodes and the speed caption from the
 * controls. TextBoxLines asks the box for its shown lines on each call, so a count and a later
 * line read can see the box at two different moments.
 */
#include "form/NodeListBox.h"

#include "controls/FormControls.h"
#include "form/FormTexts.h"
#include "path/NodeLine.h"
#include "path/NumericText.h"
#include "resources/Translation.h"

namespace lumivex {

std::int32_t TextBoxLines::LineCount() const
{
    return static_cast<std::int32_t>(box_.ShownLines().size());
}

std::string TextBoxLines::Line(std::int32_t index) const
{
    const auto& lines = box_.ShownLines();
    // An index outside the shown lines, negative or past the end, gives an empty string rather
    // than failing.
    if (index < 0 || static_cast<std::size_t>(index) >= lines.size())
        return {};
    return ReadableLine(lines[static_cast<std::size_t>(index)]);
}

void Command3Click(FormControls& c)
{
    // The zoom is written only when it is not 1: such a list reads as before.
    const View holder {c.Picture2.Left(), c.Picture2.Top(), c.Picture2.Zoom()};
    // Each click appends one line with a CRLF break, built from the holder's place and zoom and
    // the speed bar's value, with no second optional value.
    const std::string line = NodeLineOf(holder, ToInt16(c.HScroll2.Value()), std::nullopt, LineDigits::Single);
    c.Text1.SetText(c.Text1.Text() + line + "\r\n");
}

void HScroll2Change(FormControls& c)
{
    c.Label1.SetCaption(Filled(TrText(SpeedLabelCaption), {std::to_string(c.HScroll2.Value())}));
}

} // namespace lumivex
