#pragma once

// The machinery both programs' option tables share: one table per program
// (app/RenderOptions.cpp, app/WindowOptions.cpp) says every option once, and
// the parsing, the --help text and the check of the manual page
// (tests/app/test_option_tables.cpp) all read it.
//
// Arguments stay bytes (std::string) from argv to the options: a file name
// is never decoded, so any name the system takes is taken.

#include "base/Failure.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumivex {

// One option: its names, the name of its value (empty for a flag), its help
// paragraph and what it sets. The help is a function so that every number in
// it is read from the limits' own tables when it is shown. An export's
// options come from their own rows (export/ExportOptions.h), wrapped.
template <class Options> struct Option {
    std::string_view Long; // "--frame"
    std::string_view Short; // "-n", or empty
    std::string_view Value; // "WxH" in the help; empty for a flag
    std::function<std::string()> Help;
    // Sets the option; `value` is empty for a flag. Throws
    // a Failure of kind Option with a message for the user on a value it refuses.
    std::function<void(Options& options, const std::string& value)> Set;
    std::string_view FormerShort = {}; // still taken, no longer shown
};

// A file argument as the help names it.
struct Argument {
    std::string_view Name; // "PICTURE"
    std::string (*Help)();
};

// An argument the table does not know, with the next arguments: returns how
// many of those it took as its value, or throws a Failure of kind Option.
using UnknownOption = std::function<std::size_t(const std::string& arg, std::span<const std::string> next)>;

// Throws "unknown option ARG".
std::size_t RefuseUnknown(const std::string& arg, std::span<const std::string> next);

// "--name value" and "--name=value" for an option with a value, "--name" or
// its short name for a flag; "--" ends the options, and "-" or any argument
// that does not start with '-' is a file. Returns the files in order.
template <class Options>
std::vector<std::string> ParseOptions(std::span<const Option<Options>> table, const std::vector<std::string>& args,
    Options& options, const UnknownOption& unknown = RefuseUnknown)
{
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true; // every argument after it is a file, even one that starts with '-'
            continue;
        }
        const Option<Options>* found = nullptr;
        std::string value;
        for (const auto& option : table) {
            const bool named = arg == option.Long || (!option.Short.empty() && arg == option.Short)
                || (!option.FormerShort.empty() && arg == option.FormerShort);
            if (named) {
                found = &option;
                if (!option.Value.empty()) {
                    if (i + 1 >= args.size())
                        throw Failure(FailureKind::Option, std::string(option.Long) + " needs a value");
                    value = args[++i];
                }
                break;
            }
            if (!option.Value.empty() && arg.size() > option.Long.size() && arg.starts_with(option.Long)
                && arg[option.Long.size()] == '=') {
                found = &option;
                value = arg.substr(option.Long.size() + 1);
                break;
            }
        }
        if (found)
            found->Set(options, value);
        else
            i += unknown(arg, std::span<const std::string>(args).subspan(i + 1));
    }
    return files;
}

// The help's list: each argument and option on its own lines, its paragraph
// wrapped beside its names.
std::string ArgumentsHelp(std::span<const Argument> arguments);
template <class Options> std::string OptionsHelp(std::span<const Option<Options>> table);

// `usage` ("usage: lumivex-render PICTURE ...") followed by "[--frame WxH]
// [--fit] ...", its further lines indented to stand under "PICTURE".
template <class Options> std::string OptionsSynopsis(std::span<const Option<Options>> table, const std::string& usage);

// The names an option is shown with: "-n, --no-clobber", "--size WxH".
std::string OptionNames(std::string_view longName, std::string_view shortName, std::string_view value);

// One entry of the help: `names` indented, `paragraph` wrapped beside them
// (below them when they are too long).
std::string HelpEntry(const std::string& names, const std::string& paragraph);

// `text` wrapped at spaces to lines of at most `width` characters after
// `indent` spaces, the first line without its indent.
std::string Wrapped(const std::string& text, std::size_t indent, std::size_t width);
// The same for units that must not be split (an option with its value),
// the first starting at `column`.
std::string WrappedUnits(
    const std::vector<std::string>& units, std::size_t column, std::size_t indent, std::size_t width);

template <class Options> std::string OptionsHelp(std::span<const Option<Options>> table)
{
    std::string help;
    for (const auto& option : table)
        help += HelpEntry(OptionNames(option.Long, option.Short, option.Value), option.Help());
    return help;
}

template <class Options> std::string OptionsSynopsis(std::span<const Option<Options>> table, const std::string& usage)
{
    std::vector<std::string> units;
    for (const auto& option : table) {
        // Help and version stand alone; the usage line is about a run.
        if (option.Long == "--help" || option.Long == "--version")
            continue;
        const std::string names = option.Short.empty() ? std::string(option.Long) : std::string(option.Short);
        std::string unit = "[";
        unit.append(names);
        if (!option.Value.empty())
            unit.append(" ").append(option.Value);
        units.push_back(unit.append("]"));
    }
    const std::size_t indent = usage.find(' ', usage.find(' ') + 1) + 1;
    return usage + " " + WrappedUnits(units, usage.size() + 1, indent, 100);
}

} // namespace lumivex
