#include "app/RenderOptions.h"

#include "export/OutputFormat.h"
#include "export/VideoQuality.h"
#include "export/VideoSize.h"
#include "path/NodeLimits.h"
#include "path/NumericText.h"
#include "scene/Scene.h"

#include <charconv>
#include <cmath>
#include <sys/stat.h>

namespace lumivex {

namespace {

constexpr int MinFps = 1;
constexpr int MaxFps = 120;

int PresetOf(const std::string& size)
{
    for (int i = 0; i < 4; ++i) {
        std::string caption = FrameSizes[i].Caption; // "576X432"
        if (size == caption)
            return i;
        caption[caption.find('X')] = 'x';
        if (size == caption)
            return i;
    }
    throw std::invalid_argument("--frame must be one of 320x240, 400x300, 576x324, 576x432, not '" + size + "'");
}

int FpsOf(const std::string& text)
{
    int fps = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fps);
    if (error != std::errc() || end != text.data() + text.size() || fps < MinFps || fps > MaxFps)
        throw std::invalid_argument("--fps must be a whole number from 1 to 120, not '" + text + "'");
    return fps;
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

int CrfOf(const std::string& text)
{
    int crf = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), crf);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("--crf must be a whole number from " + std::to_string(MinCrf) + " to "
            + std::to_string(MaxCrf) + ", not '" + text + "'");
    return crf;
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

std::string SizeText(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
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
    const bool mp4 = format == OutputFormat::Mp4;
    const QSize size(options.VideoWidth, options.VideoHeight);
    const std::string frameText = SizeText(frame.width(), frame.height());
    switch (CheckVideoSize(frame, size, format.value_or(OutputFormat::Mp4))) {
    case VideoSizeFault::None:
        return;
    case VideoSizeFault::Width:
        throw std::invalid_argument("--size must be " + std::to_string(MinVideoWidth) + " to "
            + std::to_string(MaxVideoWidth) + " pixels wide, not '" + text + "'");
    case VideoSizeFault::Shape:
        throw std::invalid_argument("--size " + text + " does not have the shape of the " + frameText
            + " frame; at that width use " + SizeText(size.width(), ShapedHeight(frame, size.width(), mp4)));
    case VideoSizeFault::OddSide: {
        const QSize even = NearestVideoSize(frame, size, OutputFormat::Mp4);
        throw std::invalid_argument("--size " + text + ": an MP4 video needs even sides; use "
            + SizeText(even.width(), even.height()) + " (or a .gif or PNG frames at " + text + ")");
    }
    }
}

} // namespace

RenderOptions ParseRenderOptions(const std::vector<std::string>& args)
{
    RenderOptions options;
    std::vector<std::string> files;
    bool optionsEnded = false;
    std::string sizeText;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded) {
            files.push_back(arg);
            continue;
        }
        // "--name value" or "--name=value".
        const auto value = [&](const std::string& name) {
            if (arg.size() > name.size() && arg.compare(0, name.size() + 1, name + "=") == 0)
                return arg.substr(name.size() + 1);
            if (i + 1 >= args.size())
                throw std::invalid_argument(name + " needs a value");
            return args[++i];
        };
        const auto is = [&](const std::string& name) { return arg == name || arg.rfind(name + "=", 0) == 0; };
        if (arg == "--")
            optionsEnded = true; // every argument after it is a file, even one that starts with '-'
        else if (arg == "--help" || arg == "-h")
            options.Help = true;
        else if (arg == "--version" || arg == "-V")
            options.Version = true;
        else if (arg == "--no-clobber" || arg == "-n")
            options.NoClobber = true;
        else if (arg == "--quiet" || arg == "-q")
            options.Quiet = true;
        else if (arg == "--verbose")
            options.Verbose = true;
        else if (arg == "--high")
            options.High = true;
        else if (is("--frame"))
            options.Preset = PresetOf(value("--frame"));
        else if (is("--fps"))
            options.Fps = FpsOf(value("--fps"));
        else if (is("--crf"))
            options.Crf = CrfOf(value("--crf"));
        else if (is("--ease"))
            options.Ease = EaseOf(value("--ease"));
        else if (is("--audio")) {
            options.Audio = value("--audio");
            if (options.Audio.empty())
                throw std::invalid_argument("--audio needs a file name");
        } else if (arg == "--fit")
            options.Fit = true;
        else if (is("--size")) {
            sizeText = value("--size");
            const auto [width, height] = SizeOf(sizeText);
            if (width <= 0 || height <= 0)
                throw std::invalid_argument(
                    "--size must be WIDTHxHEIGHT in pixels, e.g. 1920x1080, not '" + sizeText + "'");
            options.VideoWidth = width;
            options.VideoHeight = height;
        } else if (arg.size() > 1 && arg[0] == '-')
            throw std::invalid_argument("unknown option " + arg);
        else
            files.push_back(arg);
    }
    if (options.Help || options.Version)
        return options;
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
        CheckSize(options, sizeText);
    return options;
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
    return "usage: lumivex-render PICTURE NODES.txt OUTPUT [--frame 576x432] [--size WxH] [--fit] [--fps 30]\n"
           "                     [--crf 18] [--audio FILE] [--ease ends|nodes] [--high] [--no-clobber] [--quiet] [--verbose]\n"
           "\n"
           "Renders the pan that playback of the node list makes across the picture.\n"
           "  PICTURE      a JPEG, PNG, BMP or GIF picture\n"
           "  NODES.txt    the node list, one X,Y,speed[,zoom[,pause]] line per node (twips, as the\n"
           "               window writes it), or '-' to read it from standard input;\n"
           "               the optional zoom magnifies the picture about the frame's centre, a factor from\n"
           "               "
        + RealText(NodeLimits::MinZoom, 15) + " to " + RealText(NodeLimits::MaxZoom, 15)
        + " (1 when left out);\n"
           "               the optional pause holds the view at the node for that many milliseconds,\n"
           "               0 to "
        + std::to_string(NodeLimits::MaxPauseMs)
        + " (0 when left out)\n"
           "  OUTPUT       NAME.mp4 (H.264), NAME.gif (animated, at most 50 fps), or a folder\n"
           "               (a path ending in '/' or without a dot) for frame-00001.png, frame-00002.png, ...\n"
           "  --frame WxH  frame size: 320x240, 400x300, 576x324 or 576x432 (default)\n"
           "  --size WxH   video size (default: the frame's own). Offered with the frame's shape:\n"
           "               1280x720, 1920x1080, 3840x2160 for 576x324; 960x720, 1440x1080, 2880x2160\n"
           "               for the others; any size of the frame's shape 16 to 7680 pixels wide is\n"
           "               taken (even sides for MP4). The frame's view is scaled to it and drawn from\n"
           "               the picture file's own pixels, not from the copy the holder shows.\n"
           "  --fit        show a picture too large for the holder whole, scaled down to fit 1238x1194,\n"
           "               as the window does with \"缩小大图以显示全图\" checked: use it for a node list\n"
           "               made with that box checked, so that it pans the same way\n"
           "  --fps N      frames per second, 1 to 120 (default 30)\n"
           "  --crf N      MP4 quality, x264's constant rate factor from 0 (best, largest file) to 51;\n"
           "               default 18 (the window's 高); 23 is its 标准, 14 its 最高\n"
           "  --audio FILE music for an MP4 (any audio file FFmpeg reads), as AAC (copied when it is\n"
           "               AAC already and no longer than the video); music longer than the video is\n"
           "               cut to its length and fades out over the last second, shorter music just\n"
           "               ends. An unreadable file is refused (status 3) before any frame is drawn\n"
           "  --ease ends  the motion starts from rest and comes to rest (at the ends and at each pause)\n"
           "               over up to a second, its speed rising and falling smoothly; the video\n"
           "               grows by that second. --ease nodes also blends each change of speed at\n"
           "               a node. Without it the video moves exactly as playback in the window\n"
           "  --high       high step mode: steps of three pixels instead of one\n"
           "  -n, --no-clobber\n"
           "               refuse an OUTPUT that exists (exit status 4) instead of replacing it\n"
           "  --quiet, -q  no progress and no summary; faults are still told on stderr\n"
           "  --verbose    also the program's log lines on stderr (QT_LOGGING_RULES chooses them too)\n"
           "  --           ends the options: a file named '-d.png' needs no './'\n"
           "  -h, --help   prints this help\n"
           "  -V, --version\n"
           "               prints the version\n"
           "\n"
           "Exit status: 0 done, 2 bad options (also a --size at which the export would need\n"
           "more than its 1 GiB of memory: the message names a size that works),\n"
           "3 unusable picture, node list or music file,\n"
           "4 output not written (with --no-clobber also: it exists),\n"
           "5 written but ended early by a fault in the node list\n"
           "(as playback in the window ends there), 130 interrupted.\n"
           "By default an existing output file is replaced (never the picture or the node list); PNG frames\n"
           "replace an earlier sequence in the folder only once the new one is complete.\n"
           "The node list, from a file or from standard input, is read up to "
        + std::to_string(NodeLimits::MaxListFileBytes) + " bytes (" + std::to_string(NodeLimits::MaxLineCount)
        + " lines of " + std::to_string(NodeLimits::LineBufferBytes) + " bytes).\n";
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
