#pragma once

// A video file written through FFmpeg's libraries: one encoder, one muxer.

#include <QSize>

#include <functional>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace lumivex {

struct EncoderSettings {
    std::string Muxer; // "mp4", "gif"
    std::string Encoder; // "libx264", "gif"
    AVPixelFormat PixelFormat = AV_PIX_FMT_NONE;
    QSize Size;
    int Fps = 30;
    // Sets the encoder's own options before it opens.
    std::function<void(AVCodecContext&)> Configure;
    std::vector<std::pair<std::string, std::string>> MuxerOptions;
};

class AvEncoder {
public:
    // Opens the encoder and the file path + ".part"; throws ExportFailure.
    AvEncoder(std::string path, const EncoderSettings& settings);
    ~AvEncoder();
    AvEncoder(const AvEncoder&) = delete;
    AvEncoder& operator=(const AvEncoder&) = delete;

    // The frame to fill next, writable, in the settings' pixel format.
    AVFrame& NextFrame();
    // Encodes the frame filled and writes what the encoder gives back.
    void SendFrame();
    // Drains the encoder, completes the file and gives it its name.
    void Finish();

private:
    void Encode(AVFrame* frame);
    [[noreturn]] void FailIo(int error) const;
    [[noreturn]] void FailEncoder(int error) const;
    void Close();
    void Abandon();

    std::string path_;
    std::string partPath_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    long long next_ = 0;
    bool headerWritten_ = false;
    bool finished_ = false;
};

} // namespace lumivex
