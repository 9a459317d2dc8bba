#pragma once

// The options of an export, one row each, in the manner of FFmpeg's
// AVOption tables: its command-line name, its caption in the export dialog,
// its help, its type, default and range, and the member of ExportSettings it
// sets. lumivex-render's parser and --help, the manual page's check, the
// dialog's widgets and Validate's range checks all read the rows. Adding an
// option is one row here plus the code that uses its value (and its place in
// the dialog's layout).

#include "export/ExportSettings.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lumivex {

// A named value of an option that takes one of a few: "--ease nodes".
struct OptionChoice {
    std::string Name;
    int Value;
};

// The member of ExportSettings a row sets.
using OptionMember = std::variant<int ExportSettings::*, std::optional<int> ExportSettings::*,
    std::optional<double> ExportSettings::*, FrameRate ExportSettings::*, QSize ExportSettings::*,
    std::string ExportSettings::*, std::optional<VideoCodec> ExportSettings::*, Easing ExportSettings::*>;

struct ExportOption {
    // How a value is written on the command line.
    enum class Type {
        Whole, // a whole number in [Min, Max]
        Seconds, // a number of seconds above Min, at most Max
        Rate, // a frame rate (FrameRateOfText) in [Min, Max] frames a second
        Size, // "WxH"
        File, // a file name
        Choice, // one of Choices(), by name
    };
    std::string_view Name; // "--crf"
    std::string_view Value; // the value's name in the help: "DEG"
    // The export dialog's caption of its control, a text of the translation
    // catalogue (context "Lumivex"); nullptr where the dialog has none.
    const char* Caption;
    std::string (*Help)(); // the help's paragraph, each number read from this table
    Type Kind;
    OptionMember Member;
    double Min = 0; // Whole, Seconds, Rate
    double Max = 0;
    double Default = 0;
    // What the command line's refusal says a value must be: "a whole number
    // from 0 to 51" in "--crf must be ..., not 'x'".
    std::string (*Expected)() = nullptr;
    // Validate's refusal of a number out of range (a text of the catalogue,
    // context "Lumivex", with %1 Min, %2 Max and %3 the value); nullptr for
    // an option whose values are all taken or are checked elsewhere.
    const char* OutOfRange = nullptr;
    // Choice: the names taken, in the help's order.
    std::vector<OptionChoice> (*Choices)() = nullptr;
};

// Every row, in the order of the help.
std::span<const ExportOption> ExportOptionRows();
// The row named `name` ("--crf"); the name must be a row's.
const ExportOption& ExportOptionNamed(std::string_view name);

// Sets the row's member from the command line's `text`; a message for the
// user ("--crf must be ..., not 'x'") when the text is no value of the
// row's type. A number out of range is taken: Validate refuses it, in the
// same words for the command line and the dialog.
std::optional<std::string> ReadOption(const ExportOption& row, ExportSettings& settings, const std::string& text);

// The row's number in `settings` when it is one, set and out of range: the
// value as the refusal shows it.
std::optional<std::string> OutOfRangeValue(const ExportOption& row, const ExportSettings& settings);

// A number as the help and the refusals write it: "360", "0.5".
std::string OptionNumberText(double value);

} // namespace lumivex
