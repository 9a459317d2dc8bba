#include "app/RenderOptions.h"

#include "encode/EncoderMemory.h"
#include "encode/OutputFormat.h"
#include "encode/VideoCodec.h"
#include "encode/VideoQuality.h"
#include "encode/VideoSize.h"
#include "path/NodeLimits.h"
#include "path/NumericText.h"
#include "propose/PanTiming.h"
#include "render/MotionBlur.h"
#include "render/TimeWarp.h"
#include "scene/Holder.h"
#include "scene/Scene.h"

#include <charconv>
#include <cmath>
#include <sys/stat.h>

namespace lumivex {

namespace {

std::string SizeText(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

// "576x432": a frame size as the command line takes it.
std::string FrameText(int preset)
{
    return SizeText(FrameSizes[preset].Width, FrameSizes[preset].Height);
}

// "1 second", "0.5 seconds".
std::string Seconds(double seconds)
{
    return RealText(seconds, 15) + (seconds == 1 ? " second" : " seconds");
}

// "256 MiB", "1 GiB".
std::string Mebibytes(std::int64_t bytes)
{
    if (bytes % (std::int64_t {1} << 30) == 0)
        return std::to_string(bytes >> 30) + " GiB";
    return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB";
}

int PresetOf(const std::string& size)
{
    for (int i = 0; i < static_cast<int>(std::size(FrameSizes)); ++i) {
        std::string caption = FrameSizes[i].Caption; // "576X432"
        if (size == caption)
            return i;
        caption[caption.find('X')] = 'x';
        if (size == caption)
            return i;
    }
    std::string sizes;
    for (int i = 0; i < static_cast<int>(std::size(FrameSizes)); ++i)
        sizes += (i == 0 ? "" : ", ") + FrameText(i);
    throw std::invalid_argument("--frame must be one of " + sizes + ", not '" + size + "'");
}

FrameRate FpsOf(const std::string& text)
{
    if (const auto rate = FrameRateOfText(text))
        return *rate;
    throw std::invalid_argument("--fps must be a rate from " + std::to_string(MinFps) + " to " + std::to_string(MaxFps)
        + ": a whole number, 23.976, 29.97, 59.94 or a fraction such as 24000/1001, not '" + text + "'");
}

int WholeOf(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : -1;
}

// A whole number; its range is the export request's to check.
Easing EaseOf(const std::string& text)
{
    if (text == "ends")
        return Easing::Ends;
    if (text == "nodes")
        return Easing::Nodes;
    throw std::invalid_argument("--ease must be 'ends' or 'nodes', not '" + text + "'");
}

double DurationOf(const std::string& text)
{
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !(seconds > 0)
        || seconds > MaxDurationSeconds())
        throw std::invalid_argument("--duration must be a number of seconds above 0 and at most "
            + RealText(MaxDurationSeconds(), 15) + ", not '" + text + "'");
    return seconds;
}

int CrfOf(const std::string& text)
{
    int crf = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), crf);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("--crf must be a whole number from " + std::to_string(MinCrf) + " to "
            + std::to_string(MaxCrf) + ", not '" + text + "'");
    return crf;
}

VideoCodec CodecOf(const std::string& text)
{
    if (const auto codec = VideoCodecNamed(text))
        return *codec;
    std::string known;
    for (VideoCodec codec : AllVideoCodecs())
        known += (known.empty() ? "" : ", ") + NameOf(codec);
    throw std::invalid_argument("--codec must be one of " + known + ", not '" + text + "'");
}

int ShutterOf(const std::string& text)
{
    const int degrees = WholeOf(text);
    if (degrees < 0 || degrees > MaxShutterDegrees)
        throw std::invalid_argument("--shutter must be a whole number of degrees from 0 to "
            + std::to_string(MaxShutterDegrees) + ", not '" + text + "'");
    return degrees;
}

int DepthOf(const std::string& text)
{
    if (text != "8" && text != "10")
        throw std::invalid_argument("--depth must be 8 or 10, not '" + text + "'");
    return text == "8" ? 8 : 10;
}

// "WxH" (or "WXH"): the width and height, or -1 each when not two whole numbers.
std::pair<int, int> SizeOf(const std::string& text)
{
    const auto cross = text.find_first_of("xX");
    if (cross == std::string::npos)
        return {-1, -1};
    const std::string_view all(text);
    return {WholeOf(all.substr(0, cross)), WholeOf(all.substr(cross + 1))};
}

// A height that gives `width` the frame's shape, even for MP4 when one fits.
int ShapedHeight(QSize frame, int width, bool mp4)
{
    const double exact = static_cast<double>(width) * frame.height() / frame.width();
    const int nearest = HeightForWidth(frame, width);
    if (!mp4 || nearest % 2 == 0)
        return nearest;
    for (int height : {static_cast<int>(std::floor(exact)), static_cast<int>(std::ceil(exact))})
        if (height % 2 == 0 && std::fabs(height - exact) < 1)
            return height;
    return nearest;
}

// The video size must suit the frame (and, for MP4, the encoder).
void CheckSize(const RenderOptions& options, const std::string& text)
{
    const QSize frame(FrameSizes[options.Preset].Width, FrameSizes[options.Preset].Height);
    const auto format = FormatOfPath(options.Output);
    const bool mp4 = IsEncodedVideo(format.value_or(OutputFormat::Mp4));
    const QSize size(options.VideoWidth, options.VideoHeight);
    const std::string frameText = SizeText(frame.width(), frame.height());
    switch (CheckVideoSize(frame, size, format.value_or(OutputFormat::Mp4))) {
    case VideoSizeFault::None:
        return;
    case VideoSizeFault::Width:
        throw std::invalid_argument("--size must be " + std::to_string(MinVideoWidth) + " to "
            + std::to_string(MaxVideoWidth) + " pixels wide, not '" + text + "'");
    case VideoSizeFault::Shape: {
        // The size may well be right and the frame not: name the frame too.
        std::string other;
        if (const auto shaped = FrameSizeWithShape(size, format.value_or(OutputFormat::Mp4)))
            other = " (or --frame " + FrameText(*shaped) + " for " + text + ")";
        throw std::invalid_argument("--size " + text + " does not have the shape of the " + frameText
            + " frame; at that width use " + SizeText(size.width(), ShapedHeight(frame, size.width(), mp4)) + other);
    }
    case VideoSizeFault::OddSide: {
        const QSize even = NearestVideoSize(frame, size, OutputFormat::Mp4);
        throw std::invalid_argument("--size " + text + ": a video file (.mp4, .mkv, .webm, .mov) needs even sides; use "
            + SizeText(even.width(), even.height()) + " (or a .gif or PNG frames at " + text + ")");
    }
    }
}

// The options of lumivex-render, one row each: parsing, the --help text
// and the manual page's list (checked by tests/app/test_option_tables.cpp)
// all come from here. To add an option: add a field to RenderOptions, a row
// here with its names, the name of its value (none for a flag), a help
// paragraph whose every number is read from the table that sets it, and what
// it sets; then its entry in assets/man/lumivex-render.1's OPTIONS.
constexpr Option<RenderOptions> RenderOptionTable[] = {
    {"--frame", "", "WxH",
        [] {
            std::string sizes;
            for (std::size_t i = 0; i < std::size(FrameSizes); ++i)
                sizes += std::string(i == 0                       ? ""
                                 : i + 1 == std::size(FrameSizes) ? " or "
                                                                  : ", ")
                    + FrameText(static_cast<int>(i)) + (static_cast<int>(i) == DefaultFrameSize ? " (default)" : "");
            return "frame size: " + sizes;
        },
        [](RenderOptions& o, const std::string& v) { o.Preset = PresetOf(v); }},
    {"--size", "", "WxH",
        [] {
            // The sizes offered for the wide frame, then for the 4:3 ones.
            std::string wide, narrow, wideFrame;
            for (std::size_t i = 0; i < std::size(FrameSizes); ++i) {
                const QSize frame(FrameSizes[i].Width, FrameSizes[i].Height);
                const auto offered = OfferedVideoSizes(frame);
                std::string list;
                for (std::size_t k = 1; k < offered.size(); ++k)
                    list += (k == 1 ? "" : ", ") + SizeText(offered[k].width(), offered[k].height());
                if (frame.width() * 3 == frame.height() * 4)
                    narrow = list;
                else if (frame.width() * 9 == frame.height() * 16) {
                    wide = list;
                    wideFrame = FrameText(static_cast<int>(i));
                }
            }
            // And for each upright or square frame.
            std::string others;
            for (std::size_t i = OptionFrameSizes; i < std::size(FrameSizes); ++i) {
                const auto offered = OfferedVideoSizes(QSize(FrameSizes[i].Width, FrameSizes[i].Height));
                for (std::size_t k = 1; k < offered.size(); ++k)
                    others += (k == 1 ? "" : ", ") + SizeText(offered[k].width(), offered[k].height());
                others += " for " + FrameText(static_cast<int>(i)) + "; ";
            }
            return "video size (default: the frame's own). Offered with the frame's shape: " + wide + " for "
                + wideFrame + "; " + narrow + " for the other landscape frames; " + others
                + "any size of the frame's shape " + std::to_string(MinVideoWidth) + " to "
                + std::to_string(MaxVideoWidth)
                + " pixels wide is taken (even sides for a video file). A size of another shape is refused naming "
                  "the frame that has it. The frame's view is scaled to it and drawn from the picture file's own "
                  "pixels, not from the copy the holder shows.";
        },
        [](RenderOptions& o, const std::string& v) {
            const auto [width, height] = SizeOf(v);
            if (width <= 0 || height <= 0)
                throw std::invalid_argument("--size must be WIDTHxHEIGHT in pixels, e.g. 1920x1080, not '" + v + "'");
            o.VideoWidth = width;
            o.VideoHeight = height;
            o.SizeArgument = v;
        }},
    {"--fit", "", "",
        [] {
            return "show a picture too large for the holder whole, scaled down to fit "
                + SizeText(HolderShownLimits.WidthCut, HolderShownLimits.HeightCut)
                + ", as the window does with \"缩小大图以显示全图\" checked: use it for a node list made with that "
                  "box checked, so that it pans the same way";
        },
        [](RenderOptions& o, const std::string&) { o.Fit = true; }},
    {"--fps", "", "N",
        [] {
            return "frames per second, " + std::to_string(MinFps) + " to " + std::to_string(MaxFps) + " (default "
                + std::to_string(DefaultFps) + "; a GIF at most " + std::to_string(GifMaxFps)
                + "): a whole number, 23.976, 29.97, 59.94 or a fraction such as 24000/1001, written exactly";
        },
        [](RenderOptions& o, const std::string& v) { o.Fps = FpsOf(v); }},
    {"--crf", "", "N",
        [] {
            return "video quality on x264's constant rate factor scale from " + std::to_string(MinCrf)
                + " (best, largest file) to " + std::to_string(MaxCrf) + "; default " + std::to_string(DefaultCrf)
                + " (the window's 高); " + std::to_string(StandardCrf) + " is its 标准, " + std::to_string(HighestCrf)
                + " its 最高. x265 takes it 5 higher, VP9 and AV1 on their 0-63 scale, ProRes as its profile "
                  "(HQ up to 18, 422 up to 27, LT up to 35, Proxy above); FFV1 is lossless";
        },
        [](RenderOptions& o, const std::string& v) { o.Crf = CrfOf(v); }},
    {"--audio", "", "FILE",
        [] {
            return "music for a video (any audio file FFmpeg reads): AAC in .mp4 and .mkv (FLAC beside FFV1; AAC "
                   "is copied when it is AAC already and no longer than the video), Opus in .webm, PCM in .mov; music "
                   "longer than the video is cut to its length and fades out "
                   "over the last "
                + Seconds(AudioFadeSeconds) + ", shorter music just ends. An unreadable file is refused (status "
                + std::to_string(ExitBadInput) + ") before any frame is drawn";
        },
        [](RenderOptions& o, const std::string& v) {
            if (v.empty())
                throw std::invalid_argument("--audio needs a file name");
            o.Audio = v;
        }},
    {"--codec", "", "NAME",
        [] {
            std::string names;
            for (VideoCodec codec : AllVideoCodecs())
                names += (names.empty() ? "" : ", ") + NameOf(codec);
            return "the video's codec, one of " + names
                + ": h264 (x264, .mp4's and .mkv's default), hevc (x265, tagged hvc1), av1 (SVT-AV1) in .mp4, "
                  ".mkv or .mov (h264, hevc); vp9 (.webm's default) or av1 in .webm; prores (422 HQ, .mov's "
                  "default); ffv1 (lossless) in .mkv";
        },
        [](RenderOptions& o, const std::string& v) { o.Codec = CodecOf(v); }},
    {"--depth", "", "8|10",
        [] {
            return std::string("bits per channel, 8 (default) or 10 for hevc (Main 10), av1, vp9 (profile 2) and "
                               "ffv1; ProRes is always 10-bit");
        },
        [](RenderOptions& o, const std::string& v) { o.Depth = DepthOf(v); }},
    {"--shutter", "", "DEG",
        [] {
            return "motion blur: each frame averages the view along its path while a film camera's shutter of DEG "
                   "degrees (0 to "
                + std::to_string(MaxShutterDegrees)
                + ") would stay open, centred on the frame's time; 180 is film's usual, 360 the smoothest; 0 "
                  "(default) draws sharp frames. A frame takes a drawing per half pixel of travel at its fastest "
                  "point (at least 8 x sqrt(travel)), so a fast pan takes longer; a still view takes one";
        },
        [](RenderOptions& o, const std::string& v) { o.Shutter = ShutterOf(v); }},
    {"--ease", "", "ends|nodes",
        [] {
            return "'ends': the motion starts from rest and comes to rest (at the ends and at each pause) over up "
                   "to "
                + Seconds(LongestEaseMs / 1000)
                + ", its speed rising and falling smoothly; the video grows by that time. 'nodes' also blends each "
                  "change of speed at a node. Without it the video moves exactly as playback in the window";
        },
        [](RenderOptions& o, const std::string& v) { o.Ease = EaseOf(v); }},
    {"--duration", "", "SECONDS",
        [] {
            return "the video lasts this long (to the frame): its time is stretched or shrunk evenly, pauses and "
                   "easing in proportion; at most "
                + RealText(MaxDurationSeconds(), 15)
                + " seconds. Without it the speeds decide. With --propose, the proposed pan's length (default "
                + RealText(TimingRules::DefaultDurationMs / 1000, 15) + " seconds)";
        },
        [](RenderOptions& o, const std::string& v) { o.DurationSeconds = DurationOf(v); }},
    {"--propose", "", "",
        [] {
            return std::string("print a node list proposed for PICTURE, the only file argument, on standard output "
                               "instead of rendering (see above)");
        },
        [](RenderOptions& o, const std::string&) { o.Propose = true; }},
    {"--high", "", "",
        [] {
            return "high step mode: steps of " + RealText(NodeLimits::HighStepLength / TwipsPerPixel, 15)
                + " pixels instead of " + RealText(NodeLimits::NormalStepLength / TwipsPerPixel, 15);
        },
        [](RenderOptions& o, const std::string&) { o.Mode = StepMode::High; }},
    {"--no-clobber", "-n", "",
        [] {
            return "refuse an OUTPUT that exists (exit status " + std::to_string(ExitWriteFailed)
                + ") instead of replacing it";
        },
        [](RenderOptions& o, const std::string&) { o.NoClobber = true; }},
    {"--quiet", "-q", "", [] { return std::string("no progress and no summary; faults are still told on stderr"); },
        [](RenderOptions& o, const std::string&) { o.Quiet = true; }},
    {"--verbose", "", "",
        [] {
            return std::string("also the program's log lines on stderr (QT_LOGGING_RULES chooses them too); "
                               "without it each failure is told once, in the program's own line");
        },
        [](RenderOptions& o, const std::string&) { o.Verbose = true; }},
    {"--help", "-h", "", [] { return std::string("prints this help"); },
        [](RenderOptions& o, const std::string&) { o.Help = true; }},
    {"--version", "-V", "", [] { return std::string("prints the version"); },
        [](RenderOptions& o, const std::string&) { o.Version = true; }},
};

constexpr Argument RenderArguments[] = {
    {"PICTURE", [] { return std::string("a JPEG, PNG, BMP, GIF, HEIC, AVIF, WebP, TIFF or JPEG XL picture"); }},
    {"NODES.txt",
        [] {
            return "the node list, one X,Y,speed[,zoom[,pause]] line per node (twips, as the window writes it), or "
                   "'-' to read it from standard input; the optional zoom magnifies the picture about the frame's "
                   "centre, a factor from "
                + RealText(NodeLimits::MinZoom, 15) + " to " + RealText(NodeLimits::MaxZoom, 15) + " ("
                + RealText(NodeLimits::DefaultZoom, 15)
                + " when left out); the optional pause holds the view at the node for that many milliseconds, "
                + std::to_string(NodeLimits::MinPauseMs) + " to " + std::to_string(NodeLimits::MaxPauseMs) + " ("
                + std::to_string(NodeLimits::DefaultPauseMs) + " when left out)";
        }},
    {"OUTPUT",
        [] {
            return "NAME.mp4 (H.264), NAME.mkv (H.264), NAME.webm (VP9), NAME.mov (ProRes 422 HQ), NAME.gif "
                   "(animated, at most "
                + std::to_string(GifMaxFps) + " fps), or a folder (a path ending in '/' or without a dot) for "
                + PngFrameName(0, 1) + ", " + PngFrameName(1, 2) + ", ...";
        }},
};

} // namespace

std::span<const Option<RenderOptions>> RenderOptionRows()
{
    return RenderOptionTable;
}

RenderOptions ParseRenderOptions(const std::vector<std::string>& args)
{
    RenderOptions options;
    const std::vector<std::string> files = ParseOptions<RenderOptions>(RenderOptionTable, args, options);
    if (options.Help || options.Version)
        return options;
    if (options.Propose) {
        if (files.size() != 1)
            throw std::invalid_argument(
                "--propose expects one PICTURE, got " + std::to_string(files.size()) + " file argument(s)");
        options.Picture = files[0];
        return options;
    }
    if (files.size() != 3)
        throw std::invalid_argument(
            "expected PICTURE NODES.txt OUTPUT, got " + std::to_string(files.size()) + " file argument(s)");
    options.Picture = files[0];
    options.Nodes = files[1];
    options.Output = files[2];
    if (options.Output == "-")
        throw std::invalid_argument("the output cannot be '-': videos are not written to standard output; "
                                    "give a file name (or ./- for a folder of that name)");
    if (options.VideoWidth > 0)
        CheckSize(options, options.SizeArgument);
    return options;
}

double MaxDurationSeconds()
{
    return static_cast<double>(NodeLimits::MaxDurationMs) / 1000;
}

std::string ExistingOutput(const std::string& output)
{
    struct stat info { };
    if (::lstat(output.c_str(), &info) != 0)
        return {};
    if (S_ISDIR(info.st_mode)) {
        // A folder is where frames go; only an earlier sequence would be replaced.
        if (!HoldsPngFrames(output))
            return {};
        return output + " already holds PNG frames; not replaced (--no-clobber)";
    }
    return output + " already exists; not replaced (--no-clobber)";
}

std::string RenderUsage()
{
    return OptionsSynopsis<RenderOptions>(RenderOptionTable, "usage: lumivex-render PICTURE NODES.txt OUTPUT")
        + "\n       lumivex-render --propose PICTURE [--frame WxH] [--fit] [--duration SECONDS]\n\n"
        + "Renders the pan that playback of the node list makes across the picture.\n"
        + Wrapped("With --propose, prints a node list proposed for the picture instead: a view of the whole "
                  "picture, then each group of faces (or, without faces, each salient subject) framed and held, "
                  "the largest last, lasting about --duration ("
                + RealText(TimingRules::DefaultDurationMs / 1000, 15)
                + " seconds by default); a picture where nothing is found gets a slow zoom towards its centre. "
                  "Give the same --frame and --fit to the render:",
            0, 100)
        + "\n  lumivex-render --propose p.jpg --fit | lumivex-render p.jpg - out.mp4 --fit\n"
        + ArgumentsHelp(RenderArguments) + OptionsHelp<RenderOptions>(RenderOptionTable)
        + HelpEntry("--", "ends the options: a file named '-d.png' needs no './'") + "\n"
        + Wrapped("Exit status: " + std::to_string(ExitDone) + " done, " + std::to_string(ExitBadOptions)
                + " bad options (also a --size at which the export would need more than its "
                + Mebibytes(ExportMemoryLimit) + " of memory: the message names a size that works), "
                + std::to_string(ExitBadInput) + " unusable picture, node list or music file, "
                + std::to_string(ExitWriteFailed) + " output not written (with --no-clobber also: it exists), "
                + std::to_string(ExitEndedEarly)
                + " written but ended early by a fault in the node list (as playback in the window ends there), "
                + std::to_string(ExitInterrupted) + " interrupted.",
            0, 100)
        + "\n"
        + Wrapped("By default an existing output file is replaced (never the picture or the node list); PNG "
                  "frames replace an earlier sequence in the folder only once the new one is complete.",
            0, 100)
        + "\n"
        + Wrapped("The node list, from a file or from standard input, is read up to "
                + std::to_string(NodeLimits::MaxListFileBytes) + " bytes (" + std::to_string(NodeLimits::MaxLineCount)
                + " lines of " + std::to_string(NodeLimits::LineBufferBytes) + " bytes).",
            0, 100)
        + "\n";
}

std::string RenderVersion()
{
#ifdef LUMIVEX_VERSION
    return std::string("lumivex-render ") + LUMIVEX_VERSION + "\n";
#else
    return "lumivex-render\n";
#endif
}

} // namespace lumivex
