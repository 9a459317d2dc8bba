// Motion blur: a panned sharp edge comes out as the average of the view
// over the open shutter; a shutter of 0 gives today's frames bit for bit; a
// still view costs one drawing.

#include "ExportFixture.h"

#include "export/ExportTexts.h"
#include "export/Exporter.h"
#include "render/MotionBlur.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace lumivex;
using namespace lumivex::testing;

namespace {

// Dark left half, light right half: one sharp vertical edge.
QImage EdgePicture()
{
    QImage image(700, 500, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, x < 350 ? qRgb(40, 40, 40) : qRgb(220, 220, 220));
    return image;
}

// 200 pixels to the left at speed 10: one pixel every 20 ms, so 1.667
// pixels a frame at 30 frames a second.
constexpr const char* LeftPan = "0,0,10\r\n-3000,0,10\r\n";

std::vector<QImage> PngFrames(const std::string& folder, std::int64_t count)
{
    std::vector<QImage> frames;
    for (std::int64_t i = 0; i < count; ++i)
        frames.push_back(QImage(QString::fromStdString(folder + "/" + PngFrameName(i, count)))
                             .convertToFormat(QImage::Format_RGB32));
    return frames;
}

} // namespace

class MotionBlur : public QObject {
    Q_OBJECT

private slots:
    // Each blurred frame equals the view averaged continuously over the
    // shutter (here 480 drawings), within one level.
    void edgeIsBoxFiltered()
    {
        ExportFixture f;
        const std::string picture = f.Dir.filePath("edge.png").toStdString();
        QVERIFY(EdgePicture().save(QString::fromStdString(picture)));
        ExportRequest job = ExportFixture::RequestFor(picture, LeftPan);
        job.Format = OutputFormat::PngSequence;
        job.OutputPath = f.Dir.filePath("blurred").toStdString();
        job.ShutterDegrees = 360;
        const ExportOutcome outcome = RunExport(job, {});
        QVERIFY2(!outcome.Problem, outcome.Problem ? EnglishText(*outcome.Problem).c_str() : "");
        const std::vector<QImage> frames = PngFrames(job.OutputPath, outcome.Frames);

        const Timeline timeline = PlayRequest(job);
        FrameRenderer renderer(ExportScene(job));
        const double interval = 1000.0 / 30;
        constexpr int Dense = 480;
        int checked = 0;
        for (std::int64_t frame : {40, 57, 80, 99}) {
            // The edge moves 1.667 pixels during this frame's shutter.
            const double t = timeline.FrameTimeMs(frame, 30);
            const double travel
                = (timeline.PlaceAt(t + interval / 2).X - timeline.PlaceAt(t - interval / 2).X) / 15;
            QVERIFY(std::fabs(std::fabs(travel) - 5.0 / 3) < 1e-6);
            std::vector<double> sum(static_cast<std::size_t>(renderer.Size().width()), 0.0);
            const int row = 120;
            for (int k = 0; k < Dense; ++k) {
                const QImage& drawn
                    = renderer.Render(timeline.PlaceAt(t - interval / 2 + interval * (k + 0.5) / Dense));
                for (int x = 0; x < drawn.width(); ++x)
                    sum[static_cast<std::size_t>(x)] += qGreen(drawn.pixel(x, row));
            }
            int ramp = 0; // pixels between the two sides: the blur's width
            for (int x = 0; x < frames[static_cast<std::size_t>(frame)].width(); ++x) {
                const double expected = sum[static_cast<std::size_t>(x)] / Dense;
                const int got = qGreen(frames[static_cast<std::size_t>(frame)].pixel(x, row));
                QVERIFY2(std::fabs(got - expected) <= 1.0,
                    qPrintable(QString("frame %1, x %2: %3 against %4").arg(frame).arg(x).arg(got).arg(expected)));
                ramp += got > 45 && got < 215 ? 1 : 0;
                ++checked;
            }
            // A sharp frame has one such pixel at most; 1.667 pixels of
            // travel spread the edge over two or three.
            QVERIFY2(ramp >= 2 && ramp <= 4, qPrintable(QString::number(ramp)));
        }
        QVERIFY(checked > 0);
    }

    // Without a shutter, and for views that do not move, nothing changes.
    void noShutterIsSharp()
    {
        ExportFixture f;
        ExportRequest sharp
            = f.Job(OutputFormat::PngSequence, "sharp", 30, "0,0,10\r\n-645,-300,10,1,400\r\n0,0,3\r\n");
        ExportRequest zero = sharp;
        zero.OutputPath = f.Dir.filePath("zero").toStdString();
        zero.ShutterDegrees = 0;
        const ExportOutcome a = RunExport(sharp, {});
        const ExportOutcome b = RunExport(zero, {});
        QVERIFY(!a.Problem && !b.Problem);
        QCOMPARE(a.Frames, b.Frames);
        const auto first = PngFrames(sharp.OutputPath, a.Frames);
        const auto second = PngFrames(zero.OutputPath, b.Frames);
        for (std::size_t i = 0; i < first.size(); ++i)
            QVERIFY2(first[i] == second[i], qPrintable(QString::number(i)));

        // The 400 ms pause: one drawing per frame, the frame's own view,
        // even with the widest shutter.
        const Timeline timeline = PlayRequest(sharp);
        int still = 0;
        for (std::int64_t frame = 0; frame < a.Frames; ++frame) {
            const auto views = ShutterPlaces(timeline, 30, frame, 360, {320, 240}, {320, 240});
            const bool moving = views.size() > 1;
            if (!moving) {
                ++still;
                const View own = timeline.PlaceOfFrame(frame, 30);
                QCOMPARE(views.front().X, own.X);
                QCOMPARE(views.front().Y, own.Y);
            }
        }
        QVERIFY(still >= 10);
    }

    // Neighbouring views lie at most half a pixel apart (the spacing aimed
    // at is closer) where the view moves fastest: at a zoom, the frame's
    // corners.
    void samplesFollowTheFastestPoint()
    {
        const QSize frame(576, 432);
        // A zoom from 1 to 2 about the centre moves the corners by half
        // the frame's diagonal; a pan moves every point alike.
        QCOMPARE(FastestTravel({0, 0, 1}, {0, 0, 2}, frame, frame), std::hypot(288.0, 216.0));
        QCOMPARE(FastestTravel({0, 0, 1}, {-150, 0, 1}, frame, frame), 10.0);
        QCOMPARE(FastestTravel({0, 0, 1}, {-150, 0, 1}, frame, {1440, 1080}), 25.0);

        const Timeline timeline = Timeline::Play({SplitAtLineBreaks("0,0,10\r\n-1500,-900,10,4\r\n"), StepMode::Normal, {576, 432}});
        for (std::int64_t f = 5; f < timeline.FrameCount(30) - 5; f += 7) {
            const auto views = ShutterPlaces(timeline, 30, f, 180, frame, frame);
            QVERIFY(views.size() > 1);
            for (std::size_t i = 1; i < views.size(); ++i)
                QVERIFY(FastestTravel(views[i - 1], views[i], frame, frame) <= 0.5);
        }
    }
};

QTEST_GUILESS_MAIN(MotionBlur)
#include "test_motion_blur.moc"
