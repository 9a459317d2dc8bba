// The one drawing function: a frame drawn larger than its own size from the
// holder's copy and from the picture file's pixels puts the ground, the
// holder, its cut and the picture in the same places.
#include "SceneTestKit.h"

#include <QTest>

using namespace lumivex;
using namespace lumivex::testing;

namespace {

// A smooth picture (no edges inside it), so that the two ways of sampling
// it agree to a few levels.
PictureHandle SmoothPicture(int width, int height)
{
    return GradientPicture(width, height, 60, 2, 40, 3);
}

// A 40 x 30 frame of red ground; a green holder of 30 x 20 pixels holding a
// 20 x 15 picture, its corner at (left, top) in frame pixels.
FrameScene SceneAt(double left, double top)
{
    FrameScene scene;
    scene.FrameWidth = 40 * 15;
    scene.FrameHeight = 30 * 15;
    scene.FrameColor = Red;
    scene.HolderColor = Green;
    scene.Holder.X = left * 15;
    scene.Holder.Y = top * 15;
    scene.HolderWidth = 30 * 15;
    scene.HolderHeight = 20 * 15;
    scene.HolderPicture = SmoothPicture(20, 15);
    return scene;
}

} // namespace

class SceneDrawingTest : public QObject {
    Q_OBJECT
private slots:
    void bothSourcesDrawTheSameGeometry_data()
    {
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        QTest::newRow("holder at a whole place") << 4.0 << 3.0;
        QTest::newRow("holder at a fractional place") << 4.5 << 3.25;
        QTest::newRow("holder cut by the frame's right and bottom") << 25.5 << 20.0;
        QTest::newRow("holder cut by the frame's left and top") << -12.0 << -7.5;
    }
    void bothSourcesDrawTheSameGeometry()
    {
        QFETCH(double, left);
        QFETCH(double, top);
        const QSize size(80, 60);
        const FrameScene fromHolder = SceneAt(left, top);
        FrameScene fromFile = fromHolder;
        fromFile.FileSource = MakeFilePixels(fromHolder.HolderPicture, {0, 0, 20, 15});
        const QImage a = Draw(fromHolder, size);
        const QImage b = Draw(fromFile, size);

        // Away from the edges, where each source blends in its own way, every
        // output pixel shows the same thing: ground, holder or picture.
        const QRectF holder(2 * left, 2 * top, 60, 40);
        const QRectF picture(2 * left, 2 * top, 40, 30);
        int compared = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRectF pixel(x - 1, y - 1, 3, 3); // the pixel and its neighbours
                const bool nearEdge = [&] {
                    for (const QRectF& r : {holder, picture})
                        if (pixel.intersects(r) && !r.contains(pixel))
                            return true;
                    return false;
                }();
                if (nearEdge)
                    continue;
                ++compared;
                const QRgb expected = picture.contains(pixel) ? b.pixel(x, y)
                    : holder.contains(pixel)                  ? QRgb(Green)
                                                              : QRgb(Red);
                QVERIFY2(Channels(a.pixel(x, y), expected) <= 3 && Channels(b.pixel(x, y), expected) <= 3,
                    qPrintable(QString("(%1, %2): %3 and %4, expected %5")
                                   .arg(x)
                                   .arg(y)
                                   .arg(a.pixel(x, y), 0, 16)
                                   .arg(b.pixel(x, y), 0, 16)
                                   .arg(expected, 0, 16)));
            }
        QVERIFY(compared > size.width() * size.height() / 2);
    }

    // The file's pixels lie on the holder at the holder's own scale: a
    // region decoded at half its size still fills the same rectangle.
    void fileRegionAtAnyDecodedSize()
    {
        FrameScene full = SceneAt(5, 5);
        full.FileSource = MakeFilePixels(full.HolderPicture, {0, 0, 20, 15});
        FrameScene half = full;
        auto halved = std::make_shared<Picture>();
        halved->FullWidth = 20;
        halved->FullHeight = 15;
        halved->Width = 10;
        halved->Height = 5;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 10; ++x)
                halved->Pixels.push_back(full.HolderPicture->Pixels[static_cast<std::size_t>(3 * y * 20 + 2 * x)]);
        half.FileSource = MakeFilePixels(halved, {0, 0, 20, 15});
        const QImage a = Draw(full, QSize(80, 60));
        const QImage b = Draw(half, QSize(80, 60));
        // The picture's rectangle is 10..50 x 10..40 in both; the holder's
        // ground beyond it.
        for (const QPoint p : {QPoint(11, 11), QPoint(48, 38), QPoint(30, 25)}) {
            QVERIFY(Channels(a.pixel(p), Green) > 50);
            QVERIFY(Channels(b.pixel(p), Green) > 50);
        }
        for (const QPoint p : {QPoint(52, 12), QPoint(12, 42), QPoint(68, 48)}) {
            QCOMPARE(a.pixel(p), QRgb(Green));
            QCOMPARE(b.pixel(p), QRgb(Green));
        }
        QCOMPARE(a.pixel(5, 5), QRgb(Red));
        QCOMPARE(b.pixel(75, 55), QRgb(Red));
    }

    // A fitted holder copy (a whole picture scaled down) and the file's own
    // pixels meet the holder's scale: a file pixel lands on holder pixel
    // p x ScaleX, whichever source draws it.
    void fittedPictureScale()
    {
        FrameScene scene = SceneAt(0, 0);
        auto fitted = std::make_shared<Picture>(*SmoothPicture(20, 15));
        fitted->FullWidth = 40;
        fitted->FullHeight = 30;
        fitted->Fitted = true;
        scene.HolderPicture = fitted;
        QCOMPARE(fitted->ScaleX(), 0.5);
        QCOMPARE(fitted->ScaleY(), 0.5);
        // The file region: the whole 40 x 30 picture decoded at its own size.
        auto file = std::make_shared<Picture>();
        file->FullWidth = file->Width = 40;
        file->FullHeight = file->Height = 30;
        file->Pixels.assign(40 * 30, qRgb(10, 20, 30));
        scene.FileSource = MakeFilePixels(file, {0, 0, 40, 30});
        const QImage image = Draw(scene, QSize(80, 60));
        // 40 file pixels x 0.5 = 20 holder pixels = 40 output pixels.
        QCOMPARE(image.pixel(39, 29), qRgb(10, 20, 30));
        QCOMPARE(image.pixel(40, 29), QRgb(Green));
        QCOMPARE(image.pixel(39, 30), QRgb(Green));
    }
};

QTEST_GUILESS_MAIN(SceneDrawingTest)
#include "test_scene_drawing.moc"
