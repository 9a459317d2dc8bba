#include "export/ExportRequest.h"

#include "base/Failure.h"
#include "encode/AudioTrack.h"
#include "encode/OutputGuard.h"
#include "encode/VideoQuality.h"
#include "encode/VideoSize.h"
#include "export/ExportTexts.h"
#include "render/ExportLog.h"
#include "render/MotionBlur.h"
#include "resources/Resources.h"
#include "scene/Holder.h"

#include <filesystem>

namespace lumivex {

namespace {

// No picture held and none usable at PicturePath, if so.
std::optional<ExportProblem> PictureProblem(const ExportRequest& r)
{
    if (r.Picture)
        return std::nullopt;
    if (r.PicturePath.empty())
        return ExportProblem {ExportProblem::Kind::NoPicture, {}, {}, {}};
    std::error_code error;
    if (std::filesystem::is_directory(r.PicturePath, error))
        return ExportProblem {ExportProblem::Kind::PictureIsFolder, r.PicturePath, {}, {}};
    if (!std::filesystem::is_regular_file(r.PicturePath, error))
        return ExportProblem {ExportProblem::Kind::PictureMissing, r.PicturePath, {}, {}};
    return std::nullopt;
}

} // namespace

std::optional<ExportProblem> VideoSizeProblem(QSize frame, QSize video, OutputFormat format, const std::string& path)
{
    const VideoSizeFault fault = CheckVideoSize(frame, video, format);
    if (fault == VideoSizeFault::None)
        return std::nullopt;
    ExportProblem problem {ExportProblem::Kind::VideoSize, path, "not the frame's shape", {}};
    if (fault == VideoSizeFault::OddSide) {
        const QSize even = NearestVideoSize(frame, video, format);
        problem.Detail = "a video in this format needs even sides; use " + std::to_string(even.width()) + "x"
            + std::to_string(even.height());
    }
    problem.Size.Width = video.width();
    problem.Size.Height = video.height();
    return problem;
}

void ExportRequest::SetFrameSize(int index)
{
    const FrameSize& size = FrameSizes[index];
    Frame = QSize(size.Width, size.Height);
}

std::optional<OutputFormat> ExportRequest::FormatOf() const
{
    return Format ? Format : FormatOfPath(OutputPath);
}

std::optional<ExportProblem> ExportRequest::Validate() const
{
    if (auto problem = PictureProblem(*this))
        return problem;
    if (OutputPath.empty())
        return std::nullopt;
    const std::optional<OutputFormat> format = FormatOf();
    if (!format)
        return ExportProblem {ExportProblem::Kind::UnknownFormat, OutputPath, {}, {}};
    if (auto problem = OutputFolderProblem(OutputPath, *format))
        return problem;
    if (!FpsFits(*format, Fps))
        return ExportProblem {ExportProblem::Kind::FrameRateTooHigh, OutputPath, FrameRateText(Fps), {}};
    if (ShutterDegrees < 0 || ShutterDegrees > MaxShutterDegrees)
        return ExportProblem {ExportProblem::Kind::ShutterOutOfRange, OutputPath, std::to_string(ShutterDegrees), {}};
    // The frame's own size too: an upright frame is 243 pixels wide, which
    // an encoded video in 4:2:0 cannot be.
    if (auto problem = VideoSizeProblem(Frame, VideoSize.isEmpty() ? Frame : VideoSize, *format, OutputPath))
        return problem;
    const bool encoded = IsEncodedVideo(*format);
    if (encoded) {
        const VideoCodec codec = CodecOf(*format);
        if (!ContainerTakes(*format, codec))
            return ExportProblem {ExportProblem::Kind::CodecNotForFormat, OutputPath, NameOf(codec), {}};
        if (!CodecTakesDepth(codec, Depth))
            return ExportProblem {ExportProblem::Kind::DepthNotForCodec, OutputPath, NameOf(codec), {}};
        if (auto missing = MissingEncoder(*format, codec, !AudioPath.empty()))
            return ExportProblem {ExportProblem::Kind::EncoderMissing, OutputPath, *missing, {}};
    } else if (Codec) {
        return ExportProblem {ExportProblem::Kind::CodecNotForFormat, OutputPath, NameOf(*Codec), {}};
    } else if (Depth != 8) {
        return ExportProblem {ExportProblem::Kind::DepthNotForCodec, OutputPath, SuffixOf(*format), {}};
    }
    if (Crf && (*Crf < MinCrf || *Crf > MaxCrf))
        return ExportProblem {ExportProblem::Kind::CrfOutOfRange, OutputPath, std::to_string(*Crf), {}};
    if (Crf && !encoded)
        return ExportProblem {ExportProblem::Kind::CrfNotForFormat, OutputPath, {}, {}};
    if (!AudioPath.empty() && !encoded)
        return ExportProblem {ExportProblem::Kind::AudioNotForFormat, OutputPath, {}, {}};
    if (auto problem = OutputOverwritesInput(OutputPath, *format, InputPaths))
        return problem;
    if (!AudioPath.empty())
        if (auto reason = AudioProblem(AudioPath))
            return ExportProblem {ExportProblem::Kind::AudioUnreadable, AudioPath, *reason, {}};
    return std::nullopt;
}

PictureHandle LoadExportPicture(const std::string& path, bool fit)
{
    ExportRequest request;
    request.PicturePath = path;
    if (auto problem = PictureProblem(request))
        throw ExportFailure(*problem);
    try {
        return DecodeHolderPicture(path, fit ? LargePicture::ShowWhole : LargePicture::ShowPart);
    } catch (const Failure& failure) {
        // Asked to stop between the decode's rows (DecodeStopScope): no
        // output was named yet, the caller's cancel names it.
        if (failure.Kind() == FailureKind::Stopped)
            throw ExportFailure({ExportProblem::Kind::Cancelled, {}, {}, {}});
        qCInfo(ExportLog) << "cannot load" << path.c_str() << ":" << failure.what();
        // Too large for its sides, or for the memory its decode would take
        // (its Detail says so: its sides may be within the limit).
        const bool picture = failure.Kind() == FailureKind::Picture;
        const bool tooLarge = picture && failure.Refusal() == PictureRefusal::TooLarge;
        const bool memory = picture && failure.Refusal() == PictureRefusal::OutOfMemory;
        throw ExportFailure({tooLarge || memory ? ExportProblem::Kind::PictureTooLarge : ExportProblem::Kind::PictureUnreadable,
            path, memory ? PictureMemoryDetail : std::string(), {}});
    }
}

FrameScene ExportScene(const ExportRequest& request)
{
    FrameScene scene;
    scene.FrameWidth = static_cast<float>(request.Frame.width() * TwipsPerPixel);
    scene.FrameHeight = static_cast<float>(request.Frame.height() * TwipsPerPixel);
    scene.Title = TitleImage();
    scene.HolderPicture = request.Picture;
    if (request.Picture) {
        const HolderTwips size = HolderSizeFor(*request.Picture);
        scene.HolderWidth = size.Width;
        scene.HolderHeight = size.Height;
    }
    scene.MarkerVisible = false;
    return scene;
}

} // namespace lumivex
