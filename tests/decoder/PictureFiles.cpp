/*
 * Builds test pictures in memory: coordinate-derived pixel patterns as QImage, files encoded
 * through Qt's image writers, and hand-assembled GIF, JPEG, PNG and BMP bytes whose headers
 * declare chosen sizes or carry an Exif orientation. The byte builders share the two append
 * helpers, which write the low 16 or 32 bits of a value in either byte order. Each PNG chunk also
 * gets a CRC over its type and data. Gif writes every pixel as a fixed 9-bit LZW code, split into
 * length-prefixed sub-blocks.
 */
#include "decoder/PictureFiles.h"

#include <QBuffer>
#include <QImageWriter>

namespace pictures {

namespace {

void Append16(QByteArray& b, int v, bool bigEndian)
{
    const char hi = static_cast<char>((v >> 8) & 255);
    const char lo = static_cast<char>(v & 255);
    b.append(bigEndian ? hi : lo);
    b.append(bigEndian ? lo : hi);
}

// Writes the low 32 bits a byte at a time, so 0x01020304 gives 01 02 03 04 big-endian and 04 03 02
// 01 otherwise.
void Append32(QByteArray& b, quint32 v, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        b.append(static_cast<char>((v >> (bigEndian ? 24 - 8 * i : 8 * i)) & 255));
}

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
    // Codes are packed low bit first. After the clear code 256, one byte 0x00 is out, count is 1
    // and bits is 1. A following code 5 then makes bits 11 and emits the byte 0x0B.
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
            // After a clear the table holds 258 entries and each later code adds one, so 250 codes
            // bring it to 507 at most.
            if (++sinceClear == 250) {
                put(256);
                sinceClear = 0;
            }
        }
    }
    put(257);
    if (count > 0)
        data.append(static_cast<char>(bits & 255));
    QByteArray blocks;
    // Sub-blocks hold at most 255 bytes, each preceded by its length; the zero byte appended after
    // them ends the frame's data.
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const qsizetype n = std::min<qsizetype>(255, data.size() - i);
        blocks.append(static_cast<char>(n));
        blocks.append(data.mid(i, n));
    }
    blocks.append('\0');
    return blocks;
}

} // namespace

QImage Pattern(int width, int height, QImage::Format format)
{
    // Channels come from the coordinates and alpha stays between 128 and 255. At x 1, y 2 the
    // pixel is red 7, green 10, blue 7, alpha 252, before conversion to format.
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
            // Quadrant index 0 is top left, 1 top right, 2 bottom left, 3 bottom right. Alternate
            // 16-pixel squares lose 12 per channel, which the lowest value, 20, can take.
            const QRgb c = colours[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)];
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
    // frames must not be empty, because the screen size used when a size is zero and the one
    // colour table both come from the first frame.
    QByteArray gif("GIF89a");
    Append16(gif, screenWidth ? screenWidth : frames.first().width(), false);
    Append16(gif, screenHeight ? screenHeight : frames.first().height(), false);
    gif.append(static_cast<char>(0xF7)); // a global table of 256 colours
    gif.append('\0');
    gif.append('\0');
    const QList<QRgb> table = frames.first().colorTable();
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < table.size() ? table[i] : 0;
        gif.append(static_cast<char>(qRed(c)));
        gif.append(static_cast<char>(qGreen(c)));
        gif.append(static_cast<char>(qBlue(c)));
    }
    for (const QImage& frame : frames) {
        // Each frame is placed at 0,0 at its own size, with no local table and no interlacing, so
        // it uses the global table.
        gif.append(',');
        Append16(gif, 0, false);
        Append16(gif, 0, false);
        Append16(gif, frame.width(), false);
        Append16(gif, frame.height(), false);
        gif.append('\0');
        gif.append('\x08'); // the smallest code size of 256 colours
        gif.append(GifPixels(frame));
    }
    gif.append(';');
    return gif;
}

QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation)
{
    QByteArray tiff("MM");
    Append16(tiff, 42, true);
    Append32(tiff, 8, true); // the first directory follows the header
    Append16(tiff, 1, true); // one entry: Orientation, SHORT, one value
    Append16(tiff, 0x0112, true);
    Append16(tiff, 3, true);
    Append32(tiff, 1, true);
    Append16(tiff, orientation, true);
    Append16(tiff, 0, true);
    Append32(tiff, 0, true); // no further directory
    QByteArray segment("\xFF\xE1", 2);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The length counts its own two bytes: the payload is 6 plus 26 TIFF bytes, 32 in all, so the
    // field is 34.
    Append16(segment, static_cast<int>(payload.size() + 2), true);
    segment.append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray PngDeclaring(quint32 width, quint32 height, int bitDepth)
{
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    QByteArray header;
    Append32(header, width, true);
    Append32(header, height, true);
    header.append(static_cast<char>(bitDepth));
    header.append('\x06'); // RGBA
    header.append(QByteArray(3, '\0'));
    AppendPngChunk(png, "IHDR", header);
    AppendPngChunk(png, "IDAT", QByteArray::fromHex("78da030000000001")); // an empty stream
    AppendPngChunk(png, "IEND", {});
    return png;
}

QByteArray JpegDeclaring(int width, int height, bool progressive)
{
    QByteArray jpeg("\xFF\xD8", 2);
    jpeg.append(progressive ? QByteArray("\xFF\xC2", 2) : QByteArray("\xFF\xC0", 2));
    // 17 counts the length's own two bytes plus the precision, height, width and the ten component
    // bytes that follow.
    Append16(jpeg, 17, true);
    jpeg.append('\x08');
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
    Append32(bmp, 54, false);
    Append32(bmp, 0, false);
    // Pixel data would start at 54, right after the 14-byte file header and the 40-byte info
    // header, but none follows.
    Append32(bmp, 54, false);
    Append32(bmp, 40, false);
    // The casts keep the bit pattern, so a negative size is written as its two's complement.
    Append32(bmp, static_cast<quint32>(width), false);
    Append32(bmp, static_cast<quint32>(height), false);
    Append16(bmp, 1, false);
    Append16(bmp, 24, false);
    bmp.append(QByteArray(24, '\0'));
    return bmp;
}

} // namespace pictures
