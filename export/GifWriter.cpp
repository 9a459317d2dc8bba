/*
 * Writes GIF frames through the FFmpeg encoder wrapper as palette-indexed PAL8 images, all sharing
 * one palette built from sample frames when the writer opens.
 */
#include "export/AvEncoder.h"
#include "export/FrameWriter.h"
#include "export/GifPalette.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <cstring>

namespace lumivex {

namespace {

class GifWriter : public FrameWriter {
public:
    GifWriter(const std::string& path, QSize size, int fps, const std::vector<QImage>& samples)
        : palette_(samples)
        , encoder_(path, Settings(size, fps))
    {
    }

    void Write(const QImage& frame) override
    {
        AVFrame& out = encoder_.NextFrame();
        // Each pixel's palette index goes into plane 0, whose rows are linesize[0] bytes apart.
        palette_.Map(frame, out.data[0], out.linesize[0]);
        // The palette of a PAL8 frame is 256 native 32-bit words 0xAARRGGBB.
        std::memcpy(out.data[1], palette_.Colours().data(), sizeof(std::uint32_t) * 256);
        encoder_.SendFrame();
    }

    void Finish() override { encoder_.Finish(); }

private:
    static EncoderSettings Settings(QSize size, int fps)
    {
        EncoderSettings s;
        s.Muxer = "gif";
        s.Encoder = "gif";
        s.PixelFormat = AV_PIX_FMT_PAL8;
        s.Size = size;
        s.Fps = fps;
        // In the GIF muxer a loop count of 0 makes the animation repeat forever.
        s.MuxerOptions = {{"loop", "0"}};
        return s;
    }

    // Declared before encoder_, so the palette is built from the samples before the encoder opens
    // the output.
    GifPalette palette_;
    AvEncoder encoder_;
};

} // namespace

std::unique_ptr<FrameWriter> OpenGifWriter(
    const std::string& path, QSize size, int fps, const std::vector<QImage>& paletteSamples)
{
    return std::make_unique<GifWriter>(path, size, fps, paletteSamples);
}

} // namespace lumivex
