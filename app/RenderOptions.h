#pragma once

#include "app/CommandLine.h"
#include "encode/VideoCodec.h"
#include "path/Stepper.h"
#include "render/Easing.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumivex {

// Exit codes of lumivex-render.
constexpr int ExitDone = 0;
constexpr int ExitBadOptions = 2; // wrong command line
constexpr int ExitBadInput = 3; // picture or node list unusable
constexpr int ExitWriteFailed = 4; // output not written: it cannot be, or --no-clobber found one
constexpr int ExitEndedEarly = 5; // written, but the list has a fault that ends the pan early
constexpr int ExitInterrupted = 130;

struct RenderOptions {
    std::string Picture;
    std::string Nodes;
    std::string Output;
    int Preset = 3; // index of the frame size (FrameSizes): 576x432
    FrameRate Fps = 30; // whole, 1001-based (29.97) or any fraction from 1 to 120
    StepMode Mode = StepMode::Normal; // --high: StepMode::High
    bool Help = false;
    bool Version = false;
    bool Quiet = false; // no progress and no closing summary; faults are still told
    bool Verbose = false; // the program's log lines on stderr too (as QT_LOGGING_RULES can ask)
    // The video's size; 0 x 0 for the frame's own.
    int VideoWidth = 0;
    int VideoHeight = 0;
    bool Fit = false; // a picture too large for the holder is shown whole, scaled down
    bool NoClobber = false; // an existing output is refused instead of replaced
    // A video's quality (on x264's CRF scale), checked by the export request; none for its default.
    std::optional<int> Crf;
    std::optional<VideoCodec> Codec; // --codec; none for the format's own
    int Depth = 8; // --depth 8|10
    int Shutter = 0; // --shutter DEG: motion blur, 0 (none) to 360
    std::string Audio; // music for a video; empty for none
    Easing Ease = Easing::Off; // --ease ends|nodes
    std::string SizeArgument; // --size as given, for its messages
    // --duration: the video (or, with --propose, the proposed pan) lasts
    // this many seconds; none for as the speeds make it.
    std::optional<double> DurationSeconds;
    // --propose: print a node list proposed for Picture instead of rendering.
    bool Propose = false;
};

// The longest --duration, in seconds: the longest pan.
double MaxDurationSeconds();

// The option table, for the check of the manual page.
std::span<const Option<RenderOptions>> RenderOptionRows();

// NODES given as "-": the list comes from standard input.
inline constexpr const char* StandardInputName = "-";

// Why --no-clobber refuses `output`, or an empty string when nothing is
// there to replace: a file (or link, even a broken one) of that name, or for
// PNG frames a folder that already holds a sequence.
std::string ExistingOutput(const std::string& output);

// Arguments without the program's name. Throws std::invalid_argument with a
// message for the user, also for a video size the frame cannot have.
RenderOptions ParseRenderOptions(const std::vector<std::string>& args);

std::string RenderUsage();
std::string RenderVersion(); // "lumivex-render 1.2.3" and a line break

} // namespace lumivex
