// The node list box: nodes added from the holder's position and the chosen
// speed, the speed selector, the box's lines as the pan reads them and the
// node count.
#include "FormFixture.h"
#include "base/Failure.h"
#include "form/NodeListBox.h"
#include "path/NodeLine.h"

#include <QTest>

using namespace lumivex;
using namespace lumivex::testing;

class NodeListBoxTest : public QObject {
    Q_OBJECT
private slots:
    // Two clicks add two nodes: the first at 0,0 with the selector left at its starting speed of
    // 3, and the second at -900,-450 after the speed is set to 5.
    void addNodeWritesPositionAndSpeed()
    {
        FormFixture f;
        f.C().Picture2.SetLeft(0);
        f.C().Picture2.SetTop(0);
        f.Form.Command3Click();
        f.C().Picture2.SetLeft(-900);
        f.C().Picture2.SetTop(-450);
        f.Form.SetHScroll2(5);
        f.Form.Command3Click();

        // Each node is written as X,Y,speed followed by CR LF, so the text ends in a break.
        QCOMPARE(f.C().Text1.Text(), std::string("0,0,3\r\n-900,-450,5\r\n"));
        // The final break leaves an empty third line. Line returns it as empty text, and NodeCount
        // leaves it out, giving 2.
        QCOMPARE(TextBoxLines(f.C().Text1).LineCount(), 3);
        QCOMPARE(TextBoxLines(f.C().Text1).Line(1), std::string("-900,-450,5"));
        QCOMPARE(TextBoxLines(f.C().Text1).Line(2), std::string());
        QCOMPARE(NodeCount(TextBoxLines(f.C().Text1)), std::int16_t {2});
    }

    void addNodeWritesFractionsWithSevenDigits()
    {
        FormFixture f;
        // A float of -1/3 is written with seven significant digits, while -112.5 keeps only the
        // digits it needs.
        f.C().Picture2.SetLeft(-1.0f / 3.0f);
        f.C().Picture2.SetTop(-112.5);
        f.Form.Command3Click();
        QCOMPARE(f.C().Text1.Text(), std::string("-0.3333333,-112.5,3\r\n"));
    }

    // Text typed without a final break is continued rather than ended first.
    void addNodeContinuesAnUnfinishedLine()
    {
        FormFixture f;
        f.Form.Text1Change("12");
        f.C().Picture2.SetLeft(-15);
        f.C().Picture2.SetTop(-30);
        f.Form.Command3Click();
        // No break is put before the new node, so "12" joins its X field.
        QCOMPARE(f.C().Text1.Text(), std::string("12-15,-30,3\r\n"));
        // "12-15,-30,3" plus the empty line after it make two lines, which counts as one node.
        QCOMPARE(NodeCount(TextBoxLines(f.C().Text1)), std::int16_t {1});
    }

    void speedSelectorShowsItsValue()
    {
        FormFixture f;
        QCOMPARE(f.C().Label1.Caption(), std::string("设置速度为：3"));
        f.Form.SetHScroll2(10);
        QCOMPARE(f.C().Label1.Caption(), std::string("设置速度为：10"));
        f.Form.SetHScroll2(11); // refused: outside 1..10
        // The refused value leaves both the selector and its caption at 10.
        QCOMPARE(f.C().HScroll2.Value(), 10);
        QCOMPARE(f.C().Label1.Caption(), std::string("设置速度为：10"));
    }

    void lineServices_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<int>("nodeCount");
        QTest::addColumn<QString>("lastLine");
        // An empty box still reads as one empty line, which counts as zero nodes.
        QTest::newRow("empty box") << "" << 1 << 0 << "";
        QTest::newRow("no final break") << "0,0,3\r\n1,1,3" << 2 << 2 << "1,1,3";
        // Of the two trailing empty lines, only the last is left out of the count: 3 lines give 2
        // nodes.
        QTest::newRow("only one empty last line dropped") << "0,0,3\r\n\r\n" << 3 << 2 << "";
        // A bare LF breaks a line just as CR LF does.
        QTest::newRow("typed line feeds") << "0,0,3\n-9,-9,3\n" << 3 << 2 << "";
        // A lone CR also breaks a line, so "5,5,5" becomes the second line.
        QTest::newRow("lone carriage return") << "0,0,3\r5,5,5" << 2 << 2 << "5,5,5";
    }
    void lineServices()
    {
        QFETCH(QString, text);
        QFETCH(int, lineCount);
        QFETCH(int, nodeCount);
        QFETCH(QString, lastLine);
        FormFixture f;
        f.Form.Text1Change(text.toStdString());
        QCOMPARE(TextBoxLines(f.C().Text1).LineCount(), lineCount);
        QCOMPARE(NodeCount(TextBoxLines(f.C().Text1)), std::int16_t(nodeCount));
        // The last line is fetched by its zero-based index, lineCount - 1.
        QCOMPARE(QString::fromStdString(TextBoxLines(f.C().Text1).Line(lineCount - 1)), lastLine);
        // An index past the end, or a negative one, reads as empty text rather than failing.
        QCOMPARE(TextBoxLines(f.C().Text1).Line(lineCount), std::string());
        QCOMPARE(TextBoxLines(f.C().Text1).Line(-1), std::string());
    }

    void longLinesAreCutAt255BytesOnACharacterBoundary()
    {
        FormFixture f;
        f.Form.Text1Change(std::string(300, '7'));
        // 300 digits are cut to the first 255 bytes.
        QCOMPARE(TextBoxLines(f.C().Text1).Line(0), std::string(255, '7'));

        // 254 ASCII bytes then a three-byte character: cutting at 255 would split it.
        f.Form.Text1Change(std::string(254, 'a') + "节点");
        QCOMPARE(TextBoxLines(f.C().Text1).Line(0), std::string(254, 'a'));
        f.Form.Text1Change(std::string(252, 'a') + "节点");
        // 252 bytes plus the three-byte first character make exactly 255, so that character is
        // kept.
        QCOMPARE(TextBoxLines(f.C().Text1).Line(0), std::string(252, 'a') + "节");

        f.Form.Text1Change(std::string("5,5") + '\0' + ",9");
        // An embedded NUL ends the line, so only the text before it is read.
        QCOMPARE(TextBoxLines(f.C().Text1).Line(0), std::string("5,5"));
    }

    void shownLinesComeFromTheInstalledLayout()
    {
        FormFixture f;
        // The window wraps long lines; each piece counts as a line.
        f.C().Text1.SetLineLayout([](const std::string& text) {
            std::vector<std::string> pieces;
            for (const auto& line : TextBox::SplitAtLineBreaks(text))
                for (std::size_t i = 0; i == 0 || i < line.size(); i += 4)
                    pieces.push_back(line.substr(i, 4));
            return pieces;
        });
        // "-900,-7" is split into "-900" and ",-4", and the empty line after the break follows
        // them, making 3 shown lines. Only the last empty line is dropped from the count, leaving
        // 2 nodes.
        f.Form.Text1Change("-900,-4\r\n");
        QCOMPARE(TextBoxLines(f.C().Text1).LineCount(), 3);
        QCOMPARE(TextBoxLines(f.C().Text1).Line(1), std::string(",-4"));
        QCOMPARE(NodeCount(TextBoxLines(f.C().Text1)), std::int16_t {2});
    }

    // The shown lines are laid out once per text, however many lines are
    // read: playback reads one per segment, and laying out a long list each
    // time made large lists slow (the render of 32,767 nodes grew with the
    // square of their count).
    void linesAreLaidOutOncePerText()
    {
        FormFixture f;
        int layouts = 0;
        f.C().Text1.SetLineLayout([&layouts](const std::string& text) {
            ++layouts;
            return TextBox::SplitAtLineBreaks(text);
        });
        std::string text;
        for (int i = 0; i < 500; ++i)
            text += std::to_string(-i) + ",0,3\r\n";
        f.Form.Text1Change(text);
        QCOMPARE(NodeCount(TextBoxLines(f.C().Text1)), std::int16_t {500});
        for (int i = 0; i < 500; ++i)
            QCOMPARE(TextBoxLines(f.C().Text1).Line(i), std::to_string(-i) + ",0,3");
        // NodeCount and all 500 reads of Line share the one layout.
        QCOMPARE(layouts, 1);
        f.Form.Text1Change(text); // the same text again
        QCOMPARE(TextBoxLines(f.C().Text1).LineCount(), 501);
        // Setting the same text again keeps the laid-out lines.
        QCOMPARE(layouts, 1);
        f.Form.Text1Change(text + "7,7,7");
        QCOMPARE(TextBoxLines(f.C().Text1).Line(500), std::string("7,7,7"));
        QCOMPARE(NodeCount(TextBoxLines(f.C().Text1)), std::int16_t {501});
        // Changed text is laid out once more.
        QCOMPARE(layouts, 2);
        f.C().Text1.ForgetShownLines(); // the window wraps anew
        QCOMPARE(TextBoxLines(f.C().Text1).LineCount(), 501);
        // After ForgetShownLines, the next read lays the text out again even though the text is
        // unchanged.
        QCOMPARE(layouts, 3);
    }

    void nodeCountAbove16BitsFails()
    {
        FormFixture f;
        std::string text;
        for (int i = 0; i < 32768; ++i)
            text += "\n";
        f.Form.Text1Change(text); // 32769 lines
        // 32769 lines minus the dropped empty last line leave 32768 nodes, one more than
        // std::int16_t can hold, so NodeCount throws Failure.
        QVERIFY_THROWS_EXCEPTION(Failure, NodeCount(TextBoxLines(f.C().Text1)));
    }

    void fieldExtraction_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("speed");
        QTest::newRow("node") << "-900,-450,5" << -900.0 << -450.0 << 5;
        // Blanks are ignored even inside a number, so " -9 00 " reads as -900.
        QTest::newRow("blanks around") << " -9 00 , -45 0 ,  5 " << -900.0 << -450.0 << 5;
        QTest::newRow("empty line") << "" << 0.0 << 0.0 << 0;
        // With no comma, X, Y and speed all come from the whole line, and the speed 12.5 rounds to
        // 12.
        QTest::newRow("no comma: Y and speed from X") << "12.5" << 12.5 << 12.5 << 12;
        QTest::newRow("two fields: speed from Y") << "4,7" << 4.0 << 7.0 << 7;
        QTest::newRow("speed rounds half to even") << "0,0,2.5" << 0.0 << 0.0 << 2;
        // Text before the first comma that does not begin with a number reads as 0, so X and Y are
        // 0, while the speed after the second comma still reads as 6.
        QTest::newRow("characters before commas") << "移动-3,节-4,6" << 0.0 << 0.0 << 6;
    }
    void fieldExtraction()
    {
        QFETCH(QString, line);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(int, speed);
        const std::string text = line.toStdString();
        const NodeFields fields = ReadPosition(text);
        QCOMPARE(fields.X, x);
        QCOMPARE(fields.Y, y);
        // ReadSpeed takes the comma positions that ReadPosition found, so the two calls must run
        // in this order.
        QCOMPARE(int(ReadSpeed(text, fields.Comma1, fields.Comma2)), speed);
    }

    void commaPositionsCountCharacters()
    {
        const NodeFields fields = ReadPosition("节点,甲乙,9");
        // The first comma is the third character, counting from 1, even though it comes after six
        // bytes of UTF-8.
        QCOMPARE(int(fields.Comma1), 3);
        QCOMPARE(int(fields.Comma2), 3);
        // 40000 is beyond the std::int16_t range, so ReadSpeed throws Failure.
        QVERIFY_THROWS_EXCEPTION(Failure, ReadSpeed("0,0,40000", 2, 2));
    }
};

// QTEST_APPLESS_MAIN runs the slots without creating a QApplication.
QTEST_APPLESS_MAIN(NodeListBoxTest)
#include "test_node_list_box.moc"
