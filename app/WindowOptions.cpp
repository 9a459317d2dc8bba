#include "app/WindowOptions.h"

#include <algorithm>
#include <array>
#include <string_view>

#ifndef LUMIVEX_VERSION
#error "LUMIVEX_VERSION must be defined by the build"
#endif

namespace lumivex {

namespace {

// Options that Qt's application object takes out of the command line.
constexpr std::array<std::string_view, 14> QtOptionsWithValue {"platform", "platformpluginpath", "platformtheme",
    "plugin", "qwindowgeometry", "qwindowtitle", "qwindowicon", "display", "geometry", "title", "style", "stylesheet",
    "session", "name"};
constexpr std::array<std::string_view, 5> QtFlags {"reverse", "widgetcount", "nograb", "dograb", "sync"};

template <std::size_t N> bool OneOf(std::string_view name, const std::array<std::string_view, N>& names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

WindowOptions ParseWindowOptions(const std::vector<std::string>& args)
{
    WindowOptions options;
    std::vector<std::string> files;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options.Help = true;
            continue;
        }
        // -V as lumivex-render has it; -v as earlier versions had it.
        if (arg == "--version" || arg == "-V" || arg == "-v") {
            options.Version = true;
            continue;
        }
        // Qt reads its options with one dash or two, and "-style=NAME" too.
        std::string_view name(arg);
        name.remove_prefix(name.starts_with("--") ? 2 : 1);
        const bool joined = name.find('=') != std::string_view::npos;
        name = name.substr(0, name.find('='));
        if (OneOf(name, QtOptionsWithValue)) {
            if (!joined && ++i >= args.size())
                throw std::invalid_argument(arg + " needs a value");
            continue;
        }
        if (OneOf(name, QtFlags) && !joined)
            continue;
        throw std::invalid_argument("unknown option " + arg);
    }
    if (files.size() > 1)
        throw std::invalid_argument("expected at most one PICTURE, got " + std::to_string(files.size()));
    if (!files.empty())
        options.Picture = files.front();
    return options;
}

std::string WindowUsage()
{
    return "usage: lumivex [PICTURE]\n"
           "\n"
           "Opens the window that pans a picture inside a frame along a path of nodes.\n"
           "  PICTURE        a JPEG, PNG, BMP, GIF, HEIC, AVIF, WebP, TIFF or JPEG XL\n"
           "                 picture to load at start, as if it had been picked in the\n"
           "                 file list\n"
           "  -h, --help     show this help and exit\n"
           "  -V, --version  show the version and exit\n"
           "Qt's own options (-platform NAME, -style NAME, ...) are understood too.\n"
           "\n"
           "Exit status: 0 after the window closes, 2 on a wrong command line or\n"
           "when no display can be reached.\n"
           "The video export without a window is lumivex-render (see lumivex-render --help).\n";
}

std::string WindowVersion()
{
    return std::string("lumivex ") + LUMIVEX_VERSION + "\n";
}

} // namespace lumivex
