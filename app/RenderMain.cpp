// lumivex-render: the window's export without a window. Renders the pan of a
// node list across a picture to MP4, GIF or a PNG sequence.

#include "app/NodeListFile.h"
#include "app/ProgressText.h"
#include "app/RenderOptions.h"
#include "base/Failure.h"
#include "export/ExportChoice.h"
#include "export/ExportTexts.h"
#include "export/Exporter.h"
#include "path/LineSource.h"
#include "path/NodeLimits.h"
#include "path/NodeLine.h"
#include "picture/DecodeStop.h"
#include "propose/Proposal.h"
#include "scene/Holder.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <unistd.h>
#include <utility>

namespace {

using namespace lumivex;

// Set by the signal handler, read by the export's threads: a lock-free
// atomic is safe in both.
std::atomic<int> interrupted = 0;
static_assert(std::atomic<int>::is_always_lock_free);

// The signals that end an export as the interrupt key does.
constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void OnInterrupt(int)
{
    interrupted = 1;
}

void Say(const std::string& text)
{
    std::fprintf(stderr, "lumivex-render: %s\n", text.c_str());
}

// A name as a shell would take it back: as it is when it holds only
// printable characters, otherwise in $'...' with escapes, so that a line
// break in a name never splits the line a script reads.
std::string Quoted(const std::string& name)
{
    const bool plain = std::none_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
    if (plain)
        return name;
    std::string quoted = "$'";
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '\n':
            quoted += "\\n";
            break;
        case '\t':
            quoted += "\\t";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\'':
            quoted += "\\'";
            break;
        default:
            if (u < 0x20 || u == 0x7F) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02x", u);
                quoted += escape;
            } else {
                quoted += c;
            }
        }
    }
    return quoted + "'";
}

// A problem told once, in the program's words, with the names it gives
// quoted as the program's other lines quote them.
void Tell(ExportProblem problem)
{
    problem.Path = Quoted(problem.Path);
    if (problem.What == ExportProblem::Kind::OutputIsInput)
        problem.Detail = Quoted(problem.Detail);
    Say(EnglishText(problem));
}

// A field that holds no number reads as 0, as playback reads it; each such
// line is named once, so that a slip of the keyboard is seen. Changes
// nothing of the video nor of the exit status.
void WarnOfFieldsWithoutNumber(const std::vector<std::string>& nodeLines)
{
    constexpr int MostTold = 20;
    const FixedLines lines(nodeLines);
    const std::int32_t count = std::min(lines.LineCount(), std::int32_t {NodeLimits::MaxLineCount});
    int told = 0;
    int untold = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string line = lines.Line(i);
        const std::vector<PanFault::Field> fields = FieldsWithoutNumber(line);
        if (fields.empty())
            continue;
        if (told == MostTold) {
            ++untold;
            continue;
        }
        ++told;
        std::string names;
        for (std::size_t k = 0; k < fields.size(); ++k) {
            names += k == 0 ? "" : k + 1 == fields.size() ? " and " : ", ";
            names += fields[k] == PanFault::Field::X ? "X" : fields[k] == PanFault::Field::Y ? "Y" : "speed";
        }
        const std::string shown = CutUtf8(line, 60) + (line.size() > 60 ? "..." : "");
        const std::string quoted = Quoted(shown);
        Say("line " + std::to_string(i + 1) + ": " + (quoted == shown ? "'" + shown + "'" : quoted)
            + " holds no number; " + names + (fields.size() == 1 ? " reads" : " read") + " as 0");
    }
    if (untold > 0)
        Say("and " + std::to_string(untold) + " more lines whose fields hold no number");
}

int ExitCodeOf(const ExportProblem& problem)
{
    switch (problem.What) {
    case ExportProblem::Kind::NoPicture:
    case ExportProblem::Kind::PictureMissing:
    case ExportProblem::Kind::PictureIsFolder:
    case ExportProblem::Kind::PictureNotAFile:
    case ExportProblem::Kind::PictureUnreadable:
    case ExportProblem::Kind::PictureChanged:
    case ExportProblem::Kind::PictureTooLarge:
    case ExportProblem::Kind::NodeList:
    case ExportProblem::Kind::AudioUnreadable:
        return ExitBadInput;
    case ExportProblem::Kind::UnknownFormat:
    case ExportProblem::Kind::FrameRateTooHigh:
    case ExportProblem::Kind::VideoSize:
    case ExportProblem::Kind::TooLarge:
    case ExportProblem::Kind::OptionOutOfRange:
    case ExportProblem::Kind::CrfNotForFormat:
    case ExportProblem::Kind::AudioNotForFormat:
    case ExportProblem::Kind::CodecNotForFormat:
    case ExportProblem::Kind::DepthNotForCodec:
        return ExitBadOptions;
    case ExportProblem::Kind::Cancelled:
        return ExitInterrupted;
    default:
        return ExitWriteFailed;
    }
}

// Progress on stderr: on a terminal one line rewritten at each percent, with
// the speed and the time left; otherwise (a log) one line every ten percent.
class ProgressLine {
public:
    explicit ProgressLine(bool quiet)
        : quiet_(quiet)
    {
    }
    bool operator()(std::int64_t done, std::int64_t total)
    {
        if (quiet_)
            return interrupted == 0;
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        const int step = terminal_ ? 1 : 10;
        if (done == 0)
            start_ = std::chrono::steady_clock::now();
        if (percent / step != shown_ / step) {
            shown_ = percent;
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
            // "\033[K" clears what a longer line before left at the end.
            std::fprintf(stderr, "%slumivex-render: %s%s%s", terminal_ ? "\r" : "",
                ProgressText(done, total, elapsed.count(), terminal_).c_str(), terminal_ ? "\033[K" : "",
                terminal_ && done < total ? "" : "\n");
            std::fflush(stderr);
        }
        return interrupted == 0;
    }
    // Ends a line left open by an export that stopped.
    void End()
    {
        if (terminal_ && shown_ >= 0 && shown_ < 100)
            std::fputc('\n', stderr);
    }

private:
    bool quiet_ = false;
    bool terminal_ = isatty(STDERR_FILENO) != 0;
    int shown_ = -100;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// --propose: the node list proposed for the picture, loaded as the export
// loads it, on standard output.
int Propose(const RenderOptions& options)
{
    if (auto problem = SettingsProblem(options.Settings)) {
        Tell(*problem);
        return ExitCodeOf(*problem);
    }
    try {
        const PictureHandle copy
            = DecodeHolderPicture(options.Picture, options.Fit ? LargePicture::ShowWhole : LargePicture::ShowPart);
        const FrameSize& frame = FrameSizes[options.Preset];
        const Proposal proposal = ProposePath(*copy, frame.Width, frame.Height,
            options.Settings.DurationSeconds.value_or(TimingRules::DefaultDurationMs / 1000) * 1000);
        std::string text = proposal.Path.Text;
        for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;)
            text.erase(at, 1);
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
        if (!options.Quiet)
            Say(std::to_string(proposal.Found.Faces.size()) + " face(s), "
                + std::to_string(proposal.Found.Subjects.size()) + " subject(s), "
                + std::to_string(proposal.Plan.Views.size()) + " views"
                + (proposal.Plan.Fallback ? " (nothing found: a slow zoom)" : "") + ", "
                + std::to_string(proposal.Path.DurationMs) + " ms");
        return ExitDone;
    } catch (const Failure& failure) {
        Say(Quoted(options.Picture) + ": " + failure.what());
        return failure.Kind() == FailureKind::Stopped ? ExitInterrupted : ExitBadInput;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // A reader that goes away (`lumivex-render ... | true`) does not end the
    // program: a write to it fails, and the exit status stays the export's.
    std::signal(SIGPIPE, SIG_IGN);
    // An interruption stops the work cleanly, without a partial file: from
    // the keyboard, a kill, or the terminal closing. Heard from the start, so
    // that the picture's load is stopped too; a mask inherited from the
    // starting process must not hold it back.
    sigset_t stops;
    sigemptyset(&stops);
    for (const int stop : StopSignals) {
        std::signal(stop, OnInterrupt);
        sigaddset(&stops, stop);
    }
    pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
    // Every long decode on this thread asks between its rows.
    const DecodeStopScope decodeStop([] { return interrupted != 0; });

    // Only pictures are read and drawn: no display and no fonts are needed.
    QCoreApplication app(argc, argv);

    RenderOptions options;
    try {
        options = ParseRenderOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const Failure& failure) {
        if (failure.Kind() != FailureKind::Option)
            throw;
        Say(failure.what());
        std::fputs("Try 'lumivex-render --help'.\n", stderr);
        return ExitBadOptions;
    }
    if (options.Help) {
        std::fputs(RenderUsage().c_str(), stdout);
        return ExitDone;
    }
    if (options.Version) {
        std::fputs(RenderVersion().c_str(), stdout);
        return ExitDone;
    }
    // Each failure is told once, in the program's own line; the log lines
    // that also name it (the program's, and the libraries' such as Qt's
    // colour profile checks) go to stderr only when asked for, by
    // --verbose or by QT_LOGGING_RULES, which overrides this.
    if (!options.Verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("*=false"));

    if (options.Propose)
        return Propose(options);

    // The picture is loaded by the export, as the window loads it.
    ExportRequest request;
    request.PicturePath = options.Picture;
    request.Fit = options.Fit;
    request.Mode = options.Mode;
    request.SetFrameSize(options.Preset);
    const bool nodesFromInput = options.Nodes == StandardInputName;
    request.InputPaths = {options.Picture};
    if (!nodesFromInput)
        request.InputPaths.push_back(options.Nodes);
    request = ApplyChoice(std::move(request), options.Settings);
    if (auto problem = request.Validate()) {
        Tell(*problem);
        return ExitCodeOf(*problem);
    }
    // Asked before the export starts: an output that appears while it runs
    // is replaced, as without the option.
    if (options.NoClobber) {
        if (const std::string existing = ExistingOutput(options.Output); !existing.empty()) {
            Say(existing);
            return ExitWriteFailed;
        }
    }
    ListFileText nodes = ReadNodeListFile(options.Nodes, {true, [] { return interrupted != 0; }});
    if (nodes.Refusal) {
        Say(NodeListFileMessage(*nodes.Refusal, options.Nodes));
        return ExitBadInput;
    }
    request.NodeLines = SplitAtLineBreaks(nodes.Text);
    WarnOfFieldsWithoutNumber(request.NodeLines);
    // Interrupted while standard input was awaited: the list read is partial.
    if (interrupted != 0) {
        Say(EnglishText(ExportProblem {ExportProblem::Kind::Cancelled, options.Output, {}, {}}));
        return ExitInterrupted;
    }

    // Loading a large picture takes a while: say what happens meanwhile.
    if (!options.Quiet)
        Say("loading " + Quoted(options.Picture));
    if (interrupted != 0) {
        Say(EnglishText(ExportProblem {ExportProblem::Kind::Cancelled, options.Output, {}, {}}));
        return ExitInterrupted;
    }
    ProgressLine progress(options.Quiet);
    const ExportOutcome outcome = RunExport(request, std::ref(progress));
    progress.End();
    if (outcome.Problem) {
        Tell(*outcome.Problem);
        return ExitCodeOf(*outcome.Problem);
    }
    // Its failure (no reader) changes nothing of the video written.
    std::printf("%s\n", Quoted(options.Output).c_str());
    std::fflush(stdout);
    if (!options.Quiet)
        Say("wrote " + std::to_string(outcome.Frames) + " frames at " + FrameRateText(outcome.Fps) + " fps to "
            + Quoted(options.Output));
    if (outcome.EndedEarly) {
        // The video is whole, but a list that stops short is most likely a
        // mistake: a script should hear of it.
        Say("the pan ends early, as playback in the window does: " + EnglishText(outcome.EarlyEnd));
        return ExitEndedEarly;
    }
    return ExitDone;
}
