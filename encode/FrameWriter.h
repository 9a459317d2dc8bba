#pragma once

#include "encode/VideoQuality.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumivex {

// Takes the frames of one video in order and writes them out. Every method
// throws ExportFailure on a fault. Until Finish succeeds the output does not
// exist under its name: destroying an unfinished writer removes all it wrote.
class FrameWriter {
public:
    virtual ~FrameWriter() = default;
    virtual void Write(const QImage& frame) = 0;
    virtual void Finish() = 0;
};

// What an MP4 holds besides its frames.
struct Mp4Options {
    int Crf = DefaultCrf; // x264's constant rate factor
    std::string AudioPath; // music, empty for none (see AudioTrack)
    std::int64_t FrameCount = 0; // the video's length, which the music is cut to
};

// H.264 (libx264), yuv420p, limited range, tagged and converted as BT.709 from
// 1280 x 720 up and BT.601 below (VideoColour), preset "medium", fast start
// (the index at the front), with the music as AAC when there is one. Written
// as a hidden temporary file renamed into place when complete.
std::unique_ptr<FrameWriter> OpenMp4Writer(
    const std::string& path, QSize size, int fps, const Mp4Options& options = {});

// An endlessly looping GIF of `frameCount` frames through FFmpeg's gif
// encoder, with one palette of 256 colours chosen from the sample frames
// (see GifPalette). Delays are whole centiseconds that add up to the exact
// time; `fps` is at most GifMaxFps.
std::unique_ptr<FrameWriter> OpenGifWriter(
    const std::string& path, QSize size, int fps, std::int64_t frameCount, const std::vector<QImage>& paletteSamples);

// Numbered PNG files in a folder (see PngFrameName), which is created when
// missing. Only once the sequence is complete do its frames replace those of
// an earlier sequence there (see EarlierSequence); other files stay. Throws
// a FolderInUse problem while another export writes into the folder.
std::unique_ptr<FrameWriter> OpenPngSequenceWriter(const std::string& folder, std::int64_t frameCount);

} // namespace lumivex
