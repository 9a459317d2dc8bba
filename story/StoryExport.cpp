/*
 * Prepares a StoryPlayer, opens a frame writer with the story's settings and the first shot's
 * codec, then draws and writes every frame in order while reporting progress. Any failure,
 * including a cancel, is caught and returned in the outcome with the shot it arose in. Timing and
 * beats are filled only once Prepare returns, while the most shots held is read either way.
 */
#include "story/StoryExport.h"

#include "export/ExportTexts.h"
#include "export/Exporter.h"
#include "render/ExportLog.h"

#include "base/Failure.h"

#include <algorithm>

namespace lumivex {

StoryOutcome RunStory(const StoryRequest& story, const StoryProgress& progress)
{
    StoryOutcome outcome;
    outcome.Fps = story.Settings.Fps;
    const std::string& output = story.Settings.OutputPath;
    StoryPlayer player(story);
    try {
        player.Prepare(progress);
        const StoryTiming& timing = player.Timing();
        outcome.Timing = timing;
        outcome.Beats = player.Beats();
        const OutputFormat format = player.Format();
        const VideoFileOptions video {format, ShotRequest(story, story.Tale.Shots.front()).CodecOf(format),
            story.Settings.Depth, story.Settings.Crf.value_or(DefaultCrf), story.Settings.AudioPath, timing.Frames};
        const auto samples = [&] {
            // The palette from the middle of a dozen shots at most.
            std::vector<QImage> images;
            const std::size_t count = timing.Shots.size();
            // The step is a twelfth of the shots, at least one: 24 shots give shots 0, 2, …, 22.
            for (std::size_t shot = 0; shot < count; shot += std::max<std::size_t>(1, count / 12))
                images.push_back(player.Frame(timing.Shots[shot].First + timing.Shots[shot].Frames / 2).copy());
            return images;
        };
        auto writer = OpenFrameWriter(output, format, player.Size(), outcome.Fps, video, samples);
        for (std::int64_t frame = 0; frame < timing.Frames; ++frame) {
            // A false answer from progress is thrown as a cancel so that the same catch ends the
            // story.
            if (progress && !progress(frame, timing.Frames, player.ShotAt(frame)))
                throw FailureOf({ExportProblem::Kind::Cancelled, output, {}, {}});
            writer->Write(player.Frame(frame));
        }
        writer->Finish();
        // A last report at the end, naming the last shot.
        if (progress)
            progress(timing.Frames, timing.Frames, timing.Shots.size() - 1);
    } catch (const Failure& failure) {
        outcome.Problem = StoryProblem {ProblemOf(failure, {output, {}, false}), player.ShotOfFailure()};
        // A stop is the user's, not a shot's.
        if (outcome.Problem->Problem.What == ExportProblem::Kind::Cancelled)
            outcome.Problem->Shot.reset();
        // Failures of the export are logged as information; other exceptions as warnings.
        qCInfo(ExportLog) << "story to" << output.c_str() << "ended:" << EnglishText(outcome.Problem->Problem).c_str();
    } catch (const std::exception& error) {
        // Out of memory and the like: the story ends, the program goes on.
        outcome.Problem = StoryProblem {ProblemOf(Failure(FailureKind::Memory, error.what()), {output, {}, false}),
            player.ShotOfFailure()};
        qCWarning(ExportLog) << "story to" << output.c_str() << "failed:" << error.what();
    }
    // Read after a failure as well.
    outcome.MostShotsHeld = player.MostShotsHeld();
    return outcome;
}

} // namespace lumivex
