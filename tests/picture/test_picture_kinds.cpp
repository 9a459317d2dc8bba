// The kinds read through libvips (HEIF and AVIF, WebP, TIFF in its layouts,
// JPEG XL) and 16-bit PNG: each good file loads with its pixels, each file
// cut short, lying about its size or declaring a size too large to load is
// refused with its reason; colour profiles of every kind end in sRGB;
// 16-bit pictures keep smooth ramps; reduced copies of a pyramid serve
// regions at lower detail with the pixels the full picture gives.
#include "base/Failure.h"
#include "picture/DecodeStop.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureFile.h"
#include "picture/PictureFiles.h"

#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>

using namespace lumivex;

namespace {

constexpr ShownLimits Unlimited {1 << 20, 1 << 20, 1 << 20, 1 << 20};

// Smooth quadrants with a gentle shading, which lossy coders keep well.
QImage Photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int shade = (x + y) * 40 / (width + height);
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            image.setPixel(x, y,
                qRgb(right ? 200 + shade : 30 + shade, bottom ? 180 + shade : 40 + shade,
                    right != bottom ? 60 + shade : 150 + shade));
        }
    return image;
}

// The mean difference of each channel between the decoded picture and the
// reference, over the decoded size.
double MeanDifference(const Picture& picture, const QImage& reference)
{
    double sum = 0;
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            const QRgb a = picture.Pixels[static_cast<std::size_t>(y) * picture.Width + x];
            const QRgb b = reference.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    return sum / (3.0 * picture.Width * picture.Height);
}

QImage ImageOfPicture(const Picture& picture)
{
    QImage image(picture.Width, picture.Height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.Height; ++y)
        std::copy_n(picture.Pixels.data() + static_cast<std::size_t>(y) * picture.Width, picture.Width,
            reinterpret_cast<QRgb*>(image.scanLine(y)));
    return image;
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void PutBigEndian32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 3; i >= 0; --i, v >>= 8)
        b[at + i] = static_cast<char>(v & 0xFF);
}

// The file with its declared size changed, each kind where it keeps it:
// a classic TIFF's ImageWidth and ImageLength entries, a WebP's extended
// header (canvas), HEIF's image spatial extents. Empty when the kind keeps
// it elsewhere.
QByteArray Declaring(QByteArray b, const QString& kind, quint32 width, quint32 height)
{
    if (kind.startsWith("tiff") && b.startsWith("II*")) {
        const auto u16 = [&](qsizetype at) { return static_cast<quint8>(b[at]) | static_cast<quint8>(b[at + 1]) << 8; };
        const auto put32 = [&](qsizetype at, quint32 v) {
            for (int i = 0; i < 4; ++i, v >>= 8)
                b[at + i] = static_cast<char>(v & 0xFF);
        };
        qsizetype ifd = static_cast<quint8>(b[4]) | static_cast<quint8>(b[5]) << 8 | static_cast<quint8>(b[6]) << 16
            | static_cast<quint8>(b[7]) << 24;
        const int entries = u16(ifd);
        for (int i = 0; i < entries; ++i) {
            const qsizetype entry = ifd + 2 + 12 * i;
            const int tag = u16(entry);
            const int type = u16(entry + 2);
            if (tag != 256 && tag != 257)
                continue;
            const quint32 value = tag == 256 ? width : height;
            if (type == 3) { // SHORT
                b[entry + 8] = static_cast<char>(value & 0xFF);
                b[entry + 9] = static_cast<char>((value >> 8) & 0xFF);
            } else {
                put32(entry + 8, value);
            }
        }
        return b;
    }
    if (kind == "webp") {
        // The canvas of the extended header, and the frame's own size.
        const quint32 w = width - 1;
        const quint32 h = height - 1;
        if (b.mid(12, 4) == "VP8X")
            for (int i = 0; i < 3; ++i) {
                b[24 + i] = static_cast<char>((w >> (8 * i)) & 0xFF);
                b[27 + i] = static_cast<char>((h >> (8 * i)) & 0xFF);
            }
        if (const qsizetype lossy = b.indexOf("VP8 "); lossy > 0) {
            const qsizetype at = lossy + 8 + 6; // after the frame tag and start code
            b[at] = static_cast<char>(width & 0xFF);
            b[at + 1] = static_cast<char>((width >> 8) & 0x3F);
            b[at + 2] = static_cast<char>(height & 0xFF);
            b[at + 3] = static_cast<char>((height >> 8) & 0x3F);
        } else if (const qsizetype lossless = b.indexOf("VP8L"); lossless > 0) {
            // 14 bits of width - 1, then 14 of height - 1, after the signature.
            const qsizetype at = lossless + 8 + 1;
            quint32 bits = static_cast<quint8>(b[at]) | static_cast<quint8>(b[at + 1]) << 8
                | static_cast<quint8>(b[at + 2]) << 16 | static_cast<quint32>(static_cast<quint8>(b[at + 3])) << 24;
            bits = (bits & 0xF0000000u) | (w & 0x3FFF) | (h & 0x3FFF) << 14;
            for (int i = 0; i < 4; ++i)
                b[at + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
        }
        return b;
    }
    if (kind == "heic" || kind == "avif") {
        const qsizetype at = b.indexOf("ispe");
        if (at < 0)
            return {};
        PutBigEndian32(b, at + 8, width);
        PutBigEndian32(b, at + 12, height);
        return b;
    }
    return {};
}

using Refusals = std::set<PictureRefusal>;

// Decodes and returns the refusal, or nothing when the picture loaded.
std::optional<PictureRefusal> RefusalOf(const QString& path)
{
    try {
        DecodePicture(path.toStdString(), Unlimited);
        return std::nullopt;
    } catch (const Failure& failure) {
        if (failure.Kind() != FailureKind::Picture)
            return PictureRefusal::NotFound;
        return failure.Refusal();
    }
}

// Each kind with how it is made and how closely its pixels must match.
struct Kind {
    const char* Name;
    const char* Target; // the file and libvips's save options
    bool Deep; // written from a 16-bit picture
    double Tolerance; // mean difference per channel
    bool SizeChanged = true; // the test can change the size its header declares
};

const Kind Kinds[] = {
    {"heic", "photo.heic[Q=90]", false, 4},
    {"avif", "photo.avif[Q=90]", false, 4},
    {"webp lossy", "photo.webp[Q=90]", false, 4},
    {"webp lossless", "photo.webp[lossless]", false, 0},
    {"tiff", "photo.tif", false, 0},
    {"tiff 16-bit", "photo16.tif", true, 0.5},
    {"tiff tiled deflate", "tiled.tif[tile,tile-width=16,tile-height=16,compression=deflate]", false, 0},
    {"tiff lzw", "lzw.tif[compression=lzw]", false, 0},
    {"tiff jpeg", "jpeg.tif[compression=jpeg,Q=95]", false, 3},
    {"tiff big", "big.tif[bigtiff]", false, 0, false},
    {"jpeg xl", "photo.jxl[Q=95]", false, 3, false},
    {"jpeg xl lossless", "lossless.jxl[lossless]", false, 0, false},
    // Declared sizes of PNG: see the region decoder's tests.
    {"png 16-bit", "photo16.png", true, 0.5, false},
};

QString KindKey(const char* name)
{
    const QString n(name);
    if (n.startsWith("tiff"))
        return "tiff";
    if (n.startsWith("webp"))
        return "webp";
    if (n.startsWith("jpeg xl"))
        return "jxl";
    return n.section(' ', 0, 0);
}

} // namespace

class PictureKindsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QImage photo_ = Photo(96, 64);

    QString Made(const Kind& kind)
    {
        QImage source = kind.Deep ? photo_.convertToFormat(QImage::Format_RGBX64) : photo_;
        if (QString(kind.Target).endsWith(".png"))
            return source.save(dir_.filePath(kind.Target), "png") ? dir_.filePath(kind.Target) : QString();
        return pictures::ConvertedByVips(source, dir_.path(), kind.Target);
    }

private slots:
    void eachKindLoadsOrIsRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("damage");
        for (int k = 0; k < static_cast<int>(std::size(Kinds)); ++k)
            for (const char* damage : {"good", "cut short", "lying size", "bomb"})
                if (Kinds[k].SizeChanged || damage[0] == 'g' || damage[0] == 'c')
                    QTest::addRow("%s, %s", Kinds[k].Name, damage) << k << QString(damage);
    }

    void eachKindLoadsOrIsRefused()
    {
        QFETCH(int, kind);
        QFETCH(QString, damage);
        const Kind& k = Kinds[kind];
        const QString good = Made(k);
        QVERIFY2(!good.isEmpty(), "libvips made the file");
        const QByteArray bytes = Read(good);
        const QString key = KindKey(k.Name);

        if (damage == "good") {
            PictureHandle picture;
            try {
                picture = DecodePicture(good.toStdString(), Unlimited);
            } catch (const Failure& failure) {
                QFAIL(failure.what());
            }
            QCOMPARE(picture->Width, photo_.width());
            QCOMPARE(picture->Height, photo_.height());
            const double difference = MeanDifference(*picture, photo_);
            QVERIFY2(difference <= k.Tolerance, qPrintable(QString::number(difference)));
            return;
        }
        QByteArray damaged;
        Refusals expected;
        if (damage == "cut short") {
            damaged = bytes.left(bytes.size() * 2 / 3);
            expected = {PictureRefusal::CutShort, PictureRefusal::Damaged};
        } else if (damage == "lying size") {
            // Twice as wide and as high as the data holds.
            damaged = Declaring(bytes, key, 2 * photo_.width(), 2 * photo_.height());
            expected = {PictureRefusal::CutShort, PictureRefusal::Damaged};
        } else {
            // WebP's largest, within the sides that load but not within the
            // memory a decode may take; a TIFF or HEIF larger than any limit.
            damaged = key == "webp" ? Declaring(bytes, key, 16000, 16000) : Declaring(bytes, key, 60000, 60000);
            expected = {key == "webp" ? PictureRefusal::OutOfMemory : PictureRefusal::TooLarge};
            // libheif's own limit, or libtiff's check of a tiled file's tile
            // count against its size, may refuse it first.
            if (key == "heic" || key == "avif" || QString(k.Target).contains("tile"))
                expected.insert(PictureRefusal::Damaged);
        }
        QVERIFY2(!damaged.isEmpty(), "the test found where the file declares its size");
        const QString path = dir_.filePath("damaged");
        QVERIFY(Write(path, damaged));
        const std::optional<PictureRefusal> refusal = RefusalOf(path);
        QVERIFY2(refusal.has_value(), "the damaged file was loaded");
        QVERIFY2(expected.count(*refusal), qPrintable(QString::number(static_cast<int>(*refusal))));
    }

    // Each kind of colour description ends in sRGB: a Display P3 HEIC's
    // profile (through Qt, as for JPEG), a CMYK TIFF's own profile and a CMYK
    // TIFF without one (through lcms2 and a default CMYK profile), a grey TIFF.
    void coloursEndInSrgb_data()
    {
        QTest::addColumn<QString>("made");
        QTest::addColumn<double>("tolerance");
        QTest::newRow("display p3 heic") << "p3" << 4.0;
        QTest::newRow("cmyk tiff with its profile") << "cmyk" << 4.0;
        QTest::newRow("cmyk tiff without a profile") << "cmyk bare" << 4.0;
        QTest::newRow("grey tiff") << "grey" << 0.0;
    }

    void coloursEndInSrgb()
    {
        QFETCH(QString, made);
        QFETCH(double, tolerance);
        QImage source = photo_;
        QImage expected = photo_;
        QString path;
        if (made == "p3") {
            source.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
            expected = source.convertedToColorSpace(QColorSpace(QColorSpace::SRgb));
            path = pictures::ConvertedByVips(source, dir_.path(), "p3.heic[Q=95]");
            // The colours the file stands for are not its numbers.
            QVERIFY(MeanDifference(*DecodePicture(pictures::ConvertedByVips(photo_, dir_.path(), "srgb.heic[Q=95]")
                                                      .toStdString(),
                                       Unlimited),
                        expected)
                > 2 * tolerance);
        } else if (made.startsWith("cmyk")) {
            // Muted colours, which CMYK holds: they come back as they went.
            for (int y = 0; y < source.height(); ++y)
                for (int x = 0; x < source.width(); ++x) {
                    const QRgb p = photo_.pixel(x, y);
                    source.setPixel(x, y, qRgb(80 + qRed(p) / 3, 80 + qGreen(p) / 3, 80 + qBlue(p) / 3));
                }
            expected = source;
            const QString rgb = dir_.filePath("rgb.png");
            QVERIFY(source.save(rgb, "png"));
            path = dir_.filePath("cmyk.tif");
            QVERIFY(pictures::RunVips({"icc_export", rgb, dir_.filePath("cmyk.v"), "--output-profile", "cmyk"}));
            QVERIFY(pictures::RunVips({"tiffsave", dir_.filePath("cmyk.v"), path,
                made.endsWith("bare") ? "--strip" : "--compression=none"}));
        } else {
            for (int y = 0; y < source.height(); ++y)
                for (int x = 0; x < source.width(); ++x) {
                    const int v = (x * 255 + y) / source.width();
                    source.setPixel(x, y, qRgb(v, v, v));
                }
            expected = source;
            path = dir_.filePath("grey.tif");
            QVERIFY(source.save(dir_.filePath("grey.png"), "png"));
            QVERIFY(pictures::RunVips({"colourspace", dir_.filePath("grey.png"), path, "b-w"}));
        }
        QVERIFY(!path.isEmpty());
        const PictureHandle picture = DecodePicture(path.toStdString(), Unlimited);
        const double difference = MeanDifference(*picture, expected);
        QVERIFY2(difference <= tolerance, qPrintable(QString::number(difference)));
    }

    // 16 bits a channel are rounded to the nearest of 8 bits, not cut: a ramp
    // through values that rounding and cutting take apart stays smooth.
    void deepRampsAreRounded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("png") << "ramp16.png";
        QTest::newRow("tiff") << "ramp16.tif";
    }

    void deepRampsAreRounded()
    {
        QFETCH(QString, name);
        constexpr int Width = 1024;
        QImage ramp(Width, 2, QImage::Format_RGBX64);
        const auto level = [](int x) { return static_cast<quint16>(x * 64 + 32); };
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < Width; ++x) {
                const quint16 v = level(x);
                reinterpret_cast<QRgba64*>(ramp.scanLine(y))[x] = QRgba64::fromRgba64(v, v, v, 65535);
            }
        const QString path = name.endsWith(".png") ? dir_.filePath(name) : pictures::ConvertedByVips(ramp, dir_.path(), name);
        if (name.endsWith(".png"))
            QVERIFY(ramp.save(path, "png"));
        const PictureHandle picture = DecodePicture(path.toStdString(), Unlimited);
        QCOMPARE(picture->Width, Width);
        for (int x = 0; x < Width; ++x) {
            const int rounded = (level(x) * 255 + 32767) / 65535;
            const QRgb p = picture->Pixels[static_cast<std::size_t>(Width + x)];
            if (qRed(p) != rounded || qGreen(p) != rounded || qBlue(p) != rounded)
                QFAIL(qPrintable(QString("at %1: %2 for %3").arg(x).arg(qRed(p)).arg(rounded)));
        }
        if (!name.endsWith(".tif"))
            return;
        // The file's own 16 bits, for a 10-bit video.
        PictureFile file(path.toStdString());
        QVERIFY(file.Vips != nullptr);
        int rows = 0;
        file.Vips->ReadDeep(1, 1, 1, 0, Width, [&](const std::uint64_t* pixels) {
            ++rows;
            for (int x = 0; x < Width; ++x) {
                const QRgba64 p = QRgba64::fromRgba64(pixels[x]);
                if (p.red() != level(x) || p.blue() != level(x) || p.alpha() != 65535)
                    QFAIL(qPrintable(QString("at %1: %2 for %3").arg(x).arg(p.red()).arg(level(x))));
            }
        });
        QCOMPARE(rows, 1);
    }

    // A region read at lower detail from a pyramid's reduced copies gives
    // the pixels the full picture gives.
    void pyramidLevelsServeRegions()
    {
        QImage fine(2000, 1200, QImage::Format_RGB32);
        for (int y = 0; y < fine.height(); ++y)
            for (int x = 0; x < fine.width(); ++x)
                fine.setPixel(x, y, qRgb((x / 3) % 256, (y / 5) % 256, ((x + y) / 7) % 256));
        const QString flat = pictures::ConvertedByVips(fine, dir_.path(), "flat.tif[tile,compression=deflate]");
        const QString pyramid
            = pictures::ConvertedByVips(fine, dir_.path(), "pyramid.tif[tile,pyramid,compression=deflate]");
        QVERIFY(!flat.isEmpty() && !pyramid.isEmpty());
        for (const PixelRect region : {PixelRect {0, 0, 2000, 1200}, PixelRect {96, 200, 1600, 800}}) {
            const PictureHandle full = DecodeRegion(flat.toStdString(), region, region.Width / 8, region.Height / 8);
            const PictureHandle reduced = DecodeRegion(pyramid.toStdString(), region, region.Width / 8, region.Height / 8);
            QCOMPARE(reduced->Width, full->Width);
            const double difference = MeanDifference(*reduced, ImageOfPicture(*full));
            QVERIFY2(difference < 1.0, qPrintable(QString::number(difference)));
        }
    }

    // A TIFF's further page is a reduced copy only when its writer marked it
    // one: a half-size page of another picture never stands in for the first
    // (as a fitted picture or a zoomed-out region), and a directory chain
    // that loops back still reads its first page.
    void tiffPagesOfTheirOwnAreNoLevels_data()
    {
        QTest::addColumn<quint32>("secondType");
        QTest::addColumn<bool>("loops");
        QTest::newRow("a page of its own, half the size") << 2u << false;
        QTest::newRow("a page without a type, half the size") << 0u << false;
        QTest::newRow("the second directory names itself next") << 2u << true;
    }

    void tiffPagesOfTheirOwnAreNoLevels()
    {
        QFETCH(quint32, secondType);
        QFETCH(bool, loops);
        const QImage first = Photo(256, 160);
        QImage other = Photo(128, 80);
        other.invertPixels();
        const QString single = dir_.filePath("single.tif");
        const QString pages = dir_.filePath("pages.tif");
        QVERIFY(Write(single, pictures::TiffPages({first}, {0})));
        QVERIFY(Write(pages, pictures::TiffPages({first, other}, {0, secondType}, loops)));
        for (const PixelRect region : {PixelRect {0, 0, 256, 160}, PixelRect {32, 16, 192, 128}}) {
            const PictureHandle expected = DecodeRegion(single.toStdString(), region, region.Width / 8, region.Height / 8);
            PictureHandle got;
            try {
                got = DecodeRegion(pages.toStdString(), region, region.Width / 8, region.Height / 8);
            } catch (const Failure& failure) {
                QFAIL(failure.what());
            }
            QCOMPARE(got->Width, expected->Width);
            QVERIFY(got->Pixels == expected->Pixels);
        }
        const PictureHandle whole = DecodePicture(pages.toStdString(), Unlimited);
        QCOMPARE(MeanDifference(*whole, first), 0.0);
    }

    // A TIFF of floating-point samples (0 to 1, alpha too, as its writers
    // store them) shows as its 8-bit PNG twin does: the colours as they are,
    // a semi-transparent band semi-transparent.
    void floatTiffsShowAsTheirTwin_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("rgb and alpha") << "rgba";
        QTest::newRow("grey and alpha") << "grey";
        QTest::newRow("rgb") << "rgb";
    }

    void floatTiffsShowAsTheirTwin()
    {
        QFETCH(QString, layout);
        QImage twin(64, 32, QImage::Format_ARGB32);
        const QImage photo = Photo(64, 32);
        for (int y = 0; y < twin.height(); ++y)
            for (int x = 0; x < twin.width(); ++x) {
                const int alpha = layout == "rgb" ? 255 : x < 16 ? 255 : x < 32 ? 160 : x < 48 ? 40 : 0;
                const QRgb p = photo.pixel(x, y);
                twin.setPixel(x, y, qRgba(qRed(p), qGreen(p), qBlue(p), alpha));
            }
        if (layout == "rgb")
            twin = twin.convertToFormat(QImage::Format_RGB32);
        const QString png = dir_.filePath("twin.png");
        QVERIFY(twin.save(png, "png"));
        // The 8-bit twin: the PNG, or a grey TIFF made from it.
        QString eight = png;
        if (layout == "grey") {
            eight = dir_.filePath("grey8.tif");
            QVERIFY(pictures::RunVips({"colourspace", png, eight, "b-w"}));
        }
        const QString tiff = dir_.filePath("float.tif");
        QVERIFY(pictures::RunVips({"cast", eight, dir_.filePath("float.v"), "float"}));
        QVERIFY(pictures::RunVips({"linear", dir_.filePath("float.v"), tiff, QString::number(1.0 / 255, 'g', 17), "0"}));
        const PictureHandle reference = DecodePicture(eight.toStdString(), Unlimited);
        const PictureHandle got = DecodePicture(tiff.toStdString(), Unlimited);
        QCOMPARE(got->Width, reference->Width);
        for (std::size_t i = 0; i < got->Pixels.size(); ++i) {
            const QRgb a = got->Pixels[i];
            const QRgb b = reference->Pixels[i];
            if (std::abs(qAlpha(a) - qAlpha(b)) > 1 || std::abs(qRed(a) - qRed(b)) > 1 || std::abs(qGreen(a) - qGreen(b)) > 1
                || std::abs(qBlue(a) - qBlue(b)) > 1)
                QFAIL(qPrintable(QString("at %1: %2 for %3").arg(i).arg(a, 8, 16).arg(b, 8, 16)));
        }
    }

    // A JPEG XL photo of 6000 x 4000 kept in its XYB colours (lossy) is
    // within the memory a decode may take; the same size kept in its own
    // colours (lossless) needs more and is refused for the memory, not for
    // its sides. A small file's header declares the size: its codestream
    // keeps the height in 13 bits and the width by its 3:2 ratio.
    void jpegXlMemoryFollowsHowItKeepsItsColours_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("loads");
        QTest::newRow("lossy") << "xyb.jxl[Q=90]" << true;
        QTest::newRow("lossless") << "own.jxl[lossless]" << false;
    }

    void jpegXlMemoryFollowsHowItKeepsItsColours()
    {
        QFETCH(QString, target);
        QFETCH(bool, loads);
        QImage plain(900, 600, QImage::Format_RGB32);
        plain.fill(qRgb(90, 120, 150));
        const QString made = pictures::ConvertedByVips(plain, dir_.path(), target);
        QVERIFY(!made.isEmpty());
        QByteArray bytes = Read(made);
        QVERIFY(bytes.startsWith("\xFF\x0A"));
        // Not small (bit 0), the second of four sizes of field (bits 1 and 2),
        // then the height less one in 13 bits.
        quint32 bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<quint32>(static_cast<quint8>(bytes[2 + i])) << (8 * i);
        QCOMPARE(bits & 7u, 2u);
        QCOMPARE((bits >> 3 & 0x1FFFu) + 1, 600u);
        bits = (bits & ~(0x1FFFu << 3)) | (4000u - 1) << 3;
        for (int i = 0; i < 4; ++i)
            bytes[2 + i] = static_cast<char>(bits >> (8 * i) & 0xFF);
        const QString path = dir_.filePath("declared.jxl");
        QVERIFY(Write(path, bytes));
        try {
            const PictureFacts facts = ReadPictureFacts(path.toStdString());
            QVERIFY(loads);
            QCOMPARE(facts.UprightWidth, 6000);
            QCOMPARE(facts.UprightHeight, 4000);
            QVERIFY(DecodeRegionBytes(facts, {0, 0, 6000, 4000}, 1500, 1000) <= DecodeWorkingLimit);
        } catch (const Failure& failure) {
            QVERIFY2(!loads, failure.what());
            QCOMPARE(failure.Refusal(), PictureRefusal::OutOfMemory);
            QVERIFY2(QString(failure.what()).contains("6000 x 4000") && QString(failure.what()).contains("MiB"),
                failure.what());
        }
    }

    // An AVIF's decode takes more where its colour is kept whole: a 5000 x
    // 5000 one in 4:2:0 is within the memory a decode may take, the same in
    // 4:4:4 is refused for the memory (it peaked 373 MiB in all, against an
    // estimate of 166 MiB that took no account of its colour). A small
    // file's image spatial extents declare the size.
    void heifMemoryFollowsItsColourPlanes_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("loads");
        QTest::newRow("4:2:0") << "half.avif[Q=80]" << true; // libvips keeps 4:4:4 from Q=90
        QTest::newRow("4:4:4") << "whole.avif[Q=80,subsample-mode=off]" << false;
    }

    void heifMemoryFollowsItsColourPlanes()
    {
        QFETCH(QString, target);
        QFETCH(bool, loads);
        QImage plain(600, 600, QImage::Format_RGB32);
        plain.fill(qRgb(90, 120, 150));
        const QString made = pictures::ConvertedByVips(plain, dir_.path(), target);
        QVERIFY(!made.isEmpty());
        QByteArray bytes = Read(made);
        // ispe: its size and name, a version and flags, then width and height.
        const qsizetype extents = bytes.indexOf("ispe");
        QVERIFY(extents > 4);
        PutBigEndian32(bytes, extents + 8, 5000);
        PutBigEndian32(bytes, extents + 12, 5000);
        const QString path = dir_.filePath("declared.avif");
        QVERIFY(Write(path, bytes));
        try {
            const PictureFacts facts = ReadPictureFacts(path.toStdString());
            QVERIFY(loads);
            QCOMPARE(facts.UprightWidth, 5000);
        } catch (const Failure& failure) {
            QVERIFY2(!loads, failure.what());
            QCOMPARE(failure.Refusal(), PictureRefusal::OutOfMemory);
        }
    }

    // An animation shows its first frame, whatever its kind.
    void animationsShowTheirFirstFrame_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("jpeg xl") << "jxl";
        QTest::newRow("webp") << "webp";
        QTest::newRow("gif") << "gif";
    }

    void animationsShowTheirFirstFrame()
    {
        QFETCH(QString, kind);
        const QImage first = pictures::IndexedPattern(48, 32);
        const QImage second = pictures::IndexedPattern(48, 32, 97);
        const QString path = dir_.filePath("animation." + kind);
        if (kind == "gif") {
            QVERIFY(Write(path, pictures::Gif({first, second})));
        } else if (kind == "jxl") {
            const QByteArray bytes = pictures::AnimatedJxl({first, second});
            QVERIFY(!bytes.isEmpty());
            QVERIFY(Write(path, bytes));
        } else {
            // The frames one above the other, as libvips writes an animation.
            QImage strip(48, 64, QImage::Format_RGB32);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 48; ++x)
                    strip.setPixel(x, y, (y < 32 ? first : second).pixel(x, y % 32));
            const QString png = dir_.filePath("strip.png");
            QVERIFY(strip.save(png, "png"));
            QVERIFY(pictures::RunVips({"webpsave", png, path, "--page-height", "32", "--lossless"}));
        }
        const PictureHandle picture = DecodePicture(path.toStdString(), Unlimited);
        QCOMPARE(picture->Width, 48);
        QCOMPARE(picture->Height, 32);
        const double toFirst = MeanDifference(*picture, first.convertToFormat(QImage::Format_RGB32));
        QVERIFY2(toFirst <= 0.5, qPrintable(QString::number(toFirst)));
        QVERIFY(MeanDifference(*picture, second.convertToFormat(QImage::Format_RGB32)) > 10);
    }

    // A JPEG XL is decoded in pieces of the file and asks between them
    // whether to stop: told at its header or after its first piece of
    // pixels, the decode stops there, before it has read the rest of the
    // file (here garbled, which a whole decode refuses).
    void jpegXlStopsBetweenPiecesWhenAsked()
    {
        QImage noise(800, 800, QImage::Format_RGB32);
        quint32 state = 12345;
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x) {
                state = state * 1664525u + 1013904223u;
                noise.setPixel(x, y, 0xFF000000u | (state >> 8));
            }
        const QByteArray bytes = pictures::AnimatedJxl({noise});
        QVERIFY(bytes.size() > (1 << 20) + (1 << 19));
        QByteArray garbled = bytes;
        for (qsizetype i = (1 << 20) + (1 << 18); i < garbled.size(); ++i)
            garbled[i] = static_cast<char>(garbled[i] ^ 0x5A);
        const QString path = dir_.filePath("noise.jxl");
        QVERIFY(Write(path, garbled));
        QVERIFY_THROWS_EXCEPTION(Failure, DecodePicture(path.toStdString(), Unlimited));
        for (const int stopAt : {1, 3}) {
            int asked = 0;
            const DecodeStopScope scope([&] { return ++asked >= stopAt; });
            try {
                DecodePicture(path.toStdString(), Unlimited);
                QFAIL("decoded although told to stop");
            } catch (const Failure& failure) {
                QCOMPARE(failure.Kind(), FailureKind::Stopped);
            }
            QCOMPARE(asked, stopAt);
        }
        QVERIFY(Write(path, bytes));
        const PictureHandle picture = DecodePicture(path.toStdString(), Unlimited);
        QCOMPARE(MeanDifference(*picture, noise), 0.0);
    }
};

QTEST_GUILESS_MAIN(PictureKindsTest)
#include "test_picture_kinds.moc"
