#pragma once

#include "base/TextMarker.h"

namespace lumivex {

// What the form writes into captions beyond the controls' own, as written
// (Chinese): the speed label after a speed change (%1 the speed), and the
// window caption during playback (%1 the remaining whole pixels).
inline constexpr const char* SpeedLabelCaption = LUMIVEX_TEXT("Lumivex", "设置速度为：%1");
inline constexpr const char* RemainingDistanceCaption = LUMIVEX_TEXT("Lumivex", "距离下一节点还有%1像素");

} // namespace lumivex
