// Writes the seed pictures of the picture fuzzer into the directory named on
// the command line: small valid files of each kind the file list shows, in
// the variants their decoders treat differently (palettes, grey, alpha,
// progressive and rotated JPEG, several GIF frames), a few just above the
// holder's size limits, and tiny files that declare enormous sizes.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

QString Directory;

void Write(const QString& name, const QByteArray& bytes)
{
    QFile file(Directory + "/" + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

// A picture with some detail, so that compressed forms are not trivial.
QImage Pattern(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(
                x, y, qRgba((x * 37) & 0xFF, (y * 59) & 0xFF, ((x + y) * 23) & 0xFF, 255 - ((x * y) & 0x7F)));
    return image.convertToFormat(format);
}

QByteArray Encode(const QImage& image, const char* format, int quality = -1, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot encode %s: %s\n", format, qPrintable(writer.errorString()));
        std::exit(1);
    }
    return bytes;
}

void Put16BigEndian(QByteArray& out, unsigned value)
{
    out.append(static_cast<char>((value >> 8) & 0xFF));
    out.append(static_cast<char>(value & 0xFF));
}

void Put32BigEndian(QByteArray& out, quint32 value)
{
    Put16BigEndian(out, value >> 16);
    Put16BigEndian(out, value & 0xFFFF);
}

void Put16LittleEndian(QByteArray& out, unsigned value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

void Put32LittleEndian(QByteArray& out, quint32 value)
{
    Put16LittleEndian(out, value & 0xFFFF);
    Put16LittleEndian(out, value >> 16);
}

// A JPEG with an EXIF block saying the camera was turned (orientation 6).
QByteArray WithExifOrientation(QByteArray jpeg, unsigned orientation)
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    Put16LittleEndian(tiff, 1); // one entry
    Put16LittleEndian(tiff, 0x0112); // orientation
    Put16LittleEndian(tiff, 3); // SHORT
    Put32LittleEndian(tiff, 1);
    Put32LittleEndian(tiff, orientation);
    Put32LittleEndian(tiff, 0); // no next directory
    QByteArray segment("\xFF\xE1", 2);
    Put16BigEndian(segment, static_cast<unsigned>(2 + 6 + tiff.size()));
    segment.append(QByteArray("Exif\0\0", 6));
    segment.append(tiff);
    return jpeg.insert(2, segment);
}

// The same JPEG with other dimensions in its frame header.
QByteArray WithJpegSize(QByteArray jpeg, unsigned width, unsigned height)
{
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            jpeg[i + 5] = static_cast<char>(height >> 8);
            jpeg[i + 6] = static_cast<char>(height & 0xFF);
            jpeg[i + 7] = static_cast<char>(width >> 8);
            jpeg[i + 8] = static_cast<char>(width & 0xFF);
            return jpeg;
        }
    }
    std::fprintf(stderr, "no JPEG frame header\n");
    std::exit(1);
}

quint32 Crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutPngChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    Put32BigEndian(out, static_cast<quint32>(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    out.append(typed);
    Put32BigEndian(out, Crc32(typed));
}

// A well-formed PNG header declaring a huge picture, with one row of data.
QByteArray HugePng(quint32 width, quint32 height)
{
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    QByteArray header;
    Put32BigEndian(header, width);
    Put32BigEndian(header, height);
    header.append(QByteArray("\x08\x02\x00\x00\x00", 5)); // 8-bit RGB
    PutPngChunk(png, "IHDR", header);
    const QByteArray row(1 + 3 * 64, '\x40');
    PutPngChunk(png, "IDAT", qCompress(row).mid(4)); // zlib stream without Qt's length prefix
    PutPngChunk(png, "IEND", QByteArray());
    return png;
}

// A BMP header declaring a huge 24-bit picture, followed by a few pixels.
QByteArray HugeBmp(qint32 width, qint32 height)
{
    QByteArray bmp("BM", 2);
    Put32LittleEndian(bmp, 54 + 48); // file size as written
    Put32LittleEndian(bmp, 0);
    Put32LittleEndian(bmp, 54); // pixel data offset
    Put32LittleEndian(bmp, 40); // info header size
    Put32LittleEndian(bmp, static_cast<quint32>(width));
    Put32LittleEndian(bmp, static_cast<quint32>(height));
    Put16LittleEndian(bmp, 1); // planes
    Put16LittleEndian(bmp, 24); // bits per pixel
    for (int i = 0; i < 6; ++i)
        Put32LittleEndian(bmp, 0);
    bmp.append(QByteArray(48, '\x7F'));
    return bmp;
}

// GIF image data for palette indices with a minimum code size of 2: each
// index is its own code and a clear code follows every two, so the code
// width stays at 3 bits.
QByteArray GifImageData(const std::vector<int>& indices)
{
    std::vector<int> codes {4};
    for (std::size_t i = 0; i < indices.size(); ++i) {
        codes.push_back(indices[i]);
        if (i % 2 == 1)
            codes.push_back(4);
    }
    codes.push_back(5);
    QByteArray packed;
    unsigned bits = 0;
    int count = 0;
    for (const int code : codes) {
        bits |= static_cast<unsigned>(code) << count;
        count += 3;
        while (count >= 8) {
            packed.append(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0)
        packed.append(static_cast<char>(bits & 0xFF));
    QByteArray data(1, '\x02');
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        data.append(static_cast<char>(block.size()));
        data.append(block);
    }
    data.append('\0');
    return data;
}

void PutGifFrame(QByteArray& gif, int width, int height, bool interlaced, int delay)
{
    gif.append(QByteArray("\x21\xF9\x04\x04", 4)); // graphic control: keep the frame
    Put16LittleEndian(gif, static_cast<unsigned>(delay));
    gif.append(QByteArray("\x00\x00", 2));
    gif.append(',');
    Put16LittleEndian(gif, 0);
    Put16LittleEndian(gif, 0);
    Put16LittleEndian(gif, static_cast<unsigned>(width));
    Put16LittleEndian(gif, static_cast<unsigned>(height));
    gif.append(static_cast<char>(interlaced ? 0x40 : 0x00));
    std::vector<int> indices;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            indices.push_back((x / 3 + y / 2 + delay) % 4);
    gif.append(GifImageData(indices));
}

// A GIF of `frames` frames of width x height on a screen of the given size.
QByteArray Gif(int screenWidth, int screenHeight, int width, int height, int frames, bool interlaced)
{
    QByteArray gif("GIF89a", 6);
    Put16LittleEndian(gif, static_cast<unsigned>(screenWidth));
    Put16LittleEndian(gif, static_cast<unsigned>(screenHeight));
    gif.append(QByteArray("\xF1\x00\x00", 3)); // global table of 4 colours
    gif.append(QByteArray("\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF", 12));
    for (int frame = 0; frame < frames; ++frame)
        PutGifFrame(gif, width, height, interlaced, frame + 1);
    gif.append(';');
    return gif;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    Directory = QString::fromLocal8Bit(argv[1]);

    Write("rgb-1x1.png", Encode(Pattern(1, 1, QImage::Format_RGB32), "png"));
    Write("argb-13x7.png", Encode(Pattern(13, 7, QImage::Format_ARGB32), "png"));
    Write("grey-16x16.png", Encode(Pattern(16, 16, QImage::Format_Grayscale8), "png"));
    Write("palette-10x10.png", Encode(Pattern(10, 10, QImage::Format_Indexed8), "png"));
    Write("mono-8x8.png", Encode(Pattern(8, 8, QImage::Format_Mono), "png"));
    Write("deep-5x5.png", Encode(Pattern(5, 5, QImage::Format_RGBA64), "png"));
    Write("wide-1400x20.png", Encode(Pattern(1400, 20, QImage::Format_RGB32), "png"));
    Write("tall-20x1500.png", Encode(Pattern(20, 1500, QImage::Format_RGB32), "png"));
    Write("huge-30000x30000.png", HugePng(30000, 30000));

    const QByteArray jpeg = Encode(Pattern(16, 16, QImage::Format_RGB32), "jpeg", 75);
    Write("baseline-16x16.jpg", jpeg);
    Write("progressive-17x9.jpg", Encode(Pattern(17, 9, QImage::Format_RGB32), "jpeg", 60, true));
    Write("grey-8x8.jpg", Encode(Pattern(8, 8, QImage::Format_Grayscale8), "jpeg", 90));
    Write("turned-24x16.jpg", WithExifOrientation(Encode(Pattern(24, 16, QImage::Format_RGB32), "jpeg", 50), 6));
    Write("wide-1500x8.jpg", Encode(Pattern(1500, 8, QImage::Format_RGB32), "jpeg", 20));
    Write("huge-40000x30000.jpg", WithJpegSize(jpeg, 40000, 30000));

    Write("rgb-9x7.bmp", Encode(Pattern(9, 7, QImage::Format_RGB32), "bmp"));
    Write("palette-6x4.bmp", Encode(Pattern(6, 4, QImage::Format_Indexed8), "bmp"));
    Write("mono-8x3.bmp", Encode(Pattern(8, 3, QImage::Format_Mono), "bmp"));
    Write("huge-20000x20000.bmp", HugeBmp(20000, 20000));
    Write("upside-down-4x-3.bmp", HugeBmp(4, -3));

    Write("still-12x8.gif", Gif(12, 8, 12, 8, 1, false));
    Write("interlaced-9x9.gif", Gif(9, 9, 9, 9, 1, true));
    Write("moving-6x5.gif", Gif(6, 5, 6, 5, 3, false));
    Write("huge-screen.gif", Gif(65535, 65535, 3, 2, 1, false));
    return 0;
}
