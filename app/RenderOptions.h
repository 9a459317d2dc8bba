#pragma once

#include "app/CommandLine.h"
#include "export/ExitStatus.h"
#include "export/ExportSettings.h"
#include "path/Stepper.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumivex {

struct RenderOptions {
    std::string Picture;
    std::string Nodes;
    std::string Output;
    int Preset = 3; // index of the frame size (FrameSizes): 576x432
    StepMode Mode = StepMode::Normal; // --high: StepMode::High
    bool Help = false;
    bool Version = false;
    bool Quiet = false; // no progress and no closing summary; faults are still told
    bool Verbose = false; // the program's log lines on stderr too (as QT_LOGGING_RULES can ask)
    bool Fit = false; // a picture too large for the holder is shown whole, scaled down
    bool NoClobber = false; // an existing output is refused instead of replaced
    // What the export's option rows set (export/ExportOptions.h): the video's
    // size, rate, codec, depth, quality, music, easing, length and motion
    // blur, checked by the export request's Validate. With --propose, its
    // DurationSeconds is the proposed pan's length.
    ExportSettings Settings;
    // --propose: print a node list proposed for Picture instead of rendering.
    bool Propose = false;
    // --story STORY: render the story file's shots into Output instead.
    std::string Story;
    // --beats: a story's changes of picture on the music's beats.
    bool OnBeat = false;
    // --story-of FOLDER: print a story of the folder's pictures, each proposed.
    std::string StoryOf;
};

// The option table, for the check of the manual page.
std::span<const Option<RenderOptions>> RenderOptionRows();

// NODES given as "-": the list comes from standard input.
inline constexpr const char* StandardInputName = "-";

// Why --no-clobber refuses `output`, or an empty string when nothing is
// there to replace: a file (or link, even a broken one) of that name, or for
// PNG frames a folder that already holds a sequence.
std::string ExistingOutput(const std::string& output);

// Arguments without the program's name. Throws a Failure of kind Option with a
// message for the user for an argument of no value of its option's type;
// what the values ask of the export is the request's Validate to check.
RenderOptions ParseRenderOptions(const std::vector<std::string>& args);

std::string RenderUsage();
std::string RenderVersion(); // "lumivex-render 1.2.3" and a line break

} // namespace lumivex
