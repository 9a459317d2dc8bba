#pragma once

namespace lumivex {

// The captions the window's controls carry. The start button's and the
// step-mode button's captions carry state: handlers compare them exactly as
// they stand here.
inline constexpr const char* WindowCaption = "Lumivex";
inline constexpr const char* ChooseLabelCaption = "请选择一个图像";
inline constexpr const char* StartCaption = "开始";
inline constexpr const char* EndCaption = "结束";
inline constexpr const char* ExitCaption = "退出";
inline constexpr const char* StartSpeedCaption = "设置速度为：3";
inline constexpr const char* FrameSizeLabelCaption = "画面尺寸选择";
// The frame-size list below the option buttons: the four frames of the
// buttons and the upright and square ones, each with its shape.
inline constexpr const char* FrameBoxItems[7] = {
    "320X240  4:3", "400X300  4:3", "576X324  16:9", "576X432  4:3", "243X432  9:16", "432X432  1:1", "344X430  4:5"};
inline constexpr const char* NodeListLabelCaption = "移动节点速度列表";
inline constexpr const char* AddNodeCaption = "设置";
inline constexpr const char* NormalModeCaption = "常速";
inline constexpr const char* HighModeCaption = "高速";
inline constexpr const char* HelpCaption = "帮助";
inline constexpr const char* ZoomLabelCaption = "缩放";
inline constexpr const char* ExportCaption = "导出视频";
inline constexpr const char* ShowWholeCaption = "缩小大图以显示全图";
inline constexpr const char* ShowWholeToolTip = "从下一次装载起生效：过大的图像将缩小以显示全图";
// Shown beside Check1 while the holder shows only the top-left part of the
// loaded picture.
inline constexpr const char* CutNoticeCaption = "图像只显示了左上部分：勾选此项并重新装载可显示全图";

} // namespace lumivex
