/*
 * Builds lumivex-render's command line from one table of option rows: the frame and fit rows, the
 * export's rows wrapped so their refusals become option failures, and the program's own flags.
 * ParseRenderOptions runs that table over the arguments. It then checks the remaining file
 * arguments against the mode the flags chose: help or version, --story-of, --story, --propose or a
 * plain render. RenderUsage writes the help from the same rows and from the constants the rest of
 * the program reads, so each number it prints follows those constants. ExistingOutput tells what
 * --no-clobber refuses.
 */
#include "app/RenderOptions.h"

#include "base/Failure.h"
#include "encode/EncoderMemory.h"
#include "encode/OutputFormat.h"
#include "export/ExportOptions.h"
#include "path/NodeLimits.h"
#include "path/NumericText.h"
#include "propose/PanTiming.h"
#include "scene/Holder.h"
#include "scene/Scene.h"

#include <sys/stat.h>

namespace lumivex {

namespace {

// Shared by the frame sizes and by the holder's cut in the --fit help, so every size in the help
// reads as width, a lowercase x, then height.
std::string SizeText(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

// "576x432": a frame size as the command line takes it.
std::string FrameText(int preset)
{
    // The preset must be a valid index into FrameSizes; it is not checked here.
    return SizeText(FrameSizes[preset].Width, FrameSizes[preset].Height);
}

// "256 MiB", "1 GiB".
std::string Mebibytes(std::int64_t bytes)
{
    // A whole number of GiB is shown in GiB; anything else is rounded up to whole MiB. For
    // example, 1572864 bytes gives (1572864 + 1048575) >> 20 = 2 MiB, so a limit is not
    // understated.
    if (bytes % (std::int64_t {1} << 30) == 0)
        return std::to_string(bytes >> 30) + " GiB";
    return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB";
}

// Maps a --frame value to its index in FrameSizes. Each caption is tried as written, then with its
// X lowered, so "576X432" and "576x432" both find the preset captioned "576X432". Any other text
// throws an Option failure.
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
    // Reached only when no caption matched. The message lists every accepted size, as FrameText
    // writes it, separated by commas.
    std::string sizes;
    for (int i = 0; i < static_cast<int>(std::size(FrameSizes)); ++i)
        sizes += (i == 0 ? "" : ", ") + FrameText(i);
    throw Failure(FailureKind::Option, "--frame must be one of " + sizes + ", not '" + size + "'");
}

// The options of lumivex-render: the program's own rows here, the export's
// from their own table (export/ExportOptions.h), in the order of the help.
// Parsing, the --help text and the manual page's list (checked by
// tests/app/test_option_tables.cpp) all come from them. To add an option of
// the export: a row in export/ExportOptions.cpp. To add one of the program: a
// field in RenderOptions and a row here with its names, the name of its value
// (none for a flag), a help paragraph whose every number is read from the
// table that sets it, and what it sets. Then its entry in
// assets/man/lumivex-render.1's OPTIONS.
const Option<RenderOptions> FrameOption {"--frame", "", "WxH",
    [] {
        // Joins the sizes with ", " and puts " or " before the last, then marks DefaultFrameSize.
        // Three sizes A, B and C, with B the default, give "A, B (default) or C".
        std::string sizes;
        for (std::size_t i = 0; i < std::size(FrameSizes); ++i)
            sizes += std::string(i == 0                       ? ""
                             : i + 1 == std::size(FrameSizes) ? " or "
                                                              : ", ")
                + FrameText(static_cast<int>(i)) + (static_cast<int>(i) == DefaultFrameSize ? " (default)" : "");
        return "frame size: " + sizes;
    },
    [](RenderOptions& o, const std::string& v) { o.Preset = PresetOf(v); }};
const Option<RenderOptions> FitOption {"--fit", "", "",
    [] {
        // The cut size is read from HolderShownLimits, so the help states the limit the holder
        // itself applies.
        return "show a picture too large for the holder whole, scaled down to fit "
            + SizeText(HolderShownLimits.WidthCut, HolderShownLimits.HeightCut)
            + ", as the window does with \"缩小大图以显示全图\" checked: use it for a node list made with that "
              "box checked, so that it pans the same way";
    },
    [](RenderOptions& o, const std::string&) { o.Fit = true; }};
// The program's own rows. Their setters only record flags and paths; ParseRenderOptions checks how
// they combine.
const Option<RenderOptions> ProgramOptions[] = {
    {"--propose", "", "",
        [] {
            return "print a node list proposed for PICTURE, the only file argument, on standard output instead of "
                   "rendering (see above); --duration sets the proposed pan's length (default "
                + RealText(TimingRules::DefaultDurationMs / 1000, 15) + " seconds)";
        },
        [](RenderOptions& o, const std::string&) { o.Propose = true; }},
    {"--story", "", "STORY",
        [] {
            return std::string("render the story file STORY (several pictures, each with its node list or "
                               "'propose', joined by transitions; see STORIES below) into OUTPUT, the only file "
                               "argument; every other option applies to all its shots, --duration to the whole");
        },
        [](RenderOptions& o, const std::string& v) { o.Story = v; }},
    {"--beats", "", "",
        [] {
            return std::string("with --story and --audio: the video lasts as long as the music and each change of "
                               "picture falls on a beat of it (a downbeat where one is heard within a beat)");
        },
        [](RenderOptions& o, const std::string&) { o.OnBeat = true; }},
    {"--story-of", "", "FOLDER",
        [] {
            return std::string("print a story of the pictures in FOLDER (in name order, each shot proposed as "
                               "--propose proposes it, joined by dissolves) on standard output, for editing; "
                               "no file argument. --frame, --fit and --duration (each shot's) apply");
        },
        [](RenderOptions& o, const std::string& v) { o.StoryOf = v; }},
    {"--high", "", "",
        [] {
            // Step lengths are kept in twips; dividing by TwipsPerPixel states them in pixels.
            return "high step mode: steps of " + RealText(NodeLimits::HighStepLength / TwipsPerPixel, 15)
                + " pixels instead of " + RealText(NodeLimits::NormalStepLength / TwipsPerPixel, 15);
        },
        [](RenderOptions& o, const std::string&) { o.Mode = StepMode::High; }},
    {"--no-clobber", "-n", "",
        [] {
            // Reads ExitWriteFailed, so the help matches the status returned when ExistingOutput
            // reports an output, as RenderStory does.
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

// An export's row as an option of the command line.
Option<RenderOptions> CommandLineOption(const ExportOption& row)
{
    // The setter hands the value to the export's own reader, which fills o.Settings. A refusal
    // text becomes an Option failure, so export values fail the same way as the program's own
    // options. The row is captured by reference, so it must outlive the returned option.
    return {row.Name, "", row.Value, row.Help, [&row](RenderOptions& o, const std::string& v) {
                if (auto refusal = ReadOption(row, o.Settings, v))
                    throw Failure(FailureKind::Option, *refusal);
            }};
}

// The frame first, the video's size, the fit; then the export's other
// options and the program's own.
const std::vector<Option<RenderOptions>>& RenderOptionTable()
{
    // Built once, on the first call, and kept for the rest of the run. RenderOptionRows, parsing
    // and the help all read this one vector, so they list the options in the same order.
    static const std::vector<Option<RenderOptions>> table = [] {
        std::vector<Option<RenderOptions>> rows {
            FrameOption, CommandLineOption(ExportOptionNamed("--size")), FitOption};
        for (const ExportOption& row : ExportOptionRows())
            if (row.Name != "--size")
                rows.push_back(CommandLineOption(row));
        // The program's own rows come last, after every export row.
        rows.insert(rows.end(), std::begin(ProgramOptions), std::end(ProgramOptions));
        return rows;
    }();
    return table;
}

// Help for the three file arguments, in the order the synopsis gives them.
constexpr Argument RenderArguments[] = {
    {"PICTURE", [] { return std::string("a JPEG, PNG, BMP, GIF, HEIC, AVIF, WebP, TIFF or JPEG XL picture"); }},
    {"NODES.txt",
        [] {
            // Every range and default here is read from NodeLimits, so the help follows the limits
            // the node reader uses.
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
            // The example frame names come from PngFrameName, so the help shows the names as that
            // function forms them.
            return "NAME.mp4 (H.264), NAME.mkv (H.264), NAME.webm (VP9), NAME.mov (ProRes 422 HQ), NAME.gif "
                   "(animated, at most "
                + std::to_string(GifMaxFps) + " fps), or a folder (a path ending in '/' or without a dot) for "
                + PngFrameName(0, 1) + ", " + PngFrameName(1, 2) + ", ...";
        }},
};

} // namespace

// Exposes the same static table that parsing uses, as a span.
std::span<const Option<RenderOptions>> RenderOptionRows()
{
    return RenderOptionTable();
}

// Runs the checks in a fixed order, and each mode returns before the next is tried. --help and
// --version skip every file check. --story-of wants no file and neither --propose nor --story, and
// --story wants one OUTPUT. --beats is refused outside a story, --propose wants one PICTURE, and
// otherwise the files must be exactly PICTURE NODES.txt OUTPUT.
RenderOptions ParseRenderOptions(const std::vector<std::string>& args)
{
    RenderOptions options;
    // ParseOptions applies each row's setter and returns the remaining file arguments in their
    // order.
    const std::vector<std::string> files = ParseOptions<RenderOptions>(RenderOptionTable(), args, options);
    // Returns before the file count is checked, so --help given with any number of files still
    // prints the help.
    if (options.Help || options.Version)
        return options;
    if (!options.StoryOf.empty()) {
        if (!files.empty() || options.Propose || !options.Story.empty())
            throw Failure(FailureKind::Option, "--story-of takes no file argument and goes with neither --propose nor --story");
        return options;
    }
    if (!options.Story.empty()) {
        if (files.size() != 1 || options.Propose)
            throw Failure(FailureKind::Option,
                "--story expects one OUTPUT, got " + std::to_string(files.size()) + " file argument(s)");
        // A story sets only Output; Picture and Nodes stay empty.
        options.Output = files[0];
        // Refused because a video is not written to standard output.
        if (options.Output == "-")
            throw Failure(FailureKind::Option, "the output cannot be '-': videos are not written to standard output");
        // Copied into Settings, so the export takes the path it writes to from this same value.
        options.Settings.OutputPath = options.Output;
        return options;
    }
    // Reached only without --story, so --beats given alone or with --propose is refused here.
    if (options.OnBeat)
        throw Failure(FailureKind::Option, "--beats goes with --story");
    if (options.Propose) {
        if (files.size() != 1)
            throw Failure(FailureKind::Option, 
                "--propose expects one PICTURE, got " + std::to_string(files.size()) + " file argument(s)");
        options.Picture = files[0];
        return options;
    }
    // For example, "p.jpg - out.mp4" gives Picture p.jpg, Nodes "-" (standard input,
    // StandardInputName) and Output out.mp4. Only the output is refused as "-".
    if (files.size() != 3)
        throw Failure(FailureKind::Option, 
            "expected PICTURE NODES.txt OUTPUT, got " + std::to_string(files.size()) + " file argument(s)");
    options.Picture = files[0];
    options.Nodes = files[1];
    options.Output = files[2];
    // The message suggests ./- because that names a folder called "-" without being the refused
    // bare "-".
    if (options.Output == "-")
        throw Failure(FailureKind::Option, "the output cannot be '-': videos are not written to standard output; "
                                    "give a file name (or ./- for a folder of that name)");
    options.Settings.OutputPath = options.Output;
    return options;
}

std::string ExistingOutput(const std::string& output)
{
    // lstat does not follow links, so a link, even a broken one, counts as an existing output. Any
    // failure of lstat, such as a missing path, gives an empty string: nothing to refuse.
    struct stat info { };
    if (::lstat(output.c_str(), &info) != 0)
        return {};
    if (S_ISDIR(info.st_mode)) {
        // A folder is where frames go; only an earlier sequence would be replaced.
        if (!HoldsPngFrames(output))
            return {};
        return output + " already holds PNG frames; not replaced (--no-clobber)";
    }
    // Any entry that is not a folder, whether a file or a link, is refused.
    return output + " already exists; not replaced (--no-clobber)";
}

std::string RenderUsage()
{
    // The help is composed from the option table and the limits' constants, so it follows what
    // parsing and the export accept. One synopsis line per mode follows the table's own synopsis.
    return OptionsSynopsis<RenderOptions>(RenderOptionTable(), "usage: lumivex-render PICTURE NODES.txt OUTPUT")
        + "\n       lumivex-render --propose PICTURE [--frame WxH] [--fit] [--duration SECONDS]"
        + "\n       lumivex-render --story STORY [--audio MUSIC [--beats]] [options] OUTPUT"
        + "\n       lumivex-render --story-of FOLDER [--frame WxH] [--fit] [--duration SECONDS]\n\n"
        + "Renders the pan that playback of the node list makes across the picture.\n"
        + Wrapped("With --propose, prints a node list proposed for the picture instead: a view of the whole "
                  "picture, then each group of faces (or, without faces, each salient subject) framed and held, "
                  "the largest last, lasting about --duration ("
                + RealText(TimingRules::DefaultDurationMs / 1000, 15)
                + " seconds by default); a picture where nothing is found gets a slow zoom towards its centre. "
                  "Give the same --frame and --fit to the render:",
            0, 100)
        + "\n  lumivex-render --propose p.jpg --fit | lumivex-render p.jpg - out.mp4 --fit\n"
        + ArgumentsHelp(RenderArguments) + OptionsHelp<RenderOptions>(RenderOptionTable())
        + "\nSTORIES\n"
        + Wrapped("A story file is UTF-8 text: 'picture PATH' starts a shot (PATH relative to the story's folder), "
                  "its node lines follow as the window writes them, or 'propose' for the proposed path; "
                  "'transition dissolve MS', 'transition dip MS' (through black) or 'transition cut' between two "
                  "shots sets their join (default: a dissolve of 500 ms); '#' starts a comment. A shot whose pan "
                  "takes no time is held 3 seconds; 'music PATH' and 'beats' stand for --audio and --beats. Any other line is "
                  "refused with its number.",
            2, 100)
        + "\n  lumivex-render --story-of photos/ --fit > trip.story\n"
          "  lumivex-render --story trip.story --fit --audio song.mp3 --beats trip.mp4\n\n"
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

// When the build defines LUMIVEX_VERSION, it follows the program's name; otherwise only the name
// is printed.
std::string RenderVersion()
{
#ifdef LUMIVEX_VERSION
    return std::string("lumivex-render ") + LUMIVEX_VERSION + "\n";
#else
    return "lumivex-render\n";
#endif
}

} // namespace lumivex
