// Writes the seed pictures of the picture fuzzer into the directory named on
// the command line: small valid files of each kind the file list shows, in
// the variants their decoders treat differently (palettes, grey, alpha, PNG
// layouts read row by row or whole, progressive and rotated JPEG, several GIF
// frames), a few just above the holder's size limits, and tiny files that
// declare enormous sizes. The pictures are made by the decoder tests' own
// fixture makers (HEIF, AVIF, WebP, TIFF and JPEG XL by libvips's command).

#include "picture/PictureFiles.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

QString Directory;

void Write(const QString& name, const QByteArray& bytes)
{
    QFile file(Directory + "/" + name);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot make or write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

QByteArray Encoded(
    int width, int height, QImage::Format format, const char* kind, int quality = -1, bool progressive = false)
{
    return pictures::Encode(pictures::Pattern(width, height, format), kind, quality, progressive);
}

// The GIF with its first frame marked interlaced: the rows are then taken in
// the interlaced order, a path of its own in the decoder.
QByteArray Interlaced(QByteArray gif)
{
    constexpr int FirstFrameFlags = 13 + 3 * 256 + 9; // screen, colour table, frame place and size
    gif[FirstFrameFlags] = static_cast<char>(gif[FirstFrameFlags] | 0x40);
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

    Write("rgb-1x1.png", Encoded(1, 1, QImage::Format_RGB32, "png"));
    Write("argb-13x7.png", Encoded(13, 7, QImage::Format_ARGB32, "png"));
    Write("grey-16x16.png", Encoded(16, 16, QImage::Format_Grayscale8, "png"));
    Write("palette-10x10.png", Encoded(10, 10, QImage::Format_Indexed8, "png"));
    Write("mono-8x8.png", Encoded(8, 8, QImage::Format_Mono, "png"));
    Write("deep-5x5.png", Encoded(5, 5, QImage::Format_RGBA64, "png"));
    Write("wide-1400x20.png", Encoded(1400, 20, QImage::Format_RGB32, "png"));
    Write("tall-20x1500.png", Encoded(20, 1500, QImage::Format_RGB32, "png"));
    // Layouts Qt's writer never makes: grey of 2 bits with a transparent
    // value, RGB of 16 bits with one, a palette with alphas and gamma, and
    // an interlaced picture, which is decoded whole.
    Write("grey2-trns-9x5.png", pictures::PngWritten(9, 5, {0, 2, true, false, false}));
    Write("rgb16-trns-6x4.png", pictures::PngWritten(6, 4, {2, 16, true, false, false}));
    Write("palette-alpha-gamma-7x7.png", pictures::PngWritten(7, 7, {3, 8, true, true, false}));
    Write("interlaced-11x9.png", pictures::PngWritten(11, 9, {6, 8, false, false, true}));
    Write("huge-30000x30000.png", pictures::PngDeclaring(30000, 30000));

    Write("baseline-16x16.jpg", Encoded(16, 16, QImage::Format_RGB32, "jpeg", 75));
    Write("progressive-17x9.jpg", Encoded(17, 9, QImage::Format_RGB32, "jpeg", 60, true));
    Write("grey-8x8.jpg", Encoded(8, 8, QImage::Format_Grayscale8, "jpeg", 90));
    Write("turned-24x16.jpg", pictures::WithExifOrientation(Encoded(24, 16, QImage::Format_RGB32, "jpeg", 50), 6));
    Write("wide-1500x8.jpg", Encoded(1500, 8, QImage::Format_RGB32, "jpeg", 20));
    Write("huge-40000x30000.jpg", pictures::JpegDeclaring(40000, 30000, false));

    Write("rgb-9x7.bmp", Encoded(9, 7, QImage::Format_RGB32, "bmp"));
    Write("palette-6x4.bmp", Encoded(6, 4, QImage::Format_Indexed8, "bmp"));
    Write("mono-8x3.bmp", Encoded(8, 3, QImage::Format_Mono, "bmp"));
    Write("huge-20000x20000.bmp", pictures::BmpDeclaring(20000, 20000));
    Write("upside-down-4x-3.bmp", pictures::BmpDeclaring(4, -3));

    Write("still-12x8.gif", pictures::Gif({pictures::IndexedPattern(12, 8)}));
    Write("interlaced-9x9.gif", Interlaced(pictures::Gif({pictures::IndexedPattern(9, 9)})));
    Write("moving-6x5.gif",
        pictures::Gif(
            {pictures::IndexedPattern(6, 5), pictures::IndexedPattern(6, 5, 1), pictures::IndexedPattern(6, 5, 2)}));
    Write("huge-screen.gif", pictures::Gif({pictures::IndexedPattern(3, 2)}, 65535, 65535));

    // The kinds read through libvips, made by its command from Qt's PNGs: each
    // coder, layout and colour model its loaders treat differently.
    const QImage rgb = pictures::Pattern(16, 12);
    const QImage alpha = pictures::Pattern(16, 12, QImage::Format_ARGB32);
    const QImage deep = pictures::Pattern(16, 12, QImage::Format_RGBA64);
    const struct {
        const QImage& Picture;
        const char* Target;
    } throughVips[] = {
        {rgb, "photo-16x12.heic[Q=50]"},
        {alpha, "alpha-16x12.avif[Q=50]"},
        {rgb, "lossy-16x12.webp[Q=50]"},
        {alpha, "lossless-alpha-16x12.webp[lossless]"},
        {rgb, "strips-16x12.tif"},
        {rgb, "lzw-16x12.tif[compression=lzw]"},
        {rgb, "jpeg-16x12.tif[compression=jpeg]"},
        {alpha, "tiled-deflate-16x12.tif[tile,tile-width=16,tile-height=16,compression=deflate]"},
        {rgb, "pyramid-16x12.tif[tile,tile-width=16,tile-height=16,pyramid]"},
        {rgb, "bigtiff-16x12.tif[bigtiff]"},
        {deep, "deep-16x12.tif"},
        {rgb, "photo-16x12.jxl[Q=50]"},
        {deep, "deep-16x12.jxl[lossless]"},
    };
    for (const auto& seed : throughVips) {
        const QString made = pictures::ConvertedByVips(seed.Picture, Directory, seed.Target);
        QFile::remove(Directory + "/source-of-" + QString(seed.Target).section('[', 0, 0) + ".png");
        if (made.isEmpty()) {
            std::fprintf(stderr, "cannot make %s\n", seed.Target);
            return 1;
        }
    }
    // CMYK and grey TIFFs, through libvips's colour operations.
    const QString source = Directory + "/rgb.png";
    if (!rgb.save(source, "png")
        || !pictures::RunVips({"icc_export", source, Directory + "/cmyk-16x12.tif[strip]", "--output-profile", "cmyk"})
        || !pictures::RunVips({"colourspace", source, Directory + "/grey-16x12.tif", "b-w"}) || !QFile::remove(source)) {
        std::fprintf(stderr, "cannot make the CMYK and grey TIFFs\n");
        return 1;
    }
    return 0;
}
