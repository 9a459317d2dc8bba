#include "export/ExportTexts.h"

#include "encode/OutputFormat.h"
#include "encode/VideoQuality.h"
#include "export/ExportMemory.h"
#include "path/NodeLimits.h"
#include "path/NumericText.h"
#include "picture/PictureDecoder.h"

namespace lumivex {

namespace {

std::string SizeText(int width, int height, const char* times)
{
    return std::to_string(width) + times + std::to_string(height);
}

// The zooms a node allows, as a node line writes them.
std::string ZoomRange(const char* to)
{
    return RealText(NodeLimits::MinZoom, 15) + to + RealText(NodeLimits::MaxZoom, 15);
}

std::int64_t WholeMiB(std::int64_t bytes)
{
    return (bytes + (1 << 20) - 1) >> 20;
}

std::string MiB(std::int64_t bytes)
{
    return std::to_string(WholeMiB(bytes)) + " MiB";
}

// Two parts and their sum, each rounded up: the sum is that of the parts as
// shown, so that the message adds up.
std::string SumMiB(std::int64_t a, std::int64_t b)
{
    return std::to_string(WholeMiB(a) + WholeMiB(b)) + " MiB";
}

} // namespace

// Every message of the export lives here: in English for lumivex-render, in
// Chinese for the window.

namespace {

// Lines are counted from 1, as an editor counts them.
std::string EnglishLine(const PanFault& fault)
{
    return "line " + std::to_string(fault.Node + 1);
}

std::string EnglishField(PanFault::Field field)
{
    switch (field) {
    case PanFault::Field::X:
        return "X (the first field)";
    case PanFault::Field::Y:
        return "Y (the second field)";
    case PanFault::Field::Speed:
        return "speed (the third field)";
    case PanFault::Field::Zoom:
        return "zoom (the fourth field)";
    case PanFault::Field::Pause:
        return "pause (the fifth field)";
    case PanFault::Field::None:
        break;
    }
    return {};
}

} // namespace

std::string EnglishText(const PanFault& fault)
{
    const std::string line = EnglishLine(fault);
    switch (fault.What) {
    case PanFault::Kind::TooFewNodes:
        return "the node list needs at least two nodes";
    case PanFault::Kind::TooManyLines:
        return "the node list has more than " + std::to_string(NodeLimits::MaxLineCount) + " lines";
    case PanFault::Kind::UnusableSpeed:
        return line + ": the speed (the third field) gives no timer interval (use 1 to 10)";
    case PanFault::Kind::SameTwice:
        return line + " is at the same place as the line before it";
    case PanFault::Kind::ZeroLength:
        return line + " is so near the line before it that the distance between them rounds to zero";
    case PanFault::Kind::PositionOutOfRange:
        if (fault.Where != PanFault::Field::None)
            return line + ": " + EnglishField(fault.Where) + " is out of the range of positions";
        return "the path to " + line + " leaves the range of positions";
    case PanFault::Kind::StepLost:
        return "the path to " + line
            + " cannot go on: that far from the frame one step is too small to move the picture";
    case PanFault::Kind::TooLong:
        return "the pan lasts longer than one hour";
    case PanFault::Kind::UnusableZoom:
        return line + ": the zoom (the fourth field) is no factor from " + ZoomRange(" to ");
    case PanFault::Kind::UnusablePause:
        return line + ": the pause (the fifth field) is no time from 0 to " + std::to_string(NodeLimits::MaxPauseMs)
            + " milliseconds";
    }
    return "the node list is faulty";
}

std::string ChineseText(const PanFault& fault)
{
    const std::string node = "节点" + std::to_string(fault.Node);
    switch (fault.What) {
    case PanFault::Kind::TooFewNodes:
        return "节点列表中至少需要两个节点才能导出视频。";
    case PanFault::Kind::TooManyLines:
        return "节点列表超过" + std::to_string(NodeLimits::MaxLineCount) + "行。";
    case PanFault::Kind::UnusableSpeed:
        return node + "的速度无法使用（应为1到10）。";
    case PanFault::Kind::SameTwice:
        return node + "与前一节点位置相同。";
    case PanFault::Kind::ZeroLength:
        return node + "与前一节点相距太近，距离舍入后为零。";
    case PanFault::Kind::PositionOutOfRange:
        return node + "处的路径超出了位置范围。";
    case PanFault::Kind::StepLost:
        return "通往" + node + "的路径无法继续：离画面太远，一步移动不了图像。";
    case PanFault::Kind::TooLong:
        return "移动时间超过一小时。";
    case PanFault::Kind::UnusableZoom:
        return node + "的缩放无法使用（应为" + ZoomRange("到") + "）。";
    case PanFault::Kind::UnusablePause:
        return node + "的停顿无法使用（应为0到" + std::to_string(NodeLimits::MaxPauseMs) + "毫秒）。";
    }
    return "节点列表有误。";
}

namespace {

// A refusal for memory names what needs it: the video encoder, or the
// part of the picture the pan shows and the frames, each when it counts.
std::string EnglishMemoryText(const ExportProblem::SizeAdvice& a)
{
    const std::string size = SizeText(a.Width, a.Height, "x");
    const std::string works = SizeText(a.WorksWidth, a.WorksHeight, "x");
    const std::string advice = "; " + works + " works (--size " + works + ")";
    if (a.EncoderBytes > 0)
        return "the video encoder needs at least " + MiB(a.EncoderBytes) + " of memory at " + size + " (one thread, "
            + std::to_string(MinLookahead) + " frames of lookahead), more than its " + MiB(EncoderMemoryLimit)
            + " of the " + MiB(ExportMemoryLimit) + " an export may use" + advice;
    std::string what;
    if (a.PictureBytes > a.FrameBytes / 4)
        what = "the part of the picture this pan shows (" + MiB(a.PictureBytes) + ") and the frames ("
            + MiB(a.FrameBytes) + ") need " + SumMiB(a.PictureBytes, a.FrameBytes);
    else
        what = "the frames alone need " + MiB(a.NeededBytes);
    return what + " of memory at " + size + ", more than the " + MiB(ExportWorkingLimit)
        + " an export may use for the picture and its frames" + advice;
}

std::string ChineseMemoryText(const ExportProblem::SizeAdvice& a)
{
    const std::string size = SizeText(a.Width, a.Height, " × ");
    const std::string advice = "。请选择" + SizeText(a.WorksWidth, a.WorksHeight, " × ") + "或更小的视频尺寸。";
    if (a.EncoderBytes > 0)
        return "视频编码器在" + size + "下至少需要" + MiB(a.EncoderBytes) + "内存，超过导出可用的"
            + MiB(ExportMemoryLimit) + "中留给编码器的" + MiB(EncoderMemoryLimit) + advice;
    std::string what;
    if (a.PictureBytes > a.FrameBytes / 4)
        what = "此路径经过的图像部分（" + MiB(a.PictureBytes) + "）和视频帧（" + MiB(a.FrameBytes) + "）在" + size
            + "下需要" + SumMiB(a.PictureBytes, a.FrameBytes);
    else
        what = "仅视频帧在" + size + "下就需要" + MiB(a.NeededBytes);
    return what + "内存，超过导出可用于图像和帧的" + MiB(ExportWorkingLimit) + advice;
}

} // namespace

std::string EnglishText(const ExportProblem& p)
{
    using K = ExportProblem::Kind;
    switch (p.What) {
    case K::NoPicture:
        return "no picture is loaded";
    case K::PictureMissing:
        return "picture not found: " + p.Path;
    case K::PictureIsFolder:
        return "the picture " + p.Path + " is a folder, not a file";
    case K::PictureUnreadable:
        return "cannot decode the picture " + p.Path;
    case K::PictureChanged:
        return "the picture file " + p.Path + " changed since it was loaded; load it again";
    case K::PictureTooLarge:
        return "the picture " + p.Path + " is too large to load (at most "
            + SizeText(PictureSideLimit, PictureSideLimit, " x ") + " pixels)";
    case K::NodeList:
        return "faulty node list: " + EnglishText(p.Fault);
    case K::UnknownFormat:
        return "cannot tell the output format from " + p.Path
            + " (use a name ending in .mp4 or .gif, or a folder for a PNG sequence)";
    case K::OutputIsInput:
        return "will not write " + p.Path + ": that would overwrite " + p.Detail + ", which this export reads";
    case K::FolderInUse:
        return "the folder " + p.Path + " is in use by another export";
    case K::FrameRateTooHigh:
        return "a GIF runs at " + std::to_string(GifMaxFps) + " frames per second at most, not " + p.Detail
            + " (GIF delays are whole hundredths of a second); choose a lower --fps or MP4";
    case K::CannotWrite:
        return "cannot write " + p.Path + ": " + p.Detail;
    case K::DiskFull:
        return "no room left to write " + p.Path + " (" + p.Detail + ")";
    case K::WriteFailed:
        return "writing " + p.Path + " failed: " + p.Detail;
    case K::EncoderMissing:
        return "this FFmpeg build has no " + p.Detail + " encoder";
    case K::EncoderFailed:
        return "the video encoder failed: " + p.Detail;
    case K::VideoSize:
        return "cannot make a video of " + SizeText(p.Size.Width, p.Size.Height, "x") + ": " + p.Detail;
    case K::TooLarge:
        return EnglishMemoryText(p.Size);
    case K::CrfOutOfRange:
        return "the quality (--crf) must be a whole number from " + std::to_string(MinCrf) + " (best) to "
            + std::to_string(MaxCrf) + ", not " + p.Detail;
    case K::CrfNotForFormat:
        return "a quality (--crf) applies only to an MP4 video, not to " + p.Path;
    case K::AudioNotForFormat:
        return "music (--audio) goes only into an MP4 video, not into " + p.Path;
    case K::AudioUnreadable:
        return "cannot use the music file " + p.Path + ": " + p.Detail;
    case K::Cancelled:
        return "export cancelled";
    }
    return "export failed";
}

std::string ChineseText(const ExportProblem& p)
{
    using K = ExportProblem::Kind;
    switch (p.What) {
    case K::NoPicture:
        return "请先装载一幅图像，再导出视频。";
    case K::PictureMissing:
        return "找不到图像文件：" + p.Path;
    case K::PictureIsFolder:
        return "“" + p.Path + "”是文件夹，不是图像文件。";
    case K::PictureUnreadable:
        return "无法读取图像文件：" + p.Path;
    case K::PictureChanged:
        return "图像文件在装载后被修改，请重新装载：" + p.Path;
    case K::PictureTooLarge:
        return "图像过大（最大" + SizeText(PictureSideLimit, PictureSideLimit, " × ") + "像素）：" + p.Path;
    case K::NodeList:
        return ChineseText(p.Fault);
    case K::UnknownFormat:
        return "无法从文件名判断导出格式：" + p.Path;
    case K::OutputIsInput:
        return "不能导出到“" + p.Path + "”：这会替换已装载的图像“" + p.Detail + "”。请选择其他名称或文件夹。";
    case K::FolderInUse:
        return "文件夹" + p.Path + "正被另一次导出使用，请稍后再试或选择其他文件夹。";
    case K::FrameRateTooHigh:
        return "GIF动画每秒最多" + std::to_string(GifMaxFps) + "帧，无法以每秒" + p.Detail
            + "帧导出；请选择较低的帧率或MP4格式。";
    case K::CannotWrite:
        return "无法写入" + p.Path + "（" + p.Detail + "），请选择其他文件夹。";
    case K::DiskFull:
        return "磁盘空间不足，无法写完" + p.Path + "（" + p.Detail + "）。";
    case K::WriteFailed:
        return "写入" + p.Path + "时出错（" + p.Detail + "）。";
    case K::EncoderMissing:
        return "FFmpeg缺少" + p.Detail + "编码器。";
    case K::EncoderFailed:
        return "视频编码出错（" + p.Detail + "）。";
    case K::VideoSize:
        return "无法导出" + SizeText(p.Size.Width, p.Size.Height, " × ") + "的视频。";
    case K::TooLarge:
        return ChineseMemoryText(p.Size);
    case K::CrfOutOfRange:
        return "视频质量（CRF）应为" + std::to_string(MinCrf) + "到" + std::to_string(MaxCrf) + "的整数，而不是" + p.Detail
            + "。";
    case K::CrfNotForFormat:
        return "只有MP4视频可以选择质量。";
    case K::AudioNotForFormat:
        return "只有MP4视频可以加入配乐。";
    case K::AudioUnreadable:
        return "无法读取配乐文件：" + p.Path + "（" + p.Detail + "）";
    case K::Cancelled:
        return "导出已取消。";
    }
    return "导出失败。";
}

} // namespace lumivex
