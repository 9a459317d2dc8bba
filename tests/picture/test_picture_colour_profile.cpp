// Pictures with an embedded colour profile are turned into sRGB on every
// way a picture is decoded (the holder's copy, whole or scaled to fit, and
// the export's regions): a Display P3 JPEG's and PNG's colours come out as the
// sRGB colours they stand for; a picture without a profile or with an sRGB
// one comes out exactly as before.
#include "picture/PictureDecoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

using namespace lumivex;

namespace {

constexpr int Width = 64;
constexpr int Height = 48;
// A saturated red and a green, both inside sRGB's gamut once converted.
constexpr QRgb Left = 0xffc83c3c; // 200, 60, 60
constexpr QRgb Right = 0xff28aa50; // 40, 170, 80

QImage TwoColours()
{
    QImage image(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            image.setPixel(x, y, x < Width / 2 ? Left : Right);
    return image;
}

double Linear(double v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double Encoded(double v)
{
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

// A Display P3 colour as sRGB, worked out here: both use sRGB's transfer
// curve and D65; the matrix takes P3's linear light to sRGB's.
std::array<double, 3> P3AsSrgb(QRgb p3)
{
    constexpr double M[3][3] = {
        {1.2249401, -0.2249404, 0.0},
        {-0.0420569, 1.0420571, 0.0},
        {-0.0196376, -0.0786361, 1.0982735},
    };
    const double in[3] = {Linear(qRed(p3) / 255.0), Linear(qGreen(p3) / 255.0), Linear(qBlue(p3) / 255.0)};
    std::array<double, 3> out {};
    for (int r = 0; r < 3; ++r)
        out[r] = 255 * Encoded(M[r][0] * in[0] + M[r][1] * in[1] + M[r][2] * in[2]);
    return out;
}

// The mean colour of the middle of one half of a decoded picture.
std::array<double, 3> MeanOfHalf(const Picture& picture, bool right)
{
    std::array<double, 3> sum {};
    int count = 0;
    const int x0 = right ? picture.Width * 5 / 8 : picture.Width / 8;
    for (int y = picture.Height / 4; y < picture.Height * 3 / 4; ++y)
        for (int x = x0; x < x0 + picture.Width / 4; ++x, ++count) {
            const std::uint32_t p = picture.Pixels[static_cast<std::size_t>(y) * picture.Width + x];
            sum[0] += qRed(p);
            sum[1] += qGreen(p);
            sum[2] += qBlue(p);
        }
    for (double& s : sum)
        s /= count;
    return sum;
}

// The file of the picture tagged with `space` (none when invalid).
QString Write(const QTemporaryDir& dir, const QString& name, const QColorSpace& space)
{
    QImage image = TwoColours();
    if (space.isValid())
        image.setColorSpace(space);
    const QString path = dir.filePath(name);
    return image.save(path, nullptr, 100) ? path : QString();
}

bool Holds(const QString& path, const QByteArray& marker)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(marker);
}

// A CMYK JPEG of the two colours' halves (as a print workflow writes one),
// with `icc` embedded when it is not empty.
bool WriteCmykJpeg(const QString& path, const QByteArray& icc)
{
    FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = Width;
    info.image_height = Height;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    if (!icc.isEmpty())
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET*>(icc.constData()), static_cast<unsigned>(icc.size()));
    std::vector<JSAMPLE> row(static_cast<std::size_t>(Width) * 4);
    for (int x = 0; x < Width; ++x) {
        const QRgb colour = x < Width / 2 ? Left : Right;
        // Inverted CMYK, as Adobe writes it: 255 is no ink.
        const JSAMPLE cmyk[4] = {static_cast<JSAMPLE>(qRed(colour)), static_cast<JSAMPLE>(qGreen(colour)),
            static_cast<JSAMPLE>(qBlue(colour)), 255};
        std::copy(cmyk, cmyk + 4, row.begin() + x * 4);
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(out) == 0;
}

// Each way a picture is decoded.
enum class Way { Holder, HolderFitted, Region, RegionHalved };

PictureHandle Decode(const QString& path, Way way)
{
    const std::string file = path.toStdString();
    const ShownLimits limits {100000, 100000, 100000, 100000};
    switch (way) {
    case Way::Holder:
        return DecodePicture(file, limits);
    case Way::HolderFitted:
        return DecodePicture(file, limits, [](int w, int h) { return HeldSize {w / 2, h / 2, true}; });
    case Way::Region:
        return DecodeRegion(file, {0, 0, Width, Height}, Width, Height);
    case Way::RegionHalved:
        return DecodeRegion(file, {0, 0, Width, Height}, Width / 2, Height / 2);
    }
    return nullptr;
}

// JPEG's rounding of flat colours at quality 100 and the colour transform's
// own, in levels of 255. Read as sRGB, the P3 red is 18 levels off.
constexpr double Tolerance = 3.0;

} // namespace

Q_DECLARE_METATYPE(Way)

class ColourProfileTest : public QObject {
    Q_OBJECT
private slots:
    void profiles_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("marker"); // of the embedded profile
        QTest::addColumn<Way>("way");
        for (const auto& [suffix, marker] : {std::pair {"jpg", "ICC_PROFILE"}, std::pair {"png", "iCCP"}})
            for (const auto& [name, way] : {std::pair {"holder", Way::Holder}, std::pair {"fitted", Way::HolderFitted},
                     std::pair {"region", Way::Region}, std::pair {"halved region", Way::RegionHalved}})
                QTest::addRow("%s, %s", suffix, name) << QString(suffix) << QByteArray(marker) << way;
    }
    void profiles()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, marker);
        QFETCH(Way, way);
        QTemporaryDir dir;
        const QString p3 = Write(dir, "p3." + suffix, QColorSpace(QColorSpace::DisplayP3));
        const QString srgb = Write(dir, "srgb." + suffix, QColorSpace(QColorSpace::SRgb));
        const QString plain = Write(dir, "plain." + suffix, QColorSpace());
        QVERIFY(!p3.isEmpty() && !srgb.isEmpty() && !plain.isEmpty());
        QVERIFY2(Holds(p3, marker), "Qt's writer embeds the profile");
        QVERIFY(Holds(srgb, marker));
        QVERIFY(!Holds(plain, marker));

        const PictureHandle fromP3 = Decode(p3, way);
        const std::array<double, 3> expected[2] = {P3AsSrgb(Left), P3AsSrgb(Right)};
        for (int half = 0; half < 2; ++half) {
            const auto mean = MeanOfHalf(*fromP3, half == 1);
            for (int c = 0; c < 3; ++c)
                QVERIFY2(std::abs(mean[c] - expected[half][c]) <= Tolerance,
                    qPrintable(QString("half %1 channel %2: %3, not %4").arg(half).arg(c).arg(mean[c]).arg(expected[half][c])));
        }
        qInfo("P3 %d,%d,%d comes out as %.1f,%.1f,%.1f (expected %.1f,%.1f,%.1f)", qRed(Left), qGreen(Left),
            qBlue(Left), MeanOfHalf(*fromP3, false)[0], MeanOfHalf(*fromP3, false)[1], MeanOfHalf(*fromP3, false)[2],
            expected[0][0], expected[0][1], expected[0][2]);

        // No profile and an sRGB one: the same pixels, bit for bit.
        const PictureHandle fromPlain = Decode(plain, way);
        const PictureHandle fromSrgb = Decode(srgb, way);
        QVERIFY(fromPlain->Pixels == fromSrgb->Pixels);
        QVERIFY(fromPlain->Pixels != fromP3->Pixels);
        if (suffix == "png" && (way == Way::Holder || way == Way::Region)) {
            // A lossless file at its own size: exactly the colours drawn.
            QCOMPARE(fromPlain->Pixels.front(), static_cast<std::uint32_t>(Left));
            QCOMPARE(fromPlain->Pixels.back(), static_cast<std::uint32_t>(Right));
        }
    }

    // A profile describes pixels of its own colour space: an RGB profile in
    // a CMYK JPEG (here one with red and green swapped) is ignored, and the
    // picture comes out as without it, on every way it is decoded.
    void profileOfAnotherColourSpaceIsIgnored_data()
    {
        QTest::addColumn<Way>("way");
        QTest::newRow("holder") << Way::Holder;
        QTest::newRow("fitted") << Way::HolderFitted;
        QTest::newRow("region") << Way::Region;
        QTest::newRow("halved region") << Way::RegionHalved;
    }
    void profileOfAnotherColourSpaceIsIgnored()
    {
        QFETCH(Way, way);
        QTemporaryDir dir;
        // sRGB's primaries with red and green swapped, D65 white.
        const QColorSpace redGreenSwapped(QPointF(0.3127, 0.3290), QPointF(0.30, 0.60), QPointF(0.64, 0.33),
            QPointF(0.15, 0.06), QColorSpace::TransferFunction::SRgb);
        QVERIFY(redGreenSwapped.isValid());
        const QString tagged = dir.filePath("tagged.jpg");
        const QString plain = dir.filePath("plain.jpg");
        QVERIFY(WriteCmykJpeg(tagged, redGreenSwapped.iccProfile()));
        QVERIFY(WriteCmykJpeg(plain, {}));
        QVERIFY(Holds(tagged, "ICC_PROFILE"));
        const PictureHandle fromTagged = Decode(tagged, way);
        const PictureHandle fromPlain = Decode(plain, way);
        QVERIFY(fromTagged && fromPlain);
        QVERIFY(fromTagged->Pixels == fromPlain->Pixels);
    }
};

QTEST_GUILESS_MAIN(ColourProfileTest)
#include "test_picture_colour_profile.moc"
