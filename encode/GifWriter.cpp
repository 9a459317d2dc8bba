#include "encode/AvEncoder.h"
#include "encode/FrameWriter.h"
#include "encode/GifPalette.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include <cstring>

namespace lumivex {

namespace {

// GIF counts time in hundredths of a second.
constexpr int Centiseconds = 100;

class GifWriter : public FrameWriter {
public:
    GifWriter(const std::string& path, QSize size, int fps, std::int64_t frameCount, const std::vector<QImage>& samples)
        : fps_(fps)
        , palette_(path, size, samples)
        , encoder_(path, Settings(size, fps, frameCount))
    {
    }

    void Write(const QImage& frame) override
    {
        palette_.Map(frame, [this](const AVFrame& mapped) { Encode(mapped); });
    }

    void Finish() override
    {
        palette_.Finish([this](const AVFrame& mapped) { Encode(mapped); });
        encoder_.Finish();
    }

    // Frame i starts at the whole centisecond at or before i / fps, so
    // delays of whole centiseconds add up to the exact time (3, 3, 4, 3, 3,
    // 4 ... at 30 frames per second) and never drift.
    static std::int64_t StartOf(std::int64_t frame, int fps) { return frame * Centiseconds / fps; }

private:
    void Encode(const AVFrame& mapped)
    {
        AVFrame& out = encoder_.NextFrame();
        av_image_copy_plane(
            out.data[0], out.linesize[0], mapped.data[0], mapped.linesize[0], mapped.width, mapped.height);
        // The palette of a PAL8 frame is 256 native 32-bit words 0xAARRGGBB.
        std::memcpy(out.data[1], mapped.data[1], sizeof(std::uint32_t) * 256);
        const std::int64_t start = StartOf(written_, fps_);
        encoder_.SendFrame(start, StartOf(written_ + 1, fps_) - start);
        ++written_;
    }

    static EncoderSettings Settings(QSize size, int fps, std::int64_t frameCount)
    {
        EncoderSettings s;
        s.Muxer = "gif";
        s.Encoder = "gif";
        s.PixelFormat = AV_PIX_FMT_PAL8;
        s.Size = size;
        s.Fps = fps;
        s.TimeBase = Centiseconds;
        // The muxer takes each frame's delay from the next frame's time; the
        // last one's is given here.
        const std::int64_t last = frameCount > 0 ? frameCount - 1 : 0;
        s.MuxerOptions = {{"loop", "0"}, {"final_delay", std::to_string(StartOf(last + 1, fps) - StartOf(last, fps))}};
        return s;
    }

    int fps_;
    GifPalette palette_;
    AvEncoder encoder_;
    std::int64_t written_ = 0;
};

} // namespace

std::unique_ptr<FrameWriter> OpenGifWriter(
    const std::string& path, QSize size, int fps, std::int64_t frameCount, const std::vector<QImage>& paletteSamples)
{
    return std::make_unique<GifWriter>(path, size, fps, frameCount, paletteSamples);
}

} // namespace lumivex
