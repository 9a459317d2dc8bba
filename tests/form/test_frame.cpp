// Frame sizes, panning with the scroll bars, the centre marker and the drag
// gesture, driven through the window's handlers.
#include "FormFixture.h"
#include "frame/Frame.h"
#include "path/NumericText.h"

#include <QTest>

using namespace lumivex;
using namespace lumivex::testing;

namespace {

// A form whose holder has been brought to the frame's corner.
struct AtCorner : FormFixture {
    AtCorner()
    {
        Form.SetVScroll1(1);
        Form.SetVScroll1(0);
    }
    float Left() { return C().Picture2.Left(); }
    float Top() { return C().Picture2.Top(); }
    void Drag(double anchorX, double anchorY, double dropX, double dropY)
    {
        Form.Picture2MouseDown();
        Form.Picture2DragOver(anchorX, anchorY);
        Form.Picture2MouseUp(dropX, dropY);
    }
};

float Panned(int value, float size)
{
    return -static_cast<float>(value) * size / 32767.0f;
}

} // namespace

class FrameTest : public QObject {
    Q_OBJECT
private slots:
    void presets_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<float>("width");
        QTest::addColumn<float>("height");
        QTest::newRow("320X240") << 0 << 4800.0f << 3600.0f;
        QTest::newRow("400X300") << 1 << 6000.0f << 4500.0f;
        QTest::newRow("576X324") << 2 << 8640.0f << 4860.0f;
        QTest::newRow("576X432") << 3 << 8640.0f << 6480.0f;
        // Only in the frame-size list: no option button is checked.
        QTest::newRow("243X432, upright 9:16") << 4 << 3645.0f << 6480.0f;
        QTest::newRow("432X432, square") << 5 << 6480.0f << 6480.0f;
        QTest::newRow("344X430, 4:5") << 6 << 5160.0f << 6450.0f;
    }
    // The frame takes the preset's size and the marker's centre its centre;
    // holder, scroll bars and node list stay.
    void presets()
    {
        QFETCH(int, option);
        QFETCH(float, width);
        QFETCH(float, height);
        AtCorner f;
        f.Form.SetHScroll1(300);
        f.Form.Text1Change("0,0,3\r\n");
        const float left = f.Left();
        if (option < 4)
            f.Form.OptionClick(option);
        else
            f.Form.FrameBoxClick(option);
        QCOMPARE(f.C().Picture1.Width(), width);
        QCOMPARE(f.C().Picture1.Height(), height);
        QCOMPARE(f.C().Picture1.Left(), 0.0f);
        QCOMPARE(f.C().Picture1.Top(), 0.0f);
        QCOMPARE(f.C().Image1.Left(), width / 2 - left - 75);
        QCOMPARE(f.C().Image1.Top(), height / 2 - 75);
        QCOMPARE(f.Left(), left);
        QCOMPARE(f.C().HScroll1.Value(), 300);
        QCOMPARE(f.C().HScroll1.Top(), 6600.0f);
        QCOMPARE(f.C().Text1.Text(), std::string("0,0,3\r\n"));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(f.C().Options()[std::size_t(i)]->Value(), i == option);
        QCOMPARE(f.C().FrameBox.Value(), option);
        // Back to a frame of the buttons: the list follows.
        f.Form.OptionClick(1);
        QCOMPARE(f.C().FrameBox.Value(), 1);
        QVERIFY(f.C().Option2.Value());
        // An index that is no frame changes nothing.
        f.Form.FrameBoxClick(7);
        f.Form.FrameBoxClick(-1);
        QCOMPARE(f.C().FrameBox.Value(), 1);
        QCOMPARE(f.C().Picture1.Width(), 6000.0f);
    }

    // In the upright, square and 4:5 frames the window works as in the
    // others: the bars pan, the wheel zooms about the pointer, the marker
    // stays at the centre, playback reaches the nodes set.
    void newFramesWork_data()
    {
        QTest::addColumn<int>("frame");
        QTest::newRow("243X432") << 4;
        QTest::newRow("432X432") << 5;
        QTest::newRow("344X430") << 6;
    }
    void newFramesWork()
    {
        QFETCH(int, frame);
        AtCorner f;
        f.Form.FrameBoxClick(frame);
        const float width = f.C().Picture1.Width();
        const float height = f.C().Picture1.Height();
        const auto markerCentred = [&] {
            QCOMPARE(f.C().Image1.Left() + f.Left() + 75, width / 2);
            QCOMPARE(f.C().Image1.Top() + f.Top() + 75, height / 2);
        };
        f.Form.SetHScroll1(3000);
        f.Form.SetVScroll1(2000);
        QCOMPARE(f.Left(), Panned(3000, f.C().Picture2.Width()));
        QCOMPARE(f.Top(), Panned(2000, f.C().Picture2.Height()));
        markerCentred();
        // The node list as Command3 writes it from the place reached.
        f.Form.Command3Click();
        f.Form.SetHScroll1(0);
        f.Form.SetVScroll1(0);
        f.Form.Command3Click();
        f.Form.Command1Click();
        f.RunTicks(2000);
        QCOMPARE(f.C().Command1.Caption(), std::string("开始"));
        QCOMPARE(f.Left(), 0.0f);
        QCOMPARE(f.Top(), 0.0f);
        // Four notches of the wheel at the frame's centre double the zoom.
        f.Form.Picture1Wheel(width / 2, height / 2, 4);
        QCOMPARE(f.C().Picture2.Zoom(), 2.0);
    }

    void startsWithTheHolderAboveTheFrame()
    {
        FormFixture f;
        QCOMPARE(f.C().Picture2.Top(), -6480.0f);
        QCOMPARE(f.C().HScroll1.Value(), 0);
        QCOMPARE(f.C().VScroll1.Value(), 0);
        QVERIFY(f.C().Option4.Value());
        QCOMPARE(f.C().Form1.Caption(), std::string("Lumivex"));
        QCOMPARE(f.Form.Mode(), StepMode::Normal);
        QCOMPARE(f.C().Command4.Caption(), std::string("常速"));
        QVERIFY(!f.C().Timer1.Enabled());
        QCOMPARE(f.C().Timer1.Interval(), 40);
        // Moving the vertical bar brings the empty holder into the frame.
        f.Form.SetVScroll1(30);
        QCOMPARE(f.C().Picture2.Top(), Panned(30, 6480));
        QCOMPARE(f.C().Image1.Top(), 3240 - Panned(30, 6480) - 75);
    }

    void panning_data()
    {
        QTest::addColumn<int>("value");
        QTest::newRow("0") << 0;
        QTest::newRow("16384") << 16384;
        QTest::newRow("32767") << 32767;
    }
    void panning()
    {
        QFETCH(int, value);
        AtCorner f;
        f.Form.SetHScroll1(1);
        f.Form.SetVScroll1(1);
        f.Form.SetHScroll1(value);
        f.Form.SetVScroll1(value);
        QCOMPARE(f.Left(), Panned(value, 8640));
        QCOMPARE(f.Top(), Panned(value, 6480));
        QCOMPARE(f.C().Image1.Left(), 4320 - f.Left() - 75);
        QCOMPARE(f.C().Image1.Top(), 3240 - f.Top() - 75);
        if (value == 32767)
            QCOMPARE(f.Left(), -8640.0f);
        if (value == 16384)
            QVERIFY(std::fabs(f.Left() + 4320) < 0.2f);
        f.Form.SetHScroll1(32768); // refused; nothing moves
        QCOMPARE(f.C().HScroll1.Value(), value);
    }

    // A drag 100 pixels to the left moves the holder 1500 twips, then the
    // scroll bar takes that position and pans to its own grid.
    void dragLeft()
    {
        AtCorner f;
        f.Drag(3000, 2000, 1500, 2000);
        QCOMPARE(f.C().HScroll1.Value(), 5689); // 32767 * 1500 / 8640 = 5688.7
        QCOMPARE(f.Left(), Panned(5689, 8640));
        QCOMPARE(f.Top(), 0.0f);
        QCOMPARE(f.C().Image1.Left(), 4320 - f.Left() - 75);
        QCOMPARE(f.Form.Anchor().HolderLeft, 0.0);
        QCOMPARE(f.Form.Anchor().PointerX, 3000.0);
    }

    void dropRightOfTheCornerIsMirrored()
    {
        AtCorner f;
        f.Drag(0, 0, 1500, 750);
        QCOMPARE(f.C().HScroll1.Value(), 5689);
        QCOMPARE(f.Left(), Panned(5689, 8640));
        QCOMPARE(f.C().VScroll1.Value(), RoundHalfEven(32767.0 * 750 / 6480, IntWidth::Bits16));
        QVERIFY(f.Top() < 0);

        // When the value comes out unchanged the holder stays where it fell.
        const float mirrored = f.Left();
        f.Drag(0, 0, -2 * double(mirrored), 0);
        QCOMPARE(f.C().HScroll1.Value(), 5689);
        QCOMPARE(f.Left(), -mirrored);
    }

    void dropBeyondTheRangeIsClamped()
    {
        AtCorner f;
        f.Drag(0, 0, -20000, -30000);
        QCOMPARE(f.C().HScroll1.Value(), 32767);
        QCOMPARE(f.C().VScroll1.Value(), 32767);
        QCOMPARE(f.Left(), -8640.0f);
        QCOMPARE(f.Top(), -6480.0f);
    }

    void pressAndReleaseWithoutMovingDoesNothing()
    {
        AtCorner f;
        f.Form.Picture2MouseDown();
        f.Form.Picture2MouseUp(100, 100);
        QCOMPARE(f.Left(), 0.0f);
        QCOMPARE(f.C().HScroll1.Value(), 0);
        // A drag-over without a press takes no anchor either: the one left
        // from the last drag stays.
        f.Drag(900, 0, 900, 0);
        QCOMPARE(f.Form.Anchor().PointerX, 900.0);
        f.Form.Picture2DragOver(5, 5);
        QCOMPARE(f.Form.Anchor().PointerX, 900.0);
    }

    // The drag keeps its own anchor: a drag while playing moves the holder
    // on its release, and the segment under way goes on from the holder's
    // new place toward its own node, on the line of its own start. The
    // marker stays hidden.
    void dragDuringPlaybackLeavesTheSegment()
    {
        AtCorner f;
        f.Form.Text1Change("0,0,3\r\n-900,0,3\r\n");
        f.Form.Command1Click();
        for (int i = 0; i < 3; ++i)
            f.Form.Timer1Timer();
        QCOMPARE(f.Left(), -45.0f);
        const PanState before = f.Pan();
        f.Form.Picture2MouseDown();
        f.Form.Picture2DragOver(100, 50);
        QCOMPARE(f.Form.Anchor().HolderLeft, -45.0);
        QCOMPARE(f.Form.Anchor().PointerY, 50.0);
        f.Form.Timer1Timer();
        QCOMPARE(f.Left(), -60.0f);
        QCOMPARE(f.Top(), 0.0f);
        QCOMPARE(f.Pan().Start.X, before.Start.X);
        QCOMPARE(f.Pan().Target.X, before.Target.X);
        QCOMPARE(f.Pan().Target.Y, before.Target.Y);
        QCOMPARE(f.Pan().StepX, before.StepX);

        // Released 30 twips to the left of the anchor: the holder stands at
        // the anchored place moved by that, and the next step starts there.
        f.Form.Picture2MouseUp(70, 50);
        const float dropped = f.Left();
        f.Form.Timer1Timer();
        QCOMPARE(f.Left(), dropped - 15.0f);
        QCOMPARE(f.Top(), 0.0f);
        f.RunTicks(1000);
        QCOMPARE(f.Left(), -900.0f);
        QCOMPARE(f.Top(), 0.0f);
        QCOMPARE(f.C().Command1.Caption(), std::string("开始"));
        f.Form.OptionClick(0);
        QVERIFY(!f.C().Image1.Visible());
    }
};

QTEST_APPLESS_MAIN(FrameTest)
#include "test_frame.moc"
