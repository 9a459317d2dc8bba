// Decoding a region of a picture file at a smaller size: the pixels against
// an area average computed here independently, each kind of file, the
// decoder's own reduction of a JPEG, fine stripes that must average out, the
// facts read from a header alone, and the refusals.
#include "base/Failure.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureFile.h"
#include "picture/PictureFiles.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumivex;

namespace {

using pictures::Premultiplied;

// Qt's plain read of a whole file, turned upright.
QImage ReadWhole(const QByteArray& bytes)
{
    return pictures::ReadWhole(bytes, true);
}

// The region of the picture averaged over the area each output pixel
// covers, in doubles, pixel by pixel: the reference the decoder must meet.
QImage AreaAverage(const QImage& picture, QRect region, int outWidth, int outHeight)
{
    const QImage p = Premultiplied(picture);
    QImage out(outWidth, outHeight, QImage::Format_ARGB32_Premultiplied);
    const double sx = static_cast<double>(region.width()) / outWidth;
    const double sy = static_cast<double>(region.height()) / outHeight;
    for (int j = 0; j < outHeight; ++j) {
        const double y0 = region.y() + j * sy;
        const double y1 = y0 + sy;
        for (int i = 0; i < outWidth; ++i) {
            const double x0 = region.x() + i * sx;
            const double x1 = x0 + sx;
            double sum[4] = {};
            for (int y = static_cast<int>(std::floor(y0)); y < y1; ++y) {
                const double wy = std::min(y1, y + 1.0) - std::max(y0, static_cast<double>(y));
                for (int x = static_cast<int>(std::floor(x0)); x < x1; ++x) {
                    const double w = wy * (std::min(x1, x + 1.0) - std::max(x0, static_cast<double>(x)));
                    const QRgb v = p.pixel(x, y);
                    sum[0] += w * qRed(v);
                    sum[1] += w * qGreen(v);
                    sum[2] += w * qBlue(v);
                    sum[3] += w * qAlpha(v);
                }
            }
            const double area = sx * sy;
            const auto level = [&](int k) { return static_cast<int>(std::lround(sum[k] / area)); };
            out.setPixel(i, j, qRgba(level(0), level(1), level(2), level(3)));
        }
    }
    return out;
}

struct Differences {
    int Largest = 0;
    double Mean = 0;
};

Differences Compare(const Picture& picture, const QImage& expected)
{
    Differences d;
    const QImage e = Premultiplied(expected);
    double sum = 0;
    for (int y = 0; y < e.height(); ++y)
        for (int x = 0; x < e.width(); ++x) {
            const QRgb a = picture.Pixels[static_cast<std::size_t>(y) * picture.Width + x];
            const QRgb b = e.pixel(x, y);
            for (const int diff :
                {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b), qAlpha(a) - qAlpha(b)}) {
                d.Largest = std::max(d.Largest, std::abs(diff));
                sum += std::abs(diff);
            }
        }
    d.Mean = sum / (4.0 * e.width() * e.height());
    return d;
}

// Smooth waves of a period of many blocks: a JPEG keeps them well, and a
// result shifted by even one pixel of the original differs clearly.
QImage Waves(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                qRgb(128 + static_cast<int>(100 * std::sin(x * 2 * M_PI / 64)),
                    128 + static_cast<int>(100 * std::cos(y * 2 * M_PI / 48)),
                    128 + static_cast<int>(60 * std::sin((x + y) * 2 * M_PI / 96))));
    return image;
}

QImage Stripes(int width, int height, bool across)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = ((across ? y : x) % 2) ? 255 : 0;
    return image;
}

class Files {
public:
    std::string Write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir_.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write a fixture picture");
        return file.fileName().toStdString();
    }

private:
    QTemporaryDir dir_;
};

QString Refusal(const std::string& path, QRect region, int outWidth, int outHeight)
{
    try {
        DecodeRegion(path, {region.x(), region.y(), region.width(), region.height()}, outWidth, outHeight);
    } catch (const Failure& failure) {
        return QString::fromStdString(failure.what());
    }
    return {};
}

// The identity of the file at path, read from a descriptor of it.
FileIdentity IdentityAt(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status { };
    if (fd < 0 || ::fstat(fd, &status) != 0)
        qFatal("cannot open a fixture file");
    const FileIdentity identity = IdentityOf(fd, status);
    ::close(fd);
    return identity;
}

} // namespace

class RegionDecoderTest : public QObject {
    Q_OBJECT
private slots:
    // Each kind of file, at sizes the JPEG decoder does not reduce first:
    // every pixel within one level of the reference, which is averaged from
    // Qt's own decode of the same file.
    void regionIsTheAreaAverage_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QRect>("region");
        QTest::addColumn<QSize>("out");
        const QRect region(13, 7, 70, 50);
        const QImage pattern = pictures::Pattern(97, 61, QImage::Format_ARGB32);
        const QByteArray png = pictures::Encode(pattern, "PNG");
        QTest::newRow("PNG with alpha") << png << region << QSize(40, 30);
        QTest::newRow("PNG, one side kept") << png << region << QSize(70, 23);
        QTest::newRow("PNG, exact copy") << png << region << QSize(70, 50);
        QTest::newRow("PNG to one pixel") << png << QRect(0, 0, 97, 61) << QSize(1, 1);
        QTest::newRow("interlaced PNG") << pictures::PngWritten(97, 61, {6, 8, false, false, true}) << region
                                        << QSize(41, 29);
        QTest::newRow("BMP") << pictures::Encode(pictures::Pattern(97, 61), "BMP") << region << QSize(40, 30);
        QTest::newRow("GIF") << pictures::Gif({pictures::IndexedPattern(97, 61)}) << region << QSize(40, 30);
        QTest::newRow("JPEG") << pictures::Encode(Waves(97, 61), "JPEG", 90) << region << QSize(40, 30);
        QTest::newRow("progressive JPEG")
            << pictures::Encode(Waves(97, 61), "JPEG", 90, true) << region << QSize(40, 30);
        // Stored 61 x 97, turned a quarter clockwise to 97 x 61.
        QTest::newRow("JPEG turned by EXIF orientation 6")
            << pictures::WithExifOrientation(pictures::Encode(Waves(61, 97), "JPEG", 90), 6) << region << QSize(40, 30);
        QTest::newRow("JPEG mirrored by EXIF orientation 2")
            << pictures::WithExifOrientation(pictures::Encode(Waves(97, 61), "JPEG", 90), 2) << region << QSize(40, 30);
    }
    void regionIsTheAreaAverage()
    {
        QFETCH(QByteArray, file);
        QFETCH(QRect, region);
        QFETCH(QSize, out);
        Files files;
        const std::string path = files.Write("picture", file);
        const QImage whole = ReadWhole(file);
        QCOMPARE(whole.size(), QSize(97, 61));

        const PictureHandle picture
            = DecodeRegion(path, {region.x(), region.y(), region.width(), region.height()}, out.width(), out.height());

        QCOMPARE(picture->FullWidth, 97);
        QCOMPARE(picture->FullHeight, 61);
        QCOMPARE(QSize(picture->Width, picture->Height), out);
        QVERIFY(!picture->Fitted);
        const Differences d = Compare(*picture, AreaAverage(whole, region, out.width(), out.height()));
        QVERIFY2(d.Largest <= (out == region.size() ? 0 : 1), qPrintable(QString::number(d.Largest)));
    }

    // A JPEG reduced by its decoder (by 8, or by 4 and then resampled) lies
    // where the same region averaged from the full decode lies. The decoder's
    // reduction is not an exact box, so a few levels are allowed; a shift of
    // one original pixel would cost a mean of about four levels on these
    // waves, and up to thirteen.
    void jpegReducedByItsDecoderStaysInPlace_data()
    {
        QTest::addColumn<QRect>("region");
        QTest::addColumn<QSize>("out");
        QTest::newRow("by 8 exactly") << QRect(96, 64, 640, 480) << QSize(80, 60);
        QTest::newRow("by 4, then 1.07") << QRect(96, 64, 640, 480) << QSize(150, 112);
        QTest::newRow("by 2, off the blocks") << QRect(37, 21, 500, 300) << QSize(190, 140);
        QTest::newRow("whole, by 4 and then 1.3") << QRect(0, 0, 800, 600) << QSize(153, 115);
    }
    void jpegReducedByItsDecoderStaysInPlace()
    {
        QFETCH(QRect, region);
        QFETCH(QSize, out);
        const QByteArray jpeg = pictures::Encode(Waves(800, 600), "JPEG", 95);
        Files files;
        const PictureHandle picture = DecodeRegion(files.Write("waves.jpg", jpeg),
            {region.x(), region.y(), region.width(), region.height()}, out.width(), out.height());
        const Differences d = Compare(*picture, AreaAverage(ReadWhole(jpeg), region, out.width(), out.height()));
        QVERIFY2(
            d.Mean <= 1.0 && d.Largest <= 6, qPrintable(QString("mean %1, largest %2").arg(d.Mean).arg(d.Largest)));
    }

    // Black and white stripes one pixel wide, at a quarter of their size:
    // each output pixel covers two of each, so all of them are mid-grey.
    // Sampling without averaging would give black or white.
    void stripesAtAQuarterAreFlatGrey_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("PNG, stripes down") << pictures::Encode(Stripes(400, 300, false), "PNG");
        QTest::newRow("PNG, stripes across") << pictures::Encode(Stripes(400, 300, true), "PNG");
        QTest::newRow("BMP, stripes down") << pictures::Encode(Stripes(400, 300, false), "BMP");
        QTest::newRow("JPEG, stripes down") << pictures::Encode(Stripes(400, 300, false), "JPEG", 100);
        QTest::newRow("JPEG, stripes across") << pictures::Encode(Stripes(400, 300, true), "JPEG", 100);
    }
    void stripesAtAQuarterAreFlatGrey()
    {
        QFETCH(QByteArray, file);
        Files files;
        const PictureHandle picture = DecodeRegion(files.Write("stripes", file), {0, 0, 400, 300}, 100, 75);
        int darkest = 255;
        int lightest = 0;
        for (const std::uint32_t p : picture->Pixels)
            for (const int level : {qRed(p), qGreen(p), qBlue(p)}) {
                darkest = std::min(darkest, level);
                lightest = std::max(lightest, level);
            }
        QVERIFY2(darkest >= 124 && lightest <= 131, qPrintable(QString("%1 to %2").arg(darkest).arg(lightest)));
    }

    // The facts come from the header: a file that declares a picture far
    // too large to decode whole still tells its size, and an EXIF turn swaps
    // the sides.
    void factsComeFromTheHeader()
    {
        Files files;
        const PictureFacts declared = ReadPictureFacts(files.Write("big.png", pictures::PngDeclaring(12000, 9000)));
        QCOMPARE(declared.UprightWidth, 12000);
        QCOMPARE(declared.UprightHeight, 9000);
        QCOMPARE(declared.Kind, PictureKind::Png);

        const QByteArray turned = pictures::WithExifOrientation(pictures::Encode(Waves(40, 30), "JPEG", 90), 6);
        const PictureFacts facts = ReadPictureFacts(files.Write("turned.jpg", turned));
        QCOMPARE(facts.UprightWidth, 30);
        QCOMPARE(facts.UprightHeight, 40);
        QCOMPARE(facts.StoredWidth, 40);
        QCOMPARE(facts.Kind, PictureKind::Jpeg);
        QVERIFY(facts.Turn.QuarterTurn);
    }

    // Every way of reading a picture file tells the same identity of it: the
    // one a descriptor of the file gives.
    void identityOfEveryRead()
    {
        Files files;
        const std::string path = files.Write("pattern.png", pictures::Encode(pictures::Pattern(97, 61), "PNG"));
        const FileIdentity identity = IdentityAt(path);
        QVERIFY(identity.Known());
        QCOMPARE(identity.Size, static_cast<std::int64_t>(QFileInfo(QString::fromStdString(path)).size()));
        QVERIFY(ReadPictureFacts(path).Identity == identity);
        QVERIFY(DecodePicture(path, {4096, 4096, 4096, 4096})->Source == identity);
        QVERIFY(DecodeRegion(path, {10, 10, 40, 30}, 20, 15)->Source == identity);
    }

    // What the identity sees of a change to a file of 1 MiB (two hashed
    // blocks of 64 KiB and the rest between them) and to one of 100 KiB
    // (hashed whole), each written back with its time kept unless the row
    // says otherwise; and what it does not see: a byte between the hashed
    // blocks changed in place with the time set back.
    void identityTellsAChange_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("same");
        const int large = 1 << 20;
        const int small = 100 * 1024;
        QTest::newRow("read twice") << large << "none" << true;
        QTest::newRow("a byte in the first block") << large << "byte 100" << false;
        QTest::newRow("a byte in the last block") << large << "byte -100" << false;
        QTest::newRow("a byte between the blocks, time set back") << large << "byte 500000" << true;
        QTest::newRow("small file, a byte in its middle") << small << "byte 51200" << false;
        QTest::newRow("same bytes, new time") << large << "time" << false;
        QTest::newRow("one byte longer") << large << "append" << false;
        QTest::newRow("same bytes and time, another file") << large << "copy" << false;
    }
    void identityTellsAChange()
    {
        QFETCH(int, size);
        QFETCH(QString, change);
        QFETCH(bool, same);
        Files files;
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((static_cast<unsigned>(i) * 7919u) >> 3);
        const std::string path = files.Write("data.bin", bytes);
        const QString name = QString::fromStdString(path);
        const FileIdentity before = IdentityAt(path);
        struct stat status { };
        QVERIFY(::stat(path.c_str(), &status) == 0);
        if (change.startsWith("byte ")) {
            const int at = change.mid(5).toInt();
            const int index = at < 0 ? size + at : at;
            bytes[index] = static_cast<char>(bytes[index] ^ 0x5A);
            QFile file(name);
            QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(index) && file.write(bytes.mid(index, 1)) == 1);
        } else if (change == "append") {
            QFile file(name);
            QVERIFY(file.open(QIODevice::Append) && file.write("x") == 1);
        } else if (change == "copy") {
            const std::string copy = files.Write("copy.bin", bytes);
            QVERIFY(::rename(copy.c_str(), path.c_str()) == 0);
        }
        // The time as it was, or one second later.
        timespec times[2] = {status.st_atim, status.st_mtim};
        if (change == "time")
            times[1].tv_sec += 1;
        QVERIFY(::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0);
        QCOMPARE(IdentityAt(path) == before, same);
    }

    void refusals_data()
    {
        QTest::addColumn<QRect>("region");
        QTest::addColumn<QSize>("out");
        QTest::addColumn<QString>("reason");
        QTest::newRow("region past the right side") << QRect(50, 0, 48, 61) << QSize(10, 10) << "outside";
        QTest::newRow("region above the top") << QRect(0, -1, 10, 10) << QSize(5, 5) << "outside";
        QTest::newRow("empty region") << QRect(0, 0, 0, 10) << QSize(1, 1) << "outside";
        QTest::newRow("output wider than the region") << QRect(0, 0, 20, 20) << QSize(21, 10) << "between 1 and";
        QTest::newRow("no output") << QRect(0, 0, 20, 20) << QSize(0, 10) << "between 1 and";
    }
    void refusals()
    {
        QFETCH(QRect, region);
        QFETCH(QSize, out);
        QFETCH(QString, reason);
        Files files;
        const std::string path = files.Write("pattern.png", pictures::Encode(pictures::Pattern(97, 61), "PNG"));
        const QString refusal = Refusal(path, region, out.width(), out.height());
        QVERIFY2(refusal.contains(reason), qPrintable(refusal));
    }

    // A region too large for the working memory at the asked size is
    // refused before any decoding, saying why; at a smaller size it is not
    // refused for memory (this file then fails only for its missing pixels).
    void tooMuchMemoryIsRefusedWithItsReason()
    {
        Files files;
        const std::string path = files.Write("big.png", pictures::PngDeclaring(12000, 9000));
        const QString refusal = Refusal(path, {0, 0, 12000, 9000}, 12000, 9000);
        QVERIFY2(refusal.contains("MiB") && refusal.contains("12000 x 9000"), qPrintable(refusal));
        QVERIFY(DecodeRegionBytes(ReadPictureFacts(path), {0, 0, 12000, 9000}, 12000, 9000) > DecodeWorkingLimit);
        QVERIFY(DecodeRegionBytes(ReadPictureFacts(path), {0, 0, 12000, 9000}, 3000, 2250) < DecodeWorkingLimit);
        const QString smaller = Refusal(path, {0, 0, 12000, 9000}, 3000, 2250);
        QVERIFY2(!smaller.isEmpty() && !smaller.contains("MiB"), qPrintable(smaller));
    }
};

QTEST_GUILESS_MAIN(RegionDecoderTest)
#include "test_region_decoder.moc"
