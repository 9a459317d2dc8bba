// A node list read whole: each line's numbers by the playback rule, every
// fault with its line and field, and the lines as a fixed line source gives
// them (split at line breaks, cut as the line buffer cuts them).
#include "path/LineSource.h"
#include "path/NodeLimits.h"
#include "path/NodeList.h"

#include <QTest>

#include <limits>

using namespace lumivex;

namespace {

// The faults as "line:kind:field" items, so that a table row reads at a glance.
QString FaultList(const std::vector<PanFault>& faults)
{
    QStringList items;
    for (const PanFault& fault : faults)
        items << QString("%1:%2:%3").arg(fault.Node).arg(KindName(fault.What)).arg(FieldName(fault.Where));
    return items.join(' ');
}

} // namespace

class NodeListTest : public QObject {
    Q_OBJECT
private slots:
    void lineGivesNumbers_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("speed"); // -99999: no speed
        QTest::newRow("node") << QByteArray("-900,-450,5") << -900.0 << -450.0 << 5;
        QTest::newRow("blanks inside numbers") << QByteArray(" -9 00 , -45 0 ,  5 ") << -900.0 << -450.0 << 5;
        QTest::newRow("hexadecimal and exponent") << QByteArray("&H10,1.5D2,&O7") << 16.0 << 150.0 << 7;
        QTest::newRow("no comma: Y and speed read from X") << QByteArray("12.5") << 12.5 << 12.5 << 12;
        QTest::newRow("speed rounds half to even") << QByteArray("0,0,3.5") << 0.0 << 0.0 << 4;
        QTest::newRow("speed beyond 16 bits") << QByteArray("0,0,32767.5") << 0.0 << 0.0 << -99999;
        QTest::newRow("commas counted in characters") << QByteArray("节点,甲,9") << 0.0 << 0.0 << 9;
        QTest::newRow("too large for a 64-bit real") << QByteArray("1e999,-1e999,1") << HUGE_VAL << -HUGE_VAL << 1;
    }
    void lineGivesNumbers()
    {
        QFETCH(QByteArray, line);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(int, speed);
        const NodeReading node = ReadNode(line.toStdString());
        QCOMPARE(node.X, x);
        QCOMPARE(node.Y, y);
        QCOMPARE(node.Speed.has_value(), speed != -99999);
        if (node.Speed)
            QCOMPARE(int(*node.Speed), speed);
    }

    void listGivesFaultsWithLineAndField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("nodes");
        QTest::addColumn<QString>("faults");
        QTest::newRow("sound") << "0,0,3\r\n-900,-450,5\r\n" << 2 << "";
        QTest::newRow("empty") << "" << 0 << "0:too few nodes:";
        QTest::newRow("an empty line inside is a node at 0,0") << "-30,0,3\n\n-60,0,3" << 3 << "1:unusable speed:speed";
        QTest::newRow("speed 0 and interval below 1 ms") << "0,0,0\n-30,0,-5\n-60,0,3\n"
                                                         << 3 << "0:unusable speed:speed 1:unusable speed:speed";
        QTest::newRow("speed beyond 16 bits") << "0,0,40000\n-30,0,3\n" << 2 << "0:unusable speed:speed";
        QTest::newRow("last node's speed is never read") << "0,0,3\n-30,0,0\n" << 2 << "";
        QTest::newRow("same place twice") << "0,0,3\n-30,0,3\n-30,0,3\n" << 3 << "2:same place twice:";
        QTest::newRow("distance rounds to zero") << "0,0,3\n1e-300,0,3\n" << 2 << "1:zero length:";
        QTest::newRow("X beyond 32-bit places") << "0,0,3\n1e39,0,3\n" << 2 << "1:position out of range:X";
        QTest::newRow("Y beyond 32-bit places") << "0,-1e39,3\n0,0,3\n" << 2 << "0:position out of range:Y";
        QTest::newRow("one node") << "0,0,3\r\n" << 1 << "0:too few nodes:";
    }
    void listGivesFaultsWithLineAndField()
    {
        QFETCH(QString, text);
        QFETCH(int, nodes);
        QFETCH(QString, faults);
        const NodeList list = NodeList::Read(FixedLines::FromText(text.toStdString()));
        QCOMPARE(int(list.Nodes().size()), nodes);
        QCOMPARE(FaultList(list.Faults()), faults);
    }

    // One line more than the 16-bit counter counts gives no nodes at all;
    // the limit itself still reads, with an empty last line dropped.
    void lineCountLimit()
    {
        std::vector<std::string> lines(NodeLimits::MaxLineCount, "0,0,3");
        lines.back().clear();
        QCOMPARE(NodeCount(FixedLines(lines)), std::int16_t(NodeLimits::MaxLineCount - 1));
        lines.emplace_back();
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
        QTest::newRow("empty text is one empty line") << QByteArray("") << 1 << 0 << QByteArray("");
        QTest::newRow("CR LF, LF and a lone CR") << QByteArray("a\r\nb\nc\rd") << 4 << 3 << QByteArray("d");
        QTest::newRow("a final break leaves an empty line") << QByteArray("a\n") << 2 << 1 << QByteArray("");
        QTest::newRow("beyond the last line") << QByteArray("a\n") << 2 << 2 << QByteArray("");
        QTest::newRow("before the first line") << QByteArray("a\n") << 2 << -1 << QByteArray("");
        QTest::newRow("cut at 255 bytes") << QByteArray(300, '7') << 1 << 0 << QByteArray(255, '7');
        QTest::newRow("the cut never splits a character")
            << QByteArray(254, 'a') + QByteArray("节") << 1 << 0 << QByteArray(254, 'a');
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

QTEST_APPLESS_MAIN(NodeListTest)
#include "test_node_list.moc"
