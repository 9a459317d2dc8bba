#pragma once

#include "base/Picture.h"
#include "encode/ExportProblem.h"
#include "encode/OutputFormat.h"
#include "encode/VideoCodec.h"
#include "path/FrameRate.h"
#include "path/Stepper.h"
#include "render/Easing.h"
#include "scene/Scene.h"

#include <QSize>

#include <optional>
#include <string>
#include <vector>

namespace lumivex {

// Everything an export needs, given once by the window or by lumivex-render,
// so that a worker thread never touches the window. The picture handle is
// shared, read-only.
struct ExportRequest {
    // The holder's copy of the picture. When none, the export loads the file
    // at PicturePath as the window loads a picture (Fit: large pictures shown
    // whole, as with "缩小大图以显示全图" checked).
    PictureHandle Picture;
    std::string PicturePath; // a video of another size than the frame draws from this file
    bool Fit = false;
    std::vector<std::string> NodeLines; // the node list, as the window's box shows its lines
    StepMode Mode = StepMode::Normal;
    QSize Frame {FrameSizes[DefaultFrameSize].Width, FrameSizes[DefaultFrameSize].Height}; // pixels
    QSize VideoSize; // empty for the frame's own
    // None: told by the output's name (FormatOfPath).
    std::optional<OutputFormat> Format;
    FrameRate Fps = DefaultFps;
    // Empty while the output is not chosen yet: Validate then checks only
    // what comes before it.
    std::string OutputPath;
    // An encoded video's codec (encode/VideoCodec.h); none for the format's
    // default (DefaultCodecOf).
    std::optional<VideoCodec> Codec;
    // Bits per channel of an encoded video: 8, or 10 for a codec that takes
    // it (CodecTakesDepth); ProRes writes 10 whatever is asked.
    int Depth = 8;
    // An encoded video's quality on x264's constant rate factor scale, from
    // MinCrf to MaxCrf (encode/VideoQuality.h), which each codec maps to its
    // own (QualityOf); none for DefaultCrf.
    std::optional<int> Crf;
    // An audio file whose sound becomes an encoded video's music (see
    // AudioTrack); empty for none.
    std::string AudioPath;
    // How the video's motion starts and stops (render/Easing.h); Off gives
    // the frames playback gives.
    Easing Ease = Easing::Off;
    // How long the video lasts: none for as the speeds make it; else its
    // time is stretched or shrunk evenly (holds and easing in proportion)
    // so that it lasts this many seconds, to the frame. With DurationOfMusic
    // it lasts as long as the music instead (as the speeds make it when
    // there is no music).
    std::optional<double> DurationSeconds;
    bool DurationOfMusic = false;
    // Motion blur: the shutter's share of each frame interval in degrees,
    // 0 (sharp frames, as without it) to MaxShutterDegrees (render/MotionBlur.h).
    int ShutterDegrees = 0;
    // The files the export reads (the picture, a node list file): the output
    // never replaces them.
    std::vector<std::string> InputPaths;

    // The request for frame size `index` of FrameSizes.
    void SetFrameSize(int index);
    // The format asked for, or the one the output's name gives.
    std::optional<OutputFormat> FormatOf() const;
    // The codec asked for, or the default of `format`.
    VideoCodec CodecOf(OutputFormat format) const { return Codec.value_or(DefaultCodecOf(format)); }

    // The first thing that keeps this request from being exported, in this
    // order: no picture (none held and no file at PicturePath, or a folder
    // there); then, once an output is chosen: no format, a frame rate the
    // format cannot run, a shutter out of range, a video size without the
    // frame's shape, a codec the
    // format does not take, a depth the codec cannot write, an encoder this
    // FFmpeg lacks, a quality out of range or for a GIF or PNG frames, music
    // for those, an output that would replace one of InputPaths, and music
    // that cannot be read (the audio file is opened and its first sound
    // decoded). None when it can go on.
    // What only the export itself finds (a node list that gives no pan, a
    // picture file that cannot be decoded, a disk that fills up) is told by
    // RunExport.
    std::optional<ExportProblem> Validate() const;
};

// Why a video of `video` pixels cannot be made of the frame in this format
// (VideoSize, with the size and, for an odd side, the even size to use), or none.
std::optional<ExportProblem> VideoSizeProblem(QSize frame, QSize video, OutputFormat format, const std::string& path);

// Loads the picture file at `path` as the window loads it into the holder.
// Throws ExportFailure when it is missing, a folder or cannot be decoded.
PictureHandle LoadExportPicture(const std::string& path, bool fit);

// The scene the export draws: the request's frame, the holder at the frame's
// corner with its picture and the size the window gives it, the title
// picture, and no marker (playback hides it). The request must hold a picture.
FrameScene ExportScene(const ExportRequest& request);

} // namespace lumivex
