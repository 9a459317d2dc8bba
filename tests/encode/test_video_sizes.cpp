// The video sizes a format takes for a frame: the sizes each frame offers,
// the frame a size's shape names, and the nearest even sides for MP4.
#include "encode/VideoSize.h"

#include <QList>
#include <QSize>
#include <QTest>

#include <optional>

using namespace lumivex;

class VideoSizesTest : public QObject {
    Q_OBJECT
private slots:
    // Each frame offers its own size and the common sizes of its shape; a
    // size of another shape names the largest frame that has it.
    void offersSizesOfEachShape_data()
    {
        QTest::addColumn<int>("frame"); // index into FrameSizes
        QTest::addColumn<QList<QSize>>("offered");
        QTest::newRow("4:3") << 3 << QList<QSize> {{576, 432}, {960, 720}, {1440, 1080}, {2880, 2160}};
        QTest::newRow("4:3, small") << 0 << QList<QSize> {{320, 240}, {960, 720}, {1440, 1080}, {2880, 2160}};
        QTest::newRow("16:9") << 2 << QList<QSize> {{576, 324}, {1280, 720}, {1920, 1080}, {3840, 2160}};
        QTest::newRow("9:16") << 4 << QList<QSize> {{243, 432}, {1080, 1920}, {2160, 3840}};
        QTest::newRow("1:1") << 5 << QList<QSize> {{432, 432}, {1080, 1080}, {2160, 2160}};
        QTest::newRow("4:5") << 6 << QList<QSize> {{344, 430}, {1080, 1350}, {2160, 2700}};
    }
    void offersSizesOfEachShape()
    {
        QFETCH(int, frame);
        QFETCH(QList<QSize>, offered);
        const QSize own(FrameSizes[frame].Width, FrameSizes[frame].Height);
        const auto sizes = OfferedVideoSizes(own);
        QCOMPARE(QList<QSize>(sizes.begin(), sizes.end()), offered);
        for (const QSize& size : offered.mid(1)) {
            QCOMPARE(CheckVideoSize(own, size, OutputFormat::Mp4), VideoSizeFault::None);
            const auto shaped = FrameSizeWithShape(size, OutputFormat::Mp4);
            QVERIFY(shaped);
            QCOMPARE(QString(FrameSizes[*shaped].Shape), QString(FrameSizes[frame].Shape));
        }
        // The 4:3 sizes go to the largest 4:3 frame.
        QCOMPARE(FrameSizeWithShape({1440, 1080}, OutputFormat::Mp4), std::optional(3));
        QCOMPARE(FrameSizeWithShape({1000, 1000}, OutputFormat::Mp4), std::optional(5));
        QCOMPARE(FrameSizeWithShape({1000, 300}, OutputFormat::Mp4), std::optional<int>());
    }

    // An odd MP4 side gets the nearest size with even sides instead.
    void suggestsEvenSides_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("suggested");
        QTest::newRow("4:3, odd both") << QSize(576, 432) << QSize(1001, 751) << QSize(1000, 750);
        QTest::newRow("16:9, odd width") << QSize(576, 324) << QSize(1001, 563) << QSize(1000, 562);
        QTest::newRow("16:9, odd height") << QSize(576, 324) << QSize(1918, 1079) << QSize(1918, 1078);
        QTest::newRow("narrowest") << QSize(576, 432) << QSize(17, 13) << QSize(16, 12);
        QTest::newRow("widest") << QSize(576, 324) << QSize(7679, 4319) << QSize(7678, 4318);
        QTest::newRow("9:16, the frame's own") << QSize(243, 432) << QSize(243, 432) << QSize(242, 430);
        QTest::newRow("4:5, odd both") << QSize(344, 430) << QSize(1081, 1351) << QSize(1080, 1350);
    }
    void suggestsEvenSides()
    {
        QFETCH(QSize, frame);
        QFETCH(QSize, asked);
        QFETCH(QSize, suggested);
        QCOMPARE(CheckVideoSize(frame, asked, OutputFormat::Mp4), VideoSizeFault::OddSide);
        QCOMPARE(NearestVideoSize(frame, asked, OutputFormat::Mp4), suggested);
        QCOMPARE(CheckVideoSize(frame, suggested, OutputFormat::Mp4), VideoSizeFault::None);
    }
};

QTEST_GUILESS_MAIN(VideoSizesTest)
#include "test_video_sizes.moc"
