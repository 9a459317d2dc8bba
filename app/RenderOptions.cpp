#include "app/RenderOptions.h"

#include "frame/Frame.h"

#include <charconv>

namespace lumivex {

namespace {

constexpr int MinFps = 1;
constexpr int MaxFps = 120;

int PresetOf(const std::string& size)
{
    for (int i = 0; i < 4; ++i) {
        std::string caption = FramePresets[i].Caption; // "576X432"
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

} // namespace

RenderOptions ParseRenderOptions(const std::vector<std::string>& args)
{
    RenderOptions options;
    std::vector<std::string> files;
    bool optionsEnded = false;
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
        else if (arg == "--version")
            options.Version = true;
        else if (arg == "--quiet" || arg == "-q")
            options.Quiet = true;
        else if (arg == "--high")
            options.High = true;
        else if (is("--frame"))
            options.Preset = PresetOf(value("--frame"));
        else if (is("--fps"))
            options.Fps = FpsOf(value("--fps"));
        else if (arg.size() > 1 && arg[0] == '-')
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
    return options;
}

std::string RenderUsage()
{
    return "usage: lumivex-render PICTURE NODES.txt OUTPUT [--frame 576x432] [--fps 30] [--high] [--quiet]\n"
           "\n"
           "Renders the pan that playback of the node list makes across the picture.\n"
           "  PICTURE      a JPEG, PNG, BMP or GIF picture\n"
           "  NODES.txt    the node list, one X,Y,speed line per node (twips, as the window writes it)\n"
           "  OUTPUT       NAME.mp4 (H.264), NAME.gif (animated, at most 50 fps), or a folder\n"
           "               (a path ending in '/' or without a dot) for frame-00001.png, frame-00002.png, ...\n"
           "  --frame WxH  frame size: 320x240, 400x300, 576x324 or 576x432 (default)\n"
           "  --fps N      frames per second, 1 to 120 (default 30)\n"
           "  --high       high step mode: steps of three pixels instead of one\n"
           "  --quiet, -q  no progress and no summary; faults are still told on stderr\n"
           "  --           ends the options: a file named '-d.png' needs no './'\n"
           "  --version    prints the version\n"
           "\n"
           "Exit status: 0 done, 2 bad options, 3 unusable picture or node list,\n"
           "4 output not written, 5 written but ended early by a fault in the node list\n"
           "(as playback in the window ends there), 130 interrupted.\n"
           "An existing output file is replaced, never the picture or the node list; PNG frames\n"
           "replace an earlier sequence in the folder only once the new one is complete.\n"
           "The node list is read up to 8421119 bytes (32767 lines of 255 bytes).\n";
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
