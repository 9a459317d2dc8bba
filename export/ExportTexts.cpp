/*
 * Turns an ExportProblem or a PanFault into the message a user reads, through one builder per kind
 * that takes the translation function as a parameter. UserText passes TrText and EnglishText
 * passes EnglishOf, so the window and lumivex-render share each wording and differ only in the
 * language they look it up in. Each text is marked with QT_TRANSLATE_NOOP or QT_TRANSLATE_NOOP3 so
 * the translation tools can find it, and Say then fills its %n markers with the values listed
 * after it. Byte counts are shown in whole MiB rounded up, and a node fault's text is nested
 * inside the NodeList problem's text.
 */
#include "export/ExportTexts.h"

#include "encode/OutputFormat.h"
#include "encode/VideoCodec.h"
#include "encode/VideoQuality.h"
#include "export/ExportOptions.h"
#include "export/ExportMemory.h"
#include "path/NodeLimits.h"
#include "path/NumericText.h"
#include "picture/PictureDecoder.h"
#include "resources/Translation.h"

#include <QtGlobal>

namespace lumivex {

namespace {

// Every message of the export is written here once: the text in Chinese as
// the window shows it, the values of its %n after it. Its English
// translation (translations/lumivex_en.ts) may use the values in another
// order, or leave one out. Nodes: %1 counts them from 0, as the window's
// Chinese texts do, and %2 is the same node's line, counted from 1 as an
// editor counts, which the English texts name.

// Translates a marked text: into the installed language or into English.
using Translate = std::string (*)(const char* source, const char* comment);

std::int64_t WholeMiB(std::int64_t bytes)
{
    // Adds one byte short of 1 MiB before shifting right by 20, which rounds up: 1 byte gives 1,
    // exactly 1048576 gives 1, 1048577 gives 2, and 0 gives 0.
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
    // Example: two parts of 1.5 MiB each show as 2 MiB and 2 MiB, so the sum shows 4 MiB rather
    // than the 3 MiB that rounding the true total would give.
    return std::to_string(WholeMiB(a) + WholeMiB(b)) + " MiB";
}

std::string Say(Translate t, const char* source, std::initializer_list<std::string> values)
{
    // Looks up the source with no comment, then fills %n with the values in order. A translation
    // may reorder or drop markers, so every value any language might use is passed, even one the
    // Chinese text leaves out.
    return Filled(t(source, nullptr), values);
}

// A text with a comment that tells it from the same words elsewhere, as
// QT_TRANSLATE_NOOP3 gives it.
struct Marked {
    const char* Source;
    const char* Comment;
};
std::string Say(Translate t, Marked text, std::initializer_list<std::string> values)
{
    return Filled(t(text.Source, text.Comment), values);
}

// A video size, "1920 × 1080" ("1920x1080" in English).
std::string SizeText(Translate t, int width, int height)
{
    return Say(
        t, QT_TRANSLATE_NOOP3("Lumivex", "%1 × %2", "a video size"), {std::to_string(width), std::to_string(height)});
}

std::string FieldText(Translate t, PanFault::Field field)
{
    // Field::None gives an empty string; FaultText asks for a field's name only after checking
    // that it is not None.
    switch (field) {
    case PanFault::Field::X:
        return t(QT_TRANSLATE_NOOP("Lumivex", "X（第一个字段）"), nullptr);
    case PanFault::Field::Y:
        return t(QT_TRANSLATE_NOOP("Lumivex", "Y（第二个字段）"), nullptr);
    case PanFault::Field::Speed:
        return t(QT_TRANSLATE_NOOP("Lumivex", "速度（第三个字段）"), nullptr);
    case PanFault::Field::Zoom:
        return t(QT_TRANSLATE_NOOP("Lumivex", "缩放（第四个字段）"), nullptr);
    case PanFault::Field::Pause:
        return t(QT_TRANSLATE_NOOP("Lumivex", "停顿（第五个字段）"), nullptr);
    case PanFault::Field::None:
        break;
    }
    return {};
}

std::string FaultText(Translate t, const PanFault& fault)
{
    // Node 3 gives "3" for %1 and "4" for %2; every node text keeps this pair first so that extra
    // values start at %3.
    const std::string node = std::to_string(fault.Node);
    const std::string line = std::to_string(fault.Node + 1);
    switch (fault.What) {
    case PanFault::Kind::TooFewNodes:
        return t(QT_TRANSLATE_NOOP("Lumivex", "节点列表中至少需要两个节点才能导出视频。"), nullptr);
    case PanFault::Kind::TooManyLines:
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "节点列表超过%1行。"), {std::to_string(NodeLimits::MaxLineCount)});
    case PanFault::Kind::UnusableSpeed:
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "节点%1的速度无法使用（应为1到10）。"), {node, line});
    case PanFault::Kind::SameTwice:
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "节点%1与前一节点位置相同。"), {node, line});
    case PanFault::Kind::ZeroLength:
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "节点%1与前一节点相距太近，距离舍入后为零。"), {node, line});
    case PanFault::Kind::PositionOutOfRange:
        // The same Chinese source is marked twice under different comments, so the two cases can
        // be translated differently; only the field case passes the field's name, as %3, which the
        // Chinese omits.
        if (fault.Where != PanFault::Field::None)
            return Say(t, QT_TRANSLATE_NOOP3("Lumivex", "节点%1处的路径超出了位置范围。", "a field of the node"),
                {node, line, FieldText(t, fault.Where)});
        return Say(
            t, QT_TRANSLATE_NOOP3("Lumivex", "节点%1处的路径超出了位置范围。", "the path to the node"), {node, line});
    case PanFault::Kind::StepLost:
        return Say(
            t, QT_TRANSLATE_NOOP("Lumivex", "通往节点%1的路径无法继续：离画面太远，一步移动不了图像。"), {node, line});
    case PanFault::Kind::TooLong:
        return t(QT_TRANSLATE_NOOP("Lumivex", "移动时间超过一小时。"), nullptr);
    case PanFault::Kind::UnusableZoom:
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "节点%1的缩放无法使用（应为%3到%4）。"),
            {node, line, RealText(NodeLimits::MinZoom, 15), RealText(NodeLimits::MaxZoom, 15)});
    case PanFault::Kind::UnusablePause:
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "节点%1的停顿无法使用（应为0到%3毫秒）。"),
            {node, line, std::to_string(NodeLimits::MaxPauseMs)});
    }
    // Reached only for a Kind outside the cases above.
    return t(QT_TRANSLATE_NOOP("Lumivex", "节点列表有误。"), nullptr);
}

// A refusal for memory names what needs it: the video encoder, or the
// part of the picture the pan shows and the frames, each when it counts.
std::string MemoryText(Translate t, const ExportProblem::SizeAdvice& a)
{
    const std::string size = SizeText(t, a.Width, a.Height);
    const std::string works = SizeText(t, a.WorksWidth, a.WorksHeight);
    // A positive EncoderBytes means the encoder is the limit: that message is chosen, and the
    // picture and frame figures go unused.
    if (a.EncoderBytes > 0)
        return Say(t,
            QT_TRANSLATE_NOOP("Lumivex",
                "视频编码器在%1下至少需要%2内存，超过导出可用的%3中留给编码器的%4。请选择%5或更小的视频尺寸。"),
            {size, MiB(a.EncoderBytes), MiB(ExportMemoryLimit), MiB(EncoderMemoryLimit), works, a.Encoder});
    // One order serves both remaining texts: picture, frames, size, need, working limit and
    // suggested size as %1 to %6, so a translation can count on the same positions.
    const std::vector values {
        MiB(a.PictureBytes), MiB(a.FrameBytes), size, MiB(a.NeededBytes), MiB(ExportWorkingLimit), works};
    // The picture is named only when it exceeds a quarter of the frames' bytes: with 400 MiB of
    // frames, a 50 MiB picture gets the frames-only text and a 150 MiB one the text naming both,
    // whose %4 is the sum of the shown parts rather than NeededBytes.
    if (a.PictureBytes > a.FrameBytes / 4)
        return Say(t,
            QT_TRANSLATE_NOOP("Lumivex",
                "此路径经过的图像部分（%1）和视频帧（%2）在%3下需要%4内存，超过导出可用于图像和帧的%5。请选择%"
                "6或更小的视频尺寸。"),
            {values[0], values[1], values[2], SumMiB(a.PictureBytes, a.FrameBytes), values[4], values[5]});
    return Say(t,
        QT_TRANSLATE_NOOP(
            "Lumivex", "仅视频帧在%3下就需要%4内存，超过导出可用于图像和帧的%5。请选择%6或更小的视频尺寸。"),
        {values[0], values[1], values[2], values[3], values[4], values[5]});
}

std::string ProblemText(Translate t, const ExportProblem& p)
{
    using K = ExportProblem::Kind;
    switch (p.What) {
    case K::NoPicture:
        return t(QT_TRANSLATE_NOOP("Lumivex", "请先装载一幅图像，再导出视频。"), nullptr);
    case K::PictureMissing:
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "找不到图像文件：%1"), {p.Path});
    case K::PictureIsFolder:
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "“%1”是文件夹，不是图像文件。"), {p.Path});
    case K::PictureNotAFile:
        // Detail tells a pipe and a socket apart; any other Detail is worded as a device.
        if (p.Detail == PicturePipe)
            return Say(t, QT_TRANSLATE_NOOP("Lumivex", "“%1”是管道，不是图像文件。"), {p.Path});
        if (p.Detail == PictureSocket)
            return Say(t, QT_TRANSLATE_NOOP("Lumivex", "“%1”是套接字，不是图像文件。"), {p.Path});
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "“%1”是设备，不是图像文件。"), {p.Path});
    case K::PictureUnreadable:
        if (p.Detail == PictureCutShort)
            return Say(t, QT_TRANSLATE_NOOP("Lumivex", "图像文件不完整：%1"), {p.Path});
        if (p.Detail == PictureCannotOpen)
            return Say(t, QT_TRANSLATE_NOOP("Lumivex", "无法打开图像文件：%1"), {p.Path});
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "无法读取图像文件：%1"), {p.Path});
    case K::PictureChanged:
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "图像文件在装载后被修改，请重新装载：%1"), {p.Path});
    case K::PictureTooLarge:
        // Two causes share this kind: Detail equal to PictureMemoryDetail means the decode needs
        // too much memory; otherwise the sides exceed PictureSideLimit, shown as a square size
        // under its own comment so that it translates apart from a video size.
        if (p.Detail == PictureMemoryDetail)
            return Say(t, QT_TRANSLATE_NOOP("Lumivex", "解码图像所需的内存超过每次解码可用的%2：%1"),
                {p.Path, MiB(DecodeWorkingLimit)});
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "图像过大（最大%2像素）：%1"),
            {p.Path,
                Say(t, QT_TRANSLATE_NOOP3("Lumivex", "%1 × %2", "the largest picture"),
                    {std::to_string(PictureSideLimit), std::to_string(PictureSideLimit)})});
    case K::NodeList:
        // The fault's text sits inside a bare %1 with its own comment, so that a translation may
        // add words around it.
        return Say(t, QT_TRANSLATE_NOOP3("Lumivex", "%1", "a fault of the node list"), {FaultText(t, p.Fault)});
    case K::UnknownFormat:
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "无法从文件名判断导出格式（可用.mp4、.mkv、.webm、.mov、.gif或文件夹）：%1"), {p.Path});
    case K::OutputIsInput:
        return Say(t,
            QT_TRANSLATE_NOOP("Lumivex", "不能导出到“%1”：这会替换已装载的图像“%2”。请选择其他名称或文件夹。"),
            {p.Path, p.Detail});
    case K::FolderInUse:
        return Say(
            t, QT_TRANSLATE_NOOP("Lumivex", "文件夹%1正被另一次导出使用，请稍后再试或选择其他文件夹。"), {p.Path});
    case K::FrameRateTooHigh:
        return Say(t,
            QT_TRANSLATE_NOOP("Lumivex", "GIF动画每秒最多%1帧，无法以每秒%2帧导出；请选择较低的帧率或MP4格式。"),
            {std::to_string(GifMaxFps), p.Detail});
    case K::CannotWrite:
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "无法写入%1（%2），请选择其他文件夹。"), {p.Path, p.Detail});
    case K::DiskFull:
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "磁盘空间不足，无法写完%1（%2）。"), {p.Path, p.Detail});
    case K::WriteFailed:
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "写入%1时出错（%2）。"), {p.Path, p.Detail});
    case K::EncoderMissing:
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "本机的FFmpeg缺少此视频所需的%1。"), {p.Detail});
    case K::EncoderFailed:
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "视频编码出错（%1）。"), {p.Detail});
    case K::VideoSize:
        // Detail, the even size to use for an odd side, is passed as %2 although the Chinese text
        // leaves it out.
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "无法导出%1的视频。"),
            {SizeText(t, p.Size.Width, p.Size.Height), p.Detail});
    case K::TooLarge:
        return MemoryText(t, p.Size);
    case K::OptionOutOfRange: {
        // The option's own row holds its out-of-range text and its limits: Min and Max fill %1 and
        // %2, and Detail fills %3.
        const ExportOption& row = ExportOptionNamed(p.Option);
        return Say(t, row.OutOfRange, {OptionNumberText(row.Min), OptionNumberText(row.Max), p.Detail});
    }
    case K::CrfNotForFormat:
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "只有视频文件（MP4、MKV、WebM、MOV）可以选择质量。"), {p.Path});
    case K::AudioNotForFormat:
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "只有视频文件（MP4、MKV、WebM、MOV）可以加入配乐。"), {p.Path});
    case K::CodecNotForFormat:
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "“%2”不能存放%1编码的视频（%3）。"),
            {p.Detail, p.Path, CodecsByContainer()});
    case K::DepthNotForCodec:
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "%1编码不能以此位深导出。"), {p.Detail});
    case K::AudioUnreadable:
        return Say(t, QT_TRANSLATE_NOOP("Lumivex", "无法读取配乐文件：%1（%2）"), {p.Path, p.Detail});
    case K::Cancelled:
        return t(QT_TRANSLATE_NOOP("Lumivex", "导出已取消。"), nullptr);
    }
    return t(QT_TRANSLATE_NOOP("Lumivex", "导出失败。"), nullptr);
}

} // namespace

std::string UserText(const ExportProblem& problem)
{
    // The same builders serve EnglishText below; only the lookup function differs.
    return ProblemText(TrText, problem);
}

std::string UserText(const PanFault& fault)
{
    return FaultText(TrText, fault);
}

std::string EnglishText(const ExportProblem& problem)
{
    return ProblemText(EnglishOf, problem);
}

std::string EnglishText(const PanFault& fault)
{
    return FaultText(EnglishOf, fault);
}

} // namespace lumivex
