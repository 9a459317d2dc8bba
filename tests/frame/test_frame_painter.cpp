// Drawing the frame: the title at the frame's corner, the holder with its
// picture and ground at its exact place, the marker clipped by the holder,
// and fractional places drawn between their whole-pixel neighbours.
#include "controls/FormControls.h"
#include "frame/FramePainter.h"

#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace lumivex;

// Registering FrameScene as a metatype lets it be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(lumivex::FrameScene)

namespace {

// The canvas starts in this colour. Expected leaves it on every pixel outside the frame, so a
// stray stroke beyond the frame shows up as a difference.
constexpr QRgb Untouched = 0xFF808080;
constexpr QRgb Yellow = 0xFFFFFF00;
// The canvas is larger than the 576 x 432 pixel frame, so pixels past the frame's right and bottom
// edges are checked too.
const QSize Canvas(600, 450);
using Channel = int (*)(QRgb);
// Per-channel accessors, so the fractional test can bound red, green and blue separately.
const Channel Channels[] = {qRed, qGreen, qBlue};

// A picture whose every pixel differs from its neighbours in each direction.
PictureHandle MakePicture(int width, int height)
{
    // Pixels are stored row by row, so (x, y) is at index y * width + x. Expected reads them the
    // same way. Moving one step in x changes red by 37 and one step in y changes green by 53, so
    // no two neighbours are equal. For example, (1,0) is (37,0,11) and (0,1) is (0,53,11).
    auto picture = std::make_shared<Picture>();
    picture->FullWidth = picture->Width = width;
    picture->FullHeight = picture->Height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture->Pixels.push_back(qRgb((x * 37) & 255, (y * 53) & 255, ((x + y) * 11) & 255));
    return picture;
}

QImage MakeTitle(int width, int height)
{
    // Red is fixed at 200, green follows x and blue follows y, so a title drawn at the wrong
    // offset misses its expected pixel.
    QImage title(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            title.setPixel(x, y, qRgb(200, x & 255, y & 255));
    return title;
}

const QImage& Title()
{
    // The title is the frame's own size in pixels (8640 x 6480 twips / 15). It is built once and
    // shared by every test that takes the default.
    static const QImage title = MakeTitle(576, 432);
    return title;
}

const QImage& Marker()
{
    // Red is 255 throughout, while green and blue step by 20 per pixel in x and y, so a shifted or
    // flipped marker changes the compared pixels.
    static const QImage marker = [] {
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                image.setPixel(x, y, qRgb(255, x * 20, y * 20));
        return image;
    }();
    return marker;
}

// The scene is copied so that the title and marker can be filled in without changing the caller's
// scene or the data row. Passing QImage() as the title draws the scene with no title.
QImage Render(const FrameScene& scene, const QImage& title = Title())
{
    QImage image(Canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Untouched);
    QPainter painter(&image);
    FrameScene drawn = scene;
    drawn.Title = title;
    drawn.Marker = Marker();
    DrawScene(painter, drawn);
    return image;
}

// At 15 twips to the pixel, the cast truncates toward zero. For example, -150 twips gives -10 and
// -30000 gives -2000. Expected relies on this only for whole-pixel places.
int Px(double twips)
{
    return static_cast<int>(twips / 15);
}

// What a scene at whole pixels must show, computed pixel by pixel.
QImage Expected(const FrameScene& s, const QImage& title = Title())
{
    QImage image(Canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Untouched);
    // The frame, the holder and the marker are all in canvas pixels. The marker is placed relative
    // to the holder's corner and then clipped to the holder, so no part of it can show outside the
    // holder.
    const QRect frame(0, 0, Px(s.FrameWidth), Px(s.FrameHeight));
    const QRect holder(Px(s.Holder.X), Px(s.Holder.Y), Px(s.HolderWidth), Px(s.HolderHeight));
    const QRect marker
        = QRect(holder.left() + Px(s.MarkerLeft), holder.top() + Px(s.MarkerTop), Px(s.MarkerWidth), Px(s.MarkerHeight))
              .intersected(holder);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!frame.contains(x, y))
                continue;
            // The title covers only its own size from the corner. Past it, the frame's ground
            // colour shows.
            QRgb colour = QRect(QPoint(), title.size()).contains(x, y) ? title.pixel(x, y) : QRgb(s.FrameColor);
            if (s.HolderVisible && holder.contains(x, y)) {
                const int px = x - holder.left();
                const int py = y - holder.top();
                const auto& picture = s.HolderPicture;
                // The holder's ground shows where the picture does not reach, including when the
                // holder has no picture at all.
                colour = picture && px < picture->Width && py < picture->Height
                    ? picture->Pixels[static_cast<std::size_t>(py * picture->Width + px)]
                    : QRgb(s.HolderColor);
                // The marker pixel is looked up relative to the marker's unclipped corner, so a
                // marker cut at the holder's top or left edge still shows its lower-right part.
                if (s.MarkerVisible && marker.contains(x, y))
                    colour = Marker().pixel(x - holder.left() - Px(s.MarkerLeft), y - holder.top() - Px(s.MarkerTop));
            }
            // Each pixel gets one opaque colour, chosen in the order frame, title, holder, marker,
            // with the later ones covering the earlier ones.
            image.setPixel(x, y, colour);
        }
    }
    return image;
}

// The images are scanned row by row and the first mismatch is reported with both colours in hex.
// An empty string means the images are identical. Both images are assumed to be the same size,
// which is the Canvas for both here.
QString FirstDifference(const QImage& actual, const QImage& expected)
{
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("pixel %1,%2 is #%3, expected #%4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(expected.pixel(x, y), 8, 16, QLatin1Char('0'));
    return {};
}

// A 576 x 432 frame with a 40 x 30 pixel picture at (left, top) twips.
FrameScene Scene(float left, float top)
{
    // The frame is 576 x 432 pixels and the holder is 40 x 30 pixels, the same as its picture, so
    // by default the picture fills the holder exactly.
    FrameScene s;
    s.FrameWidth = 8640;
    s.FrameHeight = 6480;
    s.FrameColor = Blue;
    s.HolderColor = Yellow; // unlike the frame's ground, so each is seen
    s.Holder.X = left;
    s.Holder.Y = top;
    s.HolderWidth = 600;
    s.HolderHeight = 450;
    s.HolderPicture = MakePicture(40, 30);
    s.MarkerVisible = false;
    return s;
}

} // namespace

class FramePainterTest : public QObject {
    Q_OBJECT
private slots:
    void wholePixelScenesAreDrawnExactly_data()
    {
        QTest::addColumn<FrameScene>("scene");
        QTest::newRow("holder at the frame's corner") << Scene(0, 0);
        QTest::newRow("holder inside") << Scene(45, 30);
        // This is (-10, -20) pixels, so the holder's top rows and left columns fall outside the
        // frame.
        QTest::newRow("holder up and left of the corner") << Scene(-150, -300);
        // The holder starts at (556, 422) and would reach (596, 452), so the frame's edge clips
        // it. Beyond that edge the canvas stays Untouched.
        QTest::newRow("holder across the right and bottom edges") << Scene(8640 - 300, 6480 - 150);
        // At -2000 pixels the holder is entirely off the canvas, so only the title is left to
        // compare.
        QTest::newRow("holder wholly outside") << Scene(-30000, 0);

        FrameScene wide = Scene(75, 60);
        wide.HolderWidth = 900; // ground shows right of and below the picture
        wide.HolderHeight = 600;
        QTest::newRow("holder larger than its picture") << wide;

        FrameScene cut = Scene(75, 60);
        cut.HolderWidth = 300; // only the top-left part of the picture shows
        cut.HolderHeight = 150;
        QTest::newRow("holder cut smaller than its picture") << cut;

        // The holder sits at (-100, 200) pixels and is as large as the frame, so its yellow ground
        // covers the frame below row 200.
        FrameScene empty = Scene(-1500, 3000);
        empty.HolderPicture = nullptr;
        empty.HolderWidth = 8640;
        empty.HolderHeight = 6480;
        QTest::newRow("empty holder") << empty;

        // The frame shrinks to 320 x 240 pixels. The holder at (300, 220) crosses its right and
        // bottom edges, and the 576 x 432 title is clipped to the frame.
        FrameScene small = Scene(4500, 3300);
        small.FrameWidth = 4800;
        small.FrameHeight = 3600;
        QTest::newRow("small frame clips title and holder") << small;

        FrameScene hidden = Scene(0, 0);
        hidden.HolderVisible = false;
        QTest::newRow("hidden holder") << hidden;

        // The holder is at (10, 10) pixels and the marker is 10 and 20 pixels inside it.
        FrameScene marked = Scene(150, 150);
        marked.MarkerVisible = true;
        marked.MarkerLeft = 150;
        marked.MarkerTop = 300;
        QTest::newRow("marker inside the holder") << marked;

        FrameScene acrossEdge = marked;
        acrossEdge.MarkerLeft = 600 - 75; // half of it beyond the holder's right edge
        QTest::newRow("marker cut by the holder's right edge") << acrossEdge;

        FrameScene acrossCorner = marked;
        // This is (-4, -7) pixels from the holder's corner, so only the marker's lower-right part
        // is inside the holder.
        acrossCorner.MarkerLeft = -60;
        acrossCorner.MarkerTop = -105;
        QTest::newRow("marker cut at the holder's corner") << acrossCorner;

        FrameScene outside = marked;
        // At 133 pixels the marker starts past the 40-pixel holder, so the intersection is empty
        // and none of it is drawn.
        outside.MarkerLeft = 2000;
        QTest::newRow("marker beyond the holder") << outside;

        FrameScene hiddenMarker = marked;
        hiddenMarker.MarkerVisible = false;
        QTest::newRow("hidden marker") << hiddenMarker;
    }

    void wholePixelScenesAreDrawnExactly()
    {
        QFETCH(FrameScene, scene);
        const QString difference = FirstDifference(Render(scene), Expected(scene));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The holder is off the canvas, so only the 100 x 80 title and the ground remain. (50, 40)
    // lies inside the title and (300, 40) lies past it, on the blue ground.
    void titleSmallerThanTheFrameLeavesTheGround()
    {
        const QImage title = MakeTitle(100, 80);
        const FrameScene scene = Scene(-30000, 0);
        const QImage image = Render(scene, title);
        QCOMPARE(image.pixel(50, 40), title.pixel(50, 40));
        QCOMPARE(image.pixel(300, 40), Blue);
        const QString difference = FirstDifference(image, Expected(scene, title));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void fractionalPositionLiesBetweenTheWholePixelImages_data()
    {
        // Places are given in pixels and scaled by 15 to twips in the test.
        QTest::addColumn<double>("left"); // pixels
        QTest::addColumn<double>("top");
        QTest::addColumn<int>("width"); // of the picture and its holder, pixels
        QTest::addColumn<int>("height");
        QTest::newRow("half a pixel right") << 7.5 << 3.0 << 40 << 30;
        QTest::newRow("a quarter pixel down") << 7.0 << 3.25 << 40 << 30;
        QTest::newRow("both, left of the corner") << -5.75 << -2.5 << 40 << 30;
        QTest::newRow("both, near the far edges") << 550.4 << 410.6 << 40 << 30;
        // No edge in view: the frame's border pixels too come from the picture.
        QTest::newRow("covering the whole frame") << -20.5 << -10.25 << 700 << 500;
    }

    void fractionalPositionLiesBetweenTheWholePixelImages()
    {
        QFETCH(double, left);
        QFETCH(double, top);
        QFETCH(int, width);
        QFETCH(int, height);
        // The holder is sized to its picture, and its ground is the frame's own blue, so the
        // holder's ground adds no third colour where the picture's edges meet the frame.
        const auto scene = [&](double x, double y) {
            FrameScene s = Scene(static_cast<float>(x * 15), static_cast<float>(y * 15));
            s.HolderColor = Blue;
            s.HolderWidth = static_cast<float>(width * 15);
            s.HolderHeight = static_cast<float>(height * 15);
            s.HolderPicture = MakePicture(width, height);
            return s;
        };
        // The scene is rendered at the fractional place and at each floor/ceil combination around
        // it. For (7.5, 3.0) that is x 7 or 8 with y 3 both times. A whole coordinate repeats the
        // same image, which does not change the bounds.
        const QImage drawn = Render(scene(left, top));
        std::vector<QImage> neighbours;
        for (const double x : {std::floor(left), std::ceil(left)})
            for (const double y : {std::floor(top), std::ceil(top)})
                neighbours.push_back(Render(scene(x, y)));

        // `outside` counts channels that fall more than 1 beyond the range of the neighbours at
        // that pixel; the 1 allows for rounding in the blend. `strictlyBetween` counts pixels
        // equal to no neighbour. `neighboursDiffer` counts pixels where the neighbours disagree.
        int outside = 0;
        int strictlyBetween = 0;
        int neighboursDiffer = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb pixel = drawn.pixel(x, y);
                bool differsFromEach = true;
                for (const auto channel : Channels) {
                    // The bounds start inverted, so the first neighbour sets both.
                    int low = 255;
                    int high = 0;
                    for (const auto& n : neighbours) {
                        low = std::min(low, channel(n.pixel(x, y)));
                        high = std::max(high, channel(n.pixel(x, y)));
                    }
                    const int value = channel(pixel);
                    if (value < low - 1 || value > high + 1)
                        ++outside;
                }
                bool neighboursEqual = true;
                for (const auto& n : neighbours) {
                    differsFromEach = differsFromEach && n.pixel(x, y) != pixel;
                    neighboursEqual = neighboursEqual && n.pixel(x, y) == neighbours.front().pixel(x, y);
                }
                if (!neighboursEqual)
                    ++neighboursDiffer;
                if (differsFromEach)
                    ++strictlyBetween;
            }
        }
        QCOMPARE(outside, 0);
        // Not snapped to a neighbour: most pixels where the neighbours differ
        // are a blend of them.
        QVERIFY(neighboursDiffer > 0);
        QVERIFY2(strictlyBetween * 2 > neighboursDiffer,
            qPrintable(QStringLiteral("%1 of %2").arg(strictlyBetween).arg(neighboursDiffer)));
    }

    // An edge of the holder in view is blended by its coverage, so that it
    // glides as smoothly as the picture inside it.
    void fractionalEdgeInViewIsBlended()
    {
        // The holder spans x 7.5 to 47.5 pixels, so column 7 is half covered, column 6 is wholly
        // outside and column 8 is wholly inside. Row 10 is well inside the holder's rows 3 to 33.
        FrameScene s = Scene(7.5f * 15, 3 * 15);
        s.HolderPicture.reset(); // a plain yellow holder on the blue ground
        // With no title, pixel 6 shows the frame's ground.
        const QImage drawn = Render(s, QImage());
        const QRgb edge = drawn.pixel(7, 10);
        QCOMPARE(drawn.pixel(6, 10), Blue);
        QCOMPARE(drawn.pixel(8, 10), Yellow);
        // Half coverage should land near the midpoint of the two colours, and this range allows
        // for rounding.
        QVERIFY2(qRed(edge) > 100 && qRed(edge) < 155 && qBlue(edge) > 100 && qBlue(edge) < 155,
            qPrintable(QString::number(edge, 16)));
    }

    void imageOfSharesThePicturesPixels()
    {
        const PictureHandle picture = MakePicture(7, 5);
        // ImageOf is expected to wrap the picture's Pixels without copying, as the pointer
        // comparison shows. The picture must therefore outlive the image.
        const QImage image = ImageOf(*picture);
        QCOMPARE(image.size(), QSize(7, 5));
        QCOMPARE(static_cast<const void*>(image.constBits()), static_cast<const void*>(picture->Pixels.data()));
        QCOMPARE(image.pixel(6, 4), QRgb(picture->Pixels.back()));
        Picture broken = *picture;
        // With 3 pixels for a 7 x 5 picture, ImageOf gives a null image instead of reading past
        // the buffer.
        broken.Pixels.resize(3);
        QVERIFY(ImageOf(broken).isNull());
    }

    // Picture1's size becomes the frame, Picture2 the holder and Image1 the marker. The holder's
    // size comes from the picture set on it, 3 x 2 pixels giving 45 x 30 twips, rather than from
    // any size set directly. The marker's width comes from the control's own default.
    void sceneIsTakenFromTheControls()
    {
        FormControls c;
        const PictureHandle picture = MakePicture(3, 2);
        c.Picture1.SetWidth(4800);
        c.Picture1.SetHeight(3600);
        c.Picture2.SetPicture(picture);
        c.Picture2.SetLeft(-112.5);
        c.Picture2.SetTop(30);
        c.Image1.SetLeft(2475);
        c.Image1.SetTop(1695);
        c.Image1.SetVisible(false);

        const FrameScene s = SceneOf(c);
        QCOMPARE(s.FrameWidth, 4800.f);
        QCOMPARE(s.FrameHeight, 3600.f);
        QCOMPARE(s.Holder.X, -112.5);
        QCOMPARE(s.Holder.Y, 30.0);
        QCOMPARE(s.HolderWidth, 45.f);
        QCOMPARE(s.HolderHeight, 30.f);
        QCOMPARE(s.HolderPicture, picture);
        QCOMPARE(s.FrameColor, Blue);
        QCOMPARE(s.HolderColor, Blue);
        QVERIFY(!s.MarkerVisible);
        QCOMPARE(s.MarkerLeft, 2475.f);
        QCOMPARE(s.MarkerTop, 1695.f);
        QCOMPARE(s.MarkerWidth, 150.f);
    }
};

// Painting into a QImage needs no display, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(FramePainterTest)
#include "test_frame_painter.moc"
