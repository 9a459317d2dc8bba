#pragma once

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
// An MP4's quality and music.
inline const QString QualityLabel = QStringLiteral("质量：");
inline const QString StandardQuality = QStringLiteral("标准");
inline const QString HighQuality = QStringLiteral("高");
inline const QString HighestQuality = QStringLiteral("最高");
inline const QString MusicButton = QStringLiteral("配乐…");
inline const QString NoMusicButton = QStringLiteral("不要配乐");
inline const QString NoMusic = QStringLiteral("无配乐");
inline const QString MusicTitle = QStringLiteral("选择配乐");
inline const QString MusicFilter = QStringLiteral("音频文件 (*.mp3 *.m4a *.aac *.wav *.flac *.ogg *.oga *.opus);;所有文件 (*)");

// The node list refuses an insertion that would make a line or the whole
// text longer than it can take.
inline const QString LineTooLong
    = QStringLiteral("节点列表的一行最多%1个字符，插入后这一行将有%2个字符，所以没有插入。"); // limit, length
inline const QString TextTooLong
    = QStringLiteral("节点列表最多%1个字符，插入后将有%2个字符，所以没有插入。"); // limit, length
inline const QString TooManyLinesAtOnce
    = QStringLiteral("节点列表一次最多插入%1行，这次有%2行，所以没有插入。请分几次粘贴。"); // limit, lines
inline const QString NodeListTitle = QStringLiteral("移动节点速度列表");

// The save dialog's filters, one for each output format.
inline constexpr const char* Mp4Filter = "MP4 视频 (*.mp4)";
inline constexpr const char* GifFilter = "GIF 动画 (*.gif)";
inline constexpr const char* PngFramesFilter = "PNG 图像序列，存入一个文件夹 (*)";

} // namespace lumivex::texts
