#pragma once

#include "encode/OutputFormat.h"
#include "encode/VideoCodec.h"
#include "encode/VideoQuality.h"
#include "path/FrameRate.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumivex {

// Takes the frames of one video in order and writes them out. Every method
// throws an export's Failure (FailureOf) on a fault. Until Finish succeeds the output does not
// exist under its name: destroying an unfinished writer removes all it wrote.
class FrameWriter {
public:
    virtual ~FrameWriter() = default;
    virtual void Write(const QImage& frame) = 0;
    virtual void Finish() = 0;
};

// What an encoded video (MP4, Matroska, WebM, QuickTime) holds besides its
// frames.
struct VideoFileOptions {
    OutputFormat Format = OutputFormat::Mp4;
    VideoCodec Codec = VideoCodec::H264;
    int Depth = 8; // bits per channel (encode/VideoCodec.h)
    int Crf = DefaultCrf; // on x264's scale, mapped to the codec's own (QualityOf)
    std::string AudioPath; // music, empty for none (see AudioTrack)
    std::int64_t FrameCount = 0; // the video's length, which the music is cut to
};

// The codec's encoder (encode/VideoCodec.h) in the format's muxer, in the
// codec's pixel format (PixelFormatOf), TV range, tagged and converted as
// BT.709 from 1280 x 720 up and BT.601 below (VideoColour); MP4 and
// QuickTime with their index at the front; the music in the container's
// sound (AudioEncoderOf). Written as a hidden temporary file renamed into
// place when complete.
std::unique_ptr<FrameWriter> OpenVideoFileWriter(
    const std::string& path, QSize size, FrameRate fps, const VideoFileOptions& options = {});

// An endlessly looping GIF of `frameCount` frames through FFmpeg's gif
// encoder, with one palette of 256 colours chosen from the sample frames
// (see GifPalette). Delays are whole centiseconds that add up to the exact
// time; `fps` is at most GifMaxFps.
std::unique_ptr<FrameWriter> OpenGifWriter(const std::string& path, QSize size, FrameRate fps, std::int64_t frameCount,
    const std::vector<QImage>& paletteSamples);

// Numbered PNG files in a folder (see PngFrameName), which is created when
// missing. Only once the sequence is complete do its frames replace those of
// an earlier sequence there (see EarlierSequence); other files stay. Throws
// a FolderInUse problem while another export writes into the folder.
std::unique_ptr<FrameWriter> OpenPngSequenceWriter(const std::string& folder, std::int64_t frameCount);

} // namespace lumivex
