#pragma once

#include "resources/Translation.h"

#include <QString>

namespace lumivex::texts {

// A text the view shows, as written (Chinese); read as a QString it is in
// the user's language (resources/Translation.h), at the moment it is shown.
struct ViewText {
    const char* Source;
    operator QString() const { return Tr(Source); }
    template <class... Values> QString arg(Values&&... values) const
    {
        return Tr(Source).arg(std::forward<Values>(values)...);
    }
};

// What the view itself says, beyond the captions of the controls. Patterns
// take their values with QString::arg in the order of the %n.
inline constexpr ViewText ExportTitle {QT_TRANSLATE_NOOP("Lumivex", "导出视频")};
inline constexpr ViewText ReplaceFramesQuestion {
    QT_TRANSLATE_NOOP("Lumivex", "文件夹“%1”中已有帧图像，要替换它们吗？")}; // folder
inline constexpr ViewText ReplaceFileQuestion {QT_TRANSLATE_NOOP("Lumivex", "“%1”已存在。\n要替换它吗？")}; // file name
inline constexpr ViewText ExportingLabel {QT_TRANSLATE_NOOP("Lumivex", "正在导出视频……")};
inline constexpr ViewText CancelButton {QT_TRANSLATE_NOOP("Lumivex", "取消")};
inline constexpr ViewText ExportProgress {QT_TRANSLATE_NOOP("Lumivex", "正在导出视频：第%1帧，共%2帧")}; // done, total
inline constexpr ViewText ExportDone {
    QT_TRANSLATE_NOOP("Lumivex", "视频已导出：%1（%2帧，每秒%3帧）")}; // path, frames, fps
inline constexpr ViewText EndedEarlyNote {QT_TRANSLATE_NOOP("Lumivex", "\n播放在此提前结束：")};
inline constexpr ViewText FrameRateItem {QT_TRANSLATE_NOOP("Lumivex", "%1 帧/秒")}; // frames per second
inline constexpr ViewText VideoSizeItem {QT_TRANSLATE_NOOP("Lumivex", "%1 × %2")}; // width, height
inline constexpr ViewText PercentSuffix {QT_TRANSLATE_NOOP("Lumivex", " %")}; // after the zoom box's number
inline constexpr ViewText FrameOwnSizeNote {QT_TRANSLATE_NOOP("Lumivex", "（画面尺寸）")};
// An encoded video's quality steps and music (the captions of the export's
// controls are its option rows', export/ExportOptions.h).
inline constexpr ViewText StandardQuality {QT_TRANSLATE_NOOP("Lumivex", "标准")};
inline constexpr ViewText HighQuality {QT_TRANSLATE_NOOP("Lumivex", "高")};
inline constexpr ViewText HighestQuality {QT_TRANSLATE_NOOP("Lumivex", "最高")};
inline constexpr ViewText NoMusicButton {QT_TRANSLATE_NOOP("Lumivex", "不要配乐")};
inline constexpr ViewText NoMusic {QT_TRANSLATE_NOOP("Lumivex", "无配乐")};
inline constexpr ViewText MusicTitle {QT_TRANSLATE_NOOP("Lumivex", "选择配乐")};
inline constexpr ViewText MusicFilter {
    QT_TRANSLATE_NOOP("Lumivex", "音频文件 (*.mp3 *.m4a *.aac *.wav *.flac *.ogg *.oga *.opus);;所有文件 (*)")};
// The export dialog's easing, map and preview.
inline constexpr ViewText EasingOff {QT_TRANSLATE_NOOP("Lumivex", "无")};
inline constexpr ViewText EasingEnds {QT_TRANSLATE_NOOP("Lumivex", "首尾")};
inline constexpr ViewText EasingNodes {QT_TRANSLATE_NOOP("Lumivex", "节点处")};
inline constexpr ViewText RefreshButton {QT_TRANSLATE_NOOP("Lumivex", "刷新")};
inline constexpr ViewText PlayButton {QT_TRANSLATE_NOOP("Lumivex", "播放")};
inline constexpr ViewText PauseButton {QT_TRANSLATE_NOOP("Lumivex", "暂停")};
inline constexpr ViewText PreparingPreview {QT_TRANSLATE_NOOP("Lumivex", "正在准备预览……")};
inline constexpr ViewText PreviewPosition {
    QT_TRANSLATE_NOOP("Lumivex", "%1 / %2 · 帧 %3 / %4")}; // time, length, frame, frames
inline constexpr ViewText PreviewFailed {QT_TRANSLATE_NOOP("Lumivex", "无法准备预览：%1")}; // the reason
// Below the sizes when the frame's shape cannot give a common video size:
// the frame that would (width, height, frame caption).
inline constexpr ViewText OtherFrameForSize {QT_TRANSLATE_NOOP("Lumivex", "%1 × %2 需要画面尺寸 %3")};
// A depth of a video whose codec can be written at 10 bits.
inline constexpr ViewText DepthItem {QT_TRANSLATE_NOOP("Lumivex", "%1 位")}; // bits per channel
// Motion blur: none, or blurred over half or all of each frame's time.
inline constexpr ViewText BlurOff {QT_TRANSLATE_NOOP("Lumivex", "无")};
inline constexpr ViewText BlurDegrees {QT_TRANSLATE_NOOP("Lumivex", "%1°")}; // degrees of a turn

// The node list refuses an insertion that would make a line or the whole
// text longer than it can take.
inline constexpr ViewText LineTooLong {QT_TRANSLATE_NOOP(
    "Lumivex", "节点列表的一行最多%1个字符，插入后这一行将有%2个字符，所以没有插入。")}; // limit, length
inline constexpr ViewText TextTooLong {
    QT_TRANSLATE_NOOP("Lumivex", "节点列表最多%1个字符，插入后将有%2个字符，所以没有插入。")}; // limit, length
inline constexpr ViewText TooManyLinesAtOnce {
    QT_TRANSLATE_NOOP("Lumivex", "节点列表一次最多插入%1行，这次有%2行，所以没有插入。请分几次粘贴。")}; // limit, lines
inline constexpr ViewText NodeListTitle {QT_TRANSLATE_NOOP("Lumivex", "移动节点速度列表")};

// The help window, and the message when its document is missing.
inline constexpr ViewText HelpTitle {QT_TRANSLATE_NOOP("Lumivex", "Lumivex 使用说明")};
inline constexpr ViewText HelpMissing {
    QT_TRANSLATE_NOOP("Lumivex", "找不到说明文件。查找的位置：\n%1")}; // the paths, one a line

// Opening and saving the node list as a text file. A file that does not
// become the list is named with the reason; the box's own limits are told as
// for a paste (LineTooLong, TextTooLong, TooManyLinesAtOnce).
inline constexpr ViewText OpenNodeListAction {QT_TRANSLATE_NOOP("Lumivex", "打开节点列表…")};
inline constexpr ViewText SaveNodeListAction {QT_TRANSLATE_NOOP("Lumivex", "保存节点列表…")};
inline constexpr ViewText OpenNodeListTitle {QT_TRANSLATE_NOOP("Lumivex", "打开节点列表")};
inline constexpr ViewText SaveNodeListTitle {QT_TRANSLATE_NOOP("Lumivex", "保存节点列表")};
inline constexpr ViewText NodeListFilters {QT_TRANSLATE_NOOP("Lumivex", "节点列表 (*.txt);;所有文件 (*)")};
inline const QString NodeListSuffix = QStringLiteral("txt");
inline constexpr ViewText NodeListDefaultName {QT_TRANSLATE_NOOP("Lumivex", "节点列表.txt")};
inline constexpr ViewText ListFileUnreadable {
    QT_TRANSLATE_NOOP("Lumivex", "无法读取“%1”：%2")}; // file, the system's reason
inline constexpr ViewText ListFileNotAFile {QT_TRANSLATE_NOOP("Lumivex", "“%1”不是文件，所以没有打开。")}; // file
inline constexpr ViewText ListFileTooLarge {
    QT_TRANSLATE_NOOP("Lumivex", "“%1”有%2字节，节点列表文件最多%3字节，所以没有打开。")}; // file, size, limit
inline constexpr ViewText ListFileZeroByte {
    QT_TRANSLATE_NOOP("Lumivex", "“%1”不是文本文件：第%2字节是零字节，所以没有打开。")}; // file, byte from 1
inline constexpr ViewText ListFileNotUtf8 {QT_TRANSLATE_NOOP(
    "Lumivex", "“%1”不是UTF-8文本：第%2字节起不是有效的UTF-8字符，所以没有打开。")}; // file, byte from 1
inline constexpr ViewText ListFileNotSaved {
    QT_TRANSLATE_NOOP("Lumivex", "无法保存“%1”：%2")}; // file, the system's reason

// The save dialog's filters, one for each output format and codec, named
// as users call them.
inline constexpr ViewText Mp4Filter {QT_TRANSLATE_NOOP("Lumivex", "MP4 (H.264) (*.mp4)")};
inline constexpr ViewText Mp4HevcFilter {QT_TRANSLATE_NOOP("Lumivex", "MP4 (HEVC) (*.mp4)")};
inline constexpr ViewText Mp4Av1Filter {QT_TRANSLATE_NOOP("Lumivex", "MP4 (AV1) (*.mp4)")};
inline constexpr ViewText WebmFilter {QT_TRANSLATE_NOOP("Lumivex", "WebM (VP9) (*.webm)")};
inline constexpr ViewText WebmAv1Filter {QT_TRANSLATE_NOOP("Lumivex", "WebM (AV1) (*.webm)")};
inline constexpr ViewText MovProResFilter {QT_TRANSLATE_NOOP("Lumivex", "MOV (ProRes 422 HQ) (*.mov)")};
inline constexpr ViewText MkvFfv1Filter {QT_TRANSLATE_NOOP("Lumivex", "MKV (FFV1) (*.mkv)")};
inline constexpr ViewText MkvFilter {QT_TRANSLATE_NOOP("Lumivex", "MKV (H.264) (*.mkv)")};
inline constexpr ViewText GifFilter {QT_TRANSLATE_NOOP("Lumivex", "GIF 动画 (*.gif)")};
inline constexpr ViewText PngFramesFilter {QT_TRANSLATE_NOOP("Lumivex", "PNG 图像序列，存入一个文件夹 (*)")};

} // namespace lumivex::texts
