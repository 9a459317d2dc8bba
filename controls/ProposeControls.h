#pragma once

#include "controls/Control.h"

namespace lumivex {

// The button that proposes a path, in the free space below "退出", as wide
// as the column of buttons above it; it moves no other control. Its caption
// is the view's, translated there.
struct ProposeControls {
    CommandButton Command7 {10440, 8715, 1095, 375};
};

} // namespace lumivex
