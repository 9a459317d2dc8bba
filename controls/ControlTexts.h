#pragma once

#include "base/TextMarker.h"

namespace lumivex {

// The captions the window's controls carry, as written (Chinese); the form
// shows each in the user's language (form/FormTexts.h). The start button's
// and the step-mode button's captions carry state: they follow the form's
// state, never the other way round.
inline constexpr const char* WindowCaption = "Lumivex";
inline constexpr const char* ChooseLabelCaption = LUMIVEX_TEXT("Lumivex", "请选择一个图像");
inline constexpr const char* StartCaption = LUMIVEX_TEXT("Lumivex", "开始");
inline constexpr const char* EndCaption = LUMIVEX_TEXT("Lumivex", "结束");
inline constexpr const char* ExitCaption = LUMIVEX_TEXT("Lumivex", "退出");
inline constexpr const char* StartSpeedCaption = LUMIVEX_TEXT("Lumivex", "设置速度为：3");
inline constexpr const char* FrameSizeLabelCaption = LUMIVEX_TEXT("Lumivex", "画面尺寸选择");
inline constexpr const char* NodeListLabelCaption = LUMIVEX_TEXT("Lumivex", "移动节点速度列表");
inline constexpr const char* AddNodeCaption = LUMIVEX_TEXT("Lumivex", "设置");
inline constexpr const char* NormalModeCaption = LUMIVEX_TEXT("Lumivex", "常速");
inline constexpr const char* HighModeCaption = LUMIVEX_TEXT("Lumivex", "高速");
inline constexpr const char* HelpCaption = LUMIVEX_TEXT("Lumivex", "帮助");
inline constexpr const char* ZoomLabelCaption = LUMIVEX_TEXT("Lumivex", "缩放");
inline constexpr const char* ExportCaption = LUMIVEX_TEXT("Lumivex", "导出视频");
inline constexpr const char* ShowWholeCaption = LUMIVEX_TEXT("Lumivex", "缩小大图以显示全图");
inline constexpr const char* ShowWholeToolTip
    = LUMIVEX_TEXT("Lumivex", "从下一次装载起生效：过大的图像将缩小以显示全图");
// Shown beside Check1 while the holder shows only the top-left part of the
// loaded picture.
inline constexpr const char* CutNoticeCaption
    = LUMIVEX_TEXT("Lumivex", "图像只显示了左上部分：勾选此项并重新装载可显示全图");

} // namespace lumivex
