/*
 * Runs lumivex-render's two story modes. RenderStory reads a story file through the node list file
 * reader, parses it, and merges its music and beats with the command line's. It then refuses an
 * existing output under --no-clobber, hands a StoryRequest to RunStory, and reports progress,
 * failures and a summary. PrintFolderStory gathers a folder's pictures in name order, proposes a
 * path for each, joins the shots with default transitions and prints the story text. Both check
 * Interrupted between steps.
 */
#include "app/StoryCommand.h"

#include "app/NodeListFile.h"
#include "app/RenderConsole.h"
#include "base/Failure.h"
#include "export/ExportRequest.h"
#include "export/ExportTexts.h"
#include "propose/Proposal.h"
#include "scene/Holder.h"
#include "story/StoryExport.h"
#include "story/StoryFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace lumivex {

namespace {

// The picture kinds a folder's story takes, by their names' endings.
bool LooksLikePicture(const std::filesystem::path& path)
{
    // The ending is lowercased first, so "photo.JPG" matches ".jpg". The cast to unsigned char
    // keeps std::tolower defined for bytes above 127.
    std::string ending = path.extension().string();
    std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return std::tolower(c); });
    static const char* const Endings[] = {".jpg", ".jpeg", ".png", ".bmp", ".gif", ".heic", ".heif", ".avif", ".webp",
        ".tif", ".tiff", ".jxl"};
    return std::any_of(std::begin(Endings), std::end(Endings), [&](const char* e) { return ending == e; });
}

// Shots are counted from one for the reader: index 0 of 3 shots gives "shot 1/3 ", then the
// picture's quoted file name without its folders.
std::string ShotName(const StoryRequest& request, std::size_t shot)
{
    const std::size_t count = request.Tale.Shots.size();
    return "shot " + std::to_string(shot + 1) + "/" + std::to_string(count) + " "
        + Quoted(std::filesystem::path(request.Tale.Shots[shot].PicturePath).filename().string());
}

} // namespace

int RenderStory(const RenderOptions& given)
{
    // A copy, because the story's music and beats are merged into the audio path and OnBeat below.
    RenderOptions options = given;
    // The story file is read with the node list's reader; the callback lets the reading stop once
    // Interrupted is set.
    ListFileText text = ReadNodeListFile(options.Story, {true, [] { return Interrupted != 0; }});
    if (text.Refusal) {
        Say(NodeListFileMessage(*text.Refusal, options.Story));
        return ExitBadInput;
    }
    // An interruption during the reading is reported as a cancelled export of the output.
    if (Interrupted != 0) {
        Say(EnglishText(ExportProblem {ExportProblem::Kind::Cancelled, options.Output, {}, {}}));
        return ExitInterrupted;
    }
    StoryReading reading = ReadStory(text.Text);
    if (reading.Refusal) {
        // A refusal with a positive Line names that line after the story's name; a refusal of the
        // whole file gets no line number.
        Say(Quoted(options.Story) + (reading.Refusal->Line > 0 ? " line " + std::to_string(reading.Refusal->Line) : "")
            + ": " + reading.Refusal->Reason);
        return ExitBadInput;
    }
    // The story's own music and beats, unless the command line gives its own.
    if (options.Settings.AudioPath.empty() && !reading.Read.Music.empty())
        options.Settings.AudioPath = StoryFilePath(options.Story, reading.Read.Music);
    // Beats are on if either the command line or the story asks for them.
    options.OnBeat = options.OnBeat || reading.Read.OnBeat;
    // Checked after the merge, so a music line in the story satisfies the need for music.
    if (options.OnBeat && options.Settings.AudioPath.empty()) {
        Say("--beats needs the music: give --audio MUSIC");
        return ExitBadOptions;
    }
    // Checked before any picture is read, so a refused output costs no rendering.
    if (options.NoClobber) {
        if (const std::string existing = ExistingOutput(options.Output); !existing.empty()) {
            Say(existing);
            return ExitWriteFailed;
        }
    }
    StoryRequest request;
    request.Tale = std::move(reading.Read);
    request.StoryPath = options.Story;
    request.Settings = options.Settings;
    // Every shot is framed at the width and height of the chosen preset.
    request.Frame = QSize(FrameSizes[options.Preset].Width, FrameSizes[options.Preset].Height);
    request.Fit = options.Fit;
    request.Mode = options.Mode;
    request.OnBeat = options.OnBeat;
    request.InputPaths = {options.Story};
    if (!options.Settings.AudioPath.empty())
        request.InputPaths.push_back(options.Settings.AudioPath);
    // Each shot's node lines get the same field warnings as a single node list.
    for (const Shot& shot : request.Tale.Shots)
        WarnOfFieldsWithoutNumber(shot.NodeLines);

    ProgressLine progress(options.Quiet);
    bool listening = false;
    // The callback's total tells the phase. A positive total is frame progress for the progress
    // line, zero announces the reading of a shot, and a negative total means beat analysis,
    // announced once through the listening flag. Returning false stops the run; outside frame
    // progress, that happens only once Interrupted is set.
    const StoryOutcome outcome = RunStory(request, [&](std::int64_t done, std::int64_t total, std::size_t shot) {
        if (total > 0)
            return progress(done, total, ShotName(request, shot));
        if (!options.Quiet && total == 0)
            Say("reading " + ShotName(request, shot)); // each picture read before any frame is drawn
        if (!options.Quiet && total < 0 && !listening)
            Say("listening for the beats of " + Quoted(options.Settings.AudioPath));
        listening = listening || total < 0;
        return Interrupted == 0;
    });
    progress.End();
    if (outcome.Problem) {
        const auto& shot = outcome.Problem->Shot;
        // A problem tied to a shot is prefixed with the story's name and the line where that shot
        // starts.
        Tell(outcome.Problem->Problem,
            shot ? Quoted(options.Story) + " line " + std::to_string(request.Tale.Shots[*shot].Line) + ": " : "");
        return ExitCodeOf(outcome.Problem->Problem);
    }
    // The output's quoted name is printed to standard output and flushed at once, even with
    // --quiet.
    std::printf("%s\n", Quoted(options.Output).c_str());
    std::fflush(stdout);
    if (!options.Quiet) {
        const StoryTiming& timing = outcome.Timing;
        std::string summary = "wrote " + std::to_string(timing.Frames) + " frames of "
            + std::to_string(request.Tale.Shots.size()) + " shots at " + FrameRateText(outcome.Fps) + " fps to "
            + Quoted(options.Output);
        // With beats, the summary tells how many picture changes (one per overlap) fell on a beat,
        // and how many beats were heard.
        if (options.OnBeat)
            summary += "; " + std::to_string(timing.ChangesOnBeat) + " of " + std::to_string(timing.Overlaps.size())
                + " changes of picture on a beat (" + std::to_string(outcome.Beats.size()) + " beats heard)";
        Say(summary);
        if (timing.ShortenedJoins > 0)
            Say(std::to_string(timing.ShortenedJoins)
                + " transition(s) shortened: a join lasts at most half the shorter shot it joins");
    }
    return ExitDone;
}

int PrintFolderStory(const RenderOptions& options)
{
    namespace fs = std::filesystem;
    // The error_code overloads keep the listing from throwing. The loop stops at the first error,
    // including one from is_regular_file, and that error is told below.
    std::error_code error;
    std::vector<fs::path> pictures;
    for (fs::directory_iterator entry(options.StoryOf, error), end; !error && entry != end; entry.increment(error))
        if (entry->is_regular_file(error) && LooksLikePicture(entry->path()))
            pictures.push_back(entry->path());
    if (error) {
        Say("cannot read the folder " + Quoted(options.StoryOf) + ": " + error.message());
        return ExitBadInput;
    }
    // All paths share the folder, so sorting them gives name order.
    std::sort(pictures.begin(), pictures.end());
    if (pictures.empty()) {
        Say(Quoted(options.StoryOf) + " holds no picture (JPEG, PNG, BMP, GIF, HEIC, AVIF, WebP, TIFF or JPEG XL)");
        return ExitBadInput;
    }
    const FrameSize& frame = FrameSizes[options.Preset];
    // DurationSeconds, or the default, sets each shot's length in milliseconds: for example, 8
    // seconds gives 8000 ms per proposal.
    const double ms = options.Settings.DurationSeconds.value_or(TimingRules::DefaultDurationMs / 1000) * 1000;
    Story story;
    for (const fs::path& picture : pictures) {
        if (Interrupted != 0) {
            Say("interrupted: no story printed");
            return ExitInterrupted;
        }
        const std::string name = picture.string();
        // A story is line based, so a path holding CR or LF could not be written on its picture
        // line.
        if (name.find_first_of("\r\n") != std::string::npos) {
            Say("skipped " + Quoted(name) + ": a story line cannot hold a line break");
            continue;
        }
        try {
            // --fit chooses whether a large picture is decoded whole or in part, as the render
            // decodes it, so the proposed path fits the same view.
            const PictureHandle copy
                = DecodeHolderPicture(name, options.Fit ? LargePicture::ShowWhole : LargePicture::ShowPart);
            const Proposal proposal = ProposePath(*copy, frame.Width, frame.Height, ms);
            Shot shot;
            shot.PicturePath = name;
            // The proposal's empty lines are dropped; the rest become the shot's node lines.
            for (std::string& line : SplitAtLineBreaks(proposal.Path.Text))
                if (!line.empty())
                    shot.NodeLines.push_back(std::move(line));
            // A join goes only between shots, so n shots get n-1 default transitions.
            if (!story.Shots.empty())
                story.Joins.push_back(Transition {});
            story.Shots.push_back(std::move(shot));
            if (!options.Quiet)
                Say("proposed " + Quoted(name));
        } catch (const Failure& failure) {
            // A Stopped failure means the interruption reached the decoding or the proposal. Any
            // other failure skips only that picture.
            if (failure.Kind() == FailureKind::Stopped) {
                Say("interrupted: no story printed");
                return ExitInterrupted;
            }
            Say("skipped " + Quoted(name) + ": " + failure.what());
        }
    }
    if (story.Shots.empty()) {
        Say("no picture of " + Quoted(options.StoryOf) + " could be read");
        return ExitBadInput;
    }
    // Nothing is printed until every picture has been tried, so an interruption leaves standard
    // output empty. The first line starts with '#', which the story reader takes as a comment.
    std::fputs(("# a story of " + options.StoryOf + ": edit it, then lumivex-render --story FILE OUTPUT\n").c_str(),
        stdout);
    std::fputs(StoryText(story).c_str(), stdout);
    std::fflush(stdout);
    return ExitDone;
}

} // namespace lumivex
