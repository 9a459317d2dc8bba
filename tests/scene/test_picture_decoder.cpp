#include "base/Failure.h"
#include "picture/DecodeStop.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureFiles.h"
#include "scene/Holder.h"

#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <png.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using lumivex::DecodeHolderPicture;
using lumivex::Failure;
using lumivex::Picture;
using lumivex::PictureHandle;

namespace {

// A picture file and what it must decode to (premultiplied ARGB32, upright).
struct Sample {
    QByteArray Bytes;
    QImage Decoded;
};

using pictures::Premultiplied;
using pictures::ReadWhole;

Sample SampleOf(const QString& kind, int width, int height)
{
    if (kind == "png") {
        const QImage image = pictures::Pattern(width, height, QImage::Format_ARGB32);
        return {pictures::Encode(image, "png"), Premultiplied(image)};
    }
    if (kind == "bmp") {
        const QImage image = pictures::Pattern(width, height);
        return {pictures::Encode(image, "bmp"), Premultiplied(image)};
    }
    if (kind == "gif") {
        const QImage image = pictures::IndexedPattern(width, height);
        return {pictures::Gif({image}), Premultiplied(image)};
    }
    // "jpeg" or "progressive jpeg"
    const QByteArray jpeg = pictures::Encode(pictures::Pattern(width, height), "jpg", 90, kind.startsWith("prog"));
    return {jpeg, ReadWhole(jpeg)};
}

// The bytes this process has read from files so far (Linux), -1 if unknown.
qint64 BytesReadSoFar()
{
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Where the decoded pixels first differ from the expected ones; empty when
// they are the same, size included.
QString Difference(const Picture& picture, const QImage& expected)
{
    if (picture.Width != expected.width() || picture.Height != expected.height())
        return QString("decoded %1 x %2, expected %3 x %4")
            .arg(picture.Width)
            .arg(picture.Height)
            .arg(expected.width())
            .arg(expected.height());
    if (picture.Pixels.size() != static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height))
        return QString("%1 pixels held for %2 x %3").arg(picture.Pixels.size()).arg(picture.Width).arg(picture.Height);
    const QImage e = Premultiplied(expected);
    for (int y = 0; y < e.height(); ++y) {
        const auto* want = reinterpret_cast<const std::uint32_t*>(e.constScanLine(y));
        const std::uint32_t* got = picture.Pixels.data() + static_cast<std::size_t>(y) * picture.Width;
        for (int x = 0; x < e.width(); ++x)
            if (got[x] != want[x])
                return QString("pixel %1, %2 is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(got[x], 8, 16, QChar('0'))
                    .arg(want[x], 8, 16, QChar('0'));
    }
    return {};
}

// The message of the failure a load throws; empty when it loads.
QString Refusal(const QString& path)
{
    try {
        DecodeHolderPicture(path.toStdString());
    } catch (const Failure& failure) {
        return QString::fromStdString(failure.what());
    }
    return {};
}

QByteArray Replaced(QByteArray bytes, qsizetype at, const QByteArray& with)
{
    bytes.replace(at, with.size(), with);
    return bytes;
}

} // namespace

class TestPictureDecoder : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    int files_ = 0;

    QString Write(const QString& name, const QByteArray& bytes)
    {
        // Each file in a folder of its own, so that a name may repeat.
        const QString folder = dir_.filePath(QString::number(++files_));
        QDir().mkpath(folder);
        QFile file(folder + "/" + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return file.fileName();
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void loadsEachKindWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QImage>("expected");
        for (const char* kind : {"png", "bmp", "gif", "jpeg", "progressive jpeg"}) {
            const Sample s = SampleOf(kind, 61, 47);
            QTest::newRow(kind) << QString("picture.") + kind << s.Bytes << s.Decoded;
        }
        const QImage indexed = pictures::IndexedPattern(50, 40);
        QTest::newRow("png, indexed colours") << "indexed.png" << pictures::Encode(indexed, "png") << indexed;
        const QImage deep = pictures::Pattern(30, 20, QImage::Format_RGBA64);
        QTest::newRow("png, 16 bits a channel") << "deep.png" << pictures::Encode(deep, "png") << deep;
        const QImage second = pictures::IndexedPattern(40, 30, 100);
        QTest::newRow("gif, first of two frames")
            << "moving.gif" << pictures::Gif({indexed.copy(0, 0, 40, 30), second}) << indexed.copy(0, 0, 40, 30);
        const QByteArray grey
            = pictures::Encode(pictures::Pattern(33, 21).convertToFormat(QImage::Format_Grayscale8), "jpg", 90);
        QTest::newRow("jpeg, grey") << "grey.jpg" << grey << ReadWhole(grey);
    }

    void loadsEachKindWhole()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QImage, expected);
        QVERIFY(!expected.isNull());
        const PictureHandle picture = DecodeHolderPicture(Write(name, bytes).toStdString());
        QCOMPARE(picture->FullWidth, expected.width());
        QCOMPARE(picture->FullHeight, expected.height());
        const QString difference = Difference(*picture, expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void contentDecidesKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("png named .jpg") << "png"
                                        << "photo.jpg";
        QTest::newRow("jpeg named .png") << "jpeg"
                                         << "drawing.png";
        QTest::newRow("gif named .bmp") << "gif"
                                        << "bitmap.bmp";
        QTest::newRow("bmp named .gif") << "bmp"
                                        << "moving.gif";
        QTest::newRow("png without a suffix") << "png"
                                              << "picture";
        QTest::newRow("jpeg named .txt") << "jpeg"
                                         << "notes.txt";
    }

    void contentDecidesKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        const Sample s = SampleOf(kind, 24, 18);
        const PictureHandle picture = DecodeHolderPicture(Write(name, s.Bytes).toStdString());
        const QString difference = Difference(*picture, s.Decoded);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void refusesOtherKinds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Kinds Qt reads as well, each named as a kind that loads.
        const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
        for (const char* kind : {"ppm", "pgm", "pbm", "xpm", "ico"}) {
            if (writable.contains(kind))
                QTest::newRow(kind) << pictures::Encode(pictures::Pattern(16, 12), kind);
        }
    }

    void refusesOtherKinds()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY2(!QImage::fromData(bytes).isNull(), "Qt itself reads this kind");
        for (const QString name : {"photo.jpg", "drawing.png"})
            QVERIFY(Refusal(Write(name, bytes)).contains("not a picture of a kind that loads"));
    }

    void showsTopLeftOfLargePicture_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("full");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("png wider than the holder") << "png" << QSize(2000, 1000) << QSize(1238, 1000);
        QTest::newRow("png at both limits") << "png" << QSize(1367, 1468) << QSize(1367, 1468);
        QTest::newRow("png a pixel above both") << "png" << QSize(1368, 1469) << QSize(1238, 1194);
        QTest::newRow("png taller than the holder") << "png" << QSize(1000, 1469) << QSize(1000, 1194);
        QTest::newRow("bmp wider than the holder") << "bmp" << QSize(1400, 60) << QSize(1238, 60);
        QTest::newRow("gif larger than the holder") << "gif" << QSize(1380, 1470) << QSize(1238, 1194);
        QTest::newRow("jpeg larger than the holder") << "jpeg" << QSize(2000, 1600) << QSize(1238, 1194);
        QTest::newRow("progressive jpeg larger than the holder")
            << "progressive jpeg" << QSize(2000, 1600) << QSize(1238, 1194);
        QTest::newRow("jpeg taller than the holder") << "jpeg" << QSize(1300, 3000) << QSize(1300, 1194);
    }

    void showsTopLeftOfLargePicture()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, full);
        QFETCH(QSize, shown);
        const Sample s = SampleOf(kind, full.width(), full.height());
        const PictureHandle picture = DecodeHolderPicture(Write("large." + kind, s.Bytes).toStdString());
        QCOMPARE(QSize(picture->FullWidth, picture->FullHeight), full);
        const QString difference = Difference(*picture, s.Decoded.copy(QRect(QPoint(0, 0), shown)));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Pictures whose whole decode or coefficients need more than the image
    // reader's default 128 MB still load, cut to the shown region.
    void loadsLargePhotosThatNeedMoreWorkingMemory_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("progressive");
        QTest::newRow("png 8000 x 6000") << QByteArray("png") << false;
        QTest::newRow("progressive jpeg 8000 x 6000") << QByteArray("jpg") << true;
    }

    void loadsLargePhotosThatNeedMoreWorkingMemory()
    {
        QFETCH(QByteArray, format);
        QFETCH(bool, progressive);
        QImage photo(8000, 6000, QImage::Format_RGB32);
        photo.fill(qRgb(0, 0, 200));
        {
            QPainter painter(&photo);
            painter.fillRect(0, 0, 600, 600, qRgb(200, 0, 0));
            painter.fillRect(600, 0, 1000, 1194, qRgb(0, 200, 0));
        }
        const QByteArray bytes = pictures::Encode(photo, format.constData(), 90, progressive);
        photo = QImage();
        const PictureHandle picture
            = DecodeHolderPicture(Write("large." + QString::fromLatin1(format), bytes).toStdString());
        QCOMPARE(QSize(picture->FullWidth, picture->FullHeight), QSize(8000, 6000));
        QCOMPARE(QSize(picture->Width, picture->Height), QSize(1238, 1194));
        const auto near = [&](int x, int y, QRgb want) {
            const QRgb got = picture->Pixels[static_cast<std::size_t>(y) * picture->Width + x];
            return std::abs(qRed(got) - qRed(want)) < 8 && std::abs(qGreen(got) - qGreen(want)) < 8
                && std::abs(qBlue(got) - qBlue(want)) < 8;
        };
        QVERIFY(near(10, 10, qRgb(200, 0, 0)));
        QVERIFY(near(1237, 1100, qRgb(0, 200, 0)));
        QVERIFY(near(100, 1000, qRgb(0, 0, 200)));
    }

    // Every layout of a PNG that is read row by row gives the pixels of Qt's
    // own reading: small ones whole, large ones cut in both directions, so
    // that reading stops above the last row.
    void decodesEveryPngLayoutAsQtDoes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("shown");
        struct Row {
            const char* Name;
            pictures::PngLayout Layout;
        };
        const int grey = PNG_COLOR_TYPE_GRAY, greyAlpha = PNG_COLOR_TYPE_GRAY_ALPHA, rgb = PNG_COLOR_TYPE_RGB,
                  rgba = PNG_COLOR_TYPE_RGB_ALPHA, palette = PNG_COLOR_TYPE_PALETTE;
        // Colour of 16 bits with a transparent colour is left out: Qt's
        // reader leaves part of each of its rows undefined.
        const Row rows[] = {
            {"grey 1", {grey, 1}},
            {"grey 2", {grey, 2}},
            {"grey 4", {grey, 4}},
            {"grey 8", {grey, 8}},
            {"grey 16", {grey, 16}},
            {"grey 1, transparent value", {grey, 1, true}},
            {"grey 2, transparent value", {grey, 2, true}},
            {"grey 4, transparent value", {grey, 4, true}},
            {"grey 8, transparent value", {grey, 8, true}},
            {"grey 16, transparent value", {grey, 16, true}},
            {"grey 8, gamma", {grey, 8, false, true}},
            {"grey and alpha 8", {greyAlpha, 8}},
            {"grey and alpha 16", {greyAlpha, 16}},
            {"rgb 8", {rgb, 8}},
            {"rgb 16", {rgb, 16}},
            {"rgb 8, transparent colour", {rgb, 8, true}},
            {"rgb 8, gamma", {rgb, 8, false, true}},
            {"rgb 16, gamma", {rgb, 16, false, true}},
            {"rgba 8", {rgba, 8}},
            {"rgba 16", {rgba, 16}},
            {"rgba 8, gamma", {rgba, 8, false, true}},
            {"palette 1", {palette, 1}},
            {"palette 2", {palette, 2}},
            {"palette 4", {palette, 4}},
            {"palette 8", {palette, 8}},
            {"palette 1, alphas", {palette, 1, true}},
            {"palette 4, alphas", {palette, 4, true}},
            {"palette 8, alphas and gamma", {palette, 8, true, true}},
        };
        for (const Row& row : rows) {
            QTest::newRow(QByteArray(row.Name).append(", whole").constData())
                << pictures::PngWritten(37, 29, row.Layout) << QSize(37, 29);
            QTest::newRow(QByteArray(row.Name).append(", cut").constData())
                << pictures::PngWritten(1400, 1500, row.Layout) << QSize(1238, 1194);
        }
    }

    void decodesEveryPngLayoutAsQtDoes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, shown);
        QVERIFY(!bytes.isEmpty());
        const QImage qt = ReadWhole(bytes);
        QVERIFY(!qt.isNull());
        const PictureHandle picture = DecodeHolderPicture(Write("layout.png", bytes).toStdString());
        QCOMPARE(QSize(picture->FullWidth, picture->FullHeight), qt.size());
        const QString difference = Difference(*picture, qt.copy(QRect(QPoint(0, 0), shown)));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Read row by row, a large PNG needs no memory for the whole picture:
    // exact pixels in the region, among them half transparent ones and the
    // edges of the region; a file cut short below the region is refused.
    void readsLargePngRowByRow()
    {
        QImage photo(8000, 6000, QImage::Format_ARGB32);
        photo.fill(qRgb(0, 0, 200));
        {
            QPainter painter(&photo);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(0, 0, 600, 600, qRgb(200, 0, 0));
            painter.fillRect(300, 300, 700, 500, qRgba(10, 250, 90, 100));
            painter.fillRect(1237, 0, 2, 6000, qRgb(255, 255, 0)); // across the right edge
            painter.fillRect(0, 1193, 8000, 2, qRgba(0, 255, 255, 30)); // across the bottom edge
            painter.fillRect(7000, 5000, 500, 500, qRgb(1, 2, 3));
        }
        const QByteArray bytes = pictures::Encode(photo, "png");
        const QImage region = photo.copy(0, 0, 1238, 1194);
        photo = QImage();
        const PictureHandle picture = DecodeHolderPicture(Write("large.png", bytes).toStdString());
        QCOMPARE(QSize(picture->FullWidth, picture->FullHeight), QSize(8000, 6000));
        const QString difference = Difference(*picture, region);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        for (const qsizetype keep : {bytes.size() * 9 / 10, bytes.size() - 12}) {
            const QString refusal = Refusal(Write("cut.png", bytes.left(keep)));
            QVERIFY2(refusal.contains("cannot be decoded"), qPrintable(QString::number(keep) + ": " + refusal));
        }
        // As Qt's reader does, an end chunk without its checksum is taken to
        // have the right one.
        const QByteArray endless = bytes.left(bytes.size() - 1);
        QVERIFY(!ReadWhole(endless).isNull());
        QVERIFY(DecodeHolderPicture(Write("endless.png", endless).toStdString())->Pixels == picture->Pixels);
    }

    // Interlaced pictures cannot be read row by row and are decoded whole.
    void loadsInterlacedPng_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("shown");
        const pictures::PngLayout rgba {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, true};
        const pictures::PngLayout palette {PNG_COLOR_TYPE_PALETTE, 4, true, false, true};
        QTest::newRow("rgba, whole") << pictures::PngWritten(61, 47, rgba) << QSize(61, 47);
        QTest::newRow("palette, whole") << pictures::PngWritten(61, 47, palette) << QSize(61, 47);
        QTest::newRow("rgba, cut") << pictures::PngWritten(1400, 1300, rgba) << QSize(1238, 1300);
    }

    void loadsInterlacedPng()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, shown);
        QCOMPARE(static_cast<int>(bytes.at(28)), 1); // interlaced indeed
        const QImage qt = ReadWhole(bytes);
        QVERIFY(!qt.isNull());
        const PictureHandle picture = DecodeHolderPicture(Write("interlaced.png", bytes).toStdString());
        const QString difference = Difference(*picture, qt.copy(QRect(QPoint(0, 0), shown)));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Only an interlaced PNG counts its whole picture as working memory;
    // others are bound by the number of pixels alone.
    void boundsPngByItsPixelsWhenReadRowByRow_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("6000 x 6000, 16 bits a channel")
            << pictures::PngDeclaring(6000, 6000, 16) << "cannot be decoded";
        QTest::newRow("16384 x 16384, the most pixels") << pictures::PngDeclaring(16384, 16384) << "cannot be decoded";
        QTest::newRow("16385 x 16384") << pictures::PngDeclaring(16385, 16384) << "too large";
        QTest::newRow("6000 x 6000, 16 bits a channel, interlaced")
            << pictures::PngDeclaring(6000, 6000, 16, true) << "too large";
    }

    void boundsPngByItsPixelsWhenReadRowByRow()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString refusal = Refusal(Write("declared.png", bytes));
        QVERIFY2(refusal.contains(reason), qPrintable("refused with: " + refusal));
    }

    // A wrong checksum refuses a file as Qt's reader does: in a critical
    // chunk it does, in an ancillary one (the chunk is then ignored) not.
    void treatsWrongChecksumsAsQtDoes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("loads");
        const pictures::PngLayout gamma {PNG_COLOR_TYPE_RGB, 8, false, true};
        const QByteArray small = pictures::PngWritten(40, 30, gamma);
        const QByteArray large = pictures::PngWritten(1400, 1300, gamma);
        QTest::newRow("header chunk") << pictures::WithWrongChecksum(small, "IHDR") << false;
        QTest::newRow("gamma chunk") << pictures::WithWrongChecksum(small, "gAMA") << true;
        QTest::newRow("gamma chunk, large") << pictures::WithWrongChecksum(large, "gAMA") << true;
        QTest::newRow("pixel chunk") << pictures::WithWrongChecksum(small, "IDAT") << false;
        QTest::newRow("first pixel chunk, large") << pictures::WithWrongChecksum(large, "IDAT") << false;
        QTest::newRow("end chunk") << pictures::WithWrongChecksum(small, "IEND") << false;
    }

    void treatsWrongChecksumsAsQtDoes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, loads);
        QVERIFY(!bytes.isEmpty());
        const QImage qt = ReadWhole(bytes);
        QCOMPARE(!qt.isNull(), loads);
        const QString path = Write("checksum.png", bytes);
        if (!loads) {
            const QString refusal = Refusal(path);
            QVERIFY2(refusal.contains("cannot be decoded"), qPrintable("refused with: " + refusal));
            return;
        }
        const PictureHandle picture = DecodeHolderPicture(path.toStdString());
        const QString difference
            = Difference(*picture, qt.copy(0, 0, std::min(qt.width(), 1238), std::min(qt.height(), 1300)));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void turnsPhotoUpright_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("full");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QRgb>("corner"); // what the upright top-left shows
        // Stored 1600 x 1400: red, green above blue, white. A quarter turn
        // makes it 1400 x 1600, above both limits.
        const QSize across(1600, 1400), down(1400, 1600);
        const QSize acrossShown(1238, 1400), downShown(1238, 1194);
        const QRgb red = qRgb(230, 20, 20), green = qRgb(20, 230, 20), blue = qRgb(20, 20, 230),
                   white = qRgb(235, 235, 235);
        QTest::newRow("1 as stored") << 1 << across << acrossShown << red;
        QTest::newRow("2 mirrored") << 2 << across << acrossShown << green;
        QTest::newRow("3 half turn") << 3 << across << acrossShown << white;
        QTest::newRow("4 flipped") << 4 << across << acrossShown << blue;
        QTest::newRow("5 transposed") << 5 << down << downShown << red;
        QTest::newRow("6 quarter turn right") << 6 << down << downShown << blue;
        QTest::newRow("7 transversed") << 7 << down << downShown << white;
        QTest::newRow("8 quarter turn left") << 8 << down << downShown << green;
    }

    void turnsPhotoUpright()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, full);
        QFETCH(QSize, shown);
        QFETCH(QRgb, corner);
        static const QByteArray stored = pictures::Encode(pictures::Quadrants(1600, 1400), "jpg", 90);
        const QByteArray photo = pictures::WithExifOrientation(stored, orientation);
        const PictureHandle picture = DecodeHolderPicture(Write("phone.jpg", photo).toStdString());
        QCOMPARE(QSize(picture->FullWidth, picture->FullHeight), full);
        const QRgb topLeft = picture->Pixels.at(0);
        QVERIFY2(std::abs(qRed(topLeft) - qRed(corner)) < 30 && std::abs(qGreen(topLeft) - qGreen(corner)) < 30
                && std::abs(qBlue(topLeft) - qBlue(corner)) < 30,
            qPrintable(QString::number(topLeft, 16)));
        // Every pixel as Qt's own upright reading of the whole photo has it.
        const QImage upright = ReadWhole(photo, true);
        QCOMPARE(upright.size(), full);
        const QString difference = Difference(*picture, upright.copy(QRect(QPoint(0, 0), shown)));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // A JPEG is read as far as its shown rows need: a file cut short below
    // them loads what it shows, and the rows it lacks are refused where a
    // decode reaches them (the export's region of the whole picture).
    void readsJpegAsFarAsTheShownRowsNeed()
    {
        const Sample large = SampleOf("jpeg", 2000, 1600);
        const QString cut = Write("cut.jpg", large.Bytes.left(large.Bytes.size() * 9 / 10));
        const PictureHandle shown = DecodeHolderPicture(cut.toStdString());
        QCOMPARE(QSize(shown->FullWidth, shown->FullHeight), QSize(2000, 1600));
        const QString difference = Difference(*shown, large.Decoded.copy(0, 0, shown->Width, shown->Height));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        try {
            lumivex::DecodeRegion(cut.toStdString(), {0, 0, 2000, 1600}, 500, 400);
            QFAIL("a region below the end of the data decoded");
        } catch (const Failure& failure) {
            QCOMPARE(failure.Refusal(), lumivex::PictureRefusal::CutShort);
        }
    }

    // A file made huge by a seek (a few kilobytes on disk, tens of gigabytes
    // long) is read only as far as its header and the shown rows need: the
    // bytes this process reads stay within the header limit however long the
    // file, and the load ends loaded or refused.
    void readsOnlyWhatDecodingNeedsOfAHugeFile_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<bool>("loads");
        const QByteArray jpeg = SampleOf("jpeg", 1200, 900).Bytes;
        const qsizetype scan = jpeg.indexOf("\xFF\xDA");
        QTest::newRow("jpeg up to its first scan") << jpeg.left(scan + 40) << true;
        QTest::newRow("jpeg start marker alone") << jpeg.left(3) << false;
        QTest::newRow("jpeg header without a scan") << jpeg.left(scan) << false;
        QTest::newRow("jpeg without its end marker") << jpeg.left(jpeg.size() - 2) << true;
        const QByteArray png = SampleOf("png", 1200, 900).Bytes;
        QTest::newRow("png header") << png.left(33) << false;
        QTest::newRow("png without its end chunk") << png.left(png.size() - 12) << false;
        const QByteArray gif = SampleOf("gif", 300, 200).Bytes;
        QTest::newRow("gif screen and colours") << gif.left(13 + 3 * 256) << false;
    }

    void readsOnlyWhatDecodingNeedsOfAHugeFile()
    {
#ifndef Q_OS_LINUX
        QSKIP("counts the bytes read in /proc/self/io");
#else
        QFETCH(QByteArray, start);
        QFETCH(bool, loads);
        const QString path = Write("huge", start);
        // 16 GiB, all but the start a hole.
        QVERIFY(QFile::resize(path, qint64 {16} << 30));
        const qint64 before = BytesReadSoFar();
        QVERIFY(before >= 0);
        bool loaded = false;
        try {
            loaded = DecodeHolderPicture(path.toStdString()) != nullptr;
        } catch (const Failure&) {
        }
        const qint64 read = BytesReadSoFar() - before;
        QVERIFY2(read <= lumivex::JpegHeaderLimit + (qint64 {4} << 20), qPrintable(QString::number(read)));
        QCOMPARE(loaded, loads);
        QFile::remove(path);
#endif
    }

    // Every long decode asks whether to stop between rows and ends, when told
    // to, with a failure of its own kind: at the row it was told, not after.
    void stopsBetweenRowsWhenAsked_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fitted");
        const QByteArray jpeg = SampleOf("jpeg", 1600, 1400).Bytes;
        const QByteArray png = SampleOf("png", 1600, 1400).Bytes;
        const QByteArray bmp = SampleOf("bmp", 1600, 1400).Bytes;
        QTest::newRow("jpeg, shown part") << jpeg << false;
        QTest::newRow("jpeg, fitted") << jpeg << true;
        QTest::newRow("png, shown part") << png << false;
        QTest::newRow("png, fitted") << png << true;
        QTest::newRow("bmp, fitted") << bmp << true;
        QTest::newRow("progressive jpeg, fitted") << SampleOf("progressive jpeg", 1600, 1400).Bytes << true;
    }

    void stopsBetweenRowsWhenAsked()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fitted);
        const std::string path = Write("stopped", bytes).toStdString();
        const auto large = fitted ? lumivex::LargePicture::ShowWhole : lumivex::LargePicture::ShowPart;
        // Unasked, it loads; told at once, it stops before a row.
        QVERIFY(DecodeHolderPicture(path, large) != nullptr);
        for (const int stopAt : {1, 40}) {
            int asked = 0;
            const lumivex::DecodeStopScope scope([&] { return ++asked >= stopAt; });
            try {
                DecodeHolderPicture(path, large);
                QFAIL("decoded although told to stop");
            } catch (const Failure& failure) {
                QCOMPARE(failure.Kind(), lumivex::FailureKind::Stopped);
            }
            QCOMPARE(asked, stopAt);
        }
        // The scope ended: the check is gone.
        QVERIFY(DecodeHolderPicture(path, large) != nullptr);
    }

    void refusesDamagedAndCutShortFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray png = SampleOf("png", 40, 30).Bytes;
        const QByteArray jpeg = SampleOf("jpeg", 40, 30).Bytes;
        const QByteArray bmp = SampleOf("bmp", 40, 30).Bytes;
        const QByteArray gif = SampleOf("gif", 40, 30).Bytes;
        const qsizetype idat = png.indexOf("IDAT");
        QTest::newRow("png, pixel data changed")
            << Replaced(png, idat + 20, QByteArray(1, static_cast<char>(png[idat + 20] ^ 0x5A))) << "cannot be decoded";
        QTest::newRow("png, header chunk of a wrong length") << Replaced(png, 11, "\x0E") << "damaged";
        const qsizetype dht = jpeg.indexOf("\xFF\xC4");
        QTest::newRow("jpeg, bad Huffman table") << Replaced(jpeg, dht + 5, "\xFF\xFF") << "cannot be decoded";
        const qsizetype sof = jpeg.indexOf("\xFF\xC0");
        QTest::newRow("jpeg, zero sampling factor") << Replaced(jpeg, sof + 11, QByteArray(1, '\0')) << "damaged";
        QTest::newRow("jpeg, segment shorter than its length field")
            << jpeg.left(2) + QByteArray("\xFF\xE0\x00\x01", 4) + jpeg.mid(2) << "damaged";
        QTest::newRow("bmp, 7 bits a pixel") << Replaced(bmp, 28, "\x07") << "cannot be decoded";
        QTest::newRow("bmp, unknown header size") << Replaced(bmp, 14, "\x14") << "damaged";
        const qsizetype frames = 13 + 3 * 256;
        QTest::newRow("gif, no frame") << gif.left(frames) + ";"
                                       << "damaged";
        QTest::newRow("gif, unknown block") << gif.left(frames) + "X" + gif.mid(frames) << "damaged";
        QTest::newRow("png, half") << png.left(png.size() / 2) << "cannot be decoded";
        QTest::newRow("png, without its end chunk") << png.left(png.size() - 12) << "cannot be decoded";
        QTest::newRow("jpeg, half") << jpeg.left(jpeg.size() / 2) << "cut short";
        QTest::newRow("jpeg, without its end marker") << jpeg.left(jpeg.size() - 2) << "cut short";
        QTest::newRow("jpeg, inside its header") << jpeg.left(40) << "cut short";
        QTest::newRow("bmp, last byte missing") << bmp.left(bmp.size() - 1) << "cut short";
        QTest::newRow("bmp, inside its header") << bmp.left(20) << "damaged";
        QTest::newRow("gif, half") << gif.left(gif.size() / 2) << "cut short";
        QTest::newRow("gif, inside its screen") << gif.left(10) << "damaged";
    }

    void refusesDamagedAndCutShortFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString refusal = Refusal(Write("damaged", bytes));
        QVERIFY2(refusal.contains(reason), qPrintable("refused with: " + refusal));
    }

    void refusesEnormousDeclaredSizes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("size");
        QTest::newRow("png 100000 x 100000") << pictures::PngDeclaring(100000, 100000) << "100000 x 100000";
        QTest::newRow("png 4294967295 square") << pictures::PngDeclaring(0xFFFFFFFF, 0xFFFFFFFF) << "4294967295";
        // 36 million pixels, but 288 MB decoded whole at 8 bytes a pixel, as
        // an interlaced picture is.
        QTest::newRow("interlaced png 6000 x 6000, 16 bits a channel")
            << pictures::PngDeclaring(6000, 6000, 16, true) << "6000 x 6000";
        QTest::newRow("gif screen 65535 x 65535")
            << pictures::Gif({pictures::IndexedPattern(1, 1)}, 65535, 65535) << "65535 x 65535";
        QTest::newRow("jpeg 65535 x 65535") << pictures::JpegDeclaring(65535, 65535, false) << "65535 x 65535";
        // Fewer pixels than the limit, but every coefficient is kept.
        QTest::newRow("progressive jpeg 12000 x 12000")
            << pictures::JpegDeclaring(12000, 12000, true) << "12000 x 12000";
        QTest::newRow("bmp 100000 x 100000") << pictures::BmpDeclaring(100000, 100000) << "100000 x 100000";
        QTest::newRow("bmp 2147483647 square") << pictures::BmpDeclaring(0x7FFFFFFF, 0x7FFFFFFF) << "2147483647";
        QTest::newRow("bmp 30000 x 30000 top down") << pictures::BmpDeclaring(30000, -30000) << "30000 x 30000";
    }

    void refusesEnormousDeclaredSizes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, size);
        const QString refusal = Refusal(Write("enormous", bytes));
        QVERIFY2(refusal.contains("too large") && refusal.contains(size), qPrintable("refused with: " + refusal));
    }

    void refusesWhatIsNoPictureFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << dir_.filePath("absent.jpg") << "no picture file";
        QTest::newRow("folder") << dir_.path() << "is a folder, not a picture file";
        QTest::newRow("device") << "/dev/zero"
                                << "is a device, not a picture file";
        QTest::newRow("empty path") << QString() << "no picture file";
        QTest::newRow("empty file") << Write("empty.png", {}) << "not a picture of a kind that loads";
        QTest::newRow("text") << Write("notes.jpg", "a picture of a cat") << "not a picture of a kind that loads";
#ifdef Q_OS_UNIX
        // Opening a pipe would wait for a writer that never comes.
        const QString pipe = dir_.filePath("pipe.jpg");
        QVERIFY(mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        QTest::newRow("pipe") << pipe << "is a pipe, not a picture file";
#endif
    }

    void refusesWhatIsNoPictureFile()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        const QString refusal = Refusal(path);
        QVERIFY2(refusal.contains(reason), qPrintable("refused with: " + refusal));
    }

    void decodesOnWorkerThreads()
    {
        const QString photo = Write("photo.jpg", SampleOf("jpeg", 2000, 1600).Bytes);
        const QString drawing = Write("drawing.png", SampleOf("png", 1500, 1500).Bytes);
        const PictureHandle photoHere = DecodeHolderPicture(photo.toStdString());
        const PictureHandle drawingHere = DecodeHolderPicture(drawing.toStdString());
        std::atomic<int> same {0};
        std::vector<std::thread> workers;
        for (int i = 0; i < 4; ++i) {
            workers.emplace_back([&, i] {
                try {
                    const PictureHandle& here = i % 2 ? drawingHere : photoHere;
                    const PictureHandle there = DecodeHolderPicture((i % 2 ? drawing : photo).toStdString());
                    if (there->Pixels == here->Pixels && there->FullWidth == here->FullWidth)
                        ++same;
                } catch (const Failure&) {
                }
            });
        }
        for (std::thread& worker : workers)
            worker.join();
        QCOMPARE(same.load(), 4);
    }
};

QTEST_GUILESS_MAIN(TestPictureDecoder)
#include "test_picture_decoder.moc"
