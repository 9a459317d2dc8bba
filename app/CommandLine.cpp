/*
 * Lays out the help text that the option tables share. OptionNames builds an option's shown names,
 * and HelpEntry indents them by two spaces and starts the paragraph at column 17. Wrapped splits
 * the paragraph at spaces into lines of at most 100 columns and hands the words to WrappedUnits,
 * which also wraps the synopsis's bracketed units. Widths are counted by Columns in UTF-8
 * characters, not bytes.
 */
#include "app/CommandLine.h"

namespace lumivex {

namespace {

// Where a paragraph starts beside the names, and the width of a help line.
constexpr std::size_t ParagraphColumn = 17;
constexpr std::size_t HelpWidth = 100;

// Characters, not bytes: a translated paragraph may hold other scripts.
std::size_t Columns(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

} // namespace

std::size_t RefuseUnknown(const std::string& arg, std::span<const std::string>)
{
    // The following arguments are ignored, and the throw ends ParseOptions at the first unknown
    // option.
    throw Failure(FailureKind::Option, "unknown option " + arg);
}

std::string OptionNames(std::string_view longName, std::string_view shortName, std::string_view value)
{
    std::string names;
    if (!shortName.empty())
        names.append(shortName).append(", ");
    names.append(longName);
    if (!value.empty())
        names.append(" ").append(value);
    return names;
}

std::string WrappedUnits(
    const std::vector<std::string>& units, std::size_t column, std::size_t indent, std::size_t width)
{
    std::string out;
    bool lineStarted = false;
    for (const std::string& unit : units) {
        const std::size_t wide = Columns(unit);
        // A unit moves to a new line only when the current line already holds one, so a first unit
        // wider than the width stays on the first line. Example: at column 95, a 6-character unit
        // needs 95+1+6=102 > 100, so it starts a new line at the indent.
        if (lineStarted && column + 1 + wide > width) {
            out.append("\n").append(indent, ' ');
            column = indent;
        } else if (lineStarted) {
            out += ' ';
            ++column;
        }
        out += unit;
        column += wide;
        lineStarted = true;
    }
    return out;
}

std::string Wrapped(const std::string& text, std::size_t indent, std::size_t width)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        // Every single space splits, so two spaces in a row give an empty word, which WrappedUnits
        // still separates with a space.
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        words.emplace_back(text, start, end - start);
        start = end + 1;
    }
    return WrappedUnits(words, indent, indent, width);
}

std::string HelpEntry(const std::string& names, const std::string& paragraph)
{
    std::string entry = "  ";
    entry.append(names);
    const std::size_t used = 2 + Columns(names);
    // Names of up to 13 columns leave at least one space before column 17. "-n, --no-clobber" is
    // 16 columns, so used is 18 and its paragraph starts on the next line under column 17.
    if (used + 1 < ParagraphColumn)
        entry += std::string(ParagraphColumn - used, ' ');
    else
        entry.append("\n").append(ParagraphColumn, ' ');
    return entry.append(Wrapped(paragraph, ParagraphColumn, HelpWidth)).append("\n");
}

std::string ArgumentsHelp(std::span<const Argument> arguments)
{
    std::string help;
    for (const auto& argument : arguments)
        help += HelpEntry(std::string(argument.Name), argument.Help());
    return help;
}

} // namespace lumivex
