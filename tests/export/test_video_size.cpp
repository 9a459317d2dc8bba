// Videos larger than the frame: drawn from the picture file's own pixels at
// exact places, the region the pan shows planned before any decoding, and a
// size whose region needs too much memory refused with one that works.
#include "ExportFixture.h"
#include "base/Machine.h"
#include "encode/VideoCodec.h"
#include "encode/VideoSize.h"
#include "export/ExportMemory.h"
#include "export/ExportTexts.h"
#include "export/Exporter.h"
#include "path/NodeLine.h"

#include <QDir>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

using namespace lumivex;
using namespace lumivex::testing;

namespace {

constexpr double Pi = 3.14159265358979323846;

// Fine detail on a smooth ground: a pattern of 3.3 by 4.1 pixel periods,
// finer than the holder's copy of a fitted picture can keep.
QImage DetailedPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double detail = std::sin(2 * Pi * x / 3.3) * std::sin(2 * Pi * y / 4.1);
            const int v = static_cast<int>(std::lround(128 + 90 * detail));
            row[x] = qRgb(v, std::clamp(v - 30 + 60 * x / width, 0, 255), std::clamp(v + 20 - 40 * y / height, 0, 255));
        }
    }
    return image;
}

// The request after loading the picture at `path` with "缩小大图以显示全图"
// checked (lumivex-render --fit): the holder shows the whole picture, scaled
// to fit 1238 x 1194.
ExportRequest FittedJob(const std::string& path, const std::string& nodes, int preset)
{
    return ExportFixture::RequestFor(path, nodes, preset, StepMode::Normal, true);
}

// The video frame drawn independently with Qt's own painter: the frame's
// ground and title scaled by k, then `picture` drawn where the holder is,
// `unit` video pixels per pixel of `picture`.
QImage Independent(const FrameScene& scene, QSize video, const QImage& picture, double unitX, double unitY)
{
    const QSize frame = FramePixels(scene);
    const double kx = static_cast<double>(video.width()) / frame.width();
    const double ky = static_cast<double>(video.height()) / frame.height();
    QImage image(video, QImage::Format_RGB32);
    image.fill(QColor::fromRgba(scene.FrameColor));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.save();
    painter.scale(kx, ky);
    painter.drawImage(QPointF(0, 0), scene.Title);
    painter.restore();
    painter.translate(kx * scene.Holder.X / 15, ky * scene.Holder.Y / 15);
    painter.scale(unitX, unitY);
    painter.drawImage(QPointF(0, 0), picture);
    return image;
}

// BT.601 luma, 0 to 255, of every pixel.
std::vector<double> Gray(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::vector<double> gray;
    gray.reserve(static_cast<std::size_t>(rgb.width()) * rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            gray.push_back(0.299 * qRed(row[x]) + 0.587 * qGreen(row[x]) + 0.114 * qBlue(row[x]));
    }
    return gray;
}

double MeanGrayDifference(const QImage& a, const QImage& b)
{
    const auto x = Gray(a);
    const auto y = Gray(b);
    double sum = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        sum += std::fabs(x[i] - y[i]);
    return sum / static_cast<double>(x.size());
}

// Mean brightness step between neighbours inside a rectangle: how much fine
// detail an image keeps.
double Sharpness(const QImage& image, QRect area)
{
    const auto g = Gray(image);
    const auto at = [&](int x, int y) { return g[static_cast<std::size_t>(y) * image.width() + x]; };
    double sum = 0;
    for (int y = area.top(); y < area.bottom(); ++y)
        for (int x = area.left(); x < area.right(); ++x)
            sum += std::fabs(at(x + 1, y) - at(x, y)) + std::fabs(at(x, y + 1) - at(x, y));
    return sum / (static_cast<double>(area.width()) * area.height());
}

} // namespace

class VideoSizeTest : public QObject {
    Q_OBJECT
private slots:
    // A 1080p video of a fitted 2400 x 1800 picture in the 576 x 324 frame:
    // its first frame is the picture's region resampled independently, within
    // 3 grey levels on average after H.264, and much sharper than the
    // holder's copy scaled up. Where the holder leaves the frame, the frame's
    // ground and title show, scaled.
    void firstFrameFromThePictureFile_data()
    {
        QTest::addColumn<QString>("nodes");
        QTest::newRow("picture fills the frame") << "-3000,-1500,10\n-3150,-1500,10\n";
        QTest::newRow("title beside the holder") << "3000,1500,10\n2850,1500,10\n";
    }
    void firstFrameFromThePictureFile()
    {
        QFETCH(QString, nodes);
        ExportFixture f;
        const QImage picture = DetailedPicture(2400, 1800);
        const std::string path = f.Dir.filePath("detailed.png").toStdString();
        QVERIFY(picture.save(QString::fromStdString(path)));
        ExportRequest job = FittedJob(path, nodes.toStdString(), 2);
        job.Format = OutputFormat::Mp4;
        job.OutputPath = f.Dir.filePath("hd.mp4").toStdString();
        job.VideoSize = QSize(1920, 1080);
        const ExportOutcome outcome = RunExport(job, {});
        QVERIFY2(!outcome.Problem, outcome.Problem ? EnglishText(*outcome.Problem).c_str() : "");
        const auto frames = DecodeVideo(f.Dir.filePath("hd.mp4"), QSize(1920, 1080));
        QCOMPARE(static_cast<std::int64_t>(frames.size()), outcome.Frames);

        const NodeFields start = ReadPosition(nodes.split('\n').front().toStdString());
        FrameScene scene = ExportScene(job);
        scene.Holder.X = static_cast<float>(start.X);
        scene.Holder.Y = static_cast<float>(start.Y);
        const double k = 1920.0 / 576;
        QVERIFY(scene.HolderPicture->Fitted);
        QCOMPARE(QSize(scene.HolderPicture->Width, scene.HolderPicture->Height), QSize(1238, 929));
        const double scale = scene.HolderPicture->ScaleX();
        const QImage expected = Independent(scene, QSize(1920, 1080), picture, k * 1238 / 2400, k * 929 / 1800);
        const QImage held = ImageOf(*scene.HolderPicture).copy();
        const QImage heldScaledUp = Independent(scene, QSize(1920, 1080), held, k, k);
        const double difference = MeanGrayDifference(frames.front(), expected);
        const double heldDifference = MeanGrayDifference(heldScaledUp, expected);
        QVERIFY2(difference < 3 && heldDifference > 4 * difference,
            qPrintable(QString("%1 vs %2 for the holder's copy").arg(difference).arg(heldDifference)));
        // Sharpness where the picture shows in every case.
        const QRect inside(1100, 700, 700, 300);
        const double sharp = Sharpness(frames.front(), inside);
        const double soft = Sharpness(heldScaledUp, inside);
        QVERIFY2(sharp > 2 * soft, qPrintable(QString("%1 vs %2 (scale %3)").arg(sharp).arg(soft).arg(scale)));
    }

    // Only the part of the picture the frame ever shows is decoded, at the
    // detail the video needs: the frame's view over the whole pan, with a
    // margin for interpolation.
    void plansTheRegionThePanShows()
    {
        ExportFixture f;
        const QImage picture = DetailedPicture(2400, 1800);
        const std::string path = f.Dir.filePath("detailed.png").toStdString();
        QVERIFY(picture.save(QString::fromStdString(path)));
        // The 576 x 324 frame's corner moves from holder pixel (100, 50) to
        // (300, 60): it shows holder pixels 100..876 x 50..384.
        const ExportRequest job = FittedJob(path, "-1500,-750,10\n-4500,-900,10\n", 2);
        const Timeline timeline = PlayRequest(job);
        const HolderMapping mapping = MappingOf(ExportScene(job), 2400, 1800);
        QCOMPARE(mapping.ScaleX(), 1238.0 / 2400);
        QCOMPARE(mapping.ScaleY(), 929.0 / 1800);
        // 1080p needs 1.72 video pixels per picture pixel: the picture's own.
        const SourcePlan hd = PlanSource(timeline, ExportScene(job), mapping, QSize(1920, 1080));
        const auto expect = [](double holderFrom, double holderTo, double scale, int margin) {
            const int from = static_cast<int>(std::floor(holderFrom / scale)) - margin;
            const int to = static_cast<int>(std::ceil(holderTo / scale)) + margin;
            return std::pair {from, to - from};
        };
        QCOMPARE(std::pair(hd.Region.X, hd.Region.Width), expect(100, 876, mapping.ScaleX(), 2));
        QCOMPARE(std::pair(hd.Region.Y, hd.Region.Height), expect(50, 384, mapping.ScaleY(), 2));
        QCOMPARE(hd.Decoded, QSize(hd.Region.Width, hd.Region.Height));
        // 576 x 324 on its own needs 0.52: the region decoded smaller.
        const SourcePlan small = PlanSource(timeline, ExportScene(job), mapping, QSize(576, 324));
        QVERIFY(small.Region.Width > hd.Region.Width && small.Region.Height > hd.Region.Height);
        QCOMPARE(small.Decoded.width(), static_cast<int>(std::ceil(small.Region.Width * mapping.ScaleX())));
        QCOMPARE(small.Decoded.height(), static_cast<int>(std::ceil(small.Region.Height * mapping.ScaleY())));
    }

    // A fitted 8000 x 6000 picture panned over whole at 7680 x 5760 from the
    // 320 x 240 frame needs the whole picture at its own detail: refused
    // before any decoding, naming 2880 x 2160, which fits.
    void refusesARegionTooLargeForMemory()
    {
        ExportFixture f;
        QImage big(8000, 6000, QImage::Format_Grayscale8);
        big.fill(128);
        const std::string path = f.Dir.filePath("big.png").toStdString();
        QVERIFY(big.save(QString::fromStdString(path), "PNG", 0));
        const std::string nodes = "0,0,10\n-13770,-10335,10\n"; // the fitted holder is 1238 x 929
        ExportRequest job = FittedJob(path, nodes, 0);
        job.Format = OutputFormat::Mp4;
        job.OutputPath = f.Dir.filePath("huge.mp4").toStdString();
        job.VideoSize = QSize(7680, 5760);
        const ExportOutcome outcome = RunExport(job, {});
        QVERIFY(outcome.Problem);
        QCOMPARE(outcome.Problem->What, ExportProblem::Kind::TooLarge);
        QVERIFY(outcome.Problem->Size.NeededBytes > ExportWorkingLimit);
        QCOMPARE(QSize(outcome.Problem->Size.WorksWidth, outcome.Problem->Size.WorksHeight), QSize(2880, 2160));
        const QString english = QString::fromStdString(EnglishText(*outcome.Problem));
        QVERIFY2(english.contains("7680x5760") && english.contains("256 MiB") && english.contains("--size 2880x2160"),
            qPrintable(english));
        const QString chinese = QString::fromStdString(UserText(*outcome.Problem));
        QVERIFY2(chinese.contains("请选择2880 × 2160或更小的视频尺寸"), qPrintable(chinese));
        QVERIFY(!QFile::exists(QString::fromStdString(job.OutputPath)));
        QVERIFY(!QFile::exists(QString::fromStdString(job.OutputPath + ".part")));
        // The size named does fit.
        const HolderMapping mapping = MappingOf(ExportScene(job), 8000, 6000);
        const SourcePlan works = PlanSource(PlayRequest(job), ExportScene(job), mapping, QSize(2880, 2160));
        QCOMPARE(works.Decoded, QSize(8000, 6000));
        QVERIFY(WorkingBytes(works, QSize(2880, 2160), OutputFormat::Mp4, 0) <= ExportWorkingLimit);
    }

    // An MP4 larger than the encoder's share can hold is refused before the
    // first frame is drawn, whatever the picture, naming a size that fits;
    // a GIF whose frames alone are too large says so, not that the
    // picture's part is.
    void refusesAnExportTooLargeBeforeTheFirstFrame_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("works");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("mp4 at 7680 x 4320")
            << "big.mp4" << QSize(7680, 4320) << QSize(3840, 2160) << "the video encoder (libx264) needs at least"
            << "视频编码器在7680 × 4320下至少需要";
        QTest::newRow("mp4 at 5120 x 2880")
            << "big.mp4" << QSize(5120, 2880) << QSize(3840, 2160) << "the video encoder (libx264) needs at least"
            << "视频编码器";
        QTest::newRow("gif at 3840 x 2160")
            << "big.gif" << QSize(3840, 2160) << QSize(1920, 1080) << "the frames alone need"
            << "仅视频帧在3840 × 2160下就需要";
    }
    void refusesAnExportTooLargeBeforeTheFirstFrame()
    {
        QFETCH(QString, output);
        QFETCH(QSize, size);
        QFETCH(QSize, works);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        ExportFixture f;
        QImage picture(1200, 900, QImage::Format_RGB32);
        picture.fill(qRgb(90, 140, 200));
        const std::string path = f.Dir.filePath("photo.png").toStdString();
        QVERIFY(picture.save(QString::fromStdString(path)));
        ExportRequest job = FittedJob(path, "0,0,5\n-1320,-660,5\n", 2); // the 576 x 324 frame
        job.Format = FormatOfPath(output.toStdString());
        job.OutputPath = f.Dir.filePath(output).toStdString();
        job.VideoSize = size;
        std::int64_t drawn = 0;
        const ExportOutcome outcome = RunExport(job, [&](std::int64_t done, std::int64_t) {
            drawn = std::max(drawn, done);
            return done < 1; // an export that starts is stopped at once
        });
        QCOMPARE(drawn, std::int64_t {0});
        QVERIFY(outcome.Problem);
        QCOMPARE(outcome.Problem->What, ExportProblem::Kind::TooLarge);
        QCOMPARE(QSize(outcome.Problem->Size.WorksWidth, outcome.Problem->Size.WorksHeight), works);
        const QString en = QString::fromStdString(EnglishText(*outcome.Problem));
        QVERIFY2(en.startsWith(english) && !en.contains("part of the picture")
                && en.contains(QString("--size %1x%2").arg(works.width()).arg(works.height())),
            qPrintable(en));
        const QString zh = QString::fromStdString(UserText(*outcome.Problem));
        QVERIFY2(zh.contains(chinese) && !zh.contains("图像部分")
                && zh.contains(QString("请选择%1 × %2").arg(works.width()).arg(works.height())),
            qPrintable(zh));
        QVERIFY(!QFileInfo::exists(QString::fromStdString(job.OutputPath)));
        // The size named fits, for this picture and for any.
        QVERIFY(SizeCanFit(works, job.OutputOf(*job.Format), MachineCores()));
    }

    // A refusal for memory adds up: the picture's part and the frames make
    // the whole it names, whether the levels drawn from or decoding the
    // picture take the most.
    void memoryRefusalAddsUp_data()
    {
        QTest::addColumn<QSize>("level"); // the one level's decoded size
        QTest::addColumn<qint64>("decodePeak");
        QTest::newRow("the levels take the most") << QSize(7000, 7000) << (qint64(100) << 20);
        QTest::newRow("decoding takes the most") << QSize(2000, 2000) << (qint64(900) << 20);
    }
    void memoryRefusalAddsUp()
    {
        QFETCH(QSize, level);
        QFETCH(qint64, decodePeak);
        LevelPlan plan;
        plan.Levels.push_back({{}, level, level});
        const ExportMemory memory
            = PlanLevelMemory(plan, QSize(3840, 2160), {OutputFormat::Gif, {}, 8}, decodePeak, 2, 2);
        QCOMPARE(memory.Picture + memory.Frames, memory.Working);
        ExportProblem problem {ExportProblem::Kind::TooLarge, "big.gif", {}, {}};
        problem.Size.Width = 3840;
        problem.Size.Height = 2160;
        problem.Size.PictureBytes = memory.Picture;
        problem.Size.FrameBytes = memory.Frames;
        problem.Size.NeededBytes = memory.Working;
        for (const std::string& text : {EnglishText(problem), UserText(problem)}) {
            QRegularExpressionMatch sizes
                = QRegularExpression("(\\d+) MiB.*?(\\d+) MiB.*?(\\d+) MiB").match(QString::fromStdString(text));
            QVERIFY2(sizes.hasMatch(), text.c_str());
            QCOMPARE(sizes.captured(1).toLongLong() + sizes.captured(2).toLongLong(), sizes.captured(3).toLongLong());
        }
    }

    // Every size --size accepts either plans within the export's memory,
    // the encoder's settings included, or is one the export refuses, for
    // every codec at every depth it writes; each encoder's own threads and
    // lookahead are kept wherever they fit, so that at 1920 x 1080 every
    // one runs as it would on its own (on both cores: its threads, x265's
    // pool, SVT-AV1's stages, libvpx's rows, ProRes's and FFV1's slices).
    void plansEverySizeWithinTheLimit_data()
    {
        QTest::addColumn<int>("cores");
        QTest::newRow("2 cores") << 2;
        QTest::newRow("1 core") << 1;
        QTest::newRow("64 cores") << 64;
    }
    void plansEverySizeWithinTheLimit()
    {
        QFETCH(int, cores);
        const QSize frame(576, 324);
        for (const VideoCodec codec : AllVideoCodecs())
            for (const int depth : {8, 10}) {
                if (!CodecTakesDepth(codec, depth))
                    continue;
                const QByteArray name = QByteArray::fromStdString(NameOf(codec)) + " at " + QByteArray::number(depth);
                const EncoderMemoryModel& model = MemoryModelOf(codec);
                const int written = DepthWritten(codec, depth);
                const int own = std::max(1, static_cast<int>(cores * model.ThreadsPerCore));
                int refusedFrom = 0;
                for (int width = MinVideoWidth; width <= MaxVideoWidth; width += 2) {
                    const QSize size = NearestVideoSize(frame, QSize(width, 0), OutputFormat::Mkv);
                    if (size.width() != width)
                        continue;
                    const ExportMemory memory = PlanMemory(SourcePlan {}, size, {OutputFormat::Mkv, codec, depth}, 0, cores);
                    const EncoderPlan& plan = memory.Encoder;
                    if (!memory.Fits()) {
                        refusedFrom = refusedFrom == 0 ? width : refusedFrom;
                        continue;
                    }
                    // Refused sizes are the largest: none fits beyond one refused.
                    QVERIFY2(refusedFrom == 0, name + QByteArray(" fits at ") + QByteArray::number(width));
                    QVERIFY(ProgramAllowance + memory.Working + plan.Bytes <= ExportMemoryLimit);
                    QCOMPARE(plan.Bytes, EncoderBytes(model, size, written, plan.Threads, plan.Lookahead));
                    QVERIFY(plan.Threads >= 1 && plan.Lookahead >= model.MinLookahead && plan.Lookahead <= model.Lookahead);
                    // Fewer threads or less lookahead only where its own do not fit.
                    if (plan.Threads < own || plan.Lookahead < model.Lookahead)
                        QVERIFY2(EncoderBytes(model, size, written, own, model.Lookahead) > EncoderMemoryLimit, name);
                    if (size == QSize(1920, 1080) && depth == 8 && cores <= 2)
                        QVERIFY2(plan.Threads == own && plan.Lookahead == model.Lookahead, name);
                }
                // 7680 x 4320 is refused for every encoder.
                QVERIFY2(refusedFrom > 0 && refusedFrom <= 7680, name);
            }
        // x264 fits 3840 x 2160, which the window offers.
        QVERIFY(SizeCanFit(QSize(3840, 2160), {OutputFormat::Mp4, VideoCodec::H264, 8}, cores));
        // 1920 x 1080 on two cores keeps x264's own: 3 threads, 40 frames.
        if (cores == 2) {
            const EncoderPlan hd = PlanEncoder(QSize(1920, 1080), VideoCodec::H264, 8, cores);
            QCOMPARE(std::pair(hd.Threads, hd.Lookahead), std::pair(3, MemoryModelOf(VideoCodec::H264).Lookahead));
        }
    }
};

QTEST_GUILESS_MAIN(VideoSizeTest)
#include "test_video_size.moc"
