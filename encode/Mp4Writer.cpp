#include "encode/AudioTrack.h"
#include "encode/AvEncoder.h"
#include "encode/ExportProblem.h"
#include "encode/FrameWriter.h"
#include "encode/VideoColour.h"
#include "encode/EncoderMemory.h"
#include "base/Machine.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace lumivex {

namespace {

// At x264's default speed.
constexpr const char* Preset = "medium";

// The music, when there is one, before the encoder that adds its stream.
std::unique_ptr<AudioTrack> MusicOf(const Mp4Options& options, int fps)
{
    if (options.AudioPath.empty())
        return nullptr;
    return std::make_unique<AudioTrack>(options.AudioPath, static_cast<double>(options.FrameCount) / fps);
}

class Mp4Writer : public FrameWriter {
public:
    Mp4Writer(const std::string& path, QSize size, int fps, const Mp4Options& options)
        : size_(size)
        , fps_(fps)
        , music_(MusicOf(options, fps))
        , encoder_(path, Settings(size, fps, options.Crf, music_.get()))
    {
        // Frames come as 32-bit 0xffRRGGBB words, that is B, G, R, X bytes,
        // full range sRGB; the video's matrix is the one it is tagged with.
        // Same size: no scaling, only the matrix and the chroma's halving,
        // rounded accurately.
        scaler_ = sws_getContext(size.width(), size.height(), AV_PIX_FMT_BGRA, size.width(), size.height(),
            AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
        if (!scaler_)
            throw ExportFailure({ExportProblem::Kind::EncoderFailed, path, "no colour converter", {}});
        const int standard = ColourOfVideo(size) == VideoColour::Bt709 ? SWS_CS_ITU709 : SWS_CS_SMPTE170M;
        const int* matrix = sws_getCoefficients(standard);
        if (sws_setColorspaceDetails(scaler_, matrix, 1, matrix, 0, 0, 1 << 16, 1 << 16) < 0) {
            sws_freeContext(scaler_);
            throw ExportFailure({ExportProblem::Kind::EncoderFailed, path, "no colour converter", {}});
        }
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
        ++written_;
        if (music_)
            music_->WriteUntil(static_cast<double>(written_) / fps_, WritePacket());
    }

    void Finish() override
    {
        if (music_)
            music_->Finish(WritePacket());
        encoder_.Finish();
    }

private:
    AudioTrack::PacketSink WritePacket()
    {
        return [this](AVPacket& packet) { encoder_.WritePacket(packet); };
    }

    static EncoderSettings Settings(QSize size, int fps, int crf, AudioTrack* music)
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
        const bool hd = ColourOfVideo(size) == VideoColour::Bt709;
        s.Configure = [plan, crf, hd](AVCodecContext& c) {
            av_opt_set_int(c.priv_data, "crf", crf, 0);
            av_opt_set(c.priv_data, "preset", Preset, 0);
            av_opt_set_int(c.priv_data, "rc-lookahead", plan.Lookahead, 0);
            c.thread_count = plan.Threads; // frame threads, not sliced
            c.color_range = AVCOL_RANGE_MPEG;
            c.colorspace = hd ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
            c.color_primaries = hd ? AVCOL_PRI_BT709 : AVCOL_PRI_SMPTE170M;
            c.color_trc = hd ? AVCOL_TRC_BT709 : AVCOL_TRC_SMPTE170M;
        };
        s.MuxerOptions = {{"movflags", "+faststart"}};
        if (music)
            s.AddStreams = [music](AVFormatContext& format) { music->AddStream(format); };
        return s;
    }

    QSize size_;
    int fps_;
    std::int64_t written_ = 0;
    std::unique_ptr<AudioTrack> music_; // made before the encoder, gone after it
    AvEncoder encoder_;
    SwsContext* scaler_ = nullptr;
};

} // namespace

std::unique_ptr<FrameWriter> OpenMp4Writer(const std::string& path, QSize size, int fps, const Mp4Options& options)
{
    return std::make_unique<Mp4Writer>(path, size, fps, options);
}

} // namespace lumivex
