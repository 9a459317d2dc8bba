/*
 * Holds the story window's fixed texts. Each is a ViewText whose source string is marked with
 * QT_TRANSLATE_NOOP in the "Lumivex" context, so translation tools collect it. The %n markers are
 * filled with QString::arg in StoryWindow.cpp.
 */
#pragma once

// What the story window says (Chinese as written, English in the translation).

#include "view/ViewTexts.h"

namespace lumivex::texts {

inline constexpr ViewText StoryTitle {QT_TRANSLATE_NOOP("Lumivex", "故事")};
// The window title once the story has a file; plain StoryTitle is used before that.
inline constexpr ViewText StoryTitleOf {QT_TRANSLATE_NOOP("Lumivex", "故事 - %1")}; // the story file's name
inline constexpr ViewText StoryMenuEntry {QT_TRANSLATE_NOOP("Lumivex", "故事…")};
inline constexpr ViewText StoryAddPictures {QT_TRANSLATE_NOOP("Lumivex", "添加图片…")};
inline constexpr ViewText StoryRemoveShot {QT_TRANSLATE_NOOP("Lumivex", "删除镜头")};
inline constexpr ViewText StoryEditShot {QT_TRANSLATE_NOOP("Lumivex", "在主窗口编辑")};
inline constexpr ViewText StoryJoin {QT_TRANSLATE_NOOP("Lumivex", "转场：")};
inline constexpr ViewText StoryDissolve {QT_TRANSLATE_NOOP("Lumivex", "叠化")};
inline constexpr ViewText StoryDip {QT_TRANSLATE_NOOP("Lumivex", "经黑场")};
inline constexpr ViewText StoryCut {QT_TRANSLATE_NOOP("Lumivex", "直接切换")};
// The millisecond spin box's suffix; the leading space keeps it apart from the number.
inline constexpr ViewText StoryMilliseconds {QT_TRANSLATE_NOOP("Lumivex", " 毫秒")};
inline constexpr ViewText StoryMusic {QT_TRANSLATE_NOOP("Lumivex", "音乐…")};
inline constexpr ViewText StoryNoMusic {QT_TRANSLATE_NOOP("Lumivex", "（无音乐）")};
inline constexpr ViewText StoryClearMusic {QT_TRANSLATE_NOOP("Lumivex", "去掉音乐")};
inline constexpr ViewText StoryOnBeat {QT_TRANSLATE_NOOP("Lumivex", "踩在节拍上")};
inline constexpr ViewText StoryPreview {QT_TRANSLATE_NOOP("Lumivex", "预览")};
// Shown while the preparation reports a total of zero frames, with the shot counted from 1.
inline constexpr ViewText StoryPreparing {QT_TRANSLATE_NOOP("Lumivex", "正在准备预览：第%1个镜头……")}; // shot
// Frame and shot are counted from 1: frame index 372 of 877 frames, in shot index 2, reads 373,
// 877 and 3.
inline constexpr ViewText StoryFrameOf {QT_TRANSLATE_NOOP("Lumivex", "第%1帧，共%2帧 · 镜头%3")}; // frame, frames, shot
inline constexpr ViewText StoryExport {QT_TRANSLATE_NOOP("Lumivex", "导出视频…")};
// Shown under a shot with Propose set; other shots show StoryNodes with the number of their node
// lines.
inline constexpr ViewText StoryProposed {QT_TRANSLATE_NOOP("Lumivex", "（建议路径）")};
inline constexpr ViewText StoryNodes {QT_TRANSLATE_NOOP("Lumivex", "%1个节点")}; // count
inline constexpr ViewText StoryEmpty {QT_TRANSLATE_NOOP("Lumivex", "故事中还没有镜头：请先添加图片。")};
inline constexpr ViewText StoryOpenTitle {QT_TRANSLATE_NOOP("Lumivex", "打开故事")};
inline constexpr ViewText StorySaveTitle {QT_TRANSLATE_NOOP("Lumivex", "保存故事")};
// The filter for opening and saving stories; both .story and .txt files are offered.
inline constexpr ViewText StoryFiles {QT_TRANSLATE_NOOP("Lumivex", "故事 (*.story *.txt)")};
inline constexpr ViewText PictureFiles {
    QT_TRANSLATE_NOOP("Lumivex", "图片 (*.jpg *.jpeg *.png *.bmp *.gif *.heic *.heif *.avif *.webp *.tif *.tiff *.jxl)")};
inline constexpr ViewText MusicFiles {QT_TRANSLATE_NOOP("Lumivex", "音乐 (*.mp3 *.m4a *.aac *.ogg *.opus *.flac *.wav)")};
inline constexpr ViewText StoryUnreadable {QT_TRANSLATE_NOOP("Lumivex", "无法打开故事“%1”：%2")}; // file, reason
// Used when the refusal names a line above zero; StoryUnreadable is used otherwise.
inline constexpr ViewText StoryBadLine {QT_TRANSLATE_NOOP("Lumivex", "无法打开故事“%1”：第%2行：%3")}; // file, line, reason
inline constexpr ViewText StoryNotSaved {QT_TRANSLATE_NOOP("Lumivex", "无法保存故事“%1”：%2")}; // file, reason
// Built by ProblemText only when the shot's index lies within the last export request; the picture
// appears as its file name alone.
inline constexpr ViewText StoryShotProblem {QT_TRANSLATE_NOOP("Lumivex", "镜头%1（%2）：%3")}; // shot, picture, problem
// The frame rate is filled in as FrameRateText gives it.
inline constexpr ViewText StoryExportDone {
    QT_TRANSLATE_NOOP("Lumivex", "故事已导出：%1（%2个镜头，%3帧，每秒%4帧）")}; // path, shots, frames, fps

} // namespace lumivex::texts
