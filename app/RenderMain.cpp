// lumivex-render: the window's export without a window. Renders the pan of a
// node list across a picture to MP4, GIF or a PNG sequence.

#include "app/NodeListFile.h"
#include "app/RenderConsole.h"
#include "app/RenderOptions.h"
#include "app/StoryCommand.h"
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

// The signals that end an export as the interrupt key does.
constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void OnInterrupt(int)
{
    Interrupted = 1;
}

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
    const DecodeStopScope decodeStop([] { return Interrupted != 0; });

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
    if (!options.StoryOf.empty())
        return PrintFolderStory(options);
    if (!options.Story.empty())
        return RenderStory(options);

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
    ListFileText nodes = ReadNodeListFile(options.Nodes, {true, [] { return Interrupted != 0; }});
    if (nodes.Refusal) {
        Say(NodeListFileMessage(*nodes.Refusal, options.Nodes));
        return ExitBadInput;
    }
    request.NodeLines = SplitAtLineBreaks(nodes.Text);
    WarnOfFieldsWithoutNumber(request.NodeLines);
    // Interrupted while standard input was awaited: the list read is partial.
    if (Interrupted != 0) {
        Say(EnglishText(ExportProblem {ExportProblem::Kind::Cancelled, options.Output, {}, {}}));
        return ExitInterrupted;
    }

    // Loading a large picture takes a while: say what happens meanwhile.
    if (!options.Quiet)
        Say("loading " + Quoted(options.Picture));
    if (Interrupted != 0) {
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
