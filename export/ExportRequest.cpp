/*
 * Checks an export request before anything is drawn or written, and loads its picture. Validate
 * runs its checks in a fixed order and returns the first problem. The order is option ranges, then
 * the picture; once a format is known, the output folder, frame rate, video size, codec, depth,
 * encoder and shortest side follow; last come what needs the output's name and the music.
 * VideoSizeProblem and ShortSideProblem turn a size fault into a message and, where one is known,
 * a size that works. LoadExportPicture reuses the picture check before decoding, and ExportScene
 * builds the frame that playback draws from the request.
 */
#include "export/ExportRequest.h"

#include "base/Failure.h"
#include "encode/AudioTrack.h"
#include "encode/OutputGuard.h"
#include "encode/VideoQuality.h"
#include "encode/VideoSize.h"
#include "export/ExportOptions.h"
#include "render/ExportLog.h"
#include "resources/Resources.h"
#include "scene/Holder.h"

#include <algorithm>
#include <filesystem>

namespace lumivex {

namespace {

// No picture held and none usable at PicturePath, if so.
std::optional<ExportProblem> PictureProblem(const ExportRequest& r)
{
    // A picture already held wins, and the path is then not looked at.
    if (r.Picture)
        return std::nullopt;
    if (r.PicturePath.empty())
        return ExportProblem {ExportProblem::Kind::NoPicture, {}, {}, {}};
    std::error_code error;
    // The error_code overloads do not throw; a path that cannot be inspected falls through to
    // PictureMissing.
    if (std::filesystem::is_directory(r.PicturePath, error))
        return ExportProblem {ExportProblem::Kind::PictureIsFolder, r.PicturePath, {}, {}};
    // Told by its kind alone, never opened: a pipe would block, a device never end.
    const std::filesystem::file_status status = std::filesystem::status(r.PicturePath, error);
    // status follows a symbolic link, so a link to a device counts as a device; character and
    // block devices share one text.
    const char* what = std::filesystem::is_character_file(status) || std::filesystem::is_block_file(status)
        ? PictureDevice
        : std::filesystem::is_fifo(status) ? PicturePipe
        : std::filesystem::is_socket(status) ? PictureSocket
                                             : nullptr;
    if (what)
        return ExportProblem {ExportProblem::Kind::PictureNotAFile, r.PicturePath, what, {}};
    // Anything else that is not a regular file, including a path that does not exist, is
    // PictureMissing.
    if (!std::filesystem::is_regular_file(status))
        return ExportProblem {ExportProblem::Kind::PictureMissing, r.PicturePath, {}, {}};
    return std::nullopt;
}

} // namespace

std::optional<ExportProblem> VideoSizeProblem(QSize frame, QSize video, OutputFormat format, const std::string& path)
{
    const VideoSizeCheck check = EvaluateVideoSize(frame, video, format);
    if (check.Fault == VideoSizeFault::None)
        return std::nullopt;
    const auto text = [](QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); };
    const std::string asked = text(video);
    ExportProblem problem {ExportProblem::Kind::VideoSize, path, {}, {}};
    problem.Size.Width = video.width();
    problem.Size.Height = video.height();
    // Equal sizes mean the frame's own size, which Validate passes when no video size is set, so
    // these messages name no --size.
    if (video == frame) {
        // The frame's own size, asked by no one: an upright frame is 243
        // pixels wide, which a video file cannot be.
        problem.Detail = check.Fault == VideoSizeFault::OddSide
            ? "a video in this format needs even sides; use " + text(check.Even)
            : "not the frame's shape";
        return problem;
    }
    // Width and Shape faults set no working size; only OddSide sets WorksWidth and WorksHeight
    // here.
    switch (check.Fault) {
    case VideoSizeFault::Width:
        problem.Detail = "--size must be " + std::to_string(MinVideoWidth) + " to " + std::to_string(MaxVideoWidth)
            + " pixels wide, not '" + asked + "'";
        break;
    case VideoSizeFault::Shape:
        // The size may well be right and the frame not: name the frame too.
        problem.Detail = "--size " + asked + " does not have the shape of the " + text(frame)
            + " frame; at that width use " + text(check.Shaped);
        // OtherFrame indexes FrameSizes: a preset frame that has the asked size's shape.
        if (check.OtherFrame)
            problem.Detail += " (or --frame "
                + text(QSize(FrameSizes[*check.OtherFrame].Width, FrameSizes[*check.OtherFrame].Height)) + " for "
                + asked + ")";
        break;
    case VideoSizeFault::OddSide:
        problem.Detail = "--size " + asked + ": a video file (.mp4, .mkv, .webm, .mov) needs even sides; use "
            + text(check.Even) + " (or a .gif or PNG frames at " + asked + ")";
        // The even size is recorded so that a caller can offer it.
        problem.Size.WorksWidth = check.Even.width();
        problem.Size.WorksHeight = check.Even.height();
        break;
    case VideoSizeFault::None:
        break;
    }
    return problem;
}

namespace {

// A side shorter than the codec's encoder takes (SVT-AV1: 64 pixels), named
// with the smallest size of the frame's shape that it takes.
std::optional<ExportProblem> ShortSideProblem(
    QSize frame, QSize video, OutputFormat format, VideoCodec codec, const std::string& path)
{
    // Compares the shorter side: a 96x54 video, when the smallest side taken is 64, is refused
    // because 54 < 64.
    const int side = SmallestSide(codec);
    if (std::min(video.width(), video.height()) >= side)
        return std::nullopt;
    ExportProblem problem {ExportProblem::Kind::VideoSize, path, {}, {}};
    problem.Size.Width = video.width();
    problem.Size.Height = video.height();
    problem.Detail = NameOf(codec) + " (" + EncoderOf(codec) + ") takes no side shorter than " + std::to_string(side)
        + " pixels";
    // An empty size from SmallestVideoSize means no size of the frame's shape is offered, and the
    // message then names no --size.
    if (const QSize works = SmallestVideoSize(frame, side, format); !works.isEmpty()) {
        problem.Detail += "; use --size " + std::to_string(works.width()) + "x" + std::to_string(works.height());
        problem.Size.WorksWidth = works.width();
        problem.Size.WorksHeight = works.height();
    }
    return problem;
}

} // namespace

std::optional<ExportProblem> SettingsProblem(const ExportSettings& settings)
{
    // Rows are tried in table order, and the first out-of-range one is reported with its value
    // text and option name.
    for (const ExportOption& row : ExportOptionRows())
        if (auto value = OutOfRangeValue(row, settings)) {
            ExportProblem problem {ExportProblem::Kind::OptionOutOfRange, settings.OutputPath, *value, {}};
            problem.Option = row.Name;
            return problem;
        }
    return std::nullopt;
}

void ExportRequest::SetFrameSize(int index)
{
    // The index must be within FrameSizes; it is not checked here.
    const FrameSize& size = FrameSizes[index];
    Frame = QSize(size.Width, size.Height);
}

std::optional<OutputFormat> ExportRequest::FormatOf() const
{
    // An explicit Format wins over the output's suffix; with neither, the result is nullopt.
    return Format ? Format : FormatOfPath(OutputPath);
}

std::optional<ExportProblem> ExportRequest::Validate(MusicRead music) const
{
    // Option ranges and the picture come first, since neither needs an output or a format.
    if (auto problem = SettingsProblem(*this))
        return problem;
    if (auto problem = PictureProblem(*this))
        return problem;
    // Before an output is chosen, the format asked (the dialog's filter)
    // still tells what the video can be.
    if (OutputPath.empty() && !Format)
        return std::nullopt;
    const std::optional<OutputFormat> format = FormatOf();
    // The output's suffix names no format, and none was asked.
    if (!format)
        return ExportProblem {ExportProblem::Kind::UnknownFormat, OutputPath, {}, {}};
    if (!OutputPath.empty())
        if (auto problem = OutputFolderProblem(OutputPath, *format))
            return problem;
    if (!FpsFits(*format, Fps))
        return ExportProblem {ExportProblem::Kind::FrameRateTooHigh, OutputPath, FrameRateText(Fps), {}};
    // The frame's own size too: an upright frame is 243 pixels wide, which
    // an encoded video in 4:2:0 cannot be.
    if (auto problem = VideoSizeProblem(Frame, VideoSize.isEmpty() ? Frame : VideoSize, *format, OutputPath))
        return problem;
    // Codec and depth are checked against the container only for encoded video. For GIF or PNG,
    // any codec asked is refused, and so is any depth other than 8, the depth refusal naming the
    // format's suffix.
    const bool encoded = IsEncodedVideo(*format);
    if (encoded) {
        const VideoCodec codec = CodecOf(*format);
        if (!ContainerTakes(*format, codec))
            return ExportProblem {ExportProblem::Kind::CodecNotForFormat, OutputPath, NameOf(codec), {}};
        if (!CodecTakesDepth(codec, Depth))
            return ExportProblem {ExportProblem::Kind::DepthNotForCodec, OutputPath, NameOf(codec), {}};
        if (auto missing = MissingEncoder(*format, codec, !AudioPath.empty()))
            return ExportProblem {ExportProblem::Kind::EncoderMissing, OutputPath, *missing, {}};
        // The shortest side is checked only after the encoder is known to be present, against the
        // same size VideoSizeProblem was given.
        if (auto problem = ShortSideProblem(Frame, VideoSize.isEmpty() ? Frame : VideoSize, *format, codec, OutputPath))
            return problem;
    } else if (Codec) {
        return ExportProblem {ExportProblem::Kind::CodecNotForFormat, OutputPath, NameOf(*Codec), {}};
    } else if (Depth != 8) {
        return ExportProblem {ExportProblem::Kind::DepthNotForCodec, OutputPath, SuffixOf(*format), {}};
    }
    // A --crf value and music apply only to encoded video.
    if (Crf && !encoded)
        return ExportProblem {ExportProblem::Kind::CrfNotForFormat, OutputPath, {}, {}};
    if (!AudioPath.empty() && !encoded)
        return ExportProblem {ExportProblem::Kind::AudioNotForFormat, OutputPath, {}, {}};
    // What needs the output's name, and the music, which is read.
    if (OutputPath.empty())
        return std::nullopt;
    if (auto problem = OutputOverwritesInput(OutputPath, *format, InputPaths))
        return problem;
    // The music file is opened only with MusicRead::Now; otherwise Validate passes without reading
    // it.
    if (!AudioPath.empty() && music == MusicRead::Now)
        if (auto reason = AudioProblem(AudioPath))
            return ExportProblem {ExportProblem::Kind::AudioUnreadable, AudioPath, *reason, {}};
    return std::nullopt;
}

PictureHandle LoadExportPicture(const std::string& path, bool fit)
{
    // The path is wrapped in a request so that Validate's own picture checks run before any
    // decode.
    ExportRequest request;
    request.PicturePath = path;
    if (auto problem = PictureProblem(request))
        throw FailureOf(*problem);
    try {
        // fit selects showing the whole picture (ShowWhole) or a part of it (ShowPart).
        return DecodeHolderPicture(path, fit ? LargePicture::ShowWhole : LargePicture::ShowPart);
    } catch (const Failure& failure) {
        // Asked to stop between the decode's rows (DecodeStopScope): no
        // output was named yet, the caller's cancel names it.
        if (failure.Kind() != FailureKind::Stopped)
            qCInfo(ExportLog) << "cannot load" << path.c_str() << ":" << failure.what();
        // Every failure, stopped or not, is rethrown as an export Failure; only a stop goes
        // unlogged.
        throw FailureOf(ProblemOf(failure, {{}, path, true}));
    }
}

FrameScene ExportScene(const ExportRequest& request)
{
    FrameScene scene;
    // Frame sizes are in twips: pixels times TwipsPerPixel.
    scene.FrameWidth = static_cast<float>(request.Frame.width() * TwipsPerPixel);
    scene.FrameHeight = static_cast<float>(request.Frame.height() * TwipsPerPixel);
    scene.Title = TitleImage();
    scene.HolderPicture = request.Picture;
    // Without a picture, the holder's sizes keep FrameScene's defaults.
    if (request.Picture) {
        const HolderTwips size = HolderSizeFor(*request.Picture);
        scene.HolderWidth = size.Width;
        scene.HolderHeight = size.Height;
    }
    scene.MarkerVisible = false;
    return scene;
}

} // namespace lumivex
