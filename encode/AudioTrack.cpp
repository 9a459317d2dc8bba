#include "encode/AudioTrack.h"

#include "encode/ExportProblem.h"
#include "encode/LibraryMessages.h"
#include "encode/VideoQuality.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include <QLoggingCategory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumivex {

namespace {

// The music's notes go under the export's own category (lumivex.export), as
// the drawing's do; the encoder knows no log of the layers above it.
Q_LOGGING_CATEGORY(MusicLog, "lumivex.export")

// Why the music cannot be read (FailureKind::Music), told inside this file
// and turned into the export's problem by the callers.
[[noreturn]] void Unreadable(const std::string& reason)
{
    throw Failure(FailureKind::Music, reason);
}

// FFmpeg could not allocate a context or a buffer: told in the words of a
// failed allocation of the program's own.
[[noreturn]] void NoMemory()
{
    throw Failure(FailureKind::Memory, std::bad_alloc().what());
}

// Whether the failure is the music's own: it cannot be read.
bool MusicUnreadable(const Failure& failure)
{
    return failure.Kind() == FailureKind::Music;
}

int ReadFromFd(void* opaque, std::uint8_t* data, int size)
{
    const int fd = *static_cast<int*>(opaque);
    for (;;) {
        const ssize_t got = ::read(fd, data, static_cast<std::size_t>(size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return AVERROR(errno);
        return got == 0 ? AVERROR_EOF : static_cast<int>(got);
    }
}

std::int64_t SeekInFd(void* opaque, std::int64_t offset, int whence)
{
    const int fd = *static_cast<int*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) {
        struct stat status { };
        return ::fstat(fd, &status) == 0 ? static_cast<std::int64_t>(status.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, offset, whence);
    return at < 0 ? AVERROR(errno) : at;
}

// A demuxer that names other files (a playlist) gets none of them.
int RefuseOtherFiles(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

constexpr int IoBufferSize = 1 << 16;

// The most samples, at the encoder's rate, one resampling gives.
constexpr std::int64_t MaxPieceSamples = 8192;

// A pipe, a device or a socket: its bytes may never come, or never end.
constexpr const char* NotAFileReason = "it is not a regular file";

// The audio file opened through its descriptor, so that its name is never
// read as a protocol, with a decoder for its first audio stream.
class AudioInput {
public:
    explicit AudioInput(const std::string& path)
    {
        try {
            Open(path);
        } catch (...) {
            Close();
            throw;
        }
    }
    ~AudioInput() { Close(); }
    AudioInput(const AudioInput&) = delete;
    AudioInput& operator=(const AudioInput&) = delete;

    // The next packet of the stream; false at its end. A damaged part of
    // the file ends the sound there: the music is a background, and what
    // came before the damage is still worth hearing.
    bool Read(AVPacket& packet)
    {
        for (;;) {
            const int error = av_read_frame(format_, &packet);
            if (error == AVERROR_EOF)
                return false;
            if (error < 0) {
                qCWarning(MusicLog) << "the music ends where it cannot be read:" << LibavText(error).c_str();
                return false;
            }
            if (packet.stream_index == stream_->index)
                return true;
            av_packet_unref(&packet);
        }
    }

    // The stream's length in seconds, negative when the file does not tell.
    double Seconds() const
    {
        if (stream_->duration != AV_NOPTS_VALUE)
            return static_cast<double>(stream_->duration) * av_q2d(stream_->time_base);
        if (format_->duration != AV_NOPTS_VALUE)
            return static_cast<double>(format_->duration) / AV_TIME_BASE;
        return -1;
    }

    AVStream& Stream() const { return *stream_; }
    AVCodecContext& Decoder() const { return *decoder_; }

private:
    void Open(const std::string& path)
    {
        // Opened without waiting: a pipe without a writer would block the
        // open itself, and nothing but a regular file is read.
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0)
            Unreadable(std::strerror(errno));
        struct stat status { };
        if (::fstat(fd_, &status) != 0)
            Unreadable(std::strerror(errno));
        if (S_ISDIR(status.st_mode))
            Unreadable(std::strerror(EISDIR));
        if (!S_ISREG(status.st_mode))
            Unreadable(NotAFileReason);
        if (::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK) != 0)
            Unreadable(std::strerror(errno));
        auto* buffer = static_cast<unsigned char*>(av_malloc(IoBufferSize));
        if (buffer)
            io_ = avio_alloc_context(buffer, IoBufferSize, 0, &fd_, ReadFromFd, nullptr, SeekInFd);
        if (!io_) {
            av_free(buffer);
            NoMemory();
        }
        format_ = avformat_alloc_context();
        if (!format_)
            NoMemory();
        format_->pb = io_;
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;
        format_->io_open = RefuseOtherFiles;
        // Freed by a failed open.
        // FFmpeg's words alone rarely say what is wrong with the file: each
        // is told with what was being done.
        if (const int error = avformat_open_input(&format_, nullptr, nullptr, nullptr); error < 0)
            Unreadable("it is no sound file that can be read (FFmpeg: " + LibavText(error) + ")");
        if (const int error = avformat_find_stream_info(format_, nullptr); error < 0)
            Unreadable("its streams cannot be read (FFmpeg: " + LibavText(error) + ")");
        const AVCodec* codec = nullptr;
        const int index = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (index == AVERROR_STREAM_NOT_FOUND)
            Unreadable("it holds no sound");
        if (index < 0 || !codec)
            Unreadable("its sound cannot be decoded (FFmpeg: " + LibavText(index) + ")");
        for (unsigned i = 0; i < format_->nb_streams; ++i)
            if (static_cast<int>(i) != index)
                format_->streams[i]->discard = AVDISCARD_ALL;
        stream_ = format_->streams[index];
        decoder_ = avcodec_alloc_context3(codec);
        if (!decoder_)
            NoMemory();
        if (const int error = avcodec_parameters_to_context(decoder_, stream_->codecpar); error < 0)
            Unreadable("its sound cannot be decoded (FFmpeg: " + LibavText(error) + ")");
        decoder_->pkt_timebase = stream_->time_base;
        if (const int error = avcodec_open2(decoder_, codec, nullptr); error < 0)
            Unreadable("its sound cannot be decoded (FFmpeg: " + LibavText(error) + ")");
    }

    void Close()
    {
        avcodec_free_context(&decoder_);
        avformat_close_input(&format_);
        if (io_) {
            av_freep(&io_->buffer);
            avio_context_free(&io_);
        }
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVStream* stream_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
};

// The rate the encoder takes nearest at or above `rate`, else 48 kHz; an
// encoder that takes any rate (FLAC, PCM) keeps the music's own.
int EncoderRate(const AVCodec& encoder, int rate)
{
    if (!encoder.supported_samplerates)
        return rate > 0 ? rate : 48000;
    int best = 0;
    for (const int* r = encoder.supported_samplerates; *r; ++r)
        if (*r >= rate && (best == 0 || *r < best))
            best = *r;
    return best > 0 ? best : 48000;
}

// The samples the encoder takes: 32-bit float planes (what the fade works
// on) where it can, else its first kind.
AVSampleFormat EncoderSamples(const AVCodec& encoder)
{
    if (!encoder.sample_fmts)
        return AV_SAMPLE_FMT_FLTP;
    for (const AVSampleFormat* f = encoder.sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_FLTP)
            return AV_SAMPLE_FMT_FLTP;
    return encoder.sample_fmts[0];
}

// Samples per frame for an encoder that takes any number (PCM).
constexpr int AnyFrameSamples = 1024;

} // namespace

std::optional<std::string> AudioProblem(const std::string& path)
{
    const LibraryMessages messages; // FFmpeg's own words stay off standard error
    try {
        AudioInput input(path);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        bool decoded = false;
        std::string reason = "it holds no sound that decodes";
        while (packet && frame && !decoded && input.Read(*packet)) {
            const int sent = avcodec_send_packet(&input.Decoder(), packet);
            av_packet_unref(packet);
            if (sent < 0) {
                reason = "its sound cannot be decoded (FFmpeg: " + LibavText(sent) + ")";
                continue;
            }
            decoded = avcodec_receive_frame(&input.Decoder(), frame) == 0;
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        if (!decoded)
            return reason;
        return std::nullopt;
    } catch (const Failure& failure) {
        if (!MusicUnreadable(failure))
            throw;
        return failure.what();
    }
}

std::optional<double> AudioSeconds(const std::string& path)
{
    const LibraryMessages messages;
    try {
        const double seconds = AudioInput(path).Seconds();
        if (seconds > 0)
            return seconds;
    } catch (const Failure& failure) {
        if (!MusicUnreadable(failure))
            throw;
    }
    return std::nullopt;
}

void ReadMusicSamples(const std::string& path, int rate, const std::function<bool(const float*, int)>& take)
{
    const LibraryMessages messages;
    AudioInput input(path);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwrContext* mixer = nullptr;
    std::vector<float> piece;
    const auto release = [&] {
        swr_free(&mixer);
        av_frame_free(&frame);
        av_packet_free(&packet);
    };
    try {
        if (!packet || !frame)
            NoMemory();
        bool going = true;
        // Resamples what the decoder gave (none: what the resampler holds) and hands it on.
        const auto pass = [&](const AVFrame* decoded) {
            if (!mixer) {
                AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
                AVChannelLayout layout {};
                if (decoded->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
                    av_channel_layout_default(&layout, decoded->ch_layout.nb_channels);
                else
                    av_channel_layout_copy(&layout, &decoded->ch_layout);
                const int error = swr_alloc_set_opts2(&mixer, &mono, AV_SAMPLE_FMT_FLT, rate, &layout,
                    static_cast<AVSampleFormat>(decoded->format), decoded->sample_rate, 0, nullptr);
                av_channel_layout_uninit(&layout);
                if (error < 0 || swr_init(mixer) < 0)
                    Unreadable("its sound cannot be converted (FFmpeg: " + LibavText(error) + ")");
            }
            const int in = decoded ? decoded->nb_samples : 0;
            const int room = static_cast<int>(swr_get_out_samples(mixer, in));
            if (room <= 0)
                return;
            piece.resize(static_cast<std::size_t>(room));
            auto* out = reinterpret_cast<std::uint8_t*>(piece.data());
            const int got = swr_convert(mixer, &out, room,
                decoded ? const_cast<const std::uint8_t**>(decoded->extended_data) : nullptr, in);
            if (got > 0 && !take(piece.data(), got))
                going = false;
        };
        while (going && input.Read(*packet)) {
            const int sent = avcodec_send_packet(&input.Decoder(), packet);
            av_packet_unref(packet);
            if (sent < 0)
                continue; // a damaged packet: the rest may still decode
            while (going && avcodec_receive_frame(&input.Decoder(), frame) == 0) {
                pass(frame);
                av_frame_unref(frame);
            }
        }
        if (going && mixer)
            pass(nullptr);
    } catch (...) {
        release();
        throw;
    }
    release();
}

struct AudioTrack::State {
    LibraryMessages Messages; // first made, last gone
    std::string Path;
    std::string EncoderName; // "aac", "libopus", "flac", "pcm_s16le"
    std::unique_ptr<AudioInput> In;
    double VideoSeconds = 0;
    AVStream* Out = nullptr;
    AVPacket* Packet = nullptr;
    bool Ended = false; // no more packets go out

    // Copied: the packet read but not yet handed on.
    bool Copy = false;
    bool HasPending = false;
    std::int64_t Start = 0; // the input's first time

    // Encoded.
    AVCodecContext* Encoder = nullptr;
    SwrContext* Resampler = nullptr;
    AVAudioFifo* Fifo = nullptr;
    AVFrame* Decoded = nullptr;
    int DecodedUsed = 0; // samples of Decoded already resampled
    AVFrame* Piece = nullptr; // a part of Decoded, sharing its buffers
    AVFrame* Converted = nullptr;
    AVFrame* Frame = nullptr;
    // The frame in the encoder's own samples, when they are not float planes.
    SwrContext* Packer = nullptr;
    AVFrame* Packed = nullptr;
    int FrameSamples = 0;
    int Rate = 0;
    std::int64_t EndSample = 0; // the video's length in samples
    std::int64_t DecodedSamples = 0; // converted to the encoder's rate
    std::int64_t EncodedSamples = 0;
    bool DecoderDrained = false;
    bool SoundEnded = false; // every sample is in the FIFO

    ~State()
    {
        av_packet_free(&Packet);
        avcodec_free_context(&Encoder);
        swr_free(&Resampler);
        if (Fifo)
            av_audio_fifo_free(Fifo);
        av_frame_free(&Decoded);
        av_frame_free(&Piece);
        av_frame_free(&Converted);
        av_frame_free(&Frame);
        swr_free(&Packer);
        av_frame_free(&Packed);
    }

    [[noreturn]] void FailReading(const std::string& reason) const
    {
        throw FailureOf({ExportProblem::Kind::AudioUnreadable, Path, reason, {}});
    }

    [[noreturn]] void FailEncoder(int error) const
    {
        throw FailureOf({ExportProblem::Kind::EncoderFailed, Path, EncoderName + ": " + LibavText(error), {}});
    }

    void OpenEncoder(AVFormatContext& output)
    {
        const AVCodec* aac = avcodec_find_encoder_by_name(EncoderName.c_str());
        if (!aac)
            throw FailureOf({ExportProblem::Kind::EncoderMissing, Path, EncoderName, {}});
        Encoder = avcodec_alloc_context3(aac);
        Decoded = av_frame_alloc();
        Piece = av_frame_alloc();
        Converted = av_frame_alloc();
        Frame = av_frame_alloc();
        if (!Encoder || !Decoded || !Piece || !Converted || !Frame)
            NoMemory();
        const int channels = In->Decoder().ch_layout.nb_channels == 1 ? 1 : 2;
        Rate = EncoderRate(*aac, In->Decoder().sample_rate);
        av_channel_layout_default(&Encoder->ch_layout, channels);
        Encoder->sample_rate = Rate;
        Encoder->sample_fmt = EncoderSamples(*aac);
        Encoder->bit_rate = 96000 * channels;
        Encoder->time_base = AVRational {1, Rate};
        if (output.oformat->flags & AVFMT_GLOBALHEADER)
            Encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (const int error = avcodec_open2(Encoder, aac, nullptr); error < 0)
            FailEncoder(error);
        if (const int error = avcodec_parameters_from_context(Out->codecpar, Encoder); error < 0)
            FailEncoder(error);
        Out->time_base = Encoder->time_base;
        Resampler = swr_alloc();
        FrameSamples = Encoder->frame_size > 0 ? Encoder->frame_size : AnyFrameSamples;
        Fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels, 4 * FrameSamples);
        if (!Resampler || !Fifo)
            NoMemory();
        if (Encoder->sample_fmt != AV_SAMPLE_FMT_FLTP) {
            Packer = swr_alloc();
            Packed = av_frame_alloc();
            if (!Packer || !Packed)
                NoMemory();
        }
        Frame->nb_samples = FrameSamples;
        Frame->format = AV_SAMPLE_FMT_FLTP;
        Frame->sample_rate = Rate;
        av_channel_layout_copy(&Frame->ch_layout, &Encoder->ch_layout);
        if (const int error = av_frame_get_buffer(Frame, 0); error < 0)
            FailEncoder(error);
        EndSample = std::llround(VideoSeconds * Rate);
    }

    // Resamples a decoded frame (none: what the resampler still holds) into
    // the FIFO.
    void Convert(const AVFrame* frame)
    {
        av_frame_unref(Converted);
        Converted->format = AV_SAMPLE_FMT_FLTP;
        Converted->sample_rate = Rate;
        av_channel_layout_copy(&Converted->ch_layout, &Encoder->ch_layout);
        if (const int error = swr_convert_frame(Resampler, Converted, frame); error < 0)
            FailReading("its sound cannot be converted for the video (FFmpeg: " + LibavText(error) + ")");
        if (Converted->nb_samples <= 0)
            return;
        if (av_audio_fifo_write(Fifo, reinterpret_cast<void**>(Converted->extended_data), Converted->nb_samples)
            < Converted->nb_samples)
            NoMemory();
        DecodedSamples += Converted->nb_samples;
    }

    // Resamples the next piece of the decoded frame: as many of its samples
    // as give about MaxPieceSamples at the encoder's rate, and at least one.
    // Music at a very low rate gives thousands of samples for each of its
    // own, and a whole frame of it at once would take gigabytes.
    void ConvertPiece()
    {
        const int left = Decoded->nb_samples - DecodedUsed;
        const std::int64_t fits = MaxPieceSamples * std::max(Decoded->sample_rate, 1) / Rate;
        const int count = static_cast<int>(std::clamp<std::int64_t>(fits, 1, left));
        if (const int error = av_frame_ref(Piece, Decoded); error < 0)
            FailReading("its sound cannot be converted for the video (FFmpeg: " + LibavText(error) + ")");
        const auto format = static_cast<AVSampleFormat>(Decoded->format);
        const int bytes = av_get_bytes_per_sample(format);
        const int channels = Decoded->ch_layout.nb_channels;
        if (av_sample_fmt_is_planar(format)) {
            for (int c = 0; c < channels; ++c)
                Piece->extended_data[c] += static_cast<std::ptrdiff_t>(DecodedUsed) * bytes;
        } else {
            Piece->extended_data[0] += static_cast<std::ptrdiff_t>(DecodedUsed) * bytes * channels;
        }
        Piece->nb_samples = count;
        Convert(Piece);
        av_frame_unref(Piece);
        DecodedUsed += count;
    }

    // Decodes until `wanted` samples have been decoded or the sound ends.
    void Fill(std::int64_t wanted)
    {
        while (DecodedSamples < wanted && !SoundEnded) {
            if (DecodedUsed < Decoded->nb_samples) {
                ConvertPiece();
                continue;
            }
            av_frame_unref(Decoded);
            DecodedUsed = 0;
            const int received = avcodec_receive_frame(&In->Decoder(), Decoded);
            if (received == 0) {
                if (Decoded->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
                    const int channels = Decoded->ch_layout.nb_channels;
                    av_channel_layout_uninit(&Decoded->ch_layout);
                    av_channel_layout_default(&Decoded->ch_layout, channels);
                }
                continue;
            }
            if (received == AVERROR_EOF) {
                if (swr_is_initialized(Resampler))
                    Convert(nullptr);
                SoundEnded = true;
                break;
            }
            if (received != AVERROR(EAGAIN)) {
                // Damage the decoder met: what it was decoding is left out,
                // as players do, and the sound goes on after it; at the end
                // of the file the sound ends there.
                qCInfo(MusicLog) << "damaged music left out:" << LibavText(received).c_str();
                if (DecoderDrained) {
                    if (swr_is_initialized(Resampler))
                        Convert(nullptr);
                    SoundEnded = true;
                    break;
                }
            }
            const bool more = In->Read(*Packet);
            // A damaged packet is left out too, whatever the decoder says of
            // it.
            if (more) {
                const int sent = avcodec_send_packet(&In->Decoder(), Packet);
                av_packet_unref(Packet);
                if (sent < 0 && sent != AVERROR_INVALIDDATA)
                    qCInfo(MusicLog) << "a damaged music packet is left out:" << LibavText(sent).c_str();
            } else if (!DecoderDrained) {
                avcodec_send_packet(&In->Decoder(), nullptr);
                DecoderDrained = true;
            }
        }
    }

    void Drain(const PacketSink& sink)
    {
        for (;;) {
            const int received = avcodec_receive_packet(Encoder, Packet);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return;
            if (received < 0)
                FailEncoder(received);
            av_packet_rescale_ts(Packet, Encoder->time_base, Out->time_base);
            Packet->stream_index = Out->index;
            sink(*Packet);
            av_packet_unref(Packet);
        }
    }

    // Encodes the next frame of the music; false when it has ended. The
    // decoder keeps a second ahead, so that whether the music outlasts the
    // video is known before its fade begins.
    bool EncodeNext(const PacketSink& sink)
    {
        const std::int64_t first = EncodedSamples;
        const std::int64_t wanted = std::min<std::int64_t>(FrameSamples, EndSample - first);
        if (wanted <= 0)
            return false;
        const auto fade = static_cast<std::int64_t>(std::llround(AudioFadeSeconds * Rate));
        Fill(std::min(first + wanted + fade, EndSample + 1));
        const int count = static_cast<int>(std::min<std::int64_t>(wanted, av_audio_fifo_size(Fifo)));
        if (count <= 0)
            return false;
        if (const int error = av_frame_make_writable(Frame); error < 0)
            FailEncoder(error);
        Frame->nb_samples = count;
        if (av_audio_fifo_read(Fifo, reinterpret_cast<void**>(Frame->extended_data), count) < count)
            FailReading("the sound buffer ran dry");
        if (DecodedSamples > EndSample) {
            // Cut at the video's end: the gain falls linearly to nothing there.
            for (int i = 0; i < count; ++i) {
                const std::int64_t left = EndSample - (first + i);
                if (left >= fade)
                    continue;
                const float gain = static_cast<float>(left) / static_cast<float>(fade);
                for (int c = 0; c < Frame->ch_layout.nb_channels; ++c)
                    reinterpret_cast<float*>(Frame->extended_data[c])[i] *= gain;
            }
        }
        Frame->pts = first;
        if (const int error = avcodec_send_frame(Encoder, Pack(Frame)); error < 0)
            FailEncoder(error);
        Drain(sink);
        EncodedSamples += count;
        // Only the last frame may be short.
        return count == FrameSamples;
    }

    // The frame in the encoder's samples: itself when they are float planes.
    AVFrame* Pack(AVFrame* frame)
    {
        if (!Packer)
            return frame;
        av_frame_unref(Packed);
        Packed->format = Encoder->sample_fmt;
        Packed->sample_rate = Rate;
        av_channel_layout_copy(&Packed->ch_layout, &Encoder->ch_layout);
        if (const int error = swr_convert_frame(Packer, Packed, frame); error < 0)
            FailEncoder(error);
        Packed->pts = frame->pts;
        return Packed;
    }

    // Hands on the packets before `seconds`; a packet at or after the
    // video's end ends the music.
    void CopyUntil(double seconds, const PacketSink& sink)
    {
        const AVRational base = In->Stream().time_base;
        while (!Ended) {
            if (!HasPending) {
                HasPending = In->Read(*Packet);
                if (!HasPending) {
                    Ended = true;
                    return;
                }
            }
            const std::int64_t time = Packet->pts != AV_NOPTS_VALUE ? Packet->pts : Packet->dts;
            const double at = time == AV_NOPTS_VALUE ? 0 : static_cast<double>(time - Start) * av_q2d(base);
            if (at >= VideoSeconds) {
                av_packet_unref(Packet);
                HasPending = false;
                Ended = true;
                return;
            }
            if (at >= seconds)
                return;
            if (Packet->pts != AV_NOPTS_VALUE)
                Packet->pts -= Start;
            if (Packet->dts != AV_NOPTS_VALUE)
                Packet->dts -= Start;
            av_packet_rescale_ts(Packet, base, Out->time_base);
            Packet->stream_index = Out->index;
            Packet->pos = -1;
            sink(*Packet);
            av_packet_unref(Packet);
            HasPending = false;
        }
    }
};

AudioTrack::AudioTrack(const std::string& path, double videoSeconds, const std::string& encoder)
    : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.Path = path;
    s.EncoderName = encoder;
    s.VideoSeconds = videoSeconds;
    try {
        s.In = std::make_unique<AudioInput>(path);
    } catch (const Failure& failure) {
        if (!MusicUnreadable(failure))
            throw;
        s.FailReading(failure.what());
    }
    s.Packet = av_packet_alloc();
    if (!s.Packet)
        NoMemory();
    // Copied when it needs no cut nor fade: AAC with its own setup
    // (as an MP4 or Matroska holds it), no longer than the video.
    const AVCodecParameters& given = *s.In->Stream().codecpar;
    const double seconds = s.In->Seconds();
    s.Copy = encoder == "aac" && given.codec_id == AV_CODEC_ID_AAC && given.extradata_size > 0 && seconds >= 0
        && seconds <= videoSeconds;
    if (s.Copy && s.In->Stream().start_time != AV_NOPTS_VALUE)
        s.Start = s.In->Stream().start_time;
}

AudioTrack::~AudioTrack() = default;

void AudioTrack::AddStream(AVFormatContext& output)
{
    State& s = *state_;
    s.Out = avformat_new_stream(&output, nullptr);
    if (!s.Out)
        NoMemory();
    if (!s.Copy) {
        s.OpenEncoder(output);
        return;
    }
    if (const int error = avcodec_parameters_copy(s.Out->codecpar, s.In->Stream().codecpar); error < 0)
        s.FailEncoder(error);
    s.Out->codecpar->codec_tag = 0;
    s.Out->time_base = s.In->Stream().time_base;
}

void AudioTrack::WriteUntil(double seconds, const PacketSink& sink)
{
    State& s = *state_;
    if (s.Copy) {
        s.CopyUntil(seconds, sink);
        return;
    }
    const std::int64_t until = std::min<std::int64_t>(std::llround(seconds * s.Rate), s.EndSample);
    while (!s.Ended && s.EncodedSamples < until)
        s.Ended = !s.EncodeNext(sink);
}

void AudioTrack::Finish(const PacketSink& sink)
{
    State& s = *state_;
    if (s.Copy) {
        s.CopyUntil(std::numeric_limits<double>::infinity(), sink);
        return;
    }
    WriteUntil(s.VideoSeconds, sink);
    if (const int error = avcodec_send_frame(s.Encoder, nullptr); error < 0 && error != AVERROR_EOF)
        s.FailEncoder(error);
    s.Drain(sink);
}

} // namespace lumivex
