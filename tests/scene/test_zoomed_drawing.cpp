// The holder drawn at a zoom from its copy's pyramid: the picture where the
// zoom about the frame's centre puts it, its ground, the marker at its own
// size at the frame's centre, and fine detail shrunk without aliasing.
#include "SceneTestKit.h"
#include "scene/MipPyramid.h"

#include <QTest>

#include <cmath>

using namespace lumivex;
using namespace lumivex::testing;

namespace {

constexpr QRgb White = 0xFFFFFFFFu;

constexpr int PictureW = 64; // holder pixels
constexpr int PictureH = 48;
constexpr int HolderW = 80;
constexpr int HolderH = 60;
constexpr int FrameW = 40; // frame pixels; its centre is (20, 15)
constexpr int FrameH = 30;

// A picture whose channels grow linearly across it: every smooth
// interpolation and every box average of it gives its value at the point.
PictureHandle Ramp()
{
    return GradientPicture(PictureW, PictureH, 40, 3, 30, 4);
}

// Columns one pixel wide, black and white in turn.
PictureHandle Stripes()
{
    auto picture = std::make_shared<Picture>();
    picture->FullWidth = picture->Width = PictureW;
    picture->FullHeight = picture->Height = PictureH;
    for (int y = 0; y < PictureH; ++y)
        for (int x = 0; x < PictureW; ++x)
            picture->Pixels.push_back(x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return picture;
}

// The holder's place (frame pixels at zoom 1) and zoom; the marker where the
// window keeps it, its centre on the frame's centre.
FrameScene SceneAt(PictureHandle picture, double left, double top, double zoom)
{
    FrameScene scene;
    scene.FrameWidth = FrameW * 15;
    scene.FrameHeight = FrameH * 15;
    scene.FrameColor = Red;
    scene.HolderColor = Green;
    scene.Holder.X = left * 15;
    scene.Holder.Y = top * 15;
    scene.HolderWidth = HolderW * 15;
    scene.HolderHeight = HolderH * 15;
    scene.Holder.Zoom = zoom;
    scene.HolderLevels = BuildMipPyramid(picture);
    scene.HolderPicture = std::move(picture);
    QImage marker(10, 10, QImage::Format_RGB32);
    marker.fill(White);
    scene.Marker = marker;
    scene.MarkerVisible = true;
    scene.MarkerLeft = static_cast<float>(FrameW * 15 / 2.0 - scene.Holder.X - 75);
    scene.MarkerTop = static_cast<float>(FrameH * 15 / 2.0 - scene.Holder.Y - 75);
    return scene;
}

} // namespace

class ZoomedDrawingTest : public QObject {
    Q_OBJECT
private slots:
    void pyramidLevelsAverageTheirBlocks()
    {
        const MipPyramidHandle levels = BuildMipPyramid(Ramp());
        QVERIFY(levels);
        // 64 x 48, 32 x 24, 16 x 12, 8 x 6, 4 x 3, 2 x 2, 1 x 1.
        QCOMPARE(levels->LevelCount(), 7);
        QCOMPARE(levels->Level(1).Width, 32);
        QCOMPARE(levels->Level(4).Height, 3);
        QCOMPARE(levels->Level(6).Width, 1);
        // Pixel (1, 2) of level 1 averages (2..3, 4..5) of the copy: red
        // 40 + 3 x 2.5, green 30 + 4 x 4.5, rounded.
        const QRgb p = levels->Level(1).Pixels[2 * 32 + 1];
        QCOMPARE(qRed(p), 48);
        QCOMPARE(qGreen(p), 48);
        QVERIFY(!BuildMipPyramid(nullptr));
    }

    void holderAtAZoom_data()
    {
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("scale"); // output pixels per frame pixel
        QTest::newRow("magnified 2x") << -10.0 << -8.0 << 2.0 << 1;
        QTest::newRow("magnified 3.3x at a fractional place") << -20.25 << -14.5 << 3.3 << 1;
        QTest::newRow("one wheel notch, drawn at twice the frame") << -4.0 << -3.0 << std::pow(2.0, 0.25) << 2;
        QTest::newRow("halved: one level down, nothing blended") << 6.0 << 3.0 << 0.5 << 1;
        QTest::newRow("0.3: between two levels, drawn at twice the frame") << -5.5 << -6.25 << 0.3 << 2;
        QTest::newRow("0.7: between the copy and its first level") << 4.0 << 2.0 << 0.7 << 1;
    }
    // Every output pixel away from an edge shows what an independent
    // computation puts there: the ramp's value at the picture point under
    // the pixel's centre, the holder's ground, or the frame's.
    void holderAtAZoom()
    {
        QFETCH(double, left);
        QFETCH(double, top);
        QFETCH(double, zoom);
        QFETCH(int, scale);
        const QSize size(FrameW * scale, FrameH * scale);
        const QImage image = Draw(SceneAt(Ramp(), left, top, zoom), size);
        // The holder's corner, in frame pixels: C + zoom (place - C).
        const double cornerX = FrameW / 2.0 + zoom * (left - FrameW / 2.0);
        const double cornerY = FrameH / 2.0 + zoom * (top - FrameH / 2.0);
        // A level's pixel may spread up to its own size beyond the edge.
        const double margin = std::max(1.5, 2 / zoom); // holder pixels
        const QRectF marker(FrameW / 2.0 - 5, FrameH / 2.0 - 5, 10, 10);
        int compared = 0;
        int onPicture = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const double fx = (x + 0.5) / scale;
                const double fy = (y + 0.5) / scale;
                if (QRectF(marker).adjusted(-1, -1, 1, 1).contains(fx, fy))
                    continue;
                const double hx = (fx - cornerX) / zoom; // holder pixels
                const double hy = (fy - cornerY) / zoom;
                const auto near = [&](double v, double edge) { return std::fabs(v - edge) < margin; };
                if (near(hx, 0) || near(hy, 0) || near(hx, PictureW) || near(hy, PictureH) || near(hx, HolderW)
                    || near(hy, HolderH))
                    continue;
                QRgb expected = Red;
                if (hx > 0 && hy > 0 && hx < PictureW && hy < PictureH) {
                    expected = qRgb(static_cast<int>(std::lround(40 + 3 * (hx - 0.5))),
                        static_cast<int>(std::lround(30 + 4 * (hy - 0.5))), 200);
                    ++onPicture;
                } else if (hx > 0 && hy > 0 && hx < HolderW && hy < HolderH) {
                    expected = Green;
                }
                ++compared;
                // Qt samples at 8-bit weights: 3 levels on a ramp of up to
                // 4 levels per pixel.
                QVERIFY2(Channels(image.pixel(x, y), expected) <= 3,
                    qPrintable(QString("(%1, %2): %3, expected %4")
                                   .arg(x)
                                   .arg(y)
                                   .arg(image.pixel(x, y), 0, 16)
                                   .arg(expected, 0, 16)));
            }
        QVERIFY(onPicture > 20);
        QVERIFY(compared > size.width() * size.height() / 4);

        // The marker: 10 x 10 frame pixels at the frame's centre at every
        // zoom, cut by nothing here.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRectF pixel(double(x) / scale, double(y) / scale, 1.0 / scale, 1.0 / scale);
                if (marker.contains(pixel))
                    QCOMPARE(image.pixel(x, y), White);
                else if (!marker.intersects(pixel))
                    QVERIFY(image.pixel(x, y) != White);
            }
    }

    void shrunkStripesComeOutFlat_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("1/2") << 0.5;
        QTest::newRow("0.42") << 0.42;
        QTest::newRow("0.3") << 0.3;
        QTest::newRow("1/5") << 0.2;
    }
    // One-pixel stripes shrunk to half or less are the mean grey, not a
    // pattern that would flicker as the zoom changes.
    void shrunkStripesComeOutFlat()
    {
        QFETCH(double, zoom);
        // The picture's centre on the frame's centre.
        const double left = FrameW / 2.0 - PictureW / 2.0;
        const double top = FrameH / 2.0 - PictureH / 2.0;
        FrameScene scene = SceneAt(Stripes(), left, top, zoom);
        scene.MarkerVisible = false;
        const QImage image = Draw(scene, QSize(FrameW, FrameH));
        const double half = zoom * PictureW / 2 - 1.5; // inside the picture's edges
        int worst = 0;
        for (int y = static_cast<int>(std::ceil(FrameH / 2.0 - zoom * PictureH / 2 + 1.5));
             y < FrameH / 2.0 + zoom * PictureH / 2 - 1.5; ++y)
            for (int x = static_cast<int>(std::ceil(FrameW / 2.0 - half)); x < FrameW / 2.0 + half; ++x)
                worst = std::max(worst, std::abs(qGray(image.pixel(x, y)) - 128));
        QVERIFY2(worst <= 2, qPrintable(QString("%1 grey levels off the mean").arg(worst)));
    }
};

QTEST_GUILESS_MAIN(ZoomedDrawingTest)
#include "test_zoomed_drawing.moc"
