#include "export/AvEncoder.h"
#include "export/ExportProblem.h"
#include "export/FrameWriter.h"
#include "export/VideoSource.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace lumivex {

namespace {

// Visually lossless for a slow pan, at x264's default speed.
constexpr const char* Crf = "18";
constexpr const char* Preset = "medium";

class Mp4Writer : public FrameWriter {
public:
    Mp4Writer(const std::string& path, QSize size, int fps)
        : size_(size)
        , encoder_(path, Settings(size, fps))
    {
        // Frames come as 32-bit 0xffRRGGBB words, that is B, G, R, X bytes.
        scaler_ = sws_getContext(size.width(), size.height(), AV_PIX_FMT_BGRA, size.width(), size.height(),
            AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler_)
            throw ExportFailure({ExportProblem::Kind::EncoderFailed, path, "no colour converter", {}});
    }
    ~Mp4Writer() override { sws_freeContext(scaler_); }

    void Write(const QImage& frame) override
    {
        const QImage rgb = frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32
            ? frame
            : frame.convertToFormat(QImage::Format_RGB32);
        AVFrame& out = encoder_.NextFrame();
        const uint8_t* planes[1] = {rgb.constBits()};
        const int strides[1] = {static_cast<int>(rgb.bytesPerLine())};
        sws_scale(scaler_, planes, strides, 0, size_.height(), out.data, out.linesize);
        encoder_.SendFrame();
    }

    void Finish() override { encoder_.Finish(); }

private:
    static EncoderSettings Settings(QSize size, int fps)
    {
        EncoderSettings s;
        s.Muxer = "mp4";
        s.Encoder = "libx264";
        s.PixelFormat = AV_PIX_FMT_YUV420P;
        s.Size = size;
        s.Fps = fps;
        // Otherwise x264's own defaults, as the ffmpeg program uses them,
        // but with the threads and lookahead the export's memory plan gives
        // this size (x264's own where they fit), never x264's choice: each
        // frame thread and frame of lookahead holds whole frames.
        const EncoderPlan plan = PlanEncoder(size, MachineCores());
        s.Configure = [plan](AVCodecContext& c) {
            av_opt_set(c.priv_data, "crf", Crf, 0);
            av_opt_set(c.priv_data, "preset", Preset, 0);
            av_opt_set_int(c.priv_data, "rc-lookahead", plan.Lookahead, 0);
            c.thread_count = plan.Threads; // frame threads, not sliced
            c.color_range = AVCOL_RANGE_MPEG;
            c.colorspace = AVCOL_SPC_SMPTE170M;
            c.color_primaries = AVCOL_PRI_SMPTE170M;
            c.color_trc = AVCOL_TRC_SMPTE170M;
        };
        s.MuxerOptions = {{"movflags", "+faststart"}};
        return s;
    }

    QSize size_;
    AvEncoder encoder_;
    SwsContext* scaler_ = nullptr;
};

} // namespace

std::unique_ptr<FrameWriter> OpenMp4Writer(const std::string& path, QSize size, int fps)
{
    return std::make_unique<Mp4Writer>(path, size, fps);
}

} // namespace lumivex
