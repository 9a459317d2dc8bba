#pragma once

#include "encode/OutputFormat.h"
#include "encode/VideoCodec.h"
#include "path/FrameRate.h"
#include "render/Easing.h"

#include <QSize>

#include <optional>
#include <string>

namespace lumivex {

// What the user chooses of an export: the export dialog's answer and what
// lumivex-render's options set, one struct that travels whole from either to
// the request (ApplyChoice). Each member is set by one row of the option
// table (export/ExportOptions.h), which gives its range and default; file
// names are the file system's bytes.
struct ExportSettings {
    // Empty while the output is not chosen yet: Validate then checks only
    // what comes before it.
    std::string OutputPath;
    // None: told by the output's name (FormatOfPath).
    std::optional<OutputFormat> Format;
    FrameRate Fps = DefaultFps;
    QSize VideoSize; // empty for the frame's own
    // An encoded video's codec (encode/VideoCodec.h); none for the format's
    // default (DefaultCodecOf).
    std::optional<VideoCodec> Codec;
    // Bits per channel of an encoded video: 8, or 10 for a codec that takes
    // it (CodecTakesDepth); ProRes writes 10 whatever is asked.
    int Depth = 8;
    // An encoded video's quality on x264's constant rate factor scale, which
    // each codec maps to its own (QualityOf); none for DefaultCrf.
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
    // Motion blur: the shutter's share of each frame interval in degrees; 0
    // draws sharp frames.
    int ShutterDegrees = 0;
};

} // namespace lumivex
