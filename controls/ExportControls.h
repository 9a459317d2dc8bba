#pragma once

#include "controls/Control.h"
#include "controls/ControlTexts.h"

namespace lumivex {

// The controls that the export adds to the main window. They stand apart
// from FormControls so that no existing control and no existing behaviour
// changes: the export only reads the window's state.
struct ExportControls {
    // Between "开始" and "退出".
    CommandButton Command6 {10440, 7500, 1095, 495, ExportCaption};
};

} // namespace lumivex
