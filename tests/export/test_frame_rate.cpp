// Frame rates as exact fractions: what the options take, how they are
// shown, and frame times that never drift from i x Den / Num seconds.

#include "ExportFixture.h"

#include "export/ExportTexts.h"
#include "export/Exporter.h"
#include "path/FrameRate.h"
#include "render/Timeline.h"

#include <QtTest>

#include <optional>

using namespace lumivex;
using namespace lumivex::testing;

class FrameRates : public QObject {
    Q_OBJECT

private slots:
    void readsRates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("rate"); // frames x seconds; empty: refused
        QTest::newRow("whole") << "30" << QSize(30, 1);
        QTest::newRow("film") << "24" << QSize(24, 1);
        QTest::newRow("23.976 is 24000/1001") << "23.976" << QSize(24000, 1001);
        QTest::newRow("29.97 is 30000/1001") << "29.97" << QSize(30000, 1001);
        QTest::newRow("59.94 is 60000/1001") << "59.94" << QSize(60000, 1001);
        QTest::newRow("a fraction") << "24000/1001" << QSize(24000, 1001);
        QTest::newRow("a whole number with a point") << "25.0" << QSize(25, 1);
        QTest::newRow("the fastest") << "120" << QSize(120, 1);
        QTest::newRow("too fast") << "121" << QSize();
        QTest::newRow("too fast as a fraction") << "121000/1000" << QSize();
        QTest::newRow("zero") << "0" << QSize();
        QTest::newRow("no denominator") << "30/0" << QSize();
        QTest::newRow("a decimal that is no rate") << "25.5" << QSize();
        QTest::newRow("a comma") << "29,97" << QSize();
        QTest::newRow("negative") << "-30" << QSize();
        QTest::newRow("empty") << "" << QSize();
        QTest::newRow("a point alone") << "30." << QSize();
    }
    void readsRates()
    {
        QFETCH(QString, text);
        QFETCH(QSize, rate);
        const auto read = FrameRateOfText(text.toStdString());
        QCOMPARE(read.has_value(), !rate.isEmpty());
        if (!read)
            return;
        QCOMPARE(QSize(read->Num, read->Den), rate);
        // Shown as it would be typed, and read back the same.
        QCOMPARE(FrameRateOfText(FrameRateText(*read)), read);
    }

    void showsRates()
    {
        QCOMPARE(FrameRateText(30), std::string("30"));
        QCOMPARE(FrameRateText({24000, 1001}), std::string("23.976"));
        QCOMPARE(FrameRateText({30000, 1001}), std::string("29.97"));
        QCOMPARE(FrameRateText({25, 2}), std::string("25/2"));
    }

    // At 30000/1001 frame 30 is at 1001 ms and frame 30000 at 1001 s: the
    // frames follow the fraction, not a rate rounded to 29.97.
    void framesFollowTheExactRate()
    {
        // A long pan: 1500 pixels at speed 1, 1500 ticks of 40 ms = 60 s.
        const Timeline timeline = Timeline::Play({SplitAtLineBreaks("0,0,1\r\n-22500,0,1\r\n"), StepMode::Normal, {576, 432}});
        const FrameRate ntsc(30000, 1001);
        QVERIFY(timeline.DurationMs() > 50050);
        QCOMPARE(timeline.FrameTimeMs(30, ntsc), 1001.0);
        QCOMPARE(timeline.FrameTimeMs(1500, ntsc), 50050.0);
        const double rounded = 1500 * 1000.0 / 29.97;
        QVERIFY(std::fabs(timeline.FrameTimeMs(1500, ntsc) - rounded) > 0.01);
        // ceil(duration x 30000 / 1001000) + 1 frames.
        const std::int64_t duration = timeline.DurationMs();
        QCOMPARE(timeline.FrameCount(ntsc), (duration * 30000 + 1000999) / 1001000 + 1);
        // A whole rate is what it always was.
        QCOMPARE(timeline.FrameTimeMs(7, 30), 7 * 1000.0 / 30);
        QCOMPARE(timeline.FrameCount(30), (duration * 30 + 999) / 1000 + 1);
    }

    // A GIF counts in hundredths: at most 50 frames a second, fractions too.
    void gifLimit()
    {
        QVERIFY(FpsFits(OutputFormat::Gif, FrameRate(50)));
        QVERIFY(FpsFits(OutputFormat::Gif, FrameRate(30000, 1001)));
        QVERIFY(!FpsFits(OutputFormat::Gif, FrameRate(60000, 1001)));
        QVERIFY(FpsFits(OutputFormat::Mp4, FrameRate(60000, 1001)));
        ExportFixture f;
        const ExportRequest job = f.Job(OutputFormat::Gif, "pan.gif");
        ExportRequest fast = job;
        fast.Fps = FrameRate(50100, 1001); // 50.05
        QCOMPARE(fast.Validate()->What, ExportProblem::Kind::FrameRateTooHigh);
    }
};

QTEST_GUILESS_MAIN(FrameRates)
#include "test_frame_rate.moc"
