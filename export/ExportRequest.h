#pragma once

#include "base/Picture.h"
#include "encode/ExportProblem.h"
#include "export/ExportSettings.h"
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

// Whether Validate opens the music file to check it: a file on a slow
// network folder may take a while, so a window asks Later, on a worker
// thread of its own (the export itself checks it again before its first frame).
enum class MusicRead { Now, Later };

// Everything an export needs, given once by the window or by lumivex-render
// (what the user chose of it, ExportSettings, beside what it shows),
// so that a worker thread never touches the window. The picture handle is
// shared, read-only.
struct ExportRequest : ExportSettings {
    // The holder's copy of the picture. When none, the export loads the file
    // at PicturePath as the window loads a picture (Fit: large pictures shown
    // whole, as with "缩小大图以显示全图" checked).
    PictureHandle Picture;
    std::string PicturePath; // a video of another size than the frame draws from this file
    bool Fit = false;
    std::vector<std::string> NodeLines; // the node list, as the window's box shows its lines
    StepMode Mode = StepMode::Normal;
    QSize Frame {FrameSizes[DefaultFrameSize].Width, FrameSizes[DefaultFrameSize].Height}; // pixels
    // The files the export reads (the picture, a node list file): the output
    // never replaces them.
    std::vector<std::string> InputPaths;

    // The request for frame size `index` of FrameSizes.
    void SetFrameSize(int index);
    // The format asked for, or the one the output's name gives.
    std::optional<OutputFormat> FormatOf() const;
    // The codec asked for, or the default of `format`.
    VideoCodec CodecOf(OutputFormat format) const { return Codec.value_or(DefaultCodecOf(format)); }
    // What writes its frames in this format: the codec and depth asked.
    VideoOutput OutputOf(OutputFormat format) const { return {format, CodecOf(format), Depth}; }

    // The one check of a request, which the command line, the dialog's
    // answer, the preview and the export all ask: the first thing that keeps
    // it from being exported, in this order: a setting out of its option's
    // range (SettingsProblem); no picture (none held and no file at
    // PicturePath, or a folder there); then, once a format is known (asked,
    // or told by the output's name): no format, an output folder in use, a
    // frame rate the format cannot run, a video size that is not one of the
    // frame (VideoSizeProblem), a codec the format does not take, a depth
    // the codec cannot write, an encoder this FFmpeg lacks, a quality or
    // music for a GIF or PNG frames; then, once an output is named, an
    // output that would replace one of InputPaths, and music that cannot be
    // read (the audio file is opened and its first sound decoded). None when
    // it can go on. What only the export itself finds (a node list that
    // gives no pan, a picture file that cannot be decoded, a disk that fills
    // up) is told by RunExport. With MusicRead::Later the music is not read.
    std::optional<ExportProblem> Validate(MusicRead music = MusicRead::Now) const;
};

// The first of the settings that is out of its option's range
// (export/ExportOptions.h), or none: what Validate checks first, and what
// lumivex-render asks of the options of a proposal.
std::optional<ExportProblem> SettingsProblem(const ExportSettings& settings);

// Why a video of `video` pixels cannot be made of the frame in this format
// (VideoSize, with the size and, for an odd side, the even size to use), or none.
std::optional<ExportProblem> VideoSizeProblem(QSize frame, QSize video, OutputFormat format, const std::string& path);

// Loads the picture file at `path` as the window loads it into the holder.
// Throws an export's Failure (FailureOf) when it is missing, a folder or cannot be decoded.
PictureHandle LoadExportPicture(const std::string& path, bool fit);

// The scene the export draws: the request's frame, the holder at the frame's
// corner with its picture and the size the window gives it, the title
// picture, and no marker (playback hides it). The request must hold a picture.
FrameScene ExportScene(const ExportRequest& request);

} // namespace lumivex
