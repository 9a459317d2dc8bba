// The holder's zoom in the window, through Form1's events: the wheel about
// the pointer, the zoom box, the drag at a zoom, "设置" with the zoom, and a
// load resetting it.
#include "FormFixture.h"
#include "frame/HolderZoom.h"
#include "scene/MipPyramid.h"

#include <QTest>

#include <cmath>
#include <vector>

using namespace lumivex;
using namespace lumivex::testing;

namespace {

// The frame is 576 x 432 pixels: its centre is (4320, 3240) twips.
constexpr double CentreX = 4320;
constexpr double CentreY = 3240;

// A form whose holder holds a 400 x 300 picture at the frame's corner.
struct Holding : FormFixture {
    Holding()
        : FormFixture([](const std::string&, LargePicture) {
            auto picture = std::make_shared<Picture>();
            picture->FullWidth = picture->Width = 400;
            picture->FullHeight = picture->Height = 300;
            picture->Pixels.assign(400 * 300, 0xFF808080u);
            return PictureHandle(picture);
        })
    {
        Form.OpenPicture("picture.png");
    }
    double Left() { return C().Picture2.Left(); }
    double Top() { return C().Picture2.Top(); }
    double Zoom() { return C().Picture2.Zoom(); }
    // Where the picture point (u, v) (holder twips at zoom 1) lies in the
    // frame now, worked out from the place and the zoom as the drawing does.
    QPointF FramePointOf(double u, double v)
    {
        return {CentreX + Zoom() * (Left() - CentreX) + Zoom() * u, CentreY + Zoom() * (Top() - CentreY) + Zoom() * v};
    }
    QPointF PicturePointAt(double x, double y)
    {
        return {(x - (CentreX + Zoom() * (Left() - CentreX))) / Zoom(),
            (y - (CentreY + Zoom() * (Top() - CentreY))) / Zoom()};
    }
};

} // namespace

class HolderZoomTest : public QObject {
    Q_OBJECT
private slots:
    void wheelKeepsThePointUnderThePointer_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<std::vector<double>>("notches");
        QTest::addColumn<double>("zoom");
        const double notch = std::pow(2.0, 0.25);
        QTest::newRow("one notch in at the frame's centre") << CentreX << CentreY << std::vector<double> {1} << notch;
        QTest::newRow("one notch in near a corner") << 300.0 << 450.0 << std::vector<double> {1} << notch;
        QTest::newRow("four notches out at the right edge")
            << 8600.0 << 1000.0 << std::vector<double> {-1, -1, -1, -1} << 0.5;
        QTest::newRow("in and out at different pointers")
            << 2000.0 << 5000.0 << std::vector<double> {3, -1, 2} << std::pow(2.0, 1.0);
        QTest::newRow("a touchpad's small steps")
            << 6000.0 << 2500.0 << std::vector<double> {0.1, 0.15, 0.25} << std::pow(2.0, 0.125);
        QTest::newRow("clamped at 16") << 5000.0 << 4000.0 << std::vector<double> {10, 10} << 16.0;
        QTest::newRow("clamped at 1/16") << 1234.5 << 678.0 << std::vector<double> {-9, -9} << 1.0 / 16;
        QTest::newRow("clamped at 16, then out again") << 7000.0 << 6000.0 << std::vector<double> {17, -4} << 8.0;
    }
    // The picture point under the pointer stays there through every notch,
    // the zoom is the notches' product within its limits, and the scroll
    // bars show the new place.
    void wheelKeepsThePointUnderThePointer()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(std::vector<double>, notches);
        QFETCH(double, zoom);
        Holding f;
        f.C().Picture2.SetLeft(-1234.5);
        f.C().Picture2.SetTop(-987);
        for (const double n : notches) {
            const QPointF under = f.PicturePointAt(x, y);
            f.Form.Picture1Wheel(x, y, n);
            const QPointF now = f.FramePointOf(under.x(), under.y());
            // The place is kept in 32-bit reals: a hair at 16 x.
            QVERIFY2(std::fabs(now.x() - x) < 0.1 && std::fabs(now.y() - y) < 0.1,
                qPrintable(QString("(%1, %2) moved to (%3, %4)").arg(x).arg(y).arg(now.x()).arg(now.y())));
        }
        QVERIFY(std::fabs(f.Zoom() / zoom - 1) < 1e-12);
        const auto barValue = [](double place, double size) {
            return static_cast<int>(std::min(32767.0, std::round(std::fabs(32767 * place / size))));
        };
        QVERIFY(std::abs(f.C().HScroll1.Value() - barValue(f.Left(), 400 * 15)) <= 1);
        QVERIFY(std::abs(f.C().VScroll1.Value() - barValue(f.Top(), 300 * 15)) <= 1);
        // The marker stays centred on the frame.
        QCOMPARE(double(f.C().Picture2.Left() + f.C().Image1.Left()), CentreX - 75);
    }

    // The box shows the zoom in whole percent and sets it about the frame's
    // centre: the place stays, and so does the picture point at the centre.
    void zoomBoxAndWheelAgree()
    {
        Holding f;
        f.C().Picture2.SetLeft(-600);
        f.C().Picture2.SetTop(-300);
        QCOMPARE(ZoomPercent(f.C()), 100);
        for (int i = 0; i < 4; ++i)
            f.Form.Picture1Wheel(CentreX, CentreY, 1);
        QVERIFY(std::fabs(f.Zoom() - 2) < 1e-12);
        QCOMPARE(ZoomPercent(f.C()), 200);
        const double left = f.Left();
        const double top = f.Top();
        const QPointF centre = f.PicturePointAt(CentreX, CentreY);

        f.Form.SetZoomPercent(350);
        QCOMPARE(f.Zoom(), 3.5);
        QCOMPARE(f.Left(), left);
        QCOMPARE(f.Top(), top);
        const QPointF still = f.PicturePointAt(CentreX, CentreY);
        QVERIFY(std::fabs(still.x() - centre.x()) < 1e-6 && std::fabs(still.y() - centre.y()) < 1e-6);
        // A wheel notch from there: the box follows, rounded.
        f.Form.Picture1Wheel(100, 100, -1);
        QCOMPARE(ZoomPercent(f.C()), 294); // 350 / 2^(1/4) = 294.3
        // The value the box shows leaves the zoom as the wheel made it.
        const double wheel = f.Zoom();
        f.Form.SetZoomPercent(294);
        QCOMPARE(f.Zoom(), wheel);
        // The box's ends are the zoom's limits.
        f.Form.SetZoomPercent(6);
        QCOMPARE(f.Zoom(), 1.0 / 16);
        QCOMPARE(ZoomPercent(f.C()), 6);
        f.Form.SetZoomPercent(1600);
        QCOMPARE(f.Zoom(), 16.0);
    }

    // A drag moves the picture with the pointer: the place by the pointer's
    // travel over the zoom (then to the scroll bar's grid, as always).
    void dragAtAZoomFollowsThePointer()
    {
        Holding f;
        f.Form.SetZoomPercent(250);
        const double left = f.Left();
        const auto& c = f.C();
        f.Form.Picture2MouseDown();
        f.Form.Picture2DragOver(HolderPointX(c, 3000), HolderPointY(c, 2000));
        f.Form.Picture2MouseUp(HolderPointX(c, 2000), HolderPointY(c, 2000));
        // 1000 twips on the screen are 400 at zoom 2.5; the bar's grid is
        // 6000 / 32767 twips.
        QVERIFY2(std::fabs(f.Left() - (left - 400)) < 0.2, qPrintable(QString::number(f.Left())));
        QCOMPARE(f.Top(), 0.0);
        QCOMPARE(f.Zoom(), 2.5);
    }

    void addNodeWritesTheZoomWhenNotOne_data()
    {
        QTest::addColumn<double>("notches");
        QTest::addColumn<QString>("line");
        QTest::newRow("zoom 1: three fields") << 0.0 << "-600,-300,3";
        QTest::newRow("zoom 2") << 4.0 << "-600,-300,3,2";
        QTest::newRow("one notch") << 1.0 << "-600,-300,3,1.189207";
        QTest::newRow("zoom 1/2") << -4.0 << "-600,-300,3,0.5";
        QTest::newRow("zoom 1/16") << -16.0 << "-600,-300,3,0.0625";
    }
    void addNodeWritesTheZoomWhenNotOne()
    {
        QFETCH(double, notches);
        QFETCH(QString, line);
        Holding f;
        f.C().Picture2.SetLeft(-600);
        f.C().Picture2.SetTop(-300);
        // About the centre: the place stays.
        for (double n = notches; n != 0; n -= std::copysign(1.0, notches))
            f.Form.Picture1Wheel(CentreX, CentreY, std::copysign(1.0, notches));
        f.Form.Command3Click();
        QCOMPARE(QString::fromStdString(f.C().Text1.Text()), line + "\r\n");
    }

    void playbackZoomsToTheNode_data()
    {
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<double>("startZoom");
        QTest::addColumn<float>("left");
        QTest::addColumn<float>("top");
        QTest::addColumn<double>("zoom");
        QTest::newRow("pan and zoom in") << "0,0,10\r\n-900,-450,10,2.5\r\n" << 1.0 << -900.0f << -450.0f << 2.5;
        QTest::newRow("zoom alone, 1/4 to 4")
            << "-300,-200,10,0.25\r\n-300,-200,10,4\r\n" << 0.25 << -300.0f << -200.0f << 4.0;
        QTest::newRow("back to zoom 1 on the way")
            << "0,0,10,3\r\n-150,-30,10\r\n-450,-30,10\r\n" << 3.0 << -450.0f << -30.0f << 1.0;
        QTest::newRow("a fractional place at a zoom")
            << "-10.5,-7.25,10,1.5\r\n-100.75,-50.5,10,0.7\r\n" << 1.5 << -100.75f << -50.5f << 0.7;
    }
    // The start puts the holder at node 0's place and zoom; playback ends
    // exactly at the last node's place and zoom.
    void playbackZoomsToTheNode()
    {
        QFETCH(QString, nodes);
        QFETCH(double, startZoom);
        QFETCH(float, left);
        QFETCH(float, top);
        QFETCH(double, zoom);
        Holding f;
        f.Form.Picture1Wheel(1000, 1000, 2); // the zoom before the start does not matter
        f.Form.Text1Change(nodes.toStdString());
        f.Form.Command1Click();
        QCOMPARE(f.Zoom(), startZoom);
        const int ticks = f.RunTicks(10000);
        QVERIFY(ticks > 1);
        QVERIFY(!f.C().Timer1.Enabled());
        QCOMPARE(f.C().Command1.Caption(), std::string("开始"));
        QCOMPARE(f.C().Picture2.Left(), left);
        QCOMPARE(f.C().Picture2.Top(), top);
        QCOMPARE(f.Zoom(), zoom);
    }

    // "结束" leaves the holder at the place and zoom it had reached.
    void stopLeavesTheZoom()
    {
        Holding f;
        f.Form.Text1Change("0,0,10\r\n0,0,10,8\r\n");
        f.Form.Command1Click();
        for (int i = 0; i < 20; ++i)
            f.Form.Timer1Timer();
        const double reached = f.Zoom();
        QVERIFY(reached > 1 && reached < 8);
        f.Form.Command1Click();
        QCOMPARE(f.Zoom(), reached);
        QCOMPARE(ZoomPercent(f.C()), static_cast<int>(std::lround(reached * 100)));
    }

    // A load puts the new picture at zoom 1 and keeps its reductions beside it.
    void loadResetsTheZoom()
    {
        Holding f;
        f.Form.Picture1Wheel(1000, 1000, 3);
        QVERIFY(f.Zoom() > 1);
        f.Form.OpenPicture("another.png");
        QCOMPARE(f.Zoom(), 1.0);
        QCOMPARE(f.Left(), 0.0);
        QVERIFY(f.C().Picture2.Levels());
        QVERIFY(f.C().Picture2.Levels()->Copy == f.C().Picture2.GetPicture());
        QCOMPARE(f.C().Picture2.Levels()->LevelCount(), 10); // 400 x 300 down to 1 x 1
    }
};

QTEST_APPLESS_MAIN(HolderZoomTest)
#include "test_holder_zoom.moc"
