// A node list read whole: each line's numbers by the playback rule, every
// fault with its line and field, and the lines as a fixed line source gives
// them (split at line breaks, cut as the line buffer cuts them).
#include "path/LineSource.h"
#include "path/NodeLimits.h"
#include "path/NodeLine.h"
#include "path/NodeList.h"

#include <QTest>

#include <limits>

using namespace lumivex;

namespace {

// The faults as "line:kind:field" items, so that a table row reads at a glance.
QString FaultList(const std::vector<PanFault>& faults)
{
    // Joins each fault as node index, kind name and field name, separated by spaces. A fault with
    // no field leaves its last part empty, as in "0:too few nodes:". No faults give the empty
    // string that a sound row expects.
    QStringList items;
    for (const PanFault& fault : faults)
        items << QString("%1:%2:%3").arg(fault.Node).arg(KindName(fault.What)).arg(FieldName(fault.Where));
    return items.join(' ');
}

} // namespace

// Each slot checks one layer. ReadNode reads a single line and NodeLineOf writes one.
// NodeList::Read and NodeCount work over a whole FixedLines source. FixedLines splits and cuts raw
// text.
class NodeListTest : public QObject {
    Q_OBJECT
private slots:
    void lineGivesNumbers_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        // An int column cannot hold an optional, so -99999 marks an absent speed. No 16-bit value
        // can be -99999.
        QTest::addColumn<int>("speed"); // -99999: no speed
        QTest::newRow("node") << QByteArray("-900,-450,5") << -900.0 << -450.0 << 5;
        // Blanks are skipped inside a number, so " -9 00 " reads as -900.
        QTest::newRow("blanks inside numbers") << QByteArray(" -9 00 , -45 0 ,  5 ") << -900.0 << -450.0 << 5;
        // &H10 is hexadecimal 16, 1.5D2 is 1.5 x 10^2 = 150, and &O7 is octal 7.
        QTest::newRow("hexadecimal and exponent") << QByteArray("&H10,1.5D2,&O7") << 16.0 << 150.0 << 7;
        // With no comma, the whole line is read for each field. X and Y are 12.5, and the speed
        // 12.5 rounds half to even to 12.
        QTest::newRow("no comma: Y and speed read from X") << QByteArray("12.5") << 12.5 << 12.5 << 12;
        QTest::newRow("speed rounds half to even") << QByteArray("0,0,3.5") << 0.0 << 0.0 << 4;
        // 32767.5 rounds to the even 32768, one past the 16-bit top of 32767, so the line has no
        // speed.
        QTest::newRow("speed beyond 16 bits") << QByteArray("0,0,32767.5") << 0.0 << 0.0 << -99999;
        // The two non-numeric fields read as 0. The speed after them is still found, though each
        // of those characters takes several bytes.
        QTest::newRow("commas counted in characters") << QByteArray("节点,甲,9") << 0.0 << 0.0 << 9;
        // A magnitude past the double range reads as an infinity that keeps its sign.
        QTest::newRow("too large for a 64-bit real") << QByteArray("1e999,-1e999,1") << HUGE_VAL << -HUGE_VAL << 1;
    }
    void lineGivesNumbers()
    {
        QFETCH(QByteArray, line);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(int, speed);
        const NodeReading node = ReadNode(line.toStdString());
        QCOMPARE(node.Place.X, x);
        QCOMPARE(node.Place.Y, y);
        // Speed presence must match the sentinel, so a row expecting no speed fails if one is
        // read. The value is compared only when it is present.
        QCOMPARE(node.Speed.has_value(), speed != -99999);
        if (node.Speed)
            QCOMPARE(int(*node.Speed), speed);
    }

    // The fourth field: a factor from 1/16 to 16, read by the same number
    // rules; 1 when there is none. -1 stands for "unusable".
    void lineGivesZoom_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<double>("zoom");
        QTest::newRow("absent") << QByteArray("-900,-450,5") << 1.0;
        QTest::newRow("no comma at all") << QByteArray("12.5") << 1.0;
        QTest::newRow("two fields") << QByteArray("3,4") << 1.0;
        QTest::newRow("blank") << QByteArray("-900,-450,5, ") << 1.0;
        QTest::newRow("empty after the comma") << QByteArray("-900,-450,5,") << 1.0;
        // A field with no number counts as absent and gives 1. A 0 is a number and is unusable.
        QTest::newRow("text") << QByteArray("-900,-450,5,big") << 1.0;
        QTest::newRow("zero") << QByteArray("-900,-450,5,0") << -1.0;
        QTest::newRow("negative") << QByteArray("-900,-450,5,-1") << -1.0;
        // 1e-400 underflows to 0, which is below 1/16, so it is unusable rather than absent.
        QTest::newRow("underflows to zero") << QByteArray("0,0,5,1e-400") << -1.0;
        QTest::newRow("1/16, the least") << QByteArray("0,0,5,0.0625") << 0.0625;
        // The range is closed: 0.0625 itself is accepted, and anything smaller is not.
        QTest::newRow("just below 1/16") << QByteArray("0,0,5,0.0624999") << -1.0;
        QTest::newRow("16, the most") << QByteArray("0,0,5,16") << 16.0;
        QTest::newRow("17") << QByteArray("0,0,5,17") << -1.0;
        QTest::newRow("not finite") << QByteArray("0,0,5,1e400") << -1.0;
        QTest::newRow("2.5") << QByteArray("-900,-450,5,2.5") << 2.5;
        // Blanks inside are skipped, so "2 5D-1" is 25 x 10^-1 = 2.5.
        QTest::newRow("blanks and exponent") << QByteArray(" 0 , 0 , 5 , 2 5D-1 ") << 2.5;
        QTest::newRow("hexadecimal") << QByteArray("0,0,5,&H4") << 4.0;
        // The number a field begins with is read, as for the pause: 0, no zoom.
        QTest::newRow("0x10 begins with 0") << QByteArray("0,0,5,0x10") << -1.0;
        // Only the fourth field is the zoom. A fifth field is the pause and does not change it.
        QTest::newRow("a fifth field after it") << QByteArray("0,0,5,2,99") << 2.0;
        QTest::newRow("commas counted in characters") << QByteArray("节点,甲,9,3") << 3.0;
    }
    void lineGivesZoom()
    {
        QFETCH(QByteArray, line);
        QFETCH(double, zoom);
        const NodeReading node = ReadNode(line.toStdString());
        // The flag must match the row's sentinel exactly: -1 rows must set it, and every other row
        // must not.
        QCOMPARE(node.UnusableZoom, zoom < 0);
        // An unusable zoom reads as 1 beside the flag that says so.
        QCOMPARE(node.Place.Zoom, zoom < 0 ? 1.0 : zoom);
        // The other fields read as they do without a fourth one.
        const NodeReading three = ReadNode(line.left(line.lastIndexOf(',')).toStdString());
        // Only with exactly three commas does cutting at the last comma leave the plain
        // three-field line. So X, Y and speed are compared with and without the zoom only then.
        if (line.count(',') == 3) {
            QCOMPARE(node.Place.X, three.Place.X);
            QCOMPARE(node.Place.Y, three.Place.Y);
            QCOMPARE(node.Speed, three.Speed);
        }
    }

    // The fifth field: a pause in whole milliseconds, 0 when absent or
    // blank; anything else that is no number in 0..600000 is unusable (-1).
    void lineGivesPause_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("pause");
        // The zoom column checks that a pause, blank or not, leaves the zoom field read as it
        // would be on its own.
        QTest::addColumn<double>("zoom");
        QTest::newRow("three fields") << QByteArray("-900,-450,5") << 0 << 1.0;
        QTest::newRow("four fields") << QByteArray("-900,-450,5,2") << 0 << 2.0;
        QTest::newRow("empty after the comma") << QByteArray("-900,-450,5,2,") << 0 << 2.0;
        QTest::newRow("blank") << QByteArray("-900,-450,5,2, \t") << 0 << 2.0;
        // An empty zoom field reads as 1, while the pause after it is still read.
        QTest::newRow("blank zoom, a pause") << QByteArray("-900,-450,5,,1500") << 1500 << 1.0;
        QTest::newRow("zero") << QByteArray("0,0,5,1,0") << 0 << 1.0;
        QTest::newRow("the most") << QByteArray("0,0,5,1,600000") << 600000 << 1.0;
        // 600000 is the top of the range, and one millisecond more is unusable.
        QTest::newRow("above the most") << QByteArray("0,0,5,1,600001") << -1 << 1.0;
        QTest::newRow("negative") << QByteArray("0,0,5,1,-5") << -1 << 1.0;
        QTest::newRow("text") << QByteArray("0,0,5,1,long") << -1 << 1.0;
        QTest::newRow("not finite") << QByteArray("0,0,5,1,1e400") << -1 << 1.0;
        // 2.5 rounds half to even, giving 2 milliseconds.
        QTest::newRow("fraction rounds half to even") << QByteArray("0,0,5,1,2.5") << 2 << 1.0;
        // Only the leading number counts, so "250ms" is 250.
        QTest::newRow("a unit after the number") << QByteArray("0,0,5,1,250ms") << 250 << 1.0;
        // The number a field begins with is read, as for the zoom: no time.
        QTest::newRow("0x10 begins with 0") << QByteArray("0,0,5,1,0x10") << 0 << 1.0;
        QTest::newRow("a sixth field after it") << QByteArray("0,0,5,1,300,7") << 300 << 1.0;
        // The fourth field holds no number, so the zoom is 1. The pause 40 is still found after
        // the multibyte characters.
        QTest::newRow("commas counted in characters") << QByteArray("节点,甲,9,乙,40") << 40 << 1.0;
    }
    void lineGivesPause()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, pause);
        QFETCH(double, zoom);
        const NodeReading node = ReadNode(line.toStdString());
        // A pause of -1 in the table means unusable, so Pause must be empty. Values of 0 and above
        // must be present with that value.
        QCOMPARE(node.Pause.has_value(), pause >= 0);
        if (node.Pause)
            QCOMPARE(*node.Pause, pause);
        // No row here has an unusable zoom, so the flag stays clear whatever the pause.
        QVERIFY(!node.UnusableZoom);
        QCOMPARE(node.Place.Zoom, zoom);
    }

    // The one writer of a node line: the place and speed always, the zoom
    // when it is not 1 or a pause follows, the pause when given; read back,
    // the line gives the view, speed and pause written (-1: no pause given).
    void nodeLineIsWrittenAsItIsRead_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("pause");
        // single picks LineDigits::Single, which the rows show as 7 significant digits, against
        // Double's 15.
        QTest::addColumn<bool>("single");
        QTest::addColumn<QString>("line");
        // readX differs from x only when the chosen digit count cuts the written value.
        QTest::addColumn<double>("readX"); // X as the line reads back
        QTest::newRow("zoom 1 left out") << -900.0 << -450.0 << 1.0 << -1 << true << "-900,-450,5" << -900.0;
        QTest::newRow("a zoom") << -900.0 << -450.0 << 2.5 << -1 << true << "-900,-450,5,2.5" << -900.0;
        // A pause needs the zoom field before it, so zoom 1 is written as "1" here rather than
        // left out.
        QTest::newRow("a pause brings zoom 1")
            << -900.0 << -450.0 << 1.0 << 1500 << false << "-900,-450,5,1,1500" << -900.0;
        // A pause of 0 is given, so it is written, unlike no pause at all.
        QTest::newRow("a pause of 0 is written") << 12.25 << 0.0 << 0.5 << 0 << false << "12.25,0,5,0.5,0" << 12.25;
        // -1234.56789 at 7 significant digits is -1234.568, and that is what reads back.
        QTest::newRow("7 digits cut a 64-bit place")
            << -1234.56789 << 0.0 << 1.0 << -1 << true << "-1234.568,0,5" << -1234.568;
        QTest::newRow("15 digits keep it")
            << -1234.56789 << 0.0 << 3.0 << 250 << false << "-1234.56789,0,5,3,250" << -1234.56789;
    }
    void nodeLineIsWrittenAsItIsRead()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, zoom);
        QFETCH(int, pause);
        QFETCH(bool, single);
        QFETCH(QString, line);
        QFETCH(double, readX);
        // The table's -1 becomes no pause for NodeLineOf.
        const std::optional<std::int32_t> pauseMs = pause < 0 ? std::nullopt : std::optional<std::int32_t>(pause);
        const std::string written
            = NodeLineOf({x, y, zoom}, 5, pauseMs, single ? LineDigits::Single : LineDigits::Double);
        QCOMPARE(QString::fromStdString(written), line);
        const NodeReading read = ReadNode(written);
        QCOMPARE(read.Speed, std::optional<std::int16_t>(5));
        // A line written without a pause reads back as pause 0, so an absent pause is compared as
        // 0.
        QCOMPARE(read.Pause, std::optional<std::int32_t>(pauseMs.value_or(0)));
        QVERIFY(!read.UnusableZoom);
        QCOMPARE(read.Place.X, readX);
        QCOMPARE(read.Place.Y, y);
        QCOMPARE(read.Place.Zoom, zoom);
    }

    void listGivesFaultsWithLineAndField_data()
    {
        QTest::addColumn<QString>("text");
        // nodes counts every node read, faulty ones included. faults is in FaultList's form and is
        // empty when the list is sound.
        QTest::addColumn<int>("nodes");
        QTest::addColumn<QString>("faults");
        QTest::newRow("sound") << "0,0,3\r\n-900,-450,5\r\n" << 2 << "";
        // Empty text is one empty line, which is dropped as the last line. That leaves no nodes
        // and only the too-few fault at node 0.
        QTest::newRow("empty") << "" << 0 << "0:too few nodes:";
        QTest::newRow("an empty line inside is a node at 0,0") << "-30,0,3\n\n-60,0,3" << 3 << "1:unusable speed:speed";
        // Speeds 0 and -5 are both unusable, and each fault keeps its own line.
        QTest::newRow("speed 0 and interval below 1 ms") << "0,0,0\n-30,0,-5\n-60,0,3\n"
                                                         << 3 << "0:unusable speed:speed 1:unusable speed:speed";
        QTest::newRow("speed beyond 16 bits") << "0,0,40000\n-30,0,3\n" << 2 << "0:unusable speed:speed";
        // The last node's speed of 0 goes unread, so it gives no fault.
        QTest::newRow("last node's speed is never read") << "0,0,3\n-30,0,0\n" << 2 << "";
        QTest::newRow("same place twice") << "0,0,3\n-30,0,3\n-30,0,3\n" << 3 << "2:same place twice:";
        // A step of 1e-300 is a nonzero place, but its distance rounds to zero. It is faulted on
        // the later line.
        QTest::newRow("distance rounds to zero") << "0,0,3\n1e-300,0,3\n" << 2 << "1:zero length:";
        // 1e39 is beyond the largest 32-bit float, about 3.4e38. So X is faulted, though the
        // double reads it.
        QTest::newRow("X beyond 32-bit places") << "0,0,3\n1e39,0,3\n" << 2 << "1:position out of range:X";
        QTest::newRow("Y beyond 32-bit places") << "0,-1e39,3\n0,0,3\n" << 2 << "0:position out of range:Y";
        QTest::newRow("one node") << "0,0,3\r\n" << 1 << "0:too few nodes:";
        // Zoom faults are reported for every line, the last one included, unlike speed.
        QTest::newRow("zoom out of range, the last node's too")
            << "0,0,3,17\n-30,0,3\n-60,0,3,0\n" << 3 << "0:unusable zoom:zoom 2:unusable zoom:zoom";
        // Equal places with different zooms are different views, so there is no fault.
        QTest::newRow("same place, another zoom") << "0,0,3\n0,0,3,2\n" << 2 << "";
        QTest::newRow("pauses out of range, the last node's too")
            << "0,0,3,1,-1\n-30,0,3,1,500\n-60,0,3,1,x\n" << 3 << "0:unusable pause:pause 2:unusable pause:pause";
        QTest::newRow("same place and zoom") << "0,0,3,2\n0,0,3,2\n" << 2 << "1:same place twice:";
        // An explicit zoom 1 equals an absent one, so these two lines are the same view.
        QTest::newRow("zoom 1 written out is zoom 1") << "0,0,3,1\n0,0,3\n" << 2 << "1:same place twice:";
        QTest::newRow("distance at zoom 2 rounds to zero") << "0,0,3,2\n1e-300,0,3,2\n" << 2 << "1:zero length:";
        QTest::newRow("no length measured beside an unusable zoom")
            << "0,0,3\n0,0,3,99\n0,0,3\n" << 3 << "1:unusable zoom:zoom";
    }
    void listGivesFaultsWithLineAndField()
    {
        QFETCH(QString, text);
        QFETCH(int, nodes);
        QFETCH(QString, faults);
        // Read takes the FixedLines built from the text, so line splitting and cutting apply as in
        // the last test.
        const NodeList list = NodeList::Read(FixedLines::FromText(text.toStdString()));
        QCOMPARE(int(list.Nodes().size()), nodes);
        QCOMPARE(FaultList(list.Faults()), faults);
    }

    // The limit itself reads, with an empty last line dropped: 32,767 lines
    // that end with a line break (as the window saves a list) are 32,767
    // nodes. One node line more than the 16-bit counter counts gives no
    // nodes at all.
    void lineCountLimit()
    {
        // MaxLineCount lines whose last is empty count as MaxLineCount - 1 nodes, because the
        // empty last line is dropped.
        std::vector<std::string> lines(NodeLimits::MaxLineCount, "0,0,3");
        lines.back().clear();
        QCOMPARE(NodeCount(FixedLines(lines)), std::int16_t(NodeLimits::MaxLineCount - 1));
        // Filling the last line and appending an empty one gives MaxLineCount node lines, which
        // can still be counted.
        lines.back() = "0,0,3";
        lines.emplace_back();
        QCOMPARE(NodeCount(FixedLines(lines)), std::int16_t(NodeLimits::MaxLineCount));
        // Filling that empty line puts one node line past the limit. Read then keeps no nodes and
        // reports a single fault at node 0.
        lines.back() = "0,0,3";
        const NodeList list = NodeList::Read(FixedLines(lines));
        QVERIFY(list.Nodes().empty());
        QCOMPARE(FaultList(list.Faults()), QString("0:too many lines:"));
    }

    void fixedLinesSplitAndCutAsTheBoxDoes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("line");
        // Even empty text counts as one line.
        QTest::newRow("empty text is one empty line") << QByteArray("") << 1 << 0 << QByteArray("");
        QTest::newRow("CR LF, LF and a lone CR") << QByteArray("a\r\nb\nc\rd") << 4 << 3 << QByteArray("d");
        QTest::newRow("a final break leaves an empty line") << QByteArray("a\n") << 2 << 1 << QByteArray("");
        // Indices past the end or before the start give an empty line rather than failing.
        QTest::newRow("beyond the last line") << QByteArray("a\n") << 2 << 2 << QByteArray("");
        QTest::newRow("before the first line") << QByteArray("a\n") << 2 << -1 << QByteArray("");
        QTest::newRow("cut at 255 bytes") << QByteArray(300, '7') << 1 << 0 << QByteArray(255, '7');
        // The 3-byte UTF-8 character would end at byte 257, past 255. So the cut falls before it
        // and leaves 254 bytes.
        QTest::newRow("the cut never splits a character")
            << QByteArray(254, 'a') + QByteArray("节") << 1 << 0 << QByteArray(254, 'a');
        // The explicit length 6 keeps the zero byte and ",9" in the array, but the line stops at
        // the zero.
        QTest::newRow("a zero byte ends the line") << QByteArray("5,5\0,9", 6) << 1 << 0 << QByteArray("5,5");
    }
    void fixedLinesSplitAndCutAsTheBoxDoes()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, lineCount);
        QFETCH(int, index);
        QFETCH(QByteArray, line);
        const FixedLines lines = FixedLines::FromText(text.toStdString());
        QCOMPARE(lines.LineCount(), lineCount);
        QCOMPARE(QByteArray::fromStdString(lines.Line(index)), line);
    }
};

// No QApplication is created, since none of these checks need one.
QTEST_APPLESS_MAIN(NodeListTest)
#include "test_node_list.moc"
