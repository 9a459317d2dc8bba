#pragma once

namespace lumivex {

// What the form writes into captions beyond the controls' own: the speed
// label after a speed change, and the window caption during playback
// ("距离下一节点还有" the remaining whole pixels "像素").
inline constexpr const char* SpeedLabelPrefix = "设置速度为：";
inline constexpr const char* RemainingDistancePrefix = "距离下一节点还有";
inline constexpr const char* RemainingDistanceSuffix = "像素";

} // namespace lumivex
