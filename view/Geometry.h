#pragma once

#include "controls/Control.h"
#include "base/Units.h"

#include <QRect>

#include <cmath>

namespace lumivex {

// A control's place and size in whole pixels of its parent.
inline QRect ScreenRect(const Control& control)
{
    const auto pixels = [](float twips) { return static_cast<int>(std::lround(twips / TwipsPerPixel)); };
    return {pixels(control.Left()), pixels(control.Top()), pixels(control.Width()), pixels(control.Height())};
}

} // namespace lumivex
