// The preview draws what the export writes: a preview frame at the video's
// size against the PNG frame RunExport wrote at the same index, for a pan at
// the frame's own size, a pan drawn larger (and smaller) from the picture
// file, and lists that zoom; a request the export refuses is refused for the
// same reason, and a stop asked for cancels the preparation.
#include "ExportFixture.h"
#include "export/ExportPreview.h"
#include "export/ExportTexts.h"
#include "export/Exporter.h"

#include <QTest>

#include <atomic>

using namespace lumivex;
using namespace lumivex::testing;

// Registers the problem Kind so it can be a QTest data column.
Q_DECLARE_METATYPE(ExportProblem::Kind)

Q_DECLARE_METATYPE(lumivex::Easing)

namespace {

// The problem the preview throws, if any.
std::optional<ExportProblem> PreviewProblem(const ExportRequest& request, const std::atomic<bool>* stop = nullptr)
{
    // The preview is built only to find out whether preparing it throws. Any exception other than
    // Failure escapes and fails the test.
    try {
        VideoPreview preview = PreparePreview(request, {}, stop);
    } catch (const Failure& failure) {
        // The Failure is turned into a problem for the request's own output path, so its text can
        // be compared with the export's word for word.
        return ProblemOf(failure, {request.OutputPath, {}, false});
    }
    // No problem means preparation finished.
    return std::nullopt;
}

// The first pixel where two frames differ, for a failure's message.
QByteArray FirstDifference(const QImage& a, const QImage& b)
{
    // Images of different sizes are reported at once, before any pixel is read out of range.
    if (a.size() != b.size())
        return "sizes differ";
    // The scan is row by row, so the first difference reported is the topmost, then the leftmost.
    // Each pixel is printed as 8 hex digits.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("(%1, %2): %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16)
                    .toUtf8();
    // Empty when every pixel matches.
    return {};
}

} // namespace

// The preview is checked against what the export writes: pixels, frame count, rate, size, timing,
// refusals and cancelling.
class VideoPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void frameIsTheExportedFrame_data()
    {
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<QSize>("video"); // the request's; empty for the frame's own (320 x 240)
        QTest::addColumn<QSize>("preview"); // empty: the request's video size
        QTest::addColumn<Easing>("ease");
        const QString pan = ExportFixture::ShortPan;
        const QString zoomOut = "-300,-200,10\n-300,-200,10,0.25\n";
        const QString zoomIn = "-100,-50,10\n-250,-150,8,3\n";
        // These lines end in CRLF, so the node list is also read with Windows line endings.
        const QString paused = "0,0,10\r\n-300,-150,10,1,300\r\n-645,-300,5\r\n";
        QTest::newRow("pan at the frame's own size, from the holder's copy")
            << pan << QSize() << QSize() << Easing::Off;
        QTest::newRow("pan larger than the frame, from the picture file")
            << pan << QSize(640, 480) << QSize() << Easing::Off;
        QTest::newRow("preview smaller than the video: the export at that size")
            << pan << QSize(640, 480) << QSize(160, 120) << Easing::Off;
        QTest::newRow("zoom out at the frame's own size, from the file's levels")
            << zoomOut << QSize() << QSize() << Easing::Off;
        QTest::newRow("zoom out larger than the frame") << zoomOut << QSize(640, 480) << QSize() << Easing::Off;
        QTest::newRow("zoom in larger than the frame") << zoomIn << QSize(480, 360) << QSize() << Easing::Off;
        QTest::newRow("a pause, eased at the nodes") << paused << QSize(640, 480) << QSize() << Easing::Nodes;
        QTest::newRow("zoom in, eased at the ends") << zoomIn << QSize(480, 360) << QSize() << Easing::Ends;
    }
    void frameIsTheExportedFrame()
    {
        QFETCH(QString, nodes);
        QFETCH(QSize, video);
        QFETCH(QSize, preview);
        QFETCH(Easing, ease);
        ExportFixture fixture;
        // A PNG sequence is used because it writes each frame losslessly, so pixels can be
        // compared exactly.
        ExportRequest request = fixture.Job(OutputFormat::PngSequence, "frames", 30, nodes.toStdString());
        request.VideoSize = video;
        request.Ease = ease;
        // An empty preview size means the request's own video size.
        VideoPreview shown = PreparePreview(request, preview);

        // The export is rerun at the preview's size. In the 640 x 480 row with a 160 x 120
        // preview, for example, the frames are exported at 160 x 120.
        ExportRequest exported = request;
        if (!preview.isEmpty())
            exported.VideoSize = preview;
        const ExportOutcome outcome = RunExport(exported, {});
        QVERIFY2(!outcome.Problem, outcome.Problem ? EnglishText(*outcome.Problem).c_str() : "");
        // At least 3 frames keep the three indices distinct: with 3 frames they are 2, 0 and 1.
        QVERIFY(outcome.Frames >= 3);
        QCOMPARE(shown.FrameCount(), outcome.Frames);
        QVERIFY(shown.Fps() == outcome.Fps);
        // An empty video size falls back to the request's frame, 320 x 240.
        const QSize size = exported.VideoSize.isEmpty() ? request.Frame : exported.VideoSize;
        QCOMPARE(shown.Size(), size);

        // Out of order, as a slider moves.
        for (const std::int64_t frame : {outcome.Frames - 1, std::int64_t {0}, outcome.Frames / 2}) {
            // The file name is built from both the index and the frame count, the same way the
            // export names its files.
            const QString file
                = QString::fromStdString(exported.OutputPath + "/" + PngFrameName(frame, outcome.Frames));
            // Both sides are converted to RGB32 so that a difference in storage format does not
            // make equal pixels compare unequal.
            const QImage written = QImage(file).convertToFormat(QImage::Format_RGB32);
            QVERIFY2(!written.isNull(), qPrintable(file));
            const QImage drawn = shown.Frame(frame).convertToFormat(QImage::Format_RGB32);
            QVERIFY2(drawn == written,
                (QByteArray("frame ") + QByteArray::number(qint64(frame)) + ": " + FirstDifference(drawn, written))
                    .constData());
        }
    }

    // The same timeline as the export's, eased as the request asks: frame
    // times end at the video's duration and the places are the timeline's.
    void timingIsTheTimeline()
    {
        ExportFixture fixture;
        ExportRequest request = fixture.Job(OutputFormat::Mp4, "pan.mp4", 25, "-300,-200,10\n-300,-200,10,0.5\n");
        // The frame count is taken without easing first, so it can be compared with the eased one.
        const std::int64_t uneased = PreparePreview(request, QSize(160, 120)).FrameCount();
        request.Ease = Easing::Ends;
        VideoPreview shown = PreparePreview(request, QSize(160, 120));
        // The preview's frame count must equal the export timeline's at 25 fps.
        const Timeline timeline = PlayRequest(request);
        QCOMPARE(shown.FrameCount(), timeline.FrameCount(25));
        QVERIFY(shown.FrameCount() > uneased);
        const std::int64_t last = shown.FrameCount() - 1;
        // Easing at the ends makes the video longer than the path's own duration, and the last
        // frame falls exactly at the video's end.
        QCOMPARE(shown.FrameTimeMs(last), shown.Timing().VideoDurationMs());
        QVERIFY(shown.FrameTimeMs(last) > static_cast<double>(shown.Timing().DurationMs()));
        // The first and last frames take the zooms of the list's two nodes.
        QCOMPARE(shown.PlaceOfFrame(last).Zoom, 0.5);
        QCOMPARE(shown.PlaceOfFrame(0).Zoom, 1.0);
    }

    void refusedAsTheExportRefuses_data()
    {
        using K = ExportProblem::Kind;
        QTest::addColumn<QString>("change");
        QTest::addColumn<ExportProblem::Kind>("expected");
        QTest::newRow("a list that gives no pan") << "one node" << K::NodeList;
        QTest::newRow("a zoom out of range on the first node") << "bad zoom" << K::NodeList;
        QTest::newRow("no picture") << "no picture" << K::NoPicture;
        QTest::newRow("the picture file changed, drawn from the file") << "file changed" << K::PictureChanged;
        QTest::newRow("a video size without the frame's shape") << "shape" << K::VideoSize;
        QTest::newRow("an MP4 with an odd side") << "odd MP4" << K::VideoSize;
    }
    // Each row breaks one thing in a PNG request. The export and the preview must then refuse with
    // the same Kind and the same English text.
    void refusedAsTheExportRefuses()
    {
        QFETCH(QString, change);
        QFETCH(ExportProblem::Kind, expected);
        ExportFixture fixture;
        ExportRequest request = fixture.Job(OutputFormat::PngSequence, "frames");
        if (change == "one node") {
            // A single node plus the empty trailing line gives no pan.
            request.NodeLines = {"0,0,10", ""};
        } else if (change == "bad zoom") {
            request.NodeLines = {"0,0,10,99", "-645,-300,10", ""};
        } else if (change == "no picture") {
            // Both the held picture and its path are cleared, leaving nothing to draw from.
            request.Picture.reset();
            request.PicturePath.clear();
        } else if (change == "file changed") {
            // A larger video reads from the picture file, which is then overwritten with a 600 x
            // 500 image different from the one the request holds.
            request.VideoSize = QSize(640, 480);
            QVERIFY(QImage(600, 500, QImage::Format_RGB32).save(QString::fromStdString(fixture.PicturePath)));
        } else if (change == "shape") {
            // 640 x 400 is not the 4:3 shape of the 320 x 240 frame.
            request.VideoSize = QSize(640, 400);
        } else if (change == "odd MP4") {
            request.Format = OutputFormat::Mp4;
            request.OutputPath = fixture.Dir.filePath("pan.mp4").toStdString();
            // 324 x 243 keeps the 4:3 shape, but its 243 side is odd.
            request.VideoSize = QSize(324, 243);
        }
        const ExportOutcome outcome = RunExport(request, {});
        QVERIFY(outcome.Problem);
        QCOMPARE(outcome.Problem->What, expected);
        // The preview is asked with no stop flag.
        const std::optional<ExportProblem> problem = PreviewProblem(request);
        QVERIFY(problem);
        QCOMPARE(problem->What, expected);
        QCOMPARE(EnglishText(*problem), EnglishText(*outcome.Problem));
    }

    // Stop asked before the preview is made: the decode under way (the
    // picture's load when none is held, the file's header and region for a
    // larger video) ends as a cancel, not as a picture that cannot be read.
    void stopCancels_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<QSize>("video");
        QTest::addColumn<QString>("nodes");
        const QString pan = ExportFixture::ShortPan;
        QTest::newRow("while loading the picture") << false << QSize() << pan;
        QTest::newRow("at the frame's own size, nothing to decode") << true << QSize() << pan;
        QTest::newRow("while decoding the file's region") << true << QSize(640, 480) << pan;
        QTest::newRow("while decoding a zoom's levels")
            << true << QSize(640, 480) << "-300,-200,10\n-300,-200,10,0.25\n";
    }
    // The first preparation, with the stop flag false, must succeed. That shows the cancel in the
    // second run comes from the flag alone.
    void stopCancels()
    {
        QFETCH(bool, held);
        QFETCH(QSize, video);
        QFETCH(QString, nodes);
        ExportFixture fixture;
        ExportRequest request = fixture.Job(OutputFormat::Mp4, "pan.mp4", 30, nodes.toStdString());
        // Dropping the held picture makes preparation load it from the file.
        if (!held)
            request.Picture.reset();
        request.VideoSize = video;
        std::atomic<bool> stop {false};
        QVERIFY(!PreviewProblem(request, &stop));
        // The flag is set before preparation begins, so the first step that checks it is what
        // cancels.
        stop = true;
        const std::optional<ExportProblem> problem = PreviewProblem(request, &stop);
        QVERIFY(problem);
        QCOMPARE(problem->What, ExportProblem::Kind::Cancelled);
    }
};

// The test runs without a GUI application, and its moc output is included for the Q_OBJECT class.
QTEST_GUILESS_MAIN(VideoPreviewTest)
#include "test_video_preview.moc"
