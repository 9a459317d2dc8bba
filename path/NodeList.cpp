#include "controls/FormControls.h"
#include "path/Module1.h"
#include "path/NumericText.h"
#include "path/Path.h"
#include "path/PathTexts.h"

namespace lumivex {

void Command3Click(FormControls& c)
{
    c.Text1.SetText(c.Text1.Text() + RealText(c.Picture2.Left(), 7) + "," + RealText(c.Picture2.Top(), 7) + ","
        + std::to_string(c.HScroll2.Value()) + "\r\n");
}

void HScroll2Change(FormControls& c)
{
    c.Label1.SetCaption(SpeedLabelPrefix + std::to_string(c.HScroll2.Value()));
}

std::int16_t NodeCount(const FormControls& c)
{
    std::int16_t count = ToInt16(TextLineCount(c.Text1));
    if (TextLineAt(c.Text1, count - 1).empty())
        count = ToInt16(count - 1);
    return count;
}

} // namespace lumivex
