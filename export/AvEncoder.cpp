/*
 * Writes one video stream to a file through libavformat and libavcodec, working in a reserved
 * ".part" file beside the output and renaming it only when complete. The constructor reserves the
 * part file, sets up muxer, encoder, stream, frame and packet, opens the file and writes the
 * header. Callers then repeat NextFrame, fill the frame and SendFrame, and end with Finish, which
 * drains the encoder, writes the trailer and renames. Every failure throws ExportFailure; a
 * failing constructor, or destruction before Finish succeeds, frees the libav objects and removes
 * the part file.
 */
#include "export/AvEncoder.h"

#include "export/ExportProblem.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace lumivex {

namespace {

std::string LibavText(int error)
{
    // Zero-filled, so the text ends terminated within the buffer.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// FFmpeg passes the system's error numbers on as negative values; its own
// codes are large tags.
bool IsSystemError(int error)
{
    // Codes from -1 to -4095 are taken as negated errno values, which FailIo negates back for
    // FileProblem; others are described by av_strerror text.
    return error < 0 && error > -4096;
}

// A name beside the output that no file has yet, created empty and only by
// this writer, so that a file of the user's that happens to bear it is never
// truncated or removed.
std::string ReservePartFile(const std::string& path)
{
    // Tries path.part, then path.1.part up to path.99.part. O_EXCL makes creation fail with EEXIST
    // when the name exists, so an existing file is never opened. Any other errno throws at once
    // against the output path, and a hundred taken names throw EEXIST.
    for (int n = 0; n < 100; ++n) {
        const std::string candidate = n == 0 ? path + ".part" : path + "." + std::to_string(n) + ".part";
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            // The empty file stays on disk and holds the name until avio_open reopens it for
            // writing.
            return candidate;
        }
        if (errno != EEXIST)
            throw ExportFailure(FileProblem(errno, path));
    }
    throw ExportFailure(FileProblem(EEXIST, path));
}

} // namespace

AvEncoder::AvEncoder(std::string path, const EncoderSettings& settings)
    : path_(std::move(path))
    , partPath_(ReservePartFile(path_))
{
    // FFmpeg's own chatter (encoder statistics) would drown the program's
    // messages; its errors are reported through the return values.
    av_log_set_level(AV_LOG_QUIET);
    // The part file was reserved in the initializer list, so from here on any throw goes through
    // Abandon, which removes it.
    try {
        if (avformat_alloc_output_context2(&format_, nullptr, settings.Muxer.c_str(), partPath_.c_str()) < 0
            || !format_)
            throw ExportFailure({ExportProblem::Kind::EncoderMissing, path_, settings.Muxer + " muxer", {}});
        const AVCodec* codec = avcodec_find_encoder_by_name(settings.Encoder.c_str());
        if (!codec)
            throw ExportFailure({ExportProblem::Kind::EncoderMissing, path_, settings.Encoder, {}});
        stream_ = avformat_new_stream(format_, nullptr);
        codec_ = avcodec_alloc_context3(codec);
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!stream_ || !codec_ || !frame_ || !packet_)
            FailEncoder(AVERROR(ENOMEM));

        codec_->width = settings.Size.width();
        codec_->height = settings.Size.height();
        codec_->pix_fmt = settings.PixelFormat;
        // With no TimeBase the base is 1/Fps, so at 30 fps pts 0, 1, 2 fall at 0, 1/30 and 2/30 s.
        codec_->time_base = AVRational {1, settings.TimeBase > 0 ? settings.TimeBase : settings.Fps};
        codec_->framerate = AVRational {settings.Fps, 1};
        // Must be set before avcodec_open2, so that the encoder puts its headers in extradata for
        // the container.
        if (format_->oformat->flags & AVFMT_GLOBALHEADER)
            codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // Runs after the generic fields, so it can override them, and before avcodec_open2, after
        // which options no longer apply.
        if (settings.Configure)
            settings.Configure(*codec_);
        if (const int error = avcodec_open2(codec_, codec, nullptr); error < 0)
            FailEncoder(error);
        // Copied after opening, since opening fills in what the stream's parameters need.
        if (const int error = avcodec_parameters_from_context(stream_->codecpar, codec_); error < 0)
            FailEncoder(error);
        stream_->time_base = codec_->time_base;
        stream_->avg_frame_rate = codec_->framerate;

        if (const int error = avio_open(&format_->pb, partPath_.c_str(), AVIO_FLAG_WRITE); error < 0)
            FailIo(error);
        AVDictionary* options = nullptr;
        for (const auto& [key, value] : settings.MuxerOptions)
            av_dict_set(&options, key.c_str(), value.c_str(), 0);
        // Consumes the options it recognises; the dictionary is freed whether or not the header
        // was written.
        const int error = avformat_write_header(format_, &options);
        av_dict_free(&options);
        if (error < 0)
            FailIo(error);
        // Set only after a header succeeds, so Abandon writes a trailer only into a started file.
        headerWritten_ = true;

        frame_->format = settings.PixelFormat;
        frame_->width = settings.Size.width();
        frame_->height = settings.Size.height();
        if (const int bufferError = av_frame_get_buffer(frame_, 0); bufferError < 0)
            FailEncoder(bufferError);
    } catch (...) {
        Abandon();
        throw;
    }
}

AvEncoder::~AvEncoder()
{
    // finished_ is set only after the rename, so a Finish that throws still leaves the part file
    // to be removed here.
    if (!finished_)
        Abandon();
}

void AvEncoder::Abandon()
{
    // FFmpeg 5.1's GIF muxer holds the last packet back and frees it only in
    // its trailer; the trailer goes into the part file, removed below.
    if (headerWritten_ && format_ && std::string(format_->oformat->name) == "gif")
        av_write_trailer(format_);
    Close();
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing over the exception already in
    // flight.
    std::filesystem::remove(partPath_, ignored);
}

AVFrame& AvEncoder::NextFrame()
{
    // The encoder may still hold the last frame's buffers.
    if (const int error = av_frame_make_writable(frame_); error < 0)
        FailEncoder(error);
    return *frame_;
}

void AvEncoder::SendFrame()
{
    // Consecutive ticks of the codec time base, one per frame.
    frame_->pts = next_++;
    Encode(frame_);
}

void AvEncoder::SendFrame(long long pts, long long duration)
{
    frame_->pts = pts;
    // Kept by pts because the encoder may hold frames back; the duration goes onto whichever
    // packet later comes out with that pts.
    durations_[pts] = duration;
    Encode(frame_);
}

void AvEncoder::Finish()
{
    // A null frame starts draining, and Encode loops until AVERROR_EOF.
    Encode(nullptr);
    if (const int error = av_write_trailer(format_); error < 0)
        FailIo(error);
    // The buffered writer keeps a write error until asked, so it is checked after the trailer and
    // again when closing.
    if (format_->pb && format_->pb->error < 0)
        FailIo(format_->pb->error);
    if (const int error = avio_closep(&format_->pb); error < 0)
        FailIo(error);
    Close();
    std::error_code error;
    // The rename happens only after the file is closed and complete, so the output name never
    // holds a partial file.
    std::filesystem::rename(partPath_, path_, error);
    if (error)
        throw ExportFailure(FileProblem(error.value(), path_));
    finished_ = true;
}

void AvEncoder::Encode(AVFrame* frame)
{
    // After each send, every packet ready is written; EAGAIN means the encoder wants more input,
    // and EOF means draining has finished.
    if (const int error = avcodec_send_frame(codec_, frame); error < 0)
        FailEncoder(error);
    for (;;) {
        const int received = avcodec_receive_packet(codec_, packet_);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return;
        if (received < 0)
            FailEncoder(received);
        if (const auto given = durations_.find(packet_->pts); given != durations_.end()) {
            packet_->duration = given->second;
            durations_.erase(given);
        }
        // A packet with no duration gets one tick, so the muxer never sees zero.
        if (packet_->duration == 0)
            packet_->duration = 1;
        // write_header may have changed the stream's time base, so packet times are rescaled from
        // the codec's.
        av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        // The buffered writer keeps a write error until asked.
        const int written = av_interleaved_write_frame(format_, packet_);
        if (written < 0)
            FailIo(written);
        if (format_->pb && format_->pb->error < 0)
            FailIo(format_->pb->error);
    }
}

void AvEncoder::FailIo(int error) const
{
    if (IsSystemError(error))
        throw ExportFailure(FileProblem(-error, path_));
    throw ExportFailure({ExportProblem::Kind::WriteFailed, path_, LibavText(error), {}});
}

void AvEncoder::FailEncoder(int error) const
{
    // Encoder failures always report the libav text, never a system error.
    throw ExportFailure({ExportProblem::Kind::EncoderFailed, path_, LibavText(error), {}});
}

void AvEncoder::Close()
{
    // Safe on a partly built writer: the free functions take pointer-to-pointer and null it, and
    // format_ is nulled by hand. A close error is ignored here; Finish checks it itself.
    if (format_) {
        if (format_->pb)
            avio_closep(&format_->pb);
        avformat_free_context(format_);
        format_ = nullptr;
    }
    avcodec_free_context(&codec_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
}

} // namespace lumivex
