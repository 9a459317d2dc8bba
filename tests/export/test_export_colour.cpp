// The MP4's colour: patches of known colour come back through ffmpeg, which
// decodes by the video's tags, as they were drawn, at a standard-definition
// size (BT.601) and at HD (BT.709); the tags say which.
#include "ExportFixture.h"
#include "export/Exporter.h"

#include <QTest>

#include <array>

using namespace lumivex;
using namespace lumivex::testing;

namespace {

// Saturated colours, where the two standards' matrices differ most, a skin
// tone and a grey.
constexpr std::array<QRgb, 6> Patches {
    0xffdc1e28, 0xff28c83c, 0xff1e32d2, 0xffe6d228, 0xffe1aa8c, 0xff808080};
constexpr int PatchColumns = 3;
constexpr int PatchWidth = 192; // the 576 x 324 frame shows 3 x 2 whole patches
constexpr int PatchHeight = 162;

QImage PatchPicture()
{
    QImage image(1400, 800, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int i = 0; i < static_cast<int>(Patches.size()); ++i)
        for (int y = 0; y < PatchHeight; ++y)
            for (int x = 0; x < PatchWidth; ++x)
                image.setPixel((i % PatchColumns) * PatchWidth + x, (i / PatchColumns) * PatchHeight + y, Patches[i]);
    return image;
}

// The mean colour of the middle half of a patch in a frame whose pixels are
// `scale` times the picture's.
std::array<double, 3> MeanOfPatch(const QImage& frame, int patch, double scale)
{
    const int left = static_cast<int>(((patch % PatchColumns) * PatchWidth + PatchWidth / 4) * scale);
    const int top = static_cast<int>(((patch / PatchColumns) * PatchHeight + PatchHeight / 4) * scale);
    const int width = static_cast<int>(PatchWidth / 2 * scale);
    const int height = static_cast<int>(PatchHeight / 2 * scale);
    std::array<double, 3> sum {};
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) {
            const QRgb p = frame.pixel(x, y);
            sum[0] += qRed(p);
            sum[1] += qGreen(p);
            sum[2] += qBlue(p);
        }
    for (double& s : sum)
        s /= static_cast<double>(width) * height;
    return sum;
}

// The largest error of a colour channel, in levels of 255, that a patch may
// come back with: the limited range's rounding and the encoder's at CRF 18.
// A decode by the other standard's matrix is 10 levels or more off in the
// saturated patches.
constexpr double ColourTolerance = 3.0;

} // namespace

class Mp4ColourTest : public QObject {
    Q_OBJECT
private slots:
    void patchesComeBack_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<QSize>("video"); // empty: the frame's own
        QTest::addColumn<QString>("standard"); // as ffprobe names the matrix, primaries and transfer
        QTest::newRow("576x432: BT.601") << 3 << QSize() << "smpte170m";
        QTest::newRow("576x324 at 1280x720: BT.709") << 2 << QSize(1280, 720) << "bt709";
        QTest::newRow("576x432 at 960x720: BT.709") << 3 << QSize(960, 720) << "bt709";
    }
    void patchesComeBack()
    {
        QFETCH(int, preset);
        QFETCH(QSize, video);
        QFETCH(QString, standard);
        QTemporaryDir dir;
        const std::string picture = dir.filePath("patches.png").toStdString();
        QVERIFY(PatchPicture().save(QString::fromStdString(picture)));
        ExportRequest request = ExportFixture::RequestFor(picture, "0,0,10\r\n-150,0,10\r\n", preset);
        request.VideoSize = video;
        request.OutputPath = dir.filePath("patches.mp4").toStdString();
        const ExportOutcome outcome = RunExport(request, {});
        QVERIFY2(!outcome.Problem, outcome.Problem ? outcome.Problem->Detail.c_str() : "");

        const QString path = QString::fromStdString(request.OutputPath);
        const QString tags = QString::fromUtf8(RunTool("ffprobe",
            {"-v", "error", "-select_streams", "v:0", "-show_entries",
                "stream=color_range,color_space,color_primaries,color_transfer", "-of", "default=nw=1", path}));
        QVERIFY2(tags.contains("color_range=tv"), qPrintable(tags));
        QVERIFY2(tags.contains("color_space=" + standard), qPrintable(tags));
        QVERIFY2(tags.contains("color_primaries=" + standard), qPrintable(tags));
        QVERIFY2(tags.contains("color_transfer=" + standard), qPrintable(tags));

        const QSize size = video.isEmpty() ? request.Frame : video;
        const std::vector<QImage> frames = DecodeVideo(path, size);
        QVERIFY(!frames.empty());
        const double scale = static_cast<double>(size.width()) / request.Frame.width();
        double worst = 0;
        for (int i = 0; i < static_cast<int>(Patches.size()); ++i) {
            const auto mean = MeanOfPatch(frames.front(), i, scale);
            const std::array<int, 3> drawn {qRed(Patches[i]), qGreen(Patches[i]), qBlue(Patches[i])};
            for (int c = 0; c < 3; ++c) {
                const double error = std::abs(mean[c] - drawn[c]);
                worst = std::max(worst, error);
                QVERIFY2(error <= ColourTolerance,
                    qPrintable(QString("patch %1 channel %2: %3 came back as %4").arg(i).arg(c).arg(drawn[c]).arg(mean[c])));
            }
        }
        qInfo("largest channel error %.2f levels", worst);
    }
};

QTEST_GUILESS_MAIN(Mp4ColourTest)
#include "test_export_colour.moc"
