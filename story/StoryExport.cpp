#include "story/StoryExport.h"

#include "encode/AudioTrack.h"
#include "export/ExportChoice.h"
#include "export/ExportDrawing.h"
#include "export/ExportRequest.h"
#include "export/ExportTexts.h"
#include "export/Exporter.h"
#include "propose/Proposal.h"
#include "render/ExportLog.h"
#include "render/MotionBlur.h"
#include "story/BeatTracker.h"
#include "story/StoryFile.h"

#include "base/Failure.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace lumivex {

namespace {

// One shot made ready to play: its request (picture, lines, the story's
// settings) and its pan's timeline.
struct PlayedShot {
    ExportRequest Request;
    Timeline Pan;
};

// A shot on screen: its drawing, with the picture's pixels it needs.
struct LiveShot {
    VideoDrawing Drawing;
    FrameBlender Blender;
    std::int64_t First = 0;
};

struct ShotFailure {
    Failure Fault;
    std::size_t Shot;
};

// The request of one shot: the story's settings with the shot's picture and
// lines. The length is the story's to give and the music its own.
ExportRequest ShotRequest(const StoryRequest& story, const Shot& shot)
{
    ExportRequest request;
    request.PicturePath = ShotPicturePath(story.StoryPath, shot);
    request.Fit = story.Fit;
    request.Mode = story.Mode;
    request.Frame = story.Frame;
    request.NodeLines = shot.NodeLines;
    request.InputPaths = story.InputPaths;
    request.InputPaths.push_back(request.PicturePath);
    ExportSettings settings = story.Settings;
    settings.DurationSeconds.reset();
    settings.DurationOfMusic = false;
    settings.AudioPath.clear(); // the story's, checked once
    return ApplyChoice(std::move(request), settings);
}

std::uint8_t Mixed(std::uint8_t a, std::uint8_t b, int weight)
{
    return static_cast<std::uint8_t>((a * (256 - weight) + b * weight + 128) >> 8);
}

} // namespace

void MixFrames(const QImage& from, const QImage& next, double weight, QImage& into)
{
    const int w = static_cast<int>(std::lround(std::clamp(weight, 0.0, 1.0) * 256));
    if (into.size() != from.size() || into.format() != from.format())
        into = QImage(from.size(), from.format());
    const QImage other = next.format() == from.format() ? next : next.convertToFormat(from.format());
    const auto bytes = static_cast<std::size_t>(from.bytesPerLine());
    for (int y = 0; y < from.height(); ++y) {
        const std::uint8_t* a = from.constScanLine(y);
        const std::uint8_t* b = other.constScanLine(y);
        std::uint8_t* out = into.scanLine(y);
        for (std::size_t i = 0; i < bytes; ++i)
            out[i] = Mixed(a[i], b[i], w);
    }
}

void FadeFrame(const QImage& frame, double light, QImage& into)
{
    const int w = static_cast<int>(std::lround(std::clamp(light, 0.0, 1.0) * 256));
    if (into.size() != frame.size() || into.format() != frame.format())
        into = QImage(frame.size(), frame.format());
    const bool opaque = !frame.hasAlphaChannel();
    for (int y = 0; y < frame.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(into.scanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb p = in[x];
            const auto scaled = [w](int c) { return (c * w + 128) >> 8; };
            out[x] = qRgba(scaled(qRed(p)), scaled(qGreen(p)), scaled(qBlue(p)), opaque ? 255 : qAlpha(p));
        }
    }
}

StoryOutcome RunStory(const StoryRequest& story, const StoryProgress& progress)
{
    StoryOutcome outcome;
    outcome.Fps = story.Settings.Fps;
    const std::string& output = story.Settings.OutputPath;
    std::size_t current = 0; // the shot a failure belongs to
    bool ofShot = false;
    try {
        const std::vector<Shot>& shots = story.Tale.Shots;
        if (shots.empty())
            throw FailureOf({ExportProblem::Kind::NoPicture, {}, {}, {}});
        // The first shot's request carries the story's every setting and the
        // music: its check is the story's.
        {
            ExportRequest first = ShotRequest(story, shots.front());
            first.DurationSeconds = story.Settings.DurationSeconds;
            first.DurationOfMusic = story.Settings.DurationOfMusic;
            first.AudioPath = story.Settings.AudioPath;
            ofShot = true;
            if (auto problem = first.Validate()) {
                const bool pictures = problem->What == ExportProblem::Kind::NoPicture
                    || problem->What == ExportProblem::Kind::PictureMissing
                    || problem->What == ExportProblem::Kind::PictureIsFolder;
                ofShot = pictures;
                throw FailureOf(std::move(*problem));
            }
            ofShot = false;
        }
        const OutputFormat format = *ShotRequest(story, shots.front()).FormatOf();

        // Every picture read and every pan played before any frame is drawn.
        std::vector<PlayedShot> played;
        std::vector<double> natural;
        for (current = 0; current < shots.size(); ++current) {
            ofShot = true;
            if (progress && !progress(0, 0, current))
                throw FailureOf({ExportProblem::Kind::Cancelled, output, {}, {}});
            ExportRequest request = ShotRequest(story, shots[current]);
            // A picture missing, a folder, or a file of the output's own name.
            if (auto problem = request.Validate())
                throw FailureOf(std::move(*problem));
            try {
                const PictureHandle copy = LoadExportPicture(request.PicturePath, request.Fit);
                if (shots[current].Propose) {
                    const Proposal proposal = ProposePath(
                        *copy, request.Frame.width(), request.Frame.height(), TimingRules::DefaultDurationMs);
                    request.NodeLines = SplitAtLineBreaks(proposal.Path.Text);
                }
            } catch (const Failure& failure) {
                throw FailureOf(ProblemOf(failure, {output, request.PicturePath, false}));
            }
            Timeline pan = Timeline::Play(PanInputOf(request));
            pan.Ease(request.Ease);
            const double ms = pan.VideoDurationMs();
            natural.push_back(ms > 0 ? ms : StillShotMs);
            played.push_back({std::move(request), std::move(pan)});
        }
        ofShot = false;

        StoryTimingInput timing {natural, story.Tale.Joins, story.Settings.Fps, story.Settings.DurationSeconds
                ? std::optional<double>(*story.Settings.DurationSeconds * 1000)
                : std::nullopt, {}};
        const std::string& music = story.Settings.AudioPath;
        if ((story.OnBeat || story.Settings.DurationOfMusic) && !music.empty()) {
            if (const auto seconds = AudioSeconds(music))
                timing.TotalMs = *seconds * 1000;
        }
        if (story.OnBeat && !music.empty()) {
            try {
                outcome.Beats = BeatsOfMusic(music, [&] { return progress && !progress(0, -1, 0); });
            } catch (const Failure& failure) {
                throw FailureOf({ExportProblem::Kind::AudioUnreadable, music, failure.what(), {}});
            }
            timing.Beats = outcome.Beats;
        }
        outcome.Timing = TimeStory(timing);
        const StoryTiming& times = outcome.Timing;
        for (std::size_t i = 0; i < played.size(); ++i) {
            const double frames = static_cast<double>(times.Shots[i].Frames - 1);
            played[i].Pan.FitDuration(outcome.Fps.Seconds(1) * frames * 1000);
        }

        std::map<std::size_t, LiveShot> live;
        const auto liveShot = [&](std::size_t shot) -> LiveShot& {
            if (auto found = live.find(shot); found != live.end())
                return found->second;
            current = shot;
            ofShot = true;
            PlayedShot& p = played[shot];
            try {
                p.Request.Picture = LoadExportPicture(p.Request.PicturePath, p.Request.Fit);
            } catch (const Failure& failure) {
                throw FailureOf(ProblemOf(failure, {output, p.Request.PicturePath, false}));
            }
            VideoDrawing drawing = PrepareDrawing(p.Request, format, p.Pan);
            p.Request.Picture.reset(); // the drawing holds what it draws from
            ofShot = false;
            LiveShot& made = live.emplace(shot, LiveShot {std::move(drawing), {}, times.Shots[shot].First}).first->second;
            outcome.MostShotsHeld = std::max(outcome.MostShotsHeld, live.size());
            return made;
        };
        const auto frameOf = [&](std::size_t shot, std::int64_t frame) -> const QImage& {
            LiveShot& s = liveShot(shot);
            const auto count = static_cast<std::int64_t>(s.Drawing.Places.size());
            const auto local = static_cast<std::size_t>(std::clamp<std::int64_t>(frame - s.First, 0, count - 1));
            if (!s.Drawing.BlurViews.empty())
                return s.Blender.Blend(s.Drawing.Renderer, s.Drawing.BlurViews[local]);
            return s.Drawing.Renderer.Render(s.Drawing.Places[local]);
        };

        const QSize size = liveShot(0).Drawing.Renderer.Size();
        const VideoFileOptions video {format, played[0].Request.CodecOf(format), story.Settings.Depth,
            story.Settings.Crf.value_or(DefaultCrf), music, times.Frames};
        const auto samples = [&] {
            // The palette from each shot's middle, a dozen shots at most.
            std::vector<QImage> images;
            const std::size_t step = std::max<std::size_t>(1, shots.size() / 12);
            for (std::size_t shot = 0; shot < shots.size(); shot += step) {
                images.push_back(frameOf(shot, times.Shots[shot].First + times.Shots[shot].Frames / 2).copy());
                if (shot > 0)
                    live.erase(shot);
            }
            return images;
        };
        auto writer = OpenFrameWriter(output, format, size, outcome.Fps, video, samples);

        QImage mixed;
        std::size_t shot = 0;
        for (std::int64_t frame = 0; frame < times.Frames; ++frame) {
            while (shot + 1 < shots.size() && frame >= times.Shots[shot].First + times.Shots[shot].Frames) {
                live.erase(shot); // its pixels go before the next's after next are read
                ++shot;
            }
            const bool joining = shot + 1 < shots.size() && frame >= times.Shots[shot + 1].First;
            if (progress && !progress(frame, times.Frames, joining ? shot + 1 : shot))
                throw FailureOf({ExportProblem::Kind::Cancelled, output, {}, {}});
            if (!joining) {
                writer->Write(frameOf(shot, frame));
                continue;
            }
            const Transition join = story.Tale.Joins[shot];
            const std::int64_t overlap = times.Overlaps[shot];
            const double weight = JoinWeight(frame - times.Shots[shot + 1].First, overlap);
            if (join.What == Transition::Kind::Dip) {
                // Down to black over the first half, up from it over the second.
                if (weight < 0.5)
                    FadeFrame(frameOf(shot, frame), 1 - 2 * weight, mixed);
                else
                    FadeFrame(frameOf(shot + 1, frame), 2 * weight - 1, mixed);
            } else {
                const QImage& from = frameOf(shot, frame);
                MixFrames(from, frameOf(shot + 1, frame), weight, mixed);
            }
            writer->Write(mixed);
        }
        writer->Finish();
        if (progress)
            progress(times.Frames, times.Frames, shots.size() - 1);
    } catch (const Failure& failure) {
        StoryProblem problem {ProblemOf(failure, {output, {}, false}), std::nullopt};
        if (ofShot)
            problem.Shot = current;
        outcome.Problem = problem;
        qCInfo(ExportLog) << "story to" << output.c_str() << "ended:" << EnglishText(problem.Problem).c_str();
    } catch (const std::exception& error) {
        outcome.Problem = StoryProblem {ProblemOf(Failure(FailureKind::Memory, error.what()), {output, {}, false}),
            std::nullopt};
        qCWarning(ExportLog) << "story to" << output.c_str() << "failed:" << error.what();
    }
    return outcome;
}

} // namespace lumivex
