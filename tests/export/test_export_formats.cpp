// One short export to each format, read back: frame count, frame size, and
// the first and last frames against the live frame's drawing of the scene at
// the first and last node; the MP4's codec, pixel format and fast start.
#include "ExportFixture.h"
#include "export/ExportTexts.h"
#include "export/Exporter.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTest>

#include <cmath>

using namespace lumivex;
using namespace lumivex::testing;

Q_DECLARE_METATYPE(OutputFormat)
Q_DECLARE_METATYPE(Easing)

namespace {

std::vector<QImage> ReadBack(OutputFormat format, const QString& path, QSize size)
{
    std::vector<QImage> frames;
    switch (format) {
    case OutputFormat::Mp4:
    case OutputFormat::Mkv:
    case OutputFormat::WebM:
    case OutputFormat::Mov:
        return DecodeVideo(path, size);
    case OutputFormat::Gif: {
        QImageReader reader(path);
        QImage frame;
        while (reader.read(&frame))
            frames.push_back(frame.convertToFormat(QImage::Format_RGB32));
        return frames;
    }
    case OutputFormat::PngSequence: {
        const QStringList names = QDir(path).entryList({"*"}, QDir::Files, QDir::Name);
        for (const QString& name : names)
            frames.push_back(QImage(QDir(path).filePath(name)).convertToFormat(QImage::Format_RGB32));
        return frames;
    }
    }
    return frames;
}

// Peak signal-to-noise ratio of two RGB32 images of one size, over R, G
// and B, in dB.
double Psnr(const QImage& a, const QImage& b)
{
    double squares = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                squares += d * d;
        }
    const double mse = squares / (3.0 * a.width() * a.height());
    return mse == 0 ? 100.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// What the GIF must at least reach on the smooth test picture; the palette
// of FFmpeg's palettegen with error diffusion gives 33.7 dB there (FFmpeg 5.1).
constexpr double GifPsnrFloor = 32;

// The names of the top-level boxes of an MP4 file, in order.
QStringList TopLevelBoxes(const QString& path)
{
    QFile file(path);
    QStringList boxes;
    if (!file.open(QIODevice::ReadOnly))
        return boxes;
    const QByteArray bytes = file.readAll();
    qsizetype at = 0;
    while (at + 8 <= bytes.size()) {
        const auto byte = [&](qsizetype i) { return static_cast<quint64>(static_cast<unsigned char>(bytes[at + i])); };
        quint64 size = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
        boxes << QString::fromLatin1(bytes.mid(at + 4, 4));
        if (size == 1 && at + 16 <= bytes.size()) {
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = (size << 8) | byte(i);
        }
        if (size < 8)
            break;
        at += static_cast<qsizetype>(size);
    }
    return boxes;
}

} // namespace

class ExportFormatsTest : public QObject {
    Q_OBJECT
private slots:
    // The output's name gives its format: the video endings in any letter
    // case, a folder (existing, ending in '/', or a name without a dot).
    void formatOfPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("format"); // -1: none
        QTest::newRow("mp4") << "out/pan.mp4" << int(OutputFormat::Mp4);
        QTest::newRow("MP4 in capitals") << "out/PAN.MP4" << int(OutputFormat::Mp4);
        QTest::newRow("Gif mixed case") << "pan.Gif" << int(OutputFormat::Gif);
        QTest::newRow("folder by slash") << "out/frames/" << int(OutputFormat::PngSequence);
        QTest::newRow("folder by a name without a dot") << "out/frames" << int(OutputFormat::PngSequence);
        QTest::newRow("other ending") << "out/pan.avi" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void formatOfPath()
    {
        QFETCH(QString, path);
        QFETCH(int, format);
        const auto found = FormatOfPath(path.toStdString());
        QCOMPARE(found ? int(*found) : -1, format);
    }

    void exportReadsBack_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("fps");
        QTest::addColumn<int>("frames");
        QTest::addColumn<double>("tolerance"); // mean difference per channel, 0..255
        // 960 ms of pan: ceil(0.96 x fps) + 1 frames.
        QTest::newRow("mp4") << OutputFormat::Mp4 << "pan.mp4" << 30 << 30 << 8.0;
        QTest::newRow("gif") << OutputFormat::Gif << "pan.gif" << 25 << 25 << 8.0;
        QTest::newRow("gif at 50") << OutputFormat::Gif << "pan50.gif" << 50 << 49 << 8.0;
        QTest::newRow("png sequence") << OutputFormat::PngSequence << "frames" << 30 << 30 << 0.0;
    }
    void exportReadsBack()
    {
        QFETCH(OutputFormat, format);
        QFETCH(QString, name);
        QFETCH(int, fps);
        QFETCH(int, frames);
        QFETCH(double, tolerance);
        ExportFixture f;
        const ExportRequest job = f.Job(format, name, fps);
        std::int64_t reported = -1;
        const ExportOutcome outcome = RunExport(job, [&](std::int64_t done, std::int64_t total) {
            reported = done;
            return done <= total;
        });
        QVERIFY2(!outcome.Problem, outcome.Problem ? EnglishText(*outcome.Problem).c_str() : "");
        QCOMPARE(outcome.Frames, std::int64_t(frames));
        QCOMPARE(reported, outcome.Frames);

        const QString path = QString::fromStdString(job.OutputPath);
        const std::vector<QImage> read = ReadBack(format, path, QSize(320, 240));
        QCOMPARE(static_cast<int>(read.size()), frames);
        for (const QImage& frame : read)
            QCOMPARE(frame.size(), QSize(320, 240));

        // Each end frame is close to the drawing of its node, and much closer
        // to it than to a drawing one pixel off.
        const struct {
            const QImage& Read;
            float Left, Top;
        } ends[] = {{read.front(), 0, 0}, {read.back(), -645, -300}};
        for (const auto& end : ends) {
            const double near = MeanDifference(end.Read, ExportFixture::Expected(job, end.Left, end.Top));
            const double off = MeanDifference(end.Read, ExportFixture::Expected(job, end.Left - 15, end.Top));
            QVERIFY2(near <= tolerance && near * 3 < off, qPrintable(QString("%1 / %2").arg(near).arg(off)));
        }
        QVERIFY(!QFile::exists(path + ".part"));
    }

    // GIF delays are whole centiseconds: they alternate so that frame i
    // starts at the whole centisecond at or before i / fps, and the whole
    // lasts exactly frames / fps.
    void gifDelaysAddUpExactly_data()
    {
        QTest::addColumn<int>("fps");
        QTest::addColumn<QList<int>>("firstDelays");
        QTest::newRow("30") << 30 << QList<int> {3, 3, 4, 3, 3, 4};
        QTest::newRow("25") << 25 << QList<int> {4, 4, 4, 4, 4, 4};
        QTest::newRow("50") << 50 << QList<int> {2, 2, 2, 2, 2, 2};
        QTest::newRow("7") << 7 << QList<int> {14, 14, 14, 15, 14, 14};
    }
    void gifDelaysAddUpExactly()
    {
        QFETCH(int, fps);
        QFETCH(QList<int>, firstDelays);
        ExportFixture f;
        const ExportRequest job = f.Job(OutputFormat::Gif, "pan.gif", fps);
        const ExportOutcome outcome = RunExport(job, {});
        QVERIFY2(!outcome.Problem, outcome.Problem ? EnglishText(*outcome.Problem).c_str() : "");
        const QStringList lines
            = QString::fromUtf8(RunTool("ffprobe",
                                    {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pts,duration",
                                        "-of", "csv=p=0", QString::fromStdString(job.OutputPath)}))
                  .split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), int(outcome.Frames));
        QList<int> delays;
        long long total = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const QStringList fields = lines[i].split(',');
            QCOMPARE(fields.size(), 2);
            QCOMPARE(fields[0].toLongLong(), total); // each frame starts where the last one ended
            delays << fields[1].toInt();
            total += delays.back();
            QVERIFY(delays.back() == 100 / fps || delays.back() == 100 / fps + 1);
        }
        QCOMPARE(delays.mid(0, firstDelays.size()), firstDelays);
        QCOMPARE(total, outcome.Frames * 100 / fps);
    }

    // A GIF cannot run faster than 50 frames per second: such a rate is
    // refused before anything is written, not quietly lowered.
    void gifAboveFiftyIsRefused()
    {
        ExportFixture f;
        const ExportRequest job = f.Job(OutputFormat::Gif, "pan.gif", GifMaxFps + 1);
        const ExportOutcome outcome = RunExport(job, {});
        QVERIFY(outcome.Problem);
        QCOMPARE(outcome.Problem->What, ExportProblem::Kind::FrameRateTooHigh);
        QCOMPARE(UserText(*outcome.Problem),
            std::string("GIF动画每秒最多50帧，无法以每秒51帧导出；请选择较低的帧率或MP4格式。"));
        QVERIFY(QDir(f.Dir.path()).entryList(QDir::Files).filter("pan").isEmpty());
        QVERIFY(FpsFits(OutputFormat::Gif, GifMaxFps));
        QVERIFY(FpsFits(OutputFormat::Mp4, 120));
    }

    // A GIF of a picture with smooth colours stays close to the exact
    // frames: mean PSNR over the frames against the PNG sequence.
    void gifStaysCloseToThePngFrames()
    {
        ExportFixture f;
        QImage smooth(700, 500, QImage::Format_RGB32);
        for (int y = 0; y < smooth.height(); ++y)
            for (int x = 0; x < smooth.width(); ++x)
                smooth.setPixel(x, y,
                    qRgb(40 + x * 180 / 700, 30 + y * 200 / 500,
                        static_cast<int>(128 + 100 * std::sin(x / 40.0) * std::cos(y / 55.0))));
        QVERIFY(smooth.save(QString::fromStdString(f.PicturePath)));
        const ExportRequest gif = f.Job(OutputFormat::Gif, "pan.gif", 25);
        const ExportRequest png = f.Job(OutputFormat::PngSequence, "frames", 25);
        QVERIFY(!RunExport(gif, {}).Problem);
        QVERIFY(!RunExport(png, {}).Problem);
        const auto gifFrames = ReadBack(OutputFormat::Gif, QString::fromStdString(gif.OutputPath), QSize(320, 240));
        const auto pngFrames
            = ReadBack(OutputFormat::PngSequence, QString::fromStdString(png.OutputPath), QSize(320, 240));
        QCOMPARE(gifFrames.size(), pngFrames.size());
        double sum = 0;
        for (std::size_t i = 0; i < gifFrames.size(); ++i)
            sum += Psnr(gifFrames[i], pngFrames[i]);
        const double mean = sum / static_cast<double>(gifFrames.size());
        qInfo("GIF against PNG frames: %.2f dB", mean);
        QVERIFY2(mean >= GifPsnrFloor, qPrintable(QString::number(mean)));
    }

    void pngSequenceIsNumberedFromOne()
    {
        ExportFixture f;
        const ExportRequest job = f.Job(OutputFormat::PngSequence, "seq");
        QVERIFY(!RunExport(job, {}).Problem);
        const QStringList names = QDir(QString::fromStdString(job.OutputPath)).entryList(QDir::Files, QDir::Name);
        QCOMPARE(names.size(), 30);
        QCOMPARE(names.front(), QString("frame-00001.png"));
        QCOMPARE(names.back(), QString("frame-00030.png"));
    }

    // A second export into the same folder leaves exactly its own frames.
    void pngSequenceReplacesAnEarlierOne()
    {
        ExportFixture f;
        ExportRequest job = f.Job(OutputFormat::PngSequence, "seq");
        QVERIFY(!RunExport(job, {}).Problem);
        QFile other(QDir(QString::fromStdString(job.OutputPath)).filePath("notes.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        job = f.Job(OutputFormat::PngSequence, "seq", 30, "0,0,10\n-150,0,10\n");
        QVERIFY(!RunExport(job, {}).Problem);
        const QDir folder(QString::fromStdString(job.OutputPath));
        QCOMPARE(folder.entryList({"frame-*.png"}, QDir::Files).size(), 8); // 220 ms
        QVERIFY(folder.exists("notes.txt"));
    }

    void mp4IsH264Yuv420pWithTheIndexFirst()
    {
        ExportFixture f;
        const ExportRequest job = f.Job(OutputFormat::Mp4, "pan.mp4");
        QVERIFY(!RunExport(job, {}).Problem);
        const QString path = QString::fromStdString(job.OutputPath);
        const QString probe = QString::fromUtf8(RunTool("ffprobe",
            {"-v", "error", "-select_streams", "v:0", "-show_entries",
                "stream=codec_name,pix_fmt,width,height,r_frame_rate", "-of", "default=nw=1", path}));
        QVERIFY2(probe.contains("codec_name=h264"), qPrintable(probe));
        QVERIFY(probe.contains("pix_fmt=yuv420p"));
        QVERIFY(probe.contains("width=320") && probe.contains("height=240"));
        QVERIFY(probe.contains("r_frame_rate=30/1"));
        const QStringList boxes = TopLevelBoxes(path);
        QVERIFY2(boxes.contains("moov") && boxes.contains("mdat"), qPrintable(boxes.join(',')));
        QVERIFY2(boxes.indexOf("moov") < boxes.indexOf("mdat"), qPrintable(boxes.join(',')));
    }

    // Frames between the nodes sample the motion at their own times.
    void middleFrameIsAtItsTime()
    {
        ExportFixture f;
        const ExportRequest job = f.Job(OutputFormat::PngSequence, "seq");
        QVERIFY(!RunExport(job, {}).Problem);
        const Timeline timeline
            = Timeline::Play({job.NodeLines, StepMode::Normal, PanFrame {double(job.Frame.width()), double(job.Frame.height())}});
        const View place = timeline.PlaceOfFrame(13, 30);
        QVERIFY(place.X != std::floor(place.X / 15) * 15); // between whole pixels
        const QImage frame(QDir(QString::fromStdString(job.OutputPath)).filePath("frame-00014.png"));
        QCOMPARE(MeanDifference(frame,
                     ExportFixture::Expected(job, static_cast<float>(place.X), static_cast<float>(place.Y))),
            0.0);
    }

    // A small picture dropped inside the frame leaves the frame uncovered on
    // every side: there the title picture shows, pixel for pixel, and inside
    // the holder the picture; the whole frame is the live frame's drawing.
    void titleShowsWhereTheHolderLeavesTheFrame()
    {
        ExportFixture f;
        const QImage small = TestPicture().copy(0, 0, 150, 100);
        const QString smallPath = f.Dir.filePath("small.png");
        QVERIFY(small.save(smallPath));
        // Frame 320 x 240; the holder 150 x 100 at 100, 60 moves to 80, 40.
        ExportRequest job = ExportFixture::RequestFor(smallPath.toStdString(), "1500,900,10\r\n1200,600,10\r\n", 0);
        job.Format = OutputFormat::PngSequence;
        job.OutputPath = f.Dir.filePath("uncovered").toStdString();
        QCOMPARE(ExportScene(job).HolderWidth, 150.0f * 15);
        QCOMPARE(ExportScene(job).HolderHeight, 100.0f * 15);
        const ExportOutcome outcome = RunExport(job, {});
        QVERIFY2(!outcome.Problem, outcome.Problem ? EnglishText(*outcome.Problem).c_str() : "");
        const std::vector<QImage> read
            = ReadBack(OutputFormat::PngSequence, QString::fromStdString(job.OutputPath), QSize(320, 240));
        QVERIFY(read.size() >= 2);

        const QImage title = TitleImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(title.size(), QSize(576, 432)); // it covers the whole frame
        const struct {
            const QImage& Read;
            int Left, Top;
        } ends[] = {{read.front(), 100, 60}, {read.back(), 80, 40}};
        for (const auto& end : ends) {
            QCOMPARE(
                MeanDifference(end.Read,
                    ExportFixture::Expected(job, static_cast<float>(end.Left * 15), static_cast<float>(end.Top * 15))),
                0.0);
            const QRect holder(end.Left, end.Top, small.width(), small.height());
            int titlePixels = 0;
            int titleWrong = 0;
            int pictureWrong = 0;
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 320; ++x) {
                    const QRgb shown = end.Read.pixel(x, y) & 0xFFFFFFu;
                    if (holder.contains(x, y)) {
                        pictureWrong += shown != (small.pixel(x - end.Left, y - end.Top) & 0xFFFFFFu);
                    } else {
                        ++titlePixels;
                        titleWrong += shown != (title.pixel(x, y) & 0xFFFFFFu);
                    }
                }
            QCOMPARE(titlePixels, 320 * 240 - 150 * 100);
            QCOMPARE(titleWrong, 0);
            QCOMPARE(pictureWrong, 0);
        }
        // The title is not the frame's plain blue, so a frame without it differs.
        QVERIFY(title.pixel(0, 0) != qRgb(0, 0, 255) && title.pixel(319, 239) != qRgb(0, 0, 255));
    }

    // The exported frames hold still for the pause, eased or not: the 15 or
    // 16 frames whose moments fall within a pause of 500 ms at 30 fps show
    // one unchanged picture (14 or 15 unchanged steps from frame to frame),
    // where the pan without it changes the picture at every frame.
    void videoHoldsForThePause_data()
    {
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<Easing>("easing");
        QTest::addColumn<int>("longestStill"); // frame intervals without change
        QTest::newRow("no pause") << "0,0,10\r\n-300,-150,10\r\n-600,0,10\r\n" << Easing::Off << 0;
        QTest::newRow("a pause") << "0,0,10\r\n-300,-150,10,1,500\r\n-600,0,10\r\n" << Easing::Off << 14;
        QTest::newRow("a pause, eased") << "0,0,10\r\n-300,-150,10,,500\r\n-600,0,10\r\n" << Easing::Nodes << 14;
    }
    void videoHoldsForThePause()
    {
        QFETCH(QString, nodes);
        QFETCH(Easing, easing);
        QFETCH(int, longestStill);
        ExportFixture f;
        ExportRequest request = f.Job(OutputFormat::PngSequence, "frames/", 30, nodes.toStdString());
        request.Ease = easing;
        const ExportOutcome outcome = RunExport(request, {});
        QVERIFY(!outcome.Problem);
        const QDir folder(f.Dir.filePath("frames"));
        int still = 0;
        int longest = 0;
        QImage before = QImage(folder.filePath("frame-00001.png"));
        for (std::int64_t i = 2; i <= outcome.Frames; ++i) {
            const QImage now(folder.filePath(QString("frame-%1.png").arg(i, 5, 10, QChar('0'))));
            QVERIFY(!now.isNull());
            still = now == before ? still + 1 : 0;
            longest = std::max(longest, still);
            before = now;
        }
        // Eased, the frames just before and after the hold move by less than
        // a pixel and may draw the same picture.
        const int slack = easing == Easing::Off ? 1 : 4;
        QVERIFY2(longest >= longestStill && longest <= longestStill + slack,
            qPrintable(QString("%1 unchanged steps").arg(longest)));
    }
};

QTEST_GUILESS_MAIN(ExportFormatsTest)
#include "test_export_formats.moc"
