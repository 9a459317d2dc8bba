#pragma once

#include <QCoreApplication>
#include <QString>

namespace lumivex::texts {

// What the view itself says, beyond the captions of the controls. Patterns
// take their values with QString::arg in the order of the %n.
inline const QString ExportTitle = QStringLiteral("导出视频");
inline const QString ReplaceFramesQuestion = QStringLiteral("文件夹“%1”中已有帧图像，要替换它们吗？"); // folder
inline const QString ReplaceFileQuestion = QStringLiteral("“%1”已存在。\n要替换它吗？"); // file name
inline const QString ExportingLabel = QStringLiteral("正在导出视频……");
inline const QString CancelButton = QStringLiteral("取消");
inline const QString ExportProgress = QStringLiteral("正在导出视频：第%1帧，共%2帧"); // done, total
inline const QString ExportDone = QStringLiteral("视频已导出：%1（%2帧，每秒%3帧）"); // path, frames, fps
inline const QString EndedEarlyNote = QStringLiteral("\n播放在此提前结束：");
inline const QString FrameRateLabel = QStringLiteral("帧率：");
inline const QString FrameRateItem = QStringLiteral("%1 帧/秒"); // frames per second
inline const QString VideoSizeLabel = QStringLiteral("视频尺寸：");
inline const QString VideoSizeItem = QStringLiteral("%1 × %2"); // width, height
inline const QString PercentSuffix = QStringLiteral(" %"); // after the zoom box's number
inline const QString FrameOwnSizeNote = QStringLiteral("（画面尺寸）");
// Below the sizes when the frame's shape cannot give a common video size:
// the frame that would (width, height, frame caption).
inline constexpr const char* OtherFrameForSize = QT_TRANSLATE_NOOP("ViewTexts", "%1 × %2 需要画面尺寸 %3");
// An MP4's quality and music.
inline const QString QualityLabel = QStringLiteral("质量：");
// The depth of a video whose codec can be written at 10 bits.
inline constexpr const char* DepthLabel = QT_TRANSLATE_NOOP("ViewTexts", "位深：");
inline constexpr const char* DepthItem = QT_TRANSLATE_NOOP("ViewTexts", "%1 位"); // bits per channel
inline const QString StandardQuality = QStringLiteral("标准");
inline const QString HighQuality = QStringLiteral("高");
inline const QString HighestQuality = QStringLiteral("最高");
inline const QString MusicButton = QStringLiteral("配乐…");
inline const QString NoMusicButton = QStringLiteral("不要配乐");
inline const QString NoMusic = QStringLiteral("无配乐");
inline const QString MusicTitle = QStringLiteral("选择配乐");
inline const QString MusicFilter
    = QStringLiteral("音频文件 (*.mp3 *.m4a *.aac *.wav *.flac *.ogg *.oga *.opus);;所有文件 (*)");
// The export dialog's easing, map and preview.
inline const QString EasingLabel = QStringLiteral("缓入缓出：");
inline const QString EasingOff = QStringLiteral("无");
inline const QString EasingEnds = QStringLiteral("首尾");
inline const QString EasingNodes = QStringLiteral("节点处");
// Motion blur: none, or a shutter open for half or all of each frame's time.
inline constexpr const char* BlurLabel = QT_TRANSLATE_NOOP("ViewTexts", "动态模糊：");
inline constexpr const char* BlurOff = QT_TRANSLATE_NOOP("ViewTexts", "无");
inline constexpr const char* BlurDegrees = QT_TRANSLATE_NOOP("ViewTexts", "%1°"); // shutter degrees
inline const QString RefreshButton = QStringLiteral("刷新");
inline const QString PlayButton = QStringLiteral("播放");
inline const QString PauseButton = QStringLiteral("暂停");
inline const QString PreparingPreview = QStringLiteral("正在准备预览……");
inline const QString PreviewFailed = QStringLiteral("无法准备预览：%1"); // the reason

// The node list refuses an insertion that would make a line or the whole
// text longer than it can take.
inline const QString LineTooLong
    = QStringLiteral("节点列表的一行最多%1个字符，插入后这一行将有%2个字符，所以没有插入。"); // limit, length
inline const QString TextTooLong
    = QStringLiteral("节点列表最多%1个字符，插入后将有%2个字符，所以没有插入。"); // limit, length
inline const QString TooManyLinesAtOnce
    = QStringLiteral("节点列表一次最多插入%1行，这次有%2行，所以没有插入。请分几次粘贴。"); // limit, lines
inline const QString NodeListTitle = QStringLiteral("移动节点速度列表");

// The help window, and the message when its document is missing.
inline const QString HelpTitle = QStringLiteral("Lumivex 使用说明");
inline const QString HelpMissing = QStringLiteral("找不到说明文件。查找的位置：\n%1"); // the paths, one a line

// Opening and saving the node list as a text file. A file that does not
// become the list is named with the reason; the box's own limits are told as
// for a paste (LineTooLong, TextTooLong, TooManyLinesAtOnce).
inline const QString OpenNodeListAction = QStringLiteral("打开节点列表…");
inline const QString SaveNodeListAction = QStringLiteral("保存节点列表…");
inline const QString OpenNodeListTitle = QStringLiteral("打开节点列表");
inline const QString SaveNodeListTitle = QStringLiteral("保存节点列表");
inline const QString NodeListFilters = QStringLiteral("节点列表 (*.txt);;所有文件 (*)");
inline const QString NodeListSuffix = QStringLiteral("txt");
inline const QString NodeListDefaultName = QStringLiteral("节点列表.txt");
inline const QString ListFileUnreadable = QStringLiteral("无法读取“%1”：%2"); // file, the system's reason
inline const QString ListFileNotAFile = QStringLiteral("“%1”不是文件，所以没有打开。"); // file
inline const QString ListFileTooLarge
    = QStringLiteral("“%1”有%2字节，节点列表文件最多%3字节，所以没有打开。"); // file, size, limit
inline const QString ListFileZeroByte
    = QStringLiteral("“%1”不是文本文件：第%2字节是零字节，所以没有打开。"); // file, byte from 1
inline const QString ListFileNotUtf8
    = QStringLiteral("“%1”不是UTF-8文本：第%2字节起不是有效的UTF-8字符，所以没有打开。"); // file, byte from 1
inline const QString ListFileNotSaved = QStringLiteral("无法保存“%1”：%2"); // file, the system's reason

// The save dialog's filters, one for each output format and codec, named
// as users call them.
inline constexpr const char* Mp4Filter = "MP4 (H.264) (*.mp4)";
inline constexpr const char* Mp4HevcFilter = "MP4 (HEVC) (*.mp4)";
inline constexpr const char* Mp4Av1Filter = "MP4 (AV1) (*.mp4)";
inline constexpr const char* WebmFilter = "WebM (VP9) (*.webm)";
inline constexpr const char* WebmAv1Filter = "WebM (AV1) (*.webm)";
inline constexpr const char* MovProResFilter = "MOV (ProRes 422 HQ) (*.mov)";
inline constexpr const char* MkvFfv1Filter = "MKV (FFV1) (*.mkv)";
inline constexpr const char* MkvFilter = "MKV (H.264) (*.mkv)";
inline constexpr const char* GifFilter = "GIF 动画 (*.gif)";
inline constexpr const char* PngFramesFilter = "PNG 图像序列，存入一个文件夹 (*)";

} // namespace lumivex::texts
