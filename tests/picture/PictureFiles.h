#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// Picture files for the decoder's tests, made at run time: encoded by Qt
// where it has a writer, crafted byte by byte where it has none (GIF) or
// where a test needs what a writer never makes (an EXIF orientation, a header
// that declares an enormous size).
namespace pictures {

// A picture whose pixels all differ from their neighbours, so that a shifted,
// turned or mirrored result cannot match by chance.
QImage Pattern(int width, int height, QImage::Format format = QImage::Format_RGB32);

// Four quadrants of plain colours (red, green / blue, white), each lightly
// shaded so that a lossy encoding still tells them apart.
QImage Quadrants(int width, int height);

// The picture as premultiplied ARGB32, the form the decoder gives.
QImage Premultiplied(const QImage& image);

// Qt's plain read of a whole file, premultiplied, turned upright when asked:
// the reference for lossy JPEG pixels.
QImage ReadWhole(const QByteArray& bytes, bool upright = false);

// Qt's writer for that format; quality -1 is the writer's default.
QByteArray Encode(const QImage& picture, const char* format, int quality = -1, bool progressive = false);

// A GIF of the given frames (Format_Indexed8, the same colour table), its
// screen the first frame's size unless given.
QByteArray Gif(const QList<QImage>& frames, int screenWidth = 0, int screenHeight = 0);

// An indexed picture of a 256-colour table with its index pattern.
QImage IndexedPattern(int width, int height, int shift = 0);

// The JPEG with an EXIF segment right after its start marker that holds
// only this orientation tag (1 to 8).
QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation);

// A PNG written by libpng in a layout Qt's writer never makes: any colour
// type (PNG_COLOR_TYPE_*) and bit depth, a tRNS chunk (a transparent value,
// or alphas for the first palette entries), a gAMA chunk, Adam7 interlacing.
// Its samples vary from pixel to pixel, taking every value of a depth up to 8
// bits; the transparent value is among them.
struct PngLayout {
    int ColourType = 2;
    int BitDepth = 8;
    bool Transparency = false;
    bool Gamma = false;
    bool Interlaced = false;
};
QByteArray PngWritten(int width, int height, const PngLayout& layout);

// The PNG with the checksum of the first chunk of this type made wrong.
QByteArray WithWrongChecksum(const QByteArray& png, const QByteArray& type);

// Headers that declare a size and carry (almost) no pixels.
QByteArray PngDeclaring(quint32 width, quint32 height, int bitDepth = 8, bool interlaced = false);
QByteArray JpegDeclaring(int width, int height, bool progressive);
QByteArray BmpDeclaring(qint32 width, qint32 height);

} // namespace pictures

namespace pictures {

// A classic little-endian TIFF of these pages (RGB, 8 bits, one strip each,
// uncompressed), page i with NewSubfileType subfileTypes[i] (1: a reduced
// copy, 2: a page of its own). When `lastLoops`, the last directory names
// itself as the next one.
QByteArray TiffPages(const QList<QImage>& pages, const QList<quint32>& subfileTypes, bool lastLoops = false);

// A lossless animated JPEG XL of these frames (all of the first one's size),
// written by libjxl's encoder (libvips's writes no animation). Empty when it
// fails.
QByteArray AnimatedJxl(const QList<QImage>& frames);

// Runs libvips's command `vips` with these arguments (its tools make the
// kinds Qt has no writer for); false when it fails.
bool RunVips(const QStringList& arguments);

// The picture written by Qt as a PNG in `dir` (16 bits a channel for a
// 64-bit format), then saved by `vips copy` as `name` with libvips's save
// options ("photo.heic[Q=60]"). Returns the new file's path, empty when
// libvips fails.
QString ConvertedByVips(const QImage& picture, const QString& dir, const QString& name);

} // namespace pictures
