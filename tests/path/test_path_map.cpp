// The map of a pan over its picture: each node's view as the holder region
// the frame shows, at zoom 1 and zoomed about the frame's centre; the parts
// of a view outside the picture; the centre's path with gaps at faulty
// lines; which line a click picks.
#include "path/LineSource.h"
#include "path/NodeLine.h"
#include "path/PathMap.h"

#include <QTest>

using namespace lumivex;

Q_DECLARE_METATYPE(MapRect)
Q_DECLARE_METATYPE(View)
Q_DECLARE_METATYPE(std::vector<MapRect>)

namespace {

constexpr MapSize Frame {576, 432};
constexpr MapSize Picture {1360, 1020};

} // namespace

class PathMapTest : public QObject {
    Q_OBJECT
private slots:
    void viewRect_data()
    {
        QTest::addColumn<View>("view"); // place in twips, zoom
        QTest::addColumn<MapRect>("rect"); // holder pixels
        QTest::newRow("zoom 1 at the corner") << View {0, 0, 1} << MapRect {0, 0, 576, 432};
        // The holder moved left and up by (784, 80) pixels shows that far in.
        QTest::newRow("zoom 1, panned") << View {-11760, -1200, 1} << MapRect {784, 80, 576, 432};
        // Zoom 2 about the centre (288, 216): half the size, the same centre.
        QTest::newRow("zoom 2 at the corner") << View {0, 0, 2} << MapRect {144, 108, 288, 216};
        QTest::newRow("zoom 2, panned") << View {-11760, -1200, 2} << MapRect {928, 188, 288, 216};
        QTest::newRow("zoom 1/2 shows twice as much") << View {0, 0, 0.5} << MapRect {-288, -216, 1152, 864};
    }
    void viewRect()
    {
        QFETCH(View, view);
        QFETCH(MapRect, rect);
        const MapRect got = ViewRect(view, Frame);
        QCOMPARE(got.Left, rect.Left);
        QCOMPARE(got.Top, rect.Top);
        QCOMPARE(got.Width, rect.Width);
        QCOMPARE(got.Height, rect.Height);
    }

    void outsideParts_data()
    {
        QTest::addColumn<MapRect>("view");
        QTest::addColumn<std::vector<MapRect>>("outside");
        QTest::newRow("within") << MapRect {784, 80, 576, 432} << std::vector<MapRect> {};
        QTest::newRow("touching the edges") << MapRect {0, 0, 1360, 1020} << std::vector<MapRect> {};
        QTest::newRow("past the right edge")
            << MapRect {1000, 100, 576, 432} << std::vector<MapRect> {{1360, 100, 216, 432}};
        QTest::newRow("past the top left corner")
            << MapRect {-100, -50, 576, 432} << std::vector<MapRect> {{-100, -50, 576, 50}, {-100, 0, 100, 382}};
        QTest::newRow("larger than the picture") << MapRect {-10, -20, 1380, 1060}
                                                 << std::vector<MapRect> {{-10, -20, 1380, 20}, {-10, 1020, 1380, 20},
                                                        {-10, 0, 10, 1020}, {1360, 0, 10, 1020}};
        QTest::newRow("wholly below") << MapRect {0, 1100, 576, 432} << std::vector<MapRect> {{0, 1100, 576, 432}};
    }
    void outsideParts()
    {
        QFETCH(MapRect, view);
        QFETCH(std::vector<MapRect>, outside);
        QCOMPARE(OutsideParts(view, Picture), outside);
    }

    // A zoomed view leaving the picture: the map says which part, and the
    // parts with the inside make up the view exactly.
    void zoomedViewLeavingThePicture()
    {
        const PathMap map = MapOfPath(FixedLines({"0,0,5", "3000,1500,5,0.5"}), Frame, Picture);
        QCOMPARE(map.Nodes.size(), std::size_t(2));
        const MapNode& out = map.Nodes[1];
        // Centre C - P = (288 - 200, 216 - 100) = (88, 116); size 1152 x 864.
        QCOMPARE(out.Rect, (MapRect {88 - 576, 116 - 432, 1152, 864}));
        double area = 0;
        for (const MapRect& part : out.Outside)
            area += part.Width * part.Height;
        const double inside = (out.Rect.Right() - 0) * (out.Rect.Bottom() - 0);
        QCOMPARE(area + inside, out.Rect.Width * out.Rect.Height);
        QVERIFY(map.Nodes[0].Outside.empty());
    }

    // A field that holds no number reads as 0 and its node stays on the map,
    // marked with the fields: X, Y and speed as playback reads them.
    void fieldsWithoutNumberAreMarked_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("fields"); // the marked fields' names, in order
        QTest::newRow("all numbers") << QByteArray("-150,0,3") << "";
        QTest::newRow("a word after the speed") << QByteArray("-150,0,3.5 fast") << "";
        QTest::newRow("hexadecimal") << QByteArray("&H10,-1.5D2,&O7") << "";
        QTest::newRow("X") << QByteArray("abc,0,10") << "X";
        QTest::newRow("Y left empty") << QByteArray("-150,,10") << "Y";
        QTest::newRow("speed") << QByteArray("-150,0,fast") << "speed";
        QTest::newRow("one word: read for all three") << QByteArray("abc") << "X Y speed";
        QTest::newRow("one number: read for all three") << QByteArray("12.5") << "";
        QTest::newRow("zoom and pause are not place fields") << QByteArray("-150,0,3,big,long") << "";
    }
    void fieldsWithoutNumberAreMarked()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, fields);
        QStringList names;
        for (const PanFault::Field field : FieldsWithoutNumber(line.toStdString()))
            names << FieldName(field);
        QCOMPARE(names.join(' '), fields);
        const PathMap map = MapOfPath(FixedLines({"0,0,5", line.toStdString()}), Frame, Picture);
        if (map.Nodes.size() == 2) {
            QCOMPARE(map.Nodes[0].WithoutNumber.size(), std::size_t(0));
            QCOMPARE(map.Nodes[1].WithoutNumber, FieldsWithoutNumber(line.toStdString()));
        }
        // A blank line is no node anyone wrote: nothing to mark.
        QVERIFY(FieldsWithoutNumber("  ").empty());
    }

    // A faulty line is left out, and so are the legs to and from it; the
    // lines keep their numbers.
    void faultyLinesAreLeftOut()
    {
        const PathMap map = MapOfPath(
            FixedLines({"0,0,5", "-1500,0,5", "-3000,0,5,0", "-4500,0,5,2", "-6000,0,5", ""}), Frame, Picture);
        QList<int> lines;
        for (const MapNode& node : map.Nodes)
            lines << node.Line;
        QCOMPARE(lines, (QList<int> {0, 1, 3, 4}));
        QCOMPARE(map.Legs.size(), std::size_t(2));
        QCOMPARE(map.Legs[0].FromLine, 0);
        QCOMPARE(map.Legs[0].From, (MapPoint {288, 216}));
        QCOMPARE(map.Legs[0].To, (MapPoint {388, 216}));
        QCOMPARE(map.Legs[1].FromLine, 3);
        // The centre of a zoomed view is C - P, as at zoom 1.
        QCOMPARE(map.Legs[1].From, (MapPoint {588, 216}));
    }

    void clickPicksALine_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("line"); // -1: none
        // Lines: 0 at (0,0) 576x432; 1 at (100,0) 576x432; 2 zoom 4 at
        // (216, 162) 144 x 108 inside both.
        QTest::newRow("only line 0 holds it") << 50.0 << 50.0 << 0;
        QTest::newRow("only line 1 holds it") << 650.0 << 50.0 << 1;
        QTest::newRow("both, nearer line 0's centre") << 120.0 << 400.0 << 0;
        QTest::newRow("both, nearer line 1's centre") << 500.0 << 400.0 << 1;
        QTest::newRow("equally near: the later line") << 338.0 << 10.0 << 1;
        QTest::newRow("the small zoomed view inside") << 230.0 << 170.0 << 2;
        QTest::newRow("outside every view") << 800.0 << 500.0 << -1;
    }
    void clickPicksALine()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(int, line);
        const PathMap map = MapOfPath(FixedLines({"0,0,5", "-1500,0,5", "0,0,5,4"}), Frame, Picture);
        QCOMPARE(map.Nodes[2].Rect, (MapRect {216, 162, 144, 108}));
        const std::optional<int> picked = LineAt(map, x, y);
        QCOMPARE(picked.value_or(-1), line);
    }
};

QTEST_APPLESS_MAIN(PathMapTest)
#include "test_path_map.moc"
