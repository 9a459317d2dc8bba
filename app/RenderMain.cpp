// lumivex-render: the window's export without a window. Renders the pan of a
// node list across a picture to MP4, GIF or a PNG sequence.

#include "app/RenderOptions.h"
#include "export/ExportTexts.h"
#include "export/Exporter.h"
#include "export/FileJob.h"
#include "resources/Resources.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <pthread.h>
#include <sstream>
#include <unistd.h>

namespace {

using namespace lumivex;

volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int)
{
    interrupted = 1;
}

void Say(const std::string& text)
{
    std::fprintf(stderr, "lumivex-render: %s\n", text.c_str());
}

bool ReadFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return !in.bad();
}

int ExitCodeOf(const ExportProblem& problem)
{
    switch (problem.What) {
    case ExportProblem::Kind::NoPicture:
    case ExportProblem::Kind::PictureMissing:
    case ExportProblem::Kind::PictureUnreadable:
    case ExportProblem::Kind::NodeList:
        return ExitBadInput;
    case ExportProblem::Kind::UnknownFormat:
        return ExitBadOptions;
    case ExportProblem::Kind::Cancelled:
        return ExitInterrupted;
    default:
        return ExitWriteFailed;
    }
}

// Progress on stderr: on a terminal one line rewritten at each percent,
// otherwise (a log) one line every ten percent.
class ProgressLine {
public:
    bool operator()(std::int64_t done, std::int64_t total)
    {
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        const int step = terminal_ ? 1 : 10;
        if (percent / step != shown_ / step) {
            shown_ = percent;
            std::fprintf(stderr, "%slumivex-render: frame %lld of %lld (%d%%)%s", terminal_ ? "\r" : "",
                static_cast<long long>(done), static_cast<long long>(total), percent,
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
    bool terminal_ = isatty(STDERR_FILENO) != 0;
    int shown_ = -100;
};

} // namespace

int main(int argc, char* argv[])
{
    // Only pictures are read and drawn: no display and no fonts are needed.
    QCoreApplication app(argc, argv);

    RenderOptions options;
    try {
        options = ParseRenderOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& error) {
        Say(error.what());
        std::fputs("Try 'lumivex-render --help'.\n", stderr);
        return ExitBadOptions;
    }
    if (options.Help) {
        std::fputs(RenderUsage().c_str(), stdout);
        return ExitDone;
    }

    const auto format = FormatOfPath(options.Output);
    if (!format) {
        Say(EnglishText(ExportProblem {ExportProblem::Kind::UnknownFormat, options.Output, {}, {}}));
        return ExitBadOptions;
    }
    std::string nodeText;
    if (!ReadFile(options.Nodes, nodeText)) {
        Say("cannot read the node list " + options.Nodes);
        return ExitBadInput;
    }

    ExportJob job;
    try {
        job = JobForFiles(options.Picture, nodeText, options.Preset, options.High);
    } catch (const ExportFailure& failure) {
        Say(EnglishText(failure.Problem()));
        return ExitCodeOf(failure.Problem());
    }
    job.Title = TitleImage();
    job.Fps = options.Fps;
    job.Format = *format;
    job.OutputPath = options.Output;

    // An interruption stops the export cleanly, without a partial file; a
    // mask inherited from the starting process must not hold it back.
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
    ProgressLine progress;
    const ExportOutcome outcome = RunExport(job, std::ref(progress));
    progress.End();
    if (outcome.Problem) {
        Say(EnglishText(*outcome.Problem));
        return ExitCodeOf(*outcome.Problem);
    }
    std::printf("%s\n", options.Output.c_str());
    Say("wrote " + std::to_string(outcome.Frames) + " frames at " + std::to_string(outcome.Fps) + " fps to "
        + options.Output);
    if (outcome.EndedEarly) {
        // The video is whole, but a list that stops short is most likely a
        // mistake: a script should hear of it.
        Say("the pan ends early, as playback in the window does: " + EnglishText(outcome.EarlyEnd));
        return ExitEndedEarly;
    }
    return ExitDone;
}
