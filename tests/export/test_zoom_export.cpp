// A pan that zooms, exported: a frame against a direct, slow,
// double-precision Lanczos-3 evaluation of the same frame from the picture
// file's own pixels; a pan whose levels and frames need too much memory is
// refused before any frame, naming a size that works.
#include "ExportFixture.h"
#include "encode/EncoderMemory.h"
#include "export/Exporter.h"
#include "render/VideoSource.h"
#include "scene/LevelResampler.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace lumivex;
using namespace lumivex::testing;

namespace {

// Frame pixel (x, y) from the picture at `scale` video pixels per picture
// pixel with its corner at `corner` video pixels: Lanczos-3 stretched to
// 1 / scale (at least 1), edges repeated.
double Direct(const QImage& picture, double scale, QPointF corner, int x, int y, int channel)
{
    const auto tapsOf = [scale](double at, int size) {
        const double stretch = std::max(1.0, 1 / scale);
        std::vector<std::pair<int, double>> taps;
        double sum = 0;
        for (int j = static_cast<int>(std::floor(at - 3 * stretch)); j <= static_cast<int>(std::ceil(at + 3 * stretch));
             ++j) {
            const double w = Lanczos3((j - at) / stretch);
            taps.emplace_back(std::clamp(j, 0, size - 1), w);
            sum += w;
        }
        for (auto& t : taps)
            t.second /= sum;
        return taps;
    };
    double value = 0;
    for (const auto& [v, wy] : tapsOf((y + 0.5 - corner.y()) / scale - 0.5, picture.height()))
        for (const auto& [u, wx] : tapsOf((x + 0.5 - corner.x()) / scale - 0.5, picture.width())) {
            const QRgb p = picture.pixel(u, v);
            value += wx * wy * (channel == 0 ? qRed(p) : channel == 1 ? qGreen(p) : qBlue(p));
        }
    return std::clamp(value, 0.0, 255.0);
}

} // namespace

class ZoomExportTest : public QObject {
    Q_OBJECT
private slots:
    // A zoom out of the 700 x 500 squares to 1/4 at 640 x 480: frames where
    // the picture is magnified, and where it is shrunk from its levels.
    void frameMatchesDirectLanczos_data()
    {
        QTest::addColumn<int>("frame");
        QTest::addColumn<double>("maxError");
        QTest::addColumn<double>("meanError");
        // Magnified: Lanczos-3 interpolation, within rounding and the video's
        // 8-bit frames.
        QTest::newRow("first, zoom 1") << 0 << 1.0 << 0.3;
        // m = 2: level 1 alone, made by its own Lanczos halving and then
        // interpolated, against one Lanczos stretched to 2; the squares' hard
        // edges lie near the cut, where the two differ most (3 % of their
        // contrast on average).
        QTest::newRow("last, zoom 1/4, m = 2") << -1 << 12.0 << 5.0;
    }
    void frameMatchesDirectLanczos()
    {
        QFETCH(int, frame);
        QFETCH(double, maxError);
        QFETCH(double, meanError);
        ExportFixture fixture;
        ExportRequest request
            = fixture.Job(OutputFormat::PngSequence, "frames", 30, "-300,-200,10\n-300,-200,10,0.25\n");
        request.VideoSize = QSize(640, 480);
        const ExportOutcome outcome = RunExport(request, {});
        QVERIFY(!outcome.Problem);
        const std::int64_t index = frame < 0 ? outcome.Frames - 1 : frame;
        const QImage drawn(QString::fromStdString(request.OutputPath + "/" + PngFrameName(index, outcome.Frames)));
        QCOMPARE(drawn.size(), QSize(640, 480));
        const View place = PlayRequest(request).PlaceOfFrame(index, request.Fps);
        // The corner at C + Z (P - C) in frame pixels, twice as large in the video.
        const double zoom = place.Zoom;
        const QPointF corner(2 * (160 + zoom * (place.X / 15 - 160)), 2 * (120 + zoom * (place.Y / 15 - 120)));
        const double scale = 2 * zoom;
        const QImage picture = TestPicture();
        double worst = 0;
        double sum = 0;
        int count = 0;
        // Pixels well inside the picture, away from its edges.
        for (int y = 0; y < 480; y += 3)
            for (int x = 0; x < 640; x += 3) {
                const double u = (x + 0.5 - corner.x()) / scale;
                const double v = (y + 0.5 - corner.y()) / scale;
                if (u < 8 || v < 8 || u > picture.width() - 8 || v > picture.height() - 8)
                    continue;
                for (int c = 0; c < 3; ++c) {
                    const QRgb p = drawn.pixel(x, y);
                    const double error = std::fabs((c == 0          ? qRed(p)
                                                           : c == 1 ? qGreen(p)
                                                                    : qBlue(p))
                        - Direct(picture, scale, corner, x, y, c));
                    worst = std::max(worst, error);
                    sum += error;
                    ++count;
                }
            }
        QVERIFY(count > 1000);
        qInfo("zoom %.3f: largest difference %.2f, mean %.3f levels over %d values", zoom, worst, sum / count, count);
        QVERIFY(worst <= maxError);
        QVERIFY(sum / count <= meanError);
    }

    // A 4000 x 3000 picture loaded whole in the 576 x 432 frame, zooming at
    // 3840 x 2880: the whole picture at its own detail and the frames need
    // more than the export may take; 2880 x 2160 does not.
    void tooLargeNamesASize()
    {
        QTemporaryDir dir;
        QImage big(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < big.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(big.scanLine(y));
            for (int x = 0; x < big.width(); ++x)
                row[x] = qRgb(x / 16 % 256, y / 12 % 256, 90);
        }
        const std::string path = dir.filePath("big.png").toStdString();
        QVERIFY(big.save(QString::fromStdString(path)));
        ExportRequest request = ExportFixture::RequestFor(path, "0,0,10\n-15,-15,10,1.01\n", 3, StepMode::Normal, true);
        request.Format = OutputFormat::PngSequence;
        request.OutputPath = dir.filePath("frames").toStdString();
        request.VideoSize = QSize(3840, 2880);
        const ExportOutcome outcome = RunExport(request, {});
        QVERIFY(outcome.Problem);
        QCOMPARE(outcome.Problem->What, ExportProblem::Kind::TooLarge);
        QVERIFY(outcome.Problem->Size.NeededBytes > ExportWorkingLimit);
        QCOMPARE(QSize(outcome.Problem->Size.WorksWidth, outcome.Problem->Size.WorksHeight), QSize(2880, 2160));
        QVERIFY(!QDir(dir.filePath("frames")).exists());
    }
};

QTEST_GUILESS_MAIN(ZoomExportTest)
#include "test_zoom_export.moc"
