#include "picture/PictureRegionSource.h"

#include "base/Failure.h"
#include "picture/DecodeStop.h"
#include "picture/PictureFailures.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

namespace lumivex {

namespace {

// Reads a device through a buffer of its own, skipping by seeking.
class ByteReader {
public:
    // Reads no further than `limit` bytes from the start: beyond it the file
    // counts as ended, and PassedLimit() says so.
    explicit ByteReader(QIODevice& device, std::int64_t limit = std::numeric_limits<std::int64_t>::max())
        : device_(device)
        , buffer_(64 * 1024)
        , limit_(limit)
    {
    }

    bool PassedLimit() const { return passedLimit_; }

    // Each returns false when the file ends first.
    bool Read(std::uint8_t& byte)
    {
        if (pos_ == len_ && !Fill())
            return false;
        byte = buffer_[pos_++];
        return true;
    }

    bool Read(std::uint8_t* out, std::size_t count)
    {
        while (count > 0) {
            if (pos_ == len_ && !Fill())
                return false;
            const std::size_t n = std::min(count, len_ - pos_);
            std::memcpy(out, buffer_.data() + pos_, n);
            pos_ += n;
            out += n;
            count -= n;
        }
        return true;
    }

    bool Skip(std::int64_t count)
    {
        const auto buffered = static_cast<std::int64_t>(len_ - pos_);
        if (count <= buffered) {
            pos_ += static_cast<std::size_t>(count);
            return true;
        }
        pos_ = len_ = 0;
        const qint64 target = device_.pos() + (count - buffered);
        if (target > limit_) {
            passedLimit_ = true;
            return false;
        }
        return target <= device_.size() && device_.seek(target);
    }

    // Moves just past the next byte of this value.
    bool SkipPast(std::uint8_t value)
    {
        for (;;) {
            if (pos_ == len_ && !Fill())
                return false;
            const void* found = std::memchr(buffer_.data() + pos_, value, len_ - pos_);
            if (found) {
                pos_ = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - buffer_.data()) + 1;
                return true;
            }
            pos_ = len_;
        }
    }

private:
    bool Fill()
    {
        StopDecodeIfAsked();
        const qint64 room = limit_ - device_.pos();
        if (room <= 0) {
            passedLimit_ = true;
            pos_ = len_ = 0;
            return false;
        }
        const qint64 want = std::min(static_cast<qint64>(buffer_.size()), room);
        const qint64 n = device_.read(reinterpret_cast<char*>(buffer_.data()), want);
        pos_ = 0;
        len_ = n > 0 ? static_cast<std::size_t>(n) : 0;
        return len_ > 0;
    }

    QIODevice& device_;
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    std::int64_t limit_;
    bool passedLimit_ = false;
};

std::int64_t BigEndian(const std::uint8_t* p, int bytes)
{
    std::int64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

std::int64_t LittleEndian(const std::uint8_t* p, int bytes)
{
    std::int64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// JPEG --------------------------------------------------------------------

// Moves to the next marker code, passing over fill bytes, stuffed zeros and
// stray bytes the way the JPEG reader itself does.
bool NextJpegMarker(ByteReader& in, std::uint8_t& marker)
{
    for (;;) {
        if (!in.SkipPast(0xFF))
            return false;
        std::uint8_t b = 0xFF;
        while (b == 0xFF)
            if (!in.Read(b))
                return false;
        if (b != 0) {
            marker = b;
            return true;
        }
    }
}

bool IsRestartMarker(std::uint8_t m)
{
    return m >= 0xD0 && m <= 0xD7;
}

bool IsFrameMarker(std::uint8_t m)
{
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

bool IsProgressiveFrame(std::uint8_t m)
{
    return m == 0xC2 || m == 0xC6 || m == 0xCA || m == 0xCE;
}

struct JpegFrame {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    bool Progressive = false;
    std::vector<std::array<int, 2>> Sampling; // horizontal, vertical per component
};

JpegFrame ParseJpegFrame(const std::vector<std::uint8_t>& s, std::uint8_t marker)
{
    if (s.size() < 6)
        Damaged();
    JpegFrame f;
    f.Height = BigEndian(&s[1], 2);
    f.Width = BigEndian(&s[3], 2);
    f.Progressive = IsProgressiveFrame(marker);
    const std::size_t count = s[5];
    // A height of 0 (set later by a DNL marker) is not supported by the reader.
    if (f.Width == 0 || f.Height == 0 || count == 0 || s.size() < 6 + 3 * count)
        Damaged();
    for (std::size_t i = 0; i < count; ++i) {
        const int h = s[6 + 3 * i + 1] >> 4;
        const int v = s[6 + 3 * i + 1] & 15;
        if (h < 1 || h > 4 || v < 1 || v > 4)
            Damaged();
        f.Sampling.push_back({h, v});
    }
    return f;
}

// The JPEG reader keeps every coefficient of a picture sent in several scans
// until the last scan: 64 values of 2 bytes per block of 8 x 8.
std::int64_t CoefficientBytes(const JpegFrame& f)
{
    int maxH = 1;
    int maxV = 1;
    for (const auto& s : f.Sampling) {
        maxH = std::max(maxH, s[0]);
        maxV = std::max(maxV, s[1]);
    }
    std::int64_t blocks = 0;
    for (const auto& s : f.Sampling) {
        const std::int64_t across = (f.Width * s[0] + 8 * maxH - 1) / (8 * maxH);
        const std::int64_t down = (f.Height * s[1] + 8 * maxV - 1) / (8 * maxV);
        blocks += across * down;
    }
    return blocks * 64 * 2;
}

// Walks the markers from the start to the first scan's header, which is all
// that decoding needs to be planned: segments are passed by their length,
// stray bytes up to the next marker. The coded data is not read here: a file
// whose data ends early is refused while it is decoded, as far as the decode
// reads it, so that no load reads more of a file than its picture needs. The
// first scan must begin within JpegHeaderLimit bytes.
PictureSourceFacts InspectJpeg(QIODevice& file)
{
    ByteReader in(file, JpegHeaderLimit);
    PictureSourceFacts facts;
    facts.Kind = PictureKind::Jpeg;
    in.Skip(2); // the start marker
    JpegFrame frame;
    bool haveFrame = false;
    bool severalScans = false;
    std::uint8_t marker = 0;
    std::vector<std::uint8_t> segment;
    while (NextJpegMarker(in, marker)) {
        if (marker == 0xD9)
            Damaged(); // the end before any scan
        if (marker == 0xD8 || marker == 0x01 || IsRestartMarker(marker))
            continue;
        std::uint8_t lengthBytes[2];
        if (!in.Read(lengthBytes, 2))
            break;
        const std::int64_t length = BigEndian(lengthBytes, 2) - 2;
        if (length < 0)
            Damaged();
        const bool isFrame = IsFrameMarker(marker) && !haveFrame;
        if (!isFrame && marker != 0xDA) {
            if (!in.Skip(length))
                break;
            continue;
        }
        segment.resize(static_cast<std::size_t>(length));
        if (!in.Read(segment.data(), segment.size()))
            break;
        if (isFrame) {
            frame = ParseJpegFrame(segment, marker);
            haveFrame = true;
            continue;
        }
        if (!haveFrame || segment.empty())
            Damaged();
        // A first scan without every component means several scans too.
        severalScans = frame.Progressive || segment[0] < frame.Sampling.size();
        facts.Complete = true;
        break;
    }
    if (in.PassedLimit())
        throw Failure(PictureRefusal::Damaged,
            "the picture's header does not end within its first " + std::to_string(JpegHeaderLimit >> 20) + " MiB");
    facts.Width = frame.Width;
    facts.Height = frame.Height;
    facts.WorkingBytes = severalScans ? CoefficientBytes(frame) : 0;
    return facts;
}

// PNG ---------------------------------------------------------------------

PictureSourceFacts InspectPng(ByteReader& in)
{
    // The signature, then the header chunk: length 13, "IHDR", width, height,
    // bit depth, colour type, compression, filter, interlace method.
    std::uint8_t h[8 + 8 + 13];
    if (!in.Read(h, sizeof h) || BigEndian(h + 8, 4) != 13 || std::memcmp(h + 12, "IHDR", 4) != 0)
        Damaged();
    PictureSourceFacts facts;
    facts.Kind = PictureKind::Png;
    facts.Width = BigEndian(h + 16, 4);
    facts.Height = BigEndian(h + 20, 4);
    facts.Interlaced = h[28] != 0;
    // Pictures of 16 bits a channel are decoded to 8 bytes a pixel, the rest
    // to at most 4. An interlaced picture is decoded whole; the others row by
    // row, taking libpng's current and previous rows, the row handed over and
    // its conversion.
    const std::int64_t pixelBytes = h[24] == 16 ? 8 : 4;
    facts.WorkingBytes = facts.Interlaced ? SaturatingProduct(SaturatingProduct(facts.Width, facts.Height), pixelBytes)
                                          : SaturatingProduct(facts.Width, 4 * pixelBytes);
    facts.Complete = true;
    return facts;
}

// BMP ---------------------------------------------------------------------

PictureSourceFacts InspectBmp(ByteReader& in, std::int64_t fileSize)
{
    // File header (14 bytes), then the bitmap header, whose size comes first.
    std::uint8_t h[14 + 20] = {};
    if (!in.Read(h, 18))
        Damaged();
    const std::int64_t dataOffset = LittleEndian(h + 10, 4);
    const std::int64_t headerSize = LittleEndian(h + 14, 4);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t bitCount = 0;
    std::int64_t compression = 0;
    if (headerSize == 12) { // the oldest header: 16-bit sizes
        if (!in.Read(h + 18, 8))
            Damaged();
        width = LittleEndian(h + 18, 2);
        height = LittleEndian(h + 20, 2);
        bitCount = LittleEndian(h + 24, 2);
    } else if (headerSize >= 40) {
        if (!in.Read(h + 18, 16))
            Damaged();
        width = static_cast<std::int32_t>(LittleEndian(h + 18, 4));
        height = static_cast<std::int32_t>(LittleEndian(h + 22, 4)); // below 0: rows top down
        bitCount = LittleEndian(h + 28, 2);
        compression = LittleEndian(h + 30, 4);
    } else {
        Damaged();
    }
    if (width <= 0 || height == 0)
        Damaged();
    height = height < 0 ? -height : height;
    PictureSourceFacts facts;
    facts.Kind = PictureKind::Bmp;
    facts.Width = width;
    facts.Height = height;
    facts.WorkingBytes = SaturatingProduct(SaturatingProduct(width, height), 4);
    // Uncompressed rows (plain or with bit fields) have a known length, each
    // padded to 4 bytes. Compressed rows are left to the BMP reader.
    const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
    const std::int64_t rowBytes = (width * bitCount + 31) / 32 * 4;
    const std::int64_t dataStart = std::max(dataOffset, 14 + headerSize);
    facts.Complete = !uncompressed || fileSize - dataStart >= SaturatingProduct(rowBytes, height);
    return facts;
}

// GIF ---------------------------------------------------------------------

bool SkipGifSubBlocks(ByteReader& in)
{
    for (;;) {
        std::uint8_t size = 0;
        if (!in.Read(size))
            return false;
        if (size == 0)
            return true;
        if (!in.Skip(size))
            return false;
    }
}

std::int64_t GifColourTableBytes(std::uint8_t flags)
{
    return (flags & 0x80) ? 3 * (std::int64_t {2} << (flags & 7)) : 0;
}

// Walks the blocks up to the end of the first frame, which is all that loads.
PictureSourceFacts InspectGif(ByteReader& in)
{
    std::uint8_t h[13];
    if (!in.Read(h, sizeof h))
        Damaged();
    const std::int64_t screenWidth = LittleEndian(h + 6, 2);
    const std::int64_t screenHeight = LittleEndian(h + 8, 2);
    PictureSourceFacts facts;
    facts.Kind = PictureKind::Gif;
    if (!in.Skip(GifColourTableBytes(h[10])))
        return facts;
    for (;;) {
        std::uint8_t block = 0;
        if (!in.Read(block))
            return facts;
        if (block == 0x21) { // an extension: its label, then sub-blocks
            if (!in.Skip(1) || !SkipGifSubBlocks(in))
                return facts;
        } else if (block == 0x2C) { // a frame: where, colours, coded pixels
            std::uint8_t d[9];
            if (!in.Read(d, sizeof d))
                return facts;
            const std::int64_t frameWidth = LittleEndian(d + 4, 2);
            const std::int64_t frameHeight = LittleEndian(d + 6, 2);
            facts.Width = std::max(screenWidth, frameWidth);
            facts.Height = std::max(screenHeight, frameHeight);
            // The reader draws the frame on a picture of the screen's size,
            // or of the frame's when the screen has none.
            facts.WorkingBytes = std::max(screenWidth * screenHeight, frameWidth * frameHeight) * 4;
            facts.Complete = in.Skip(GifColourTableBytes(d[8]) + 1) && SkipGifSubBlocks(in);
            return facts;
        } else {
            Damaged(); // the trailer before any frame, or no block at all
        }
    }
}

} // namespace

std::int64_t SaturatingProduct(std::int64_t a, std::int64_t b)
{
    return (a != 0 && b > std::numeric_limits<std::int64_t>::max() / a) ? std::numeric_limits<std::int64_t>::max()
                                                                        : a * b;
}

namespace {

// HEIF's file type box: size, "ftyp", a major brand, a version, then
// compatible brands; a still picture or a sequence of HEVC or AV1 pictures.
bool IsHeif(const QByteArray& start)
{
    if (start.size() < 16 || start.mid(4, 4) != "ftyp")
        return false;
    const std::int64_t boxSize = BigEndian(reinterpret_cast<const std::uint8_t*>(start.constData()), 4);
    const auto end = static_cast<qsizetype>(std::min<std::int64_t>(boxSize, start.size()));
    const auto isHeifBrand = [&](qsizetype at) {
        const QByteArray brand = start.mid(at, 4);
        for (const char* b : {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1", "avif", "avis"})
            if (brand == b)
                return true;
        return false;
    };
    if (isHeifBrand(8))
        return true;
    for (qsizetype at = 16; at + 4 <= end; at += 4)
        if (isHeifBrand(at))
            return true;
    return false;
}

} // namespace

bool ReadThroughVips(PictureKind kind)
{
    return kind == PictureKind::Heif || kind == PictureKind::WebP || kind == PictureKind::Tiff
        || kind == PictureKind::JpegXl;
}

namespace {

PictureSourceFacts ReadByVips(PictureKind kind)
{
    PictureSourceFacts facts;
    facts.Kind = kind;
    facts.Complete = true; // its decoder refuses a file cut short
    return facts;
}

} // namespace

PictureSourceFacts InspectPictureSource(QIODevice& file)
{
    const QByteArray start = file.peek(64);
    const auto* s = reinterpret_cast<const std::uint8_t*>(start.constData());
    const auto startsWith = [&](std::initializer_list<std::uint8_t> magic) {
        return static_cast<std::size_t>(start.size()) >= magic.size() && std::equal(magic.begin(), magic.end(), s);
    };
    if (startsWith({0xFF, 0xD8, 0xFF}))
        return InspectJpeg(file);
    ByteReader in(file);
    if (startsWith({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}))
        return InspectPng(in);
    if (startsWith({'G', 'I', 'F', '8'}) && (start.startsWith("GIF87a") || start.startsWith("GIF89a")))
        return InspectGif(in);
    if (startsWith({'B', 'M'}))
        return InspectBmp(in, file.size());
    // TIFF and BigTIFF, in either byte order.
    if (startsWith({'I', 'I', 42, 0}) || startsWith({'M', 'M', 0, 42}) || startsWith({'I', 'I', 43, 0})
        || startsWith({'M', 'M', 0, 43}))
        return ReadByVips(PictureKind::Tiff);
    if (start.startsWith("RIFF") && start.mid(8, 4) == "WEBP")
        return ReadByVips(PictureKind::WebP);
    // A bare JPEG XL codestream, or one in its box container.
    if (startsWith({0xFF, 0x0A}) || start.startsWith(QByteArray("\0\0\0\x0CJXL \r\n\x87\n", 12)))
        return ReadByVips(PictureKind::JpegXl);
    if (IsHeif(start))
        return ReadByVips(PictureKind::Heif);
    throw Failure(PictureRefusal::NotAPicture, "not a picture of a kind that loads");
}

} // namespace lumivex
