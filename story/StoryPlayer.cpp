/*
 * Prepares and draws a story's frames. Prepare checks the request, then reads each shot's picture
 * once to get its node lines (proposing them where asked) and its pan, times the whole story, and
 * stretches each pan to its shot's frames. It keeps no pixels. Frame then finds the one or two
 * shots a frame shows and makes them live through LiveShot, which reads the picture again and
 * keeps a drawing. Frame drops every other live shot first, and at a join it mixes or fades the
 * two shots into mixed_. Any failure while a single shot is being worked on leaves that shot's
 * index in failingShot_.
 */
#include "story/StoryPlayer.h"

#include "encode/AudioTrack.h"
#include "export/ExportChoice.h"
#include "export/ExportDrawing.h"
#include "export/Exporter.h"
#include "path/LineSource.h"
#include "propose/Proposal.h"
#include "render/MotionBlur.h"
#include "story/BeatTracker.h"
#include "story/StoryFile.h"

#include "base/Failure.h"

#include <algorithm>
#include <cmath>

namespace lumivex {

// One shot made ready to play: its request (picture, lines, the story's
// settings) and its pan's timeline.
struct StoryPlayer::Played {
    ExportRequest Request;
    Timeline Pan;
};

// A shot on screen: its drawing, with the picture's pixels it needs.
struct StoryPlayer::Live {
    VideoDrawing Drawing;
    FrameBlender Blender;
};

namespace {

// Blends one byte on a 0 to 256 scale, rounded: with a 0, b 255 and weight 128, (0 + 32640 + 128)
// >> 8 gives 128.
std::uint8_t Mixed(std::uint8_t a, std::uint8_t b, int weight)
{
    return static_cast<std::uint8_t>((a * (256 - weight) + b * weight + 128) >> 8);
}

// Runs `step`, telling a failure as the picture's of `request`.
template <typename Step> auto OfPicture(const ExportRequest& request, Step&& step)
{
    // Only Failure is caught. It is thrown again with the problem tied to this request's output
    // and picture.
    try {
        return step();
    } catch (const Failure& failure) {
        throw FailureOf(ProblemOf(failure, {request.OutputPath, request.PicturePath, false}));
    }
}

} // namespace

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
    // Each shot's length and the music are cleared, so a shot's own check never looks at the
    // music. The story's timing gives each shot its length, and Prepare checks the music once
    // through the first shot.
    ExportSettings settings = story.Settings;
    settings.DurationSeconds.reset();
    settings.DurationOfMusic = false;
    settings.AudioPath.clear(); // the story's, checked once
    return ApplyChoice(std::move(request), settings);
}

StoryPlayer::StoryPlayer(StoryRequest request)
    : request_(std::move(request))
{
}

StoryPlayer::~StoryPlayer() = default;

void StoryPlayer::Prepare(const StoryProgress& progress)
{
    const std::vector<Shot>& shots = request_.Tale.Shots;
    const std::string& output = request_.Settings.OutputPath;
    // All earlier state is dropped, so Prepare can run again on the same player.
    failingShot_.reset();
    played_.clear();
    live_.clear();
    if (shots.empty())
        throw FailureOf({ExportProblem::Kind::NoPicture, {}, {}, {}});
    // The first shot's request carries the story's every setting and the
    // music: its check is the story's.
    ExportRequest first = ShotRequest(request_, shots.front());
    format_ = first.FormatOf().value_or(OutputFormat::Mp4);
    first.DurationSeconds = request_.Settings.DurationSeconds;
    first.DurationOfMusic = request_.Settings.DurationOfMusic;
    first.AudioPath = request_.Settings.AudioPath;
    // The first shot's request now carries the story's duration and music. For this check only, a
    // picture problem is blamed on shot 0, while any other problem belongs to the whole story.
    if (auto problem = first.Validate()) {
        const auto what = problem->What;
        if (what == ExportProblem::Kind::NoPicture || what == ExportProblem::Kind::PictureMissing
            || what == ExportProblem::Kind::PictureIsFolder)
            failingShot_ = 0;
        throw FailureOf(std::move(*problem));
    }

    // Every picture read and every pan played before any frame is drawn.
    std::vector<double> natural;
    for (std::size_t shot = 0; shot < shots.size(); ++shot) {
        // Set before any step that can throw, so ShotOfFailure names this shot. It is reset only
        // after the loop ends without a throw.
        failingShot_ = shot;
        if (progress && !progress(0, 0, shot))
            throw FailureOf({ExportProblem::Kind::Cancelled, output, {}, {}});
        ExportRequest request = ShotRequest(request_, shots[shot]);
        // A picture missing, a folder, or the output's own name.
        if (auto problem = request.Validate())
            throw FailureOf(std::move(*problem));
        // The picture is local to this pass of the loop, so its pixels go at the end of each pass.
        const PictureHandle copy
            = OfPicture(request, [&] { return LoadExportPicture(request.PicturePath, request.Fit); });
        if (shots[shot].Propose) {
            const Proposal proposal = OfPicture(request, [&] {
                return ProposePath(*copy, request.Frame.width(), request.Frame.height(), TimingRules::DefaultDurationMs);
            });
            request.NodeLines = SplitAtLineBreaks(proposal.Path.Text);
        }
        Timeline pan = Timeline::Play(PanInputOf(request));
        pan.Ease(request.Ease);
        const double ms = pan.VideoDurationMs();
        // A pan that takes no time, such as a single node, is held for StillShotMs instead.
        natural.push_back(ms > 0 ? ms : StillShotMs);
        played_.push_back(std::make_unique<Played>(Played {std::move(request), std::move(pan)}));
    }
    failingShot_.reset();

    StoryTimingInput timing {natural, request_.Tale.Joins, request_.Settings.Fps, std::nullopt, {}};
    if (request_.Settings.DurationSeconds)
        timing.TotalMs = *request_.Settings.DurationSeconds * 1000;
    const std::string& music = request_.Settings.AudioPath;
    // The music's length overrides a duration that was asked for, but only when the music can be
    // measured.
    if ((request_.OnBeat || request_.Settings.DurationOfMusic) && !music.empty())
        if (const auto seconds = AudioSeconds(music))
            timing.TotalMs = *seconds * 1000;
    if (request_.OnBeat && !music.empty()) {
        try {
            beats_ = BeatsOfMusic(music, [&] { return progress && !progress(0, -1, 0); });
        } catch (const Failure& failure) {
            throw FailureOf({ExportProblem::Kind::AudioUnreadable, music, failure.what(), {}});
        }
        timing.Beats = beats_;
    }
    timing_ = TimeStory(timing);
    for (std::size_t shot = 0; shot < played_.size(); ++shot) {
        const auto frames = static_cast<double>(timing_.Shots[shot].Frames - 1);
        // The pan spans Frames - 1 steps of one frame each, so its last place falls on the shot's
        // last frame. At 30 fps, 91 frames give 90 steps, or 3000 ms.
        played_[shot]->Pan.FitDuration(request_.Settings.Fps.Seconds(1) * frames * 1000);
    }
}

std::size_t StoryPlayer::ShotAt(std::int64_t frame) const
{
    std::size_t shot = 0;
    // Takes the last shot whose First has been reached. Inside an overlap that is the later shot.
    while (shot + 1 < timing_.Shots.size() && frame >= timing_.Shots[shot + 1].First)
        ++shot;
    return shot;
}

const std::vector<std::string>& StoryPlayer::LinesOf(std::size_t shot) const
{
    return played_.at(shot)->Request.NodeLines;
}

StoryPlayer::Live& StoryPlayer::LiveShot(std::size_t shot)
{
    if (auto found = live_.find(shot); found != live_.end())
        return *found->second;
    failingShot_ = shot;
    Played& p = *played_.at(shot);
    // The picture is read again here, because Prepare kept no pixels.
    p.Request.Picture = OfPicture(p.Request, [&] { return LoadExportPicture(p.Request.PicturePath, p.Request.Fit); });
    VideoDrawing drawing = PrepareDrawing(p.Request, format_, p.Pan);
    p.Request.Picture.reset(); // the drawing holds what it draws from
    failingShot_.reset();
    Live& made = *live_.emplace(shot, std::make_unique<Live>(Live {std::move(drawing), {}})).first->second;
    // Records the most shots held at once. Frame keeps this to two, or one outside a join.
    mostHeld_ = std::max(mostHeld_, live_.size());
    return made;
}

QSize StoryPlayer::Size()
{
    // Any live shot's size is used; only when none is live is shot 0 read to get one.
    if (!live_.empty())
        return live_.begin()->second->Drawing.Renderer.Size();
    return LiveShot(0).Drawing.Renderer.Size();
}

const QImage& StoryPlayer::ShotFrame(std::size_t shot, std::int64_t frame)
{
    Live& s = LiveShot(shot);
    const auto count = static_cast<std::int64_t>(s.Drawing.Places.size());
    // The frame is clamped to the shot's own range, so asking past either end gives its first or
    // last place.
    const auto local = static_cast<std::size_t>(std::clamp<std::int64_t>(frame - timing_.Shots[shot].First, 0, count - 1));
    if (!s.Drawing.BlurViews.empty())
        return s.Blender.Blend(s.Drawing.Renderer, s.Drawing.BlurViews[local]);
    return s.Drawing.Renderer.Render(s.Drawing.Places[local]);
}

const QImage& StoryPlayer::Frame(std::int64_t frame)
{
    frame = std::clamp<std::int64_t>(frame, 0, std::max<std::int64_t>(0, timing_.Frames - 1));
    const std::size_t later = ShotAt(frame);
    // A frame is in a join while it is still inside the earlier shot. A cut has no overlap, so a
    // cut never counts as a join.
    const bool joining = later > 0 && frame < timing_.Shots[later - 1].First + timing_.Shots[later - 1].Frames;
    const std::size_t shot = joining ? later - 1 : later;
    // The pixels of every other shot go before a new one is read.
    for (auto it = live_.begin(); it != live_.end();)
        it = it->first == shot || it->first == later ? std::next(it) : live_.erase(it);
    if (!joining)
        return ShotFrame(shot, frame);
    const Transition join = request_.Tale.Joins[shot];
    // The weight counts from the later shot's first frame. With an overlap of 9, its third frame
    // has a weight of 3/10.
    const double weight = JoinWeight(frame - timing_.Shots[later].First, timing_.Overlaps[shot]);
    if (join.What == Transition::Kind::Dip) {
        // Down to black over the first half, up from it over the second.
        if (weight < 0.5)
            FadeFrame(ShotFrame(shot, frame), 1 - 2 * weight, mixed_);
        else
            FadeFrame(ShotFrame(later, frame), 2 * weight - 1, mixed_);
    } else {
        // The two calls draw from different live shots, so from still refers to the earlier shot's
        // image when the later one is drawn.
        const QImage& from = ShotFrame(shot, frame);
        MixFrames(from, ShotFrame(later, frame), weight, mixed_);
    }
    return mixed_;
}

void MixFrames(const QImage& from, const QImage& next, double weight, QImage& into)
{
    const int w = static_cast<int>(std::lround(std::clamp(weight, 0.0, 1.0) * 256));
    // The output image is rebuilt only when its size or format changes, so frames drawn one after
    // another reuse it. Both frames must be the same size.
    if (into.size() != from.size() || into.format() != from.format())
        into = QImage(from.size(), from.format());
    const QImage other = next.format() == from.format() ? next : next.convertToFormat(from.format());
    const auto bytes = static_cast<std::size_t>(from.bytesPerLine());
    for (int y = 0; y < from.height(); ++y) {
        const std::uint8_t* a = from.constScanLine(y);
        const std::uint8_t* b = other.constScanLine(y);
        std::uint8_t* out = into.scanLine(y);
        // Every byte of each scan line is mixed, line padding included. This works for any format
        // the two frames share.
        for (std::size_t i = 0; i < bytes; ++i)
            out[i] = Mixed(a[i], b[i], w);
    }
}

void FadeFrame(const QImage& frame, double light, QImage& into)
{
    const int w = static_cast<int>(std::lround(std::clamp(light, 0.0, 1.0) * 256));
    // Only 32-bit formats can be read as QRgb, so any other format is first converted to RGB32.
    const QImage source = frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32
            || frame.format() == QImage::Format_ARGB32_Premultiplied
        ? frame
        : frame.convertToFormat(QImage::Format_RGB32);
    if (into.size() != source.size() || into.format() != source.format())
        into = QImage(source.size(), source.format());
    const bool opaque = !source.hasAlphaChannel();
    // Each colour channel is scaled by the light on a 0 to 256 scale. A channel of 200 at a light
    // of 0.5 becomes 100.
    const auto scaled = [w](int c) { return (c * w + 128) >> 8; };
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(into.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb p = in[x];
            // Alpha is kept where the source has it, otherwise set to opaque. Scaling
            // premultiplied channels keeps each one within its alpha.
            out[x] = qRgba(scaled(qRed(p)), scaled(qGreen(p)), scaled(qBlue(p)), opaque ? 255 : qAlpha(p));
        }
    }
}

} // namespace lumivex
