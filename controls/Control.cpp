/*
 * Builds a control, converting each of place and size through ToTwips.
 */
#include "controls/Control.h"

namespace lumivex {

Control::Control(double left, double top, double width, double height)
    : left_(ToTwips(left))
    , top_(ToTwips(top))
    , width_(ToTwips(width))
    , height_(ToTwips(height))
{
}

} // namespace lumivex
