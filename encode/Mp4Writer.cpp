/*
 * Writes an encoded video with optional music through AvEncoder. Each QImage is converted by
 * swscale from full-range RGB into the codec's pixel format at TV range, using the matrix that
 * matches the colour tags set on the encoder; it is then sent to the encoder. After each frame,
 * music packets are written up to the time the video has reached, so audio and video interleave.
 * Finish first flushes the music and then closes the encoder.
 */
#include "encode/AudioTrack.h"
#include "encode/AvEncoder.h"
#include "encode/ExportProblem.h"
#include "encode/FrameWriter.h"
#include "encode/VideoColour.h"
#include "encode/EncoderMemory.h"
#include "base/Machine.h"
#include "encode/VideoCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}


namespace lumivex {

namespace {

// The music, when there is one, before the encoder that adds its stream.
std::unique_ptr<AudioTrack> MusicOf(const VideoFileOptions& options, FrameRate fps)
{
    if (options.AudioPath.empty())
        return nullptr;
    return std::make_unique<AudioTrack>(
        options.AudioPath, fps.Seconds(options.FrameCount), AudioEncoderOf(options.Format, options.Codec));
}

// An encoded video: MP4, Matroska, WebM or QuickTime with the codec asked.
class VideoFileWriter : public FrameWriter {
public:
    // The initialisers follow the members' declared order, which this code needs: Settings uses
    // `pixels_` and `music_`, so both must exist before `encoder_`.
    VideoFileWriter(const std::string& path, QSize size, FrameRate fps, const VideoFileOptions& options)
        : size_(size)
        , fps_(fps)
        , pixels_(av_get_pix_fmt(PixelFormatOf(options.Codec, options.Depth).c_str()))
        , music_(MusicOf(options, fps))
        , encoder_(path, Settings(size, fps, options, pixels_, music_.get()))
    {
        // Frames come as 32-bit 0xffRRGGBB words, that is B, G, R, X bytes,
        // full range sRGB; the video's matrix is the one it is tagged with.
        // Same size: no scaling, only the matrix and the chroma's halving,
        // rounded accurately.
        scaler_ = sws_getContext(size.width(), size.height(), AV_PIX_FMT_BGRA, size.width(), size.height(), pixels_,
            SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
        if (!scaler_)
            throw FailureOf({ExportProblem::Kind::EncoderFailed, path, "no colour converter", {}});
        const int standard = ColourOfVideo(size) == VideoColour::Bt709 ? SWS_CS_ITU709 : SWS_CS_SMPTE170M;
        const int* matrix = sws_getCoefficients(standard);
        // Source range 1 means full range and destination range 0 means TV range. Brightness 0,
        // contrast 1 << 16 and saturation 1 << 16 are the neutral settings.
        if (sws_setColorspaceDetails(scaler_, matrix, 1, matrix, 0, 0, 1 << 16, 1 << 16) < 0) {
            sws_freeContext(scaler_);
            throw FailureOf({ExportProblem::Kind::EncoderFailed, path, "no colour converter", {}});
        }
    }
    // Members are destroyed after this body in reverse order, so `encoder_` goes before `music_`.
    ~VideoFileWriter() override { sws_freeContext(scaler_); }

    void Write(const QImage& frame) override
    {
        const QImage rgb = frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32
            ? frame
            : frame.convertToFormat(QImage::Format_RGB32);
        AVFrame& out = encoder_.NextFrame();
        const uint8_t* planes[1] = {rgb.constBits()};
        const int strides[1] = {static_cast<int>(rgb.bytesPerLine())};
        // The whole image is converted as one slice straight into the encoder's next frame.
        sws_scale(scaler_, planes, strides, 0, size_.height(), out.data, out.linesize);
        encoder_.SendFrame();
        ++written_;
        if (music_)
            music_->WriteUntil(fps_.Seconds(written_), WritePacket());
    }

    void Finish() override
    {
        // Any remaining audio packets must reach the muxer before the encoder closes the file.
        if (music_)
            music_->Finish(WritePacket());
        encoder_.Finish();
    }

private:
    AudioTrack::PacketSink WritePacket()
    {
        return [this](AVPacket& packet) { encoder_.WritePacket(packet); };
    }

    static EncoderSettings Settings(
        QSize size, FrameRate fps, const VideoFileOptions& options, AVPixelFormat pixels, AudioTrack* music)
    {
        EncoderSettings s;
        s.Muxer = MuxerOf(options.Format);
        s.Encoder = EncoderOf(options.Codec);
        s.PixelFormat = pixels;
        s.Size = size;
        s.Fps = fps;
        const EncoderPlan plan = PlanEncoder(size, options.Codec, options.Depth, MachineCores());
        const bool hd = ColourOfVideo(size) == VideoColour::Bt709;
        const VideoCodec codec = options.Codec;
        const int crf = options.Crf;
        // The lambda captures copies of the values it needs and holds no reference to `options`.
        s.Configure = [plan, crf, hd, codec](AVCodecContext& c) {
            ConfigureEncoder(c, codec, crf, plan);
            // TV range and the matrix chosen by ColourOfVideo match the conversion set up in the
            // constructor, so the tags describe the pixels actually written.
            c.color_range = AVCOL_RANGE_MPEG;
            c.colorspace = hd ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
            c.color_primaries = hd ? AVCOL_PRI_BT709 : AVCOL_PRI_SMPTE170M;
            c.color_trc = hd ? AVCOL_TRC_BT709 : AVCOL_TRC_SMPTE170M;
        };
        s.CodecTag = CodecTagOf(options.Format, codec);
        s.NeedsFrameToClose = NeedsFrameToClose(codec);
        if (options.Format == OutputFormat::Mp4 || options.Format == OutputFormat::Mov)
            s.MuxerOptions = {{"movflags", "+faststart+write_colr"}};
        if (music)
            s.AddStreams = [music](AVFormatContext& format) { music->AddStream(format); };
        return s;
    }

    QSize size_;
    FrameRate fps_;
    AVPixelFormat pixels_;
    std::int64_t written_ = 0;
    std::unique_ptr<AudioTrack> music_; // made before the encoder, gone after it
    AvEncoder encoder_;
    SwsContext* scaler_ = nullptr;
};

} // namespace

std::unique_ptr<FrameWriter> OpenVideoFileWriter(
    const std::string& path, QSize size, FrameRate fps, const VideoFileOptions& options)
{
    return std::make_unique<VideoFileWriter>(path, size, fps, options);
}

} // namespace lumivex
