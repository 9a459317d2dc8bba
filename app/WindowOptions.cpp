#include "app/WindowOptions.h"

#include "base/Failure.h"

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

// An option Qt's application object reads, with one dash or two, and
// "-style=NAME" too: passed over here. Any other is refused.
std::size_t QtOption(const std::string& arg, std::span<const std::string> next)
{
    std::string_view name(arg);
    name.remove_prefix(name.starts_with("--") ? 2 : 1);
    const bool joined = name.find('=') != std::string_view::npos;
    name = name.substr(0, name.find('='));
    if (OneOf(name, QtOptionsWithValue)) {
        if (joined)
            return 0;
        if (next.empty())
            throw Failure(FailureKind::Option, arg + " needs a value");
        return 1;
    }
    if (OneOf(name, QtFlags) && !joined)
        return 0;
    return RefuseUnknown(arg, next);
}

// The options of lumivex, one row each: parsing, the --help text and the
// manual page's list (checked by tests/app/test_option_tables.cpp) come from
// here. To add an option: a field in WindowOptions, a row here (names, the
// name of its value or none for a flag, help, what it sets), and its entry in
// assets/man/lumivex.1's OPTIONS.
const Option<WindowOptions> WindowOptionTable[] = {
    {"--help", "-h", "", [] { return std::string("show this help and exit"); },
        [](WindowOptions& o, const std::string&) { o.Help = true; }},
    // -V as lumivex-render has it; -v as earlier versions had it.
    {"--story", "", "FILE",
        [] {
            return std::string("open the story window with the story file FILE (several pictures in one video; "
                               "see lumivex-render --help)");
        },
        [](WindowOptions& o, const std::string& v) { o.Story = v; }},
    {"--version", "-V", "", [] { return std::string("show the version and exit"); },
        [](WindowOptions& o, const std::string&) { o.Version = true; }, "-v"},
};

constexpr Argument WindowArguments[] = {
    {"PICTURE",
        [] {
            return std::string(
                "a JPEG, PNG, BMP, GIF, HEIC, AVIF, WebP, TIFF or JPEG XL picture to load at start, as if it had been picked in the file list");
        }},
};

} // namespace

std::span<const Option<WindowOptions>> WindowOptionRows()
{
    return WindowOptionTable;
}

WindowOptions ParseWindowOptions(const std::vector<std::string>& args)
{
    WindowOptions options;
    const std::vector<std::string> files = ParseOptions<WindowOptions>(WindowOptionTable, args, options, QtOption);
    if (files.size() > 1)
        throw Failure(FailureKind::Option, "expected at most one PICTURE, got " + std::to_string(files.size()));
    if (!files.empty())
        options.Picture = files.front();
    return options;
}

std::string WindowUsage()
{
    return "usage: lumivex [PICTURE]\n"
           "       lumivex --story FILE [PICTURE]\n"
           "\n"
           "Opens the window that pans a picture inside a frame along a path of nodes.\n"
        + ArgumentsHelp(WindowArguments) + OptionsHelp<WindowOptions>(WindowOptionTable)
        + "Qt's own options (-platform NAME, -style NAME, ...) are understood too.\n\n"
        + Wrapped("Exit status: " + std::to_string(ExitWindowClosed) + " after the window closes, "
                + std::to_string(ExitWindowBadStart) + " on a wrong command line or when no display can be reached.",
            0, 100)
        + "\nThe video export without a window is lumivex-render (see lumivex-render --help).\n";
}

std::string WindowVersion()
{
    return std::string("lumivex ") + LUMIVEX_VERSION + "\n";
}

} // namespace lumivex
