// Frame rates as exact fractions: what the options take and how they are
// shown. Frame times that never drift from i x Den / Num seconds are the
// timeline's (tests/render/test_timeline.cpp); a GIF's limit is the
// export's (tests/export/test_export_errors.cpp).
#include "path/FrameRate.h"

#include <QSize>
#include <QTest>

#include <optional>

using namespace lumivex;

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
};

QTEST_GUILESS_MAIN(FrameRates)
#include "test_frame_rate.moc"
