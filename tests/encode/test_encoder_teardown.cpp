// An encoder that opened and then was not used to its end is closed, and the
// closing ends: after a muxer that refuses the stream, and before a first
// frame. What the libraries print of their own stays off standard error, and
// nothing is left beside the output. A close that never ended shows as this
// test running into its time limit.
#include "encode/AvEncoder.h"
#include "encode/ExportProblem.h"
#include "encode/VideoCodec.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

using namespace lumivex;

Q_DECLARE_METATYPE(lumivex::VideoCodec)

namespace {

EncoderSettings SettingsOf(const char* muxer, VideoCodec codec, QSize size)
{
    EncoderSettings s;
    s.Muxer = muxer;
    s.Encoder = EncoderOf(codec);
    s.PixelFormat = AV_PIX_FMT_YUV420P;
    s.Size = size;
    const EncoderPlan plan = PlanEncoder(size, codec, 8, 2);
    s.Configure = [codec, plan](AVCodecContext& c) { ConfigureEncoder(c, codec, 23, plan); };
    s.NeedsFrameToClose = NeedsFrameToClose(codec);
    return s;
}

// Standard error goes to a file while it lives; Text() is what reached it.
class CapturedStandardError {
public:
    explicit CapturedStandardError(const QString& path)
        : path_(path)
    {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int file = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
    }
    ~CapturedStandardError() { Restore(); }
    QByteArray Text()
    {
        Restore();
        QFile file(path_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(not captured)");
    }

private:
    void Restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    QString path_;
    int saved_ = -1;
};

// The files in the folder but the captured standard error.
QStringList LeftIn(const QTemporaryDir& dir)
{
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    left.removeAll("stderr.txt");
    return left;
}

} // namespace

class EncoderTeardown : public QObject {
    Q_OBJECT

private slots:
    // The muxer refuses the stream only after the encoder is open (as the
    // QuickTime muxer refuses AV1 and VP9): the failure is told with the
    // muxer's reason, and the open encoder is closed.
    void closesAfterTheMuxerRefuses_data()
    {
        QTest::addColumn<VideoCodec>("codec");
        QTest::addColumn<QString>("reason");
        QTest::newRow("AV1 in QuickTime") << VideoCodec::Av1 << "av1 only supported in MP4";
        QTest::newRow("VP9 in QuickTime") << VideoCodec::Vp9 << "vp9 only supported in MP4";
    }
    void closesAfterTheMuxerRefuses()
    {
        QFETCH(VideoCodec, codec);
        QFETCH(QString, reason);
        QVERIFY(!ContainerTakes(OutputFormat::Mov, codec));
        QTemporaryDir dir;
        CapturedStandardError captured(dir.filePath("stderr.txt"));
        std::optional<ExportProblem> problem;
        try {
            AvEncoder encoder(dir.filePath("clip.mov").toStdString(), SettingsOf("mov", codec, QSize(320, 240)));
        } catch (const Failure& failure) {
            problem = ProblemOf(failure, {dir.filePath("clip.mov").toStdString(), {}, false});
        }
        const QByteArray printed = captured.Text();
        QVERIFY(problem);
        QCOMPARE(problem->What, ExportProblem::Kind::WriteFailed);
        QVERIFY2(QString::fromStdString(problem->Detail).contains(reason), problem->Detail.c_str());
        QVERIFY2(printed.isEmpty(), printed.constData());
        QVERIFY2(LeftIn(dir).isEmpty(), qPrintable(LeftIn(dir).join(' ')));
    }

    // An encoder dropped before its first frame (a failure elsewhere, a
    // cancel at once), and one dropped after some frames without their end:
    // both close, say nothing on standard error and leave nothing.
    void closesAnEncoderLeftUnfinished_data()
    {
        QTest::addColumn<VideoCodec>("codec");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("frames");
        for (const VideoCodec codec : AllVideoCodecs()) {
            const QByteArray name = QByteArray::fromStdString(NameOf(codec));
            QTest::newRow(name + ", no frame") << codec << QSize(320, 240) << 0;
            QTest::newRow(name + ", three frames") << codec << QSize(320, 240) << 3;
        }
        QTest::newRow("av1 at 1920x1080, no frame") << VideoCodec::Av1 << QSize(1920, 1080) << 0;
    }
    void closesAnEncoderLeftUnfinished()
    {
        QFETCH(VideoCodec, codec);
        QFETCH(QSize, size);
        QFETCH(int, frames);
        QTemporaryDir dir;
        CapturedStandardError captured(dir.filePath("stderr.txt"));
        {
            EncoderSettings settings = SettingsOf("matroska", codec, size);
            if (codec == VideoCodec::ProRes)
                settings.PixelFormat = AV_PIX_FMT_YUV422P10LE;
            if (codec == VideoCodec::Ffv1)
                settings.PixelFormat = AV_PIX_FMT_YUV444P;
            AvEncoder encoder(dir.filePath("clip.mkv").toStdString(), settings);
            for (int i = 0; i < frames; ++i) {
                AVFrame& frame = encoder.NextFrame();
                for (int plane = 0; plane < 3; ++plane)
                    std::memset(frame.data[plane], 16 * (i + plane), static_cast<std::size_t>(frame.linesize[plane]));
                encoder.SendFrame();
            }
            QCOMPARE(LeftIn(dir).size(), 1); // its .part file
        }
        const QByteArray printed = captured.Text();
        QVERIFY2(printed.isEmpty(), printed.constData());
        QVERIFY2(LeftIn(dir).isEmpty(), qPrintable(LeftIn(dir).join(' ')));
    }
};

QTEST_GUILESS_MAIN(EncoderTeardown)
#include "test_encoder_teardown.moc"
