/*
 * Builds picture files in memory for the decoder's tests. Generated images are encoded by Qt's
 * writer, by libpng through a callback that appends to a QByteArray, or byte by byte with
 * endian-aware append helpers and a bitwise CRC. Some builders write only headers that declare a
 * size with little or no pixel data. The TIFF builder chains its directories by patching a
 * placeholder offset once the next directory's position is known. External conversions save a
 * Qt-written PNG and run the vips command on it.
 */
#include "picture/PictureFiles.h"

#include <QBuffer>
#include <QDebug>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>

#include <png.h>

#include <csetjmp>
#include <vector>

namespace pictures {

QImage Premultiplied(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage ReadWhole(const QByteArray& bytes, bool upright)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(upright);
    // Auto-transform applies the file's EXIF orientation only when upright is true; otherwise
    // pixels come out in stored order.
    return Premultiplied(reader.read());
}

namespace {

// Writes the low 16 bits of v in the chosen byte order; for example, 0x1234 gives 12 34 big-endian
// and 34 12 little-endian.
void Append16(QByteArray& b, int v, bool bigEndian)
{
    const char hi = static_cast<char>((v >> 8) & 255);
    const char lo = static_cast<char>(v & 255);
    b.append(bigEndian ? hi : lo);
    b.append(bigEndian ? lo : hi);
}

void Append32(QByteArray& b, quint32 v, bool bigEndian)
{
    // Big-endian shifts by 24, 16, 8, 0 so the most significant byte goes first; little-endian
    // shifts by 0, 8, 16, 24.
    for (int i = 0; i < 4; ++i)
        b.append(static_cast<char>((v >> (bigEndian ? 24 - 8 * i : 8 * i)) & 255));
}

// Bitwise reflected CRC-32 over the bytes, starting from all ones and inverted at the end, as PNG
// chunks carry.
quint32 Crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<quint8>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void AppendPngChunk(QByteArray& png, const QByteArray& type, const QByteArray& data)
{
    // A chunk is a big-endian data length, the 4-byte type, the data, then a CRC over type and
    // data but not the length.
    Append32(png, static_cast<quint32>(data.size()), true);
    png.append(type + data);
    Append32(png, Crc32(type + data), true);
}

// LZW-coded pixels of one frame, all written as 9-bit literal codes; a clear
// code every 250 codes keeps the decoder's table below 512 entries, so the
// code width never changes.
QByteArray GifPixels(const QImage& frame)
{
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    // Packs each 9-bit code least significant bit first. For example, put(256) leaves bits 256 and
    // count 9, emits byte 0x00, and keeps bits 1 with count 1 for the next code.
    const auto put = [&](int code) {
        bits |= static_cast<quint32>(code) << count;
        count += 9;
        for (; count >= 8; count -= 8, bits >>= 8)
            data.append(static_cast<char>(bits & 255));
    };
    put(256);
    int sinceClear = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            put(frame.pixelIndex(x, y));
            if (++sinceClear == 250) {
                put(256);
                sinceClear = 0;
            }
        }
    }
    // The end code follows the last pixel; any bits still pending are flushed as one final partial
    // byte.
    put(257);
    if (count > 0)
        data.append(static_cast<char>(bits & 255));
    QByteArray blocks;
    // GIF data goes in sub-blocks of at most 255 bytes, each preceded by its length, and a
    // zero-length block ends them. For example, 600 bytes become blocks of 255, 255 and 90.
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const qsizetype n = std::min<qsizetype>(255, data.size() - i);
        blocks.append(static_cast<char>(n));
        blocks.append(data.mid(i, n));
    }
    blocks.append('\0');
    return blocks;
}

// A sample of a pixel, from 0 to max: neighbours differ, every value occurs.
unsigned Sample(int x, int y, int channel, unsigned max)
{
    // Worked example: x 2, y 3, channel 1, max 255 gives 14 + 39 + 50 + 6 = 109. Smaller depths
    // keep v modulo max + 1.
    const auto v = static_cast<unsigned>(x * 7 + y * 13 + channel * 50 + (x * y) % 17);
    // For 16 bits, the multipliers spread values across the whole 0 to 65535 range, where the
    // plain sum would stay small.
    return max == 65535 ? (v * 2311u + static_cast<unsigned>(x) * 977u) & 65535u : v % (max + 1);
}

extern "C" {
void AppendPngBytes(png_structp png, png_bytep data, std::size_t length)
{
    // The I/O pointer is the QByteArray passed to png_set_write_fn, so libpng's output accumulates
    // in it.
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
// The output is an in-memory array, so libpng's flush request has nothing to do.
void FlushNothing(png_structp)
{
}
}

// libpng jumps back here on an error: no object with a destructor lives in
// this frame.
bool WriteGuarded(png_structp png, png_infop info, png_bytepp rows)
{
    // setjmp returns zero when first called and nonzero when libpng's error handler jumps back,
    // which turns any write error into false.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_info(png, info);
    // With interlacing requested, this lets png_write_image take the full rows and produce the
    // Adam7 passes itself.
    png_set_interlace_handling(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

} // namespace

QByteArray PngWritten(int width, int height, const PngLayout& layout)
{
    // Palette and grey use one sample per pixel, grey with alpha two, RGB three, and any other
    // type (RGBA) four.
    const int channels = layout.ColourType == PNG_COLOR_TYPE_GRAY || layout.ColourType == PNG_COLOR_TYPE_PALETTE ? 1
        : layout.ColourType == PNG_COLOR_TYPE_GRAY_ALPHA                                                         ? 2
        : layout.ColourType == PNG_COLOR_TYPE_RGB                                                                ? 3
                                                                                                                 : 4;
    const unsigned max = (1u << layout.BitDepth) - 1;
    // Rounded up to whole bytes; for example, 5 pixels of one 2-bit channel are 10 bits, so 2
    // bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * channels * layout.BitDepth + 7) / 8;
    // The buffer starts zeroed because sub-byte samples are ORed into their byte.
    std::vector<png_byte> pixels(rowBytes * height, 0);
    std::vector<png_bytep> rows;
    for (int y = 0; y < height; ++y) {
        png_bytep row = pixels.data() + rowBytes * y;
        rows.push_back(row);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const unsigned v = Sample(x, y, c, max);
                // The sample's bit offset within the row; for example, depth 2, one channel, x 1
                // gives bit 2.
                const std::size_t bit = (static_cast<std::size_t>(x) * channels + c) * layout.BitDepth;
                if (layout.BitDepth == 16) {
                    // 16-bit samples are stored high byte first, PNG's byte order.
                    row[bit / 8] = static_cast<png_byte>(v >> 8);
                    row[bit / 8 + 1] = static_cast<png_byte>(v & 255);
                } else {
                    // Packs samples from the most significant bit down. With depth 2 at bit 2, the
                    // shift is 8 - 2 - 2 = 4; at depth 8 it is always 0.
                    row[bit / 8] |= static_cast<png_byte>(v << (8 - layout.BitDepth - bit % 8));
                }
            }
        }
    }
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The write callback appends to bytes, which must outlive the write below.
    png_set_write_fn(png, &bytes, AppendPngBytes, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), layout.BitDepth,
        layout.ColourType, layout.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    if (layout.ColourType == PNG_COLOR_TYPE_PALETTE) {
        // The palette has max + 1 entries, 256 at depth 8; the byte casts wrap the products.
        for (unsigned i = 0; i <= max; ++i)
            palette.push_back({static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 5),
                static_cast<png_byte>(i * 101 + 7)});
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        if (layout.Transparency) {
            // Alphas 0, 60, 120, 180, 240 go to the first five entries, or fewer when the depth
            // allows fewer colours.
            for (unsigned i = 0; i <= max && i < 5; ++i)
                alphas.push_back(static_cast<png_byte>(i * 60));
            png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
        }
    } else if (layout.Transparency) {
        // The value of pixel (1, 1), channel by channel.
        png_color_16 value {};
        // Pixel (1, 1) is sampled, so at least one pixel matches the transparent value for an
        // image of at least 2 by 2.
        value.gray = static_cast<png_uint_16>(Sample(1, 1, 0, max));
        value.red = static_cast<png_uint_16>(Sample(1, 1, 0, max));
        value.green = static_cast<png_uint_16>(Sample(1, 1, 1, max));
        value.blue = static_cast<png_uint_16>(Sample(1, 1, 2, max));
        png_set_tRNS(png, info, nullptr, 0, &value);
    }
    if (layout.Gamma)
        png_set_gAMA(png, info, 1.0 / 1.8);
    // The structs are destroyed after either outcome, and a failed write yields an empty array.
    const bool written = WriteGuarded(png, info, rows.data());
    png_destroy_write_struct(&png, &info);
    return written ? bytes : QByteArray();
}

QByteArray WithWrongChecksum(const QByteArray& png, const QByteArray& type)
{
    QByteArray bytes = png;
    // The type must have its 4-byte length before it; at < 4 also covers a type that is not found
    // (-1).
    const qsizetype at = bytes.indexOf(type);
    if (at < 4)
        return {};
    const qsizetype length
        = static_cast<qsizetype>((static_cast<quint8>(bytes[at - 4]) << 24) | (static_cast<quint8>(bytes[at - 3]) << 16)
            | (static_cast<quint8>(bytes[at - 2]) << 8) | static_cast<quint8>(bytes[at - 1]));
    // The CRC follows the 4-byte type and the data. For an IHDR type found at 12 with length 13,
    // it starts at 29, and only the lowest bit of its first byte is flipped.
    const qsizetype checksum = at + 4 + length;
    bytes[checksum] = static_cast<char>(bytes[checksum] ^ 0x01);
    return bytes;
}

QImage Pattern(int width, int height, QImage::Format format)
{
    QImage p(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(p.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgba(x * 7 & 255, y * 5 & 255, (x + 3 * y) & 255, 255 - ((x + y) & 127));
    }
    return p.convertToFormat(format);
}

QImage Quadrants(int width, int height)
{
    const QRgb colours[4] = {qRgb(230, 20, 20), qRgb(20, 230, 20), qRgb(20, 20, 230), qRgb(235, 235, 235)};
    QImage q(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Index 0 or 2 picks the top or bottom half and adds 0 or 1 for the left or right
            // half: red, green, then blue, near-white.
            const QRgb c = colours[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)];
            // A 16-pixel checkerboard subtracts 0 or 12; the smallest channel, 20, stays positive
            // at 8.
            const int shade = (x / 16 + y / 16) % 2 * 12;
            q.setPixel(x, y, qRgb(qRed(c) - shade, qGreen(c) - shade, qBlue(c) - shade));
        }
    }
    return q;
}

QByteArray Encode(const QImage& picture, const char* format, int quality, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    // A failed write returns an empty array rather than partial bytes.
    if (!writer.write(picture))
        return {};
    return bytes;
}

QImage IndexedPattern(int width, int height, int shift)
{
    QImage p(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.append(qRgb(i, 255 - i, i * 37 & 255));
    p.setColorTable(table);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.setPixel(x, y, static_cast<uint>((x * 3 + y * 11 + shift) & 255));
    return p;
}

QByteArray Gif(const QList<QImage>& frames, int screenWidth, int screenHeight)
{
    QByteArray gif("GIF89a");
    // A zero screen size falls back to the first frame's size; sizes are written little-endian as
    // GIF stores them.
    Append16(gif, screenWidth ? screenWidth : frames.first().width(), false);
    Append16(gif, screenHeight ? screenHeight : frames.first().height(), false);
    gif.append(static_cast<char>(0xF7)); // a global table of 256 colours
    // The background colour index and the pixel aspect ratio are both zero.
    gif.append('\0');
    gif.append('\0');
    const QList<QRgb> table = frames.first().colorTable();
    for (int i = 0; i < 256; ++i) {
        // A first frame with fewer than 256 colours has its table padded with black, since the
        // header declares 256.
        const QRgb c = i < table.size() ? table[i] : 0;
        gif.append(static_cast<char>(qRed(c)));
        gif.append(static_cast<char>(qGreen(c)));
        gif.append(static_cast<char>(qBlue(c)));
    }
    for (const QImage& frame : frames) {
        gif.append(',');
        // Each frame is placed at 0, 0 in the screen.
        Append16(gif, 0, false);
        Append16(gif, 0, false);
        Append16(gif, frame.width(), false);
        Append16(gif, frame.height(), false);
        // A zero packed field means no local colour table and no interlacing, so the global table
        // applies.
        gif.append('\0');
        gif.append('\x08'); // the smallest code size of 256 colours
        gif.append(GifPixels(frame));
    }
    gif.append(';');
    return gif;
}

QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation)
{
    // A big-endian TIFF header of byte order, 42, and the offset 8 of its first directory.
    QByteArray tiff("MM");
    Append16(tiff, 42, true);
    Append32(tiff, 8, true); // the first directory follows the header
    Append16(tiff, 1, true); // one entry: Orientation, SHORT, one value
    Append16(tiff, 0x0112, true);
    Append16(tiff, 3, true);
    Append32(tiff, 1, true);
    Append16(tiff, orientation, true);
    // A single SHORT sits in the first two bytes of the 4-byte value field, so two zero bytes pad
    // it.
    Append16(tiff, 0, true);
    Append32(tiff, 0, true); // no further directory
    QByteArray segment("\xFF\xE1", 2);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The segment length counts its own two bytes: the payload is 6 + 26 = 32 bytes, so the length
    // is 34.
    Append16(segment, static_cast<int>(payload.size() + 2), true);
    segment.append(payload);
    // The segment goes right after the 2-byte start marker, ahead of every other segment of the
    // input.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray PngDeclaring(quint32 width, quint32 height, int bitDepth, bool interlaced)
{
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    QByteArray header;
    Append32(header, width, true);
    Append32(header, height, true);
    header.append(static_cast<char>(bitDepth));
    header.append('\x06'); // RGBA
    // Compression and filter method are both 0.
    header.append(QByteArray(2, '\0'));
    header.append(interlaced ? '\x01' : '\0');
    AppendPngChunk(png, "IHDR", header);
    AppendPngChunk(png, "IDAT", QByteArray::fromHex("78da030000000001")); // an empty stream
    AppendPngChunk(png, "IEND", {});
    return png;
}

QByteArray JpegDeclaring(int width, int height, bool progressive)
{
    QByteArray jpeg("\xFF\xD8", 2);
    jpeg.append(progressive ? QByteArray("\xFF\xC2", 2) : QByteArray("\xFF\xC0", 2));
    // 17 bytes: the length itself, precision, height, width, the component count and three 3-byte
    // component entries.
    Append16(jpeg, 17, true);
    jpeg.append('\x08');
    // JPEG stores the height before the width.
    Append16(jpeg, height, true);
    Append16(jpeg, width, true);
    jpeg.append(QByteArray::fromHex("03012200021101031101")); // Y 2x2, Cb and Cr 1x1
    jpeg.append(QByteArray::fromHex("ffda000c03010002110311003f00")); // a scan of all three
    jpeg.append(QByteArray::fromHex("00ffd9"));
    return jpeg;
}

QByteArray BmpDeclaring(qint32 width, qint32 height)
{
    QByteArray bmp("BM");
    // File size and pixel data offset are both 54, the 14-byte file header plus the 40-byte info
    // header, so no pixel bytes follow.
    Append32(bmp, 54, false);
    Append32(bmp, 0, false);
    Append32(bmp, 54, false);
    Append32(bmp, 40, false);
    Append32(bmp, static_cast<quint32>(width), false);
    Append32(bmp, static_cast<quint32>(height), false);
    Append16(bmp, 1, false);
    Append16(bmp, 24, false);
    // The rest of the 40-byte info header, including compression and image size, is left zero.
    bmp.append(QByteArray(24, '\0'));
    return bmp;
}

} // namespace pictures

namespace pictures {

QByteArray TiffPages(const QList<QImage>& pages, const QList<quint32>& subfileTypes, bool lastLoops)
{
    // A little-endian header whose first-directory offset, at byte 4, is filled in once the first
    // directory is written.
    QByteArray b("II*\0\0\0\0\0", 8);
    const auto put16 = [&](quint32 v) { b.append(static_cast<char>(v & 0xFF)).append(static_cast<char>(v >> 8 & 0xFF)); };
    const auto put32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i, v >>= 8)
            b.append(static_cast<char>(v & 0xFF));
    };
    const auto set32 = [&](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i, v >>= 8)
            b[at + i] = static_cast<char>(v & 0xFF);
    };
    // link always points at the 4-byte offset the next directory fills: the header's first, then
    // each directory's trailing one.
    qsizetype link = 4; // where the offset of the next directory goes
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const QImage page = pages[p].convertToFormat(QImage::Format_RGB888);
        // The pixels, then the three bits-per-sample values, then the directory.
        const auto pixels = static_cast<quint32>(b.size());
        for (int y = 0; y < page.height(); ++y)
            b.append(reinterpret_cast<const char*>(page.constScanLine(y)), page.width() * 3);
        // A padding byte keeps the bits-per-sample array and the directory at even offsets, which
        // TIFF's word alignment needs.
        if (b.size() % 2)
            b.append('\0');
        const auto bits = static_cast<quint32>(b.size());
        put16(8);
        put16(8);
        put16(8);
        const auto directory = static_cast<quint32>(b.size());
        set32(link, directory);
        const quint32 w = page.width();
        const quint32 h = page.height();
        // Tags are in ascending order, which TIFF requires: subfile type, width, height, bits per
        // sample (an offset to three SHORTs), no compression, RGB, strip offset, 3 samples, one
        // strip of all rows, and its byte count. Types are 3 for SHORT and 4 for LONG.
        const quint32 entries[][4] = {{254, 4, 1, subfileTypes.value(p, 0)}, {256, 4, 1, w}, {257, 4, 1, h},
            {258, 3, 3, bits}, {259, 3, 1, 1}, {262, 3, 1, 2}, {273, 4, 1, pixels}, {277, 3, 1, 3}, {278, 4, 1, h},
            {279, 4, 1, w * h * 3}};
        // A directory is 2 + 10 * 12 + 4 = 126 bytes.
        put16(static_cast<quint32>(std::size(entries)));
        for (const auto& e : entries) {
            put16(e[0]);
            put16(e[1]);
            put32(e[2]);
            // One SHORT fits left-justified in the 4-byte value field; everything else is stored
            // as a 32-bit value or an offset.
            if (e[1] == 3 && e[2] == 1) {
                put16(e[3]);
                put16(0);
            } else {
                put32(e[3]);
            }
        }
        link = b.size();
        put32(0);
        // Looping points the last directory's next offset back at itself, so a reader following
        // the chain never reaches zero.
        if (lastLoops && p == pages.size() - 1)
            set32(link, directory);
    }
    return b;
}

bool RunVips(const QStringList& arguments)
{
    QProcess vips;
    vips.start("vips", arguments);
    // Fails if the process does not finish within 120 s (including when it never starts), crashes,
    // or exits nonzero; stderr is logged.
    if (!vips.waitForFinished(120000) || vips.exitStatus() != QProcess::NormalExit || vips.exitCode() != 0) {
        qWarning() << "vips" << arguments << "failed:" << vips.readAllStandardError();
        return false;
    }
    return true;
}

QString ConvertedByVips(const QImage& picture, const QString& dir, const QString& name)
{
    // Save options in brackets are cut from the source name: "photo.heic[Q=60]" gives
    // "source-of-photo.heic.png".
    const QString png = dir + "/source-of-" + name.section('[', 0, 0) + ".png";
    if (!picture.save(png, "png"))
        return {};
    const QString target = dir + "/" + name;
    // vips receives the target with its options, while the returned path has them removed.
    if (!RunVips({"copy", png, target}))
        return {};
    return target.section('[', 0, 0);
}

} // namespace pictures
