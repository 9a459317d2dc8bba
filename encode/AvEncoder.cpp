#include "encode/AvEncoder.h"

#include "encode/ExportProblem.h"
#include "encode/LibraryMessages.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumivex {

namespace {

// FFmpeg passes the system's error numbers on as negative values; its own
// codes are large tags.
bool IsSystemError(int error)
{
    return error < 0 && error > -4096;
}

// The output's folder and its name there; a name that cannot be a file's
// (empty, "." or "..", or ending in '/') is a folder's.
std::pair<std::string, std::string> FolderAndName(const std::string& path)
{
    const std::filesystem::path given(path);
    const std::string name = given.filename().string();
    if (name.empty() || name == "." || name == "..")
        throw FailureOf(FileProblem(EISDIR, path));
    const std::string folder = given.parent_path().string();
    return {folder.empty() ? std::string(".") : folder, name};
}

// A new file in the folder that no file had, created only by this writer, so
// that a file of the user's is never truncated or removed: a short hidden
// name whatever the output's length, with 36 bits of randomness, so that
// exports to one output each have their own and stale ones never get in the
// way.
std::pair<int, std::string> CreateTemporaryFile(int folder, const std::string& path)
{
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t bits = (std::uint64_t {random()} << 32) | random();
        std::string name = ".lumivex-";
        for (int i = 0; i < 6; ++i, bits >>= 6)
            name += Letters[bits & 63];
        name += ".part";
        const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return {fd, name};
        if (errno != EEXIST)
            throw FailureOf(FileProblem(errno, path));
    }
    throw FailureOf(FileProblem(EEXIST, path));
}

// The file is written through its descriptor: FFmpeg never sees its name,
// so none is read as a protocol ("file:", "pipe:", "12:").
int WriteToFile(void* opaque, std::uint8_t* data, int size)
{
    const int fd = *static_cast<int*>(opaque);
    int left = size;
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<std::size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return AVERROR(errno);
        }
        data += written;
        left -= static_cast<int>(written);
    }
    return size;
}

std::int64_t SizeOf(int fd)
{
    struct stat status { };
    return ::fstat(fd, &status) == 0 ? static_cast<std::int64_t>(status.st_size) : AVERROR(errno);
}

std::int64_t SeekInFile(void* opaque, std::int64_t offset, int whence)
{
    const int fd = *static_cast<int*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return SizeOf(fd);
    const off_t at = ::lseek(fd, offset, whence);
    return at < 0 ? AVERROR(errno) : at;
}

// The MP4 muxer reads back what it wrote to move its index to the front;
// it reads through a reader of its own, at its own place in the same file.
struct FileReader {
    int Fd = -1;
    std::int64_t At = 0;
};

int ReadFromFile(void* opaque, std::uint8_t* data, int size)
{
    auto& reader = *static_cast<FileReader*>(opaque);
    for (;;) {
        const ssize_t got = ::pread(reader.Fd, data, static_cast<std::size_t>(size), reader.At);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return AVERROR(errno);
        if (got == 0)
            return AVERROR_EOF;
        reader.At += got;
        return static_cast<int>(got);
    }
}

std::int64_t SeekReader(void* opaque, std::int64_t offset, int whence)
{
    auto& reader = *static_cast<FileReader*>(opaque);
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return SizeOf(reader.Fd);
    case SEEK_SET:
        reader.At = offset;
        break;
    case SEEK_CUR:
        reader.At += offset;
        break;
    case SEEK_END:
        reader.At = SizeOf(reader.Fd) + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    return reader.At;
}

constexpr int IoBufferSize = 1 << 16;

AVIOContext* OpenIo(void* opaque, bool write)
{
    auto* buffer = static_cast<unsigned char*>(av_malloc(IoBufferSize));
    if (!buffer)
        return nullptr;
    AVIOContext* io = write ? avio_alloc_context(buffer, IoBufferSize, 1, opaque, nullptr, WriteToFile, SeekInFile)
                            : avio_alloc_context(buffer, IoBufferSize, 0, opaque, ReadFromFile, nullptr, SeekReader);
    if (!io)
        av_free(buffer);
    return io;
}

void FreeIo(AVIOContext*& io)
{
    if (!io)
        return;
    av_freep(&io->buffer);
    avio_context_free(&io);
}

// What the muxer opens by itself: only the file it writes, for reading.
int OpenForMuxer(AVFormatContext* format, AVIOContext** io, const char*, int flags, AVDictionary**)
{
    if (flags & AVIO_FLAG_WRITE)
        return AVERROR(EPERM);
    auto* reader = new FileReader {*static_cast<int*>(format->opaque), 0};
    *io = OpenIo(reader, false);
    if (!*io) {
        delete reader;
        return AVERROR(ENOMEM);
    }
    return 0;
}

int CloseForMuxer(AVFormatContext*, AVIOContext* io)
{
    delete static_cast<FileReader*>(io->opaque);
    FreeIo(io);
    return 0;
}

} // namespace

void AvEncoder::OpenOutput()
{
    const auto [folder, name] = FolderAndName(path_);
    name_ = name;
    folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0)
        throw FailureOf(FileProblem(errno, path_));
    // A folder of that name would stop the file taking it only at the end.
    struct stat there { };
    if (::fstatat(folder_, name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(there.st_mode))
        throw FailureOf(FileProblem(EISDIR, path_));
    std::tie(file_, partName_) = CreateTemporaryFile(folder_, path_);
}

AvEncoder::AvEncoder(std::string path, const EncoderSettings& settings)
    : path_(std::move(path))
    , needsFrameToClose_(settings.NeedsFrameToClose)
{
    try {
        OpenOutput();
        if (avformat_alloc_output_context2(&format_, nullptr, settings.Muxer.c_str(), partName_.c_str()) < 0
            || !format_)
            throw FailureOf({ExportProblem::Kind::EncoderMissing, path_, settings.Muxer + " muxer", {}});
        const AVCodec* codec = avcodec_find_encoder_by_name(settings.Encoder.c_str());
        if (!codec)
            throw FailureOf({ExportProblem::Kind::EncoderMissing, path_, settings.Encoder, {}});
        stream_ = avformat_new_stream(format_, nullptr);
        codec_ = avcodec_alloc_context3(codec);
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!stream_ || !codec_ || !frame_ || !packet_)
            FailEncoder(AVERROR(ENOMEM));

        codec_->width = settings.Size.width();
        codec_->height = settings.Size.height();
        codec_->pix_fmt = settings.PixelFormat;
        codec_->time_base = settings.TimeBase > 0 ? AVRational {1, settings.TimeBase}
                                                  : AVRational {settings.Fps.Den, settings.Fps.Num};
        codec_->framerate = AVRational {settings.Fps.Num, settings.Fps.Den};
        if (format_->oformat->flags & AVFMT_GLOBALHEADER)
            codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (settings.Configure)
            settings.Configure(*codec_);
        if (const int error = avcodec_open2(codec_, codec, nullptr); error < 0)
            FailEncoder(error);
        if (const int error = avcodec_parameters_from_context(stream_->codecpar, codec_); error < 0)
            FailEncoder(error);
        if (settings.CodecTag.size() == 4)
            stream_->codecpar->codec_tag
                = MKTAG(settings.CodecTag[0], settings.CodecTag[1], settings.CodecTag[2], settings.CodecTag[3]);
        stream_->time_base = codec_->time_base;
        stream_->avg_frame_rate = codec_->framerate;
        if (settings.AddStreams)
            settings.AddStreams(*format_);

        io_ = OpenIo(&file_, true);
        if (!io_)
            FailIo(AVERROR(ENOMEM));
        format_->pb = io_;
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;
        format_->opaque = &file_;
        format_->io_open = OpenForMuxer;
        format_->io_close2 = CloseForMuxer;
        AVDictionary* options = nullptr;
        for (const auto& [key, value] : settings.MuxerOptions)
            av_dict_set(&options, key.c_str(), value.c_str(), 0);
        const int error = avformat_write_header(format_, &options);
        av_dict_free(&options);
        // A muxer that refuses the stream it was given says so with EINVAL,
        // which is no fault of the file: its own words tell why.
        if (error == AVERROR(EINVAL))
            throw FailureOf({ExportProblem::Kind::WriteFailed, path_, Reason(error), {}});
        if (error < 0)
            FailIo(error);
        headerWritten_ = true;

        frame_->format = settings.PixelFormat;
        // Some encoders (ProRes) write the colour tags from each frame.
        frame_->color_range = codec_->color_range;
        frame_->color_primaries = codec_->color_primaries;
        frame_->color_trc = codec_->color_trc;
        frame_->colorspace = codec_->colorspace;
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
    if (file_ >= 0)
        ::close(std::exchange(file_, -1));
    if (!partName_.empty())
        ::unlinkat(folder_, partName_.c_str(), 0);
    if (folder_ >= 0)
        ::close(std::exchange(folder_, -1));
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
    frame_->pts = next_++;
    Encode(frame_);
}

void AvEncoder::SendFrame(long long pts, long long duration)
{
    frame_->pts = pts;
    durations_[pts] = duration;
    Encode(frame_);
}

void AvEncoder::Finish()
{
    Encode(nullptr);
    if (const int error = av_write_trailer(format_); error < 0)
        FailIo(error);
    avio_flush(io_);
    if (io_->error < 0)
        FailIo(io_->error);
    Close();
    if (::close(std::exchange(file_, -1)) != 0)
        FailIo(AVERROR(errno));
    if (::renameat(folder_, partName_.c_str(), folder_, name_.c_str()) != 0)
        FailIo(AVERROR(errno));
    partName_.clear();
    ::close(std::exchange(folder_, -1));
    finished_ = true;
}

void AvEncoder::WritePacket(AVPacket& packet)
{
    if (const int written = av_interleaved_write_frame(format_, &packet); written < 0)
        FailIo(written);
    if (format_->pb && format_->pb->error < 0)
        FailIo(format_->pb->error);
}

void AvEncoder::Encode(AVFrame* frame)
{
    fed_ = true;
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
        if (packet_->duration == 0)
            packet_->duration = 1;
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

// The reason FFmpeg returned, with the last error a library reported for
// it, which is most often the more telling.
std::string AvEncoder::Reason(int error) const
{
    const std::string reported = messages_.LastError();
    return reported.empty() ? LibavText(error) : LibavText(error) + " (" + reported + ")";
}

void AvEncoder::FailIo(int error) const
{
    if (IsSystemError(error))
        throw FailureOf(FileProblem(-error, path_));
    throw FailureOf({ExportProblem::Kind::WriteFailed, path_, Reason(error), {}});
}

void AvEncoder::FailEncoder(int error) const
{
    throw FailureOf({ExportProblem::Kind::EncoderFailed, path_, Reason(error), {}});
}

// An encoder opened and given nothing, about to be closed where closing it
// would never end: it gets one blank frame and the end of the stream, and
// what it makes of them is dropped. Nothing here throws: it runs while a
// failure is on its way.
void AvEncoder::EndUnfedEncoder()
{
    if (!needsFrameToClose_ || fed_ || !codec_ || !avcodec_is_open(codec_))
        return;
    fed_ = true;
    AVFrame* blank = av_frame_alloc();
    AVPacket* dropped = av_packet_alloc();
    if (blank && dropped) {
        blank->format = codec_->pix_fmt;
        blank->width = codec_->width;
        blank->height = codec_->height;
        if (av_frame_get_buffer(blank, 0) >= 0) {
            for (int plane = 0; plane < AV_NUM_DATA_POINTERS && blank->buf[plane]; ++plane)
                std::memset(blank->buf[plane]->data, 0, blank->buf[plane]->size);
            blank->pts = 0;
            if (avcodec_send_frame(codec_, blank) >= 0 && avcodec_send_frame(codec_, nullptr) >= 0)
                while (avcodec_receive_packet(codec_, dropped) >= 0)
                    av_packet_unref(dropped);
        }
    }
    av_packet_free(&dropped);
    av_frame_free(&blank);
}

void AvEncoder::Close()
{
    EndUnfedEncoder();
    if (format_) {
        format_->pb = nullptr; // the program's own, freed below
        avformat_free_context(format_);
        format_ = nullptr;
    }
    FreeIo(io_);
    avcodec_free_context(&codec_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
}

} // namespace lumivex
