#pragma once

// A video file written through FFmpeg's libraries: one encoder, one muxer.

#include "encode/LibraryMessages.h"
#include "path/FrameRate.h"

#include <QSize>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct AVStream;

namespace lumivex {

struct EncoderSettings {
    std::string Muxer; // "mp4", "gif", "matroska", ...
    std::string Encoder; // "libx264", "gif", ...
    std::string CodecTag; // the video stream's four letters ("hvc1"); empty for the muxer's own
    AVPixelFormat PixelFormat = AV_PIX_FMT_NONE;
    QSize Size;
    FrameRate Fps = 30;
    // Ticks per second of the frames' times; 0: one tick per frame (Den / Num
    // seconds, so that 29.97 is written exactly).
    int TimeBase = 0;
    // Sets the encoder's own options before it opens.
    std::function<void(AVCodecContext&)> Configure;
    std::vector<std::pair<std::string, std::string>> MuxerOptions;
    // Adds the file's other streams (the music) before its header is written.
    std::function<void(AVFormatContext&)> AddStreams;
    // The encoder's close never ends unless it was given a frame (SVT-AV1
    // 1.4 waits for ever on its threads): one blank frame and the end of the
    // stream are given to an encoder that got none before it is closed.
    bool NeedsFrameToClose = false;
};

class AvEncoder {
public:
    // Opens the encoder and a new hidden temporary file beside `path`,
    // which is a file's name as given, never read as a URL; throws an
    // export's Failure (FailureOf).
    AvEncoder(std::string path, const EncoderSettings& settings);
    ~AvEncoder();
    AvEncoder(const AvEncoder&) = delete;
    AvEncoder& operator=(const AvEncoder&) = delete;

    // The frame to fill next, writable, in the settings' pixel format.
    AVFrame& NextFrame();
    // Encodes the frame filled and writes what the encoder gives back, at the
    // next frame's time or at `pts` for `duration` (in TimeBase ticks).
    void SendFrame();
    void SendFrame(long long pts, long long duration);
    // Writes a packet of another stream (see AddStreams), its times in that
    // stream's time base, interleaved with the frames.
    void WritePacket(AVPacket& packet);
    // Drains the encoder, completes the file and gives it its name,
    // replacing whatever file had it.
    void Finish();

private:
    void Encode(AVFrame* frame);
    std::string Reason(int error) const;
    [[noreturn]] void FailIo(int error) const;
    [[noreturn]] void FailEncoder(int error) const;
    void OpenOutput();
    void Close();
    void Abandon();
    void EndUnfedEncoder();

    LibraryMessages messages_; // first made, last gone
    std::string path_;
    std::string name_; // the file's name in its folder
    std::string partName_; // the temporary file's
    int folder_ = -1; // the folder both are in
    int file_ = -1; // the temporary file, open for reading and writing
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    long long next_ = 0;
    bool fed_ = false; // a frame was given to the encoder
    bool needsFrameToClose_ = false;
    std::map<long long, long long> durations_; // by pts, of frames given a duration
    bool headerWritten_ = false;
    bool finished_ = false;
};

} // namespace lumivex
