// An MP4's quality and music: the request's checks of both, the music's
// stream read back with ffprobe and ffmpeg (its codec, its length against
// the video's, its fade when cut, a copy of AAC), and a music file that
// cannot be read, refused before any frame with nothing left behind.
#include "ExportFixture.h"
#include "export/ExportTexts.h"
#include "export/Exporter.h"
#include "encode/VideoCodec.h"
#include "encode/VideoQuality.h"
#include "../form/PeakMemory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include <sys/stat.h>

using namespace lumivex;
using namespace lumivex::testing;

Q_DECLARE_METATYPE(OutputFormat)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(ExportProblem::Kind)
Q_DECLARE_METATYPE(VideoCodec)

namespace {

constexpr double Amplitude = 0.5;

// A 16-bit PCM WAV of a 440 Hz sine, written here rather than kept.
bool WriteSineWav(const QString& path, double seconds, int rate, int channels)
{
    const auto samples = static_cast<quint32>(std::lround(seconds * rate));
    const quint32 dataBytes = samples * static_cast<quint32>(channels) * 2;
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) {
        for (int i = 0; i < 4; ++i)
            wav.append(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const auto u16 = [&wav](quint32 v) {
        wav.append(static_cast<char>(v & 0xff));
        wav.append(static_cast<char>((v >> 8) & 0xff));
    };
    wav.append("RIFF");
    u32(36 + dataBytes);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(static_cast<quint32>(channels));
    u32(static_cast<quint32>(rate));
    u32(static_cast<quint32>(rate * channels * 2));
    u16(static_cast<quint32>(channels * 2));
    u16(16);
    wav.append("data");
    u32(dataBytes);
    for (quint32 i = 0; i < samples; ++i) {
        const auto value = static_cast<qint16>(std::lround(Amplitude * 32767 * std::sin(2 * M_PI * 440 * i / rate)));
        for (int c = 0; c < channels; ++c)
            u16(static_cast<quint16>(value));
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}

// "key=value" of ffprobe's output for the first audio stream.
double AudioEntry(const QString& path, const QString& key)
{
    const QString probe = QString::fromUtf8(RunTool("ffprobe",
        {"-v", "error", "-select_streams", "a:0", "-show_entries", "stream=" + key, "-of", "default=nw=1:nk=1", path}));
    bool ok = false;
    const double value = probe.trimmed().toDouble(&ok);
    return ok ? value : -1;
}

QString AudioCodec(const QString& path)
{
    return QString::fromUtf8(RunTool("ffprobe",
                                 {"-v", "error", "-select_streams", "a:0", "-show_entries", "stream=codec_name", "-of",
                                     "default=nw=1:nk=1", path}))
        .trimmed();
}

// The decoded music's first channel.
std::vector<float> DecodeAudio(const QString& path, int rate, int channels)
{
    const QByteArray raw = RunTool(
        "ffmpeg", {"-v", "error", "-i", path, "-map", "0:a", "-f", "f32le", "-ar", QString::number(rate), "-"});
    std::vector<float> all(static_cast<std::size_t>(raw.size()) / sizeof(float));
    std::memcpy(all.data(), raw.constData(), all.size() * sizeof(float));
    std::vector<float> first;
    for (std::size_t i = 0; i < all.size(); i += static_cast<std::size_t>(channels))
        first.push_back(all[i]);
    return first;
}

double Rms(const std::vector<float>& samples, int rate, double from, double to)
{
    const auto first = static_cast<std::size_t>(std::max(0.0, from) * rate);
    const auto last = std::min(samples.size(), static_cast<std::size_t>(to * rate));
    double sum = 0;
    for (std::size_t i = first; i < last; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return last > first ? std::sqrt(sum / static_cast<double>(last - first)) : 0;
}

// The MD5 of the audio stream's packets: equal when copied unchanged.
QByteArray AudioPacketsHash(const QString& path)
{
    return RunTool("ffmpeg", {"-v", "error", "-i", path, "-map", "0:a", "-c", "copy", "-f", "md5", "-"});
}

// 150 pixels at speed 10: about 3.3 seconds, longer than the fade.
constexpr const char* LongerPan = "0,0,10\r\n-2250,0,10\r\n";

// One AAC frame at 44.1 kHz: the music's end may lie this much either way.
constexpr double AacFrameSeconds = 1024.0 / 44100;

} // namespace

class Mp4QualityMusicTest : public QObject {
    Q_OBJECT
private slots:
    // Quality and music belong to an MP4; a CRF from 0 to 51.
    void validate_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<std::optional<int>>("crf");
        QTest::addColumn<bool>("music");
        QTest::addColumn<std::optional<ExportProblem::Kind>>("problem");
        using K = ExportProblem::Kind;
        const std::optional<K> none;
        QTest::newRow("mp4, default quality") << OutputFormat::Mp4 << std::optional<int>() << false << none;
        QTest::newRow("mp4, crf 0") << OutputFormat::Mp4 << std::optional<int>(0) << false << none;
        QTest::newRow("mp4, crf 51") << OutputFormat::Mp4 << std::optional<int>(51) << false << none;
        QTest::newRow("mp4, crf 52") << OutputFormat::Mp4 << std::optional<int>(52) << false
                                     << std::optional<K>(K::OptionOutOfRange);
        QTest::newRow("mp4, crf -1") << OutputFormat::Mp4 << std::optional<int>(-1) << false
                                     << std::optional<K>(K::OptionOutOfRange);
        QTest::newRow("gif with a crf") << OutputFormat::Gif << std::optional<int>(18) << false
                                        << std::optional<K>(K::CrfNotForFormat);
        QTest::newRow("png frames with a crf")
            << OutputFormat::PngSequence << std::optional<int>(18) << false << std::optional<K>(K::CrfNotForFormat);
        QTest::newRow("mp4 with music") << OutputFormat::Mp4 << std::optional<int>() << true << none;
        QTest::newRow("gif with music") << OutputFormat::Gif << std::optional<int>() << true
                                        << std::optional<K>(K::AudioNotForFormat);
    }
    void validate()
    {
        QFETCH(OutputFormat, format);
        QFETCH(std::optional<int>, crf);
        QFETCH(bool, music);
        QFETCH(std::optional<ExportProblem::Kind>, problem);
        ExportFixture f;
        ExportRequest job = f.Job(format, format == OutputFormat::PngSequence ? "frames" : "out");
        job.Crf = crf;
        if (music) {
            QVERIFY(WriteSineWav(f.Dir.filePath("music.wav"), 0.5, 44100, 1));
            job.AudioPath = f.Dir.filePath("music.wav").toStdString();
        }
        const auto found = job.Validate();
        QCOMPARE(found.has_value(), problem.has_value());
        if (found)
            QCOMPARE(found->What, *problem);
    }

    // The CRF reaches x264, which writes its settings into the stream; a
    // lower one gives the larger file.
    void crfReachesTheEncoder()
    {
        ExportFixture f;
        qint64 sizes[2] = {};
        const int crfs[2] = {MinCrf + 10, MaxCrf};
        for (int i = 0; i < 2; ++i) {
            ExportRequest job = f.Job(OutputFormat::Mp4, QString("crf%1.mp4").arg(crfs[i]));
            job.Crf = crfs[i];
            QVERIFY(!RunExport(job, {}).Problem);
            QFile file(QString::fromStdString(job.OutputPath));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QVERIFY2(bytes.contains(QString(" crf=%1.0 ").arg(crfs[i]).toLatin1()), "x264's settings name the CRF");
            sizes[i] = bytes.size();
        }
        QVERIFY(sizes[0] > 2 * sizes[1]);
        // Without one, today's quality.
        ExportRequest job = f.Job(OutputFormat::Mp4, "default.mp4");
        QVERIFY(!RunExport(job, {}).Problem);
        QFile file(QString::fromStdString(job.OutputPath));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains(QString(" crf=%1.0 ").arg(DefaultCrf).toLatin1()));
    }

    // Each codec's quality reaches its encoder at both ends of the scale and
    // between them: a lower CRF gives a larger file (SVT-AV1's CRF 0 once
    // gave the very file of 28); FFV1 is lossless whatever is asked.
    void eachCodecsQualityOrdersItsFiles_data()
    {
        QTest::addColumn<VideoCodec>("codec");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("lossless");
        for (const VideoCodec codec : AllVideoCodecs())
            QTest::newRow(NameOf(codec).c_str())
                << codec << QString("a.%1").arg(codec == VideoCodec::ProRes ? "mov" : "mkv") << (codec == VideoCodec::Ffv1);
    }
    void eachCodecsQualityOrdersItsFiles()
    {
        QFETCH(VideoCodec, codec);
        QFETCH(QString, name);
        QFETCH(bool, lossless);
        ExportFixture f;
        std::vector<qint64> sizes;
        for (const int crf : {MinCrf, DefaultCrf + 5, MaxCrf}) {
            ExportRequest job = f.Job(*FormatOfPath(name.toStdString()), QString("%1-%2").arg(crf).arg(name));
            job.Codec = codec;
            job.Crf = crf;
            const ExportOutcome outcome = RunExport(job, {});
            QVERIFY2(!outcome.Problem, outcome.Problem ? EnglishText(*outcome.Problem).c_str() : "");
            sizes.push_back(QFileInfo(QString::fromStdString(job.OutputPath)).size());
        }
        if (lossless) {
            QCOMPARE(sizes[0], sizes[2]);
            return;
        }
        QVERIFY2(sizes[0] > sizes[1] && sizes[1] >= sizes[2],
            qPrintable(QString("%1 > %2 >= %3").arg(sizes[0]).arg(sizes[1]).arg(sizes[2])));
        QVERIFY(sizes[0] > sizes[2]);
    }

    // Music shorter than the video is kept whole and not faded; longer music
    // ends with the video, faded out over its last second.
    void musicLength_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::newRow("shorter, mono 44.1 kHz") << 1.5 << 44100 << 1;
        QTest::newRow("longer, mono 44.1 kHz") << 6.0 << 44100 << 1;
        QTest::newRow("longer, stereo 48 kHz") << 6.0 << 48000 << 2;
        QTest::newRow("shorter, stereo 22.05 kHz") << 0.8 << 22050 << 2;
    }
    void musicLength()
    {
        QFETCH(double, seconds);
        QFETCH(int, rate);
        QFETCH(int, channels);
        ExportFixture f;
        const QString music = f.Dir.filePath("music.wav");
        QVERIFY(WriteSineWav(music, seconds, rate, channels));
        ExportRequest job = f.Job(OutputFormat::Mp4, "pan.mp4", 30, LongerPan);
        job.AudioPath = music.toStdString();
        const ExportOutcome outcome = RunExport(job, {});
        QVERIFY2(!outcome.Problem, outcome.Problem ? outcome.Problem->Detail.c_str() : "");
        const double video = outcome.Fps.Seconds(outcome.Frames);
        QVERIFY(video > 3);

        const QString path = QString::fromStdString(job.OutputPath);
        QCOMPARE(AudioCodec(path), QString("aac"));
        QCOMPARE(AudioEntry(path, "channels"), static_cast<double>(channels));
        const double length = AudioEntry(path, "duration");
        const bool longer = seconds > video;
        qInfo("video %.3f s, music %.3f s, its stream %.3f s", video, seconds, length);
        QVERIFY2(length <= video + 1e-6, "never longer than the video");
        QVERIFY(std::abs(length - (longer ? video : seconds)) <= AacFrameSeconds);

        const std::vector<float> sound = DecodeAudio(path, rate, channels);
        const double steady = Rms(sound, rate, 0.2, 1.0);
        QVERIFY(std::abs(steady - Amplitude / std::sqrt(2.0)) < 0.03);
        const double end = std::min(length, seconds);
        // An abrupt end rings in AAC: the last tenth of a second is left out,
        // except for the faded end, which must be near silence.
        const double nearEnd = Rms(sound, rate, end - 0.15, end - 0.1);
        const double last = Rms(sound, rate, end - 0.05, end);
        const double halfway = Rms(sound, rate, end - AudioFadeSeconds / 2 - 0.05, end - AudioFadeSeconds / 2 + 0.05);
        const double beforeFade = Rms(sound, rate, end - AudioFadeSeconds - 0.3, end - AudioFadeSeconds - 0.1);
        qInfo("RMS steady %.4f, before the fade %.4f, halfway %.4f, 0.15 to 0.1 s before the end %.4f, last 50 ms %.4f",
            steady, beforeFade, halfway, nearEnd, last);
        QVERIFY(std::abs(beforeFade / steady - 1) < 0.05);
        if (longer) {
            QVERIFY(std::abs(halfway / steady - 0.5) < 0.05);
            QVERIFY(nearEnd / steady < 0.2);
            QVERIFY(last / steady < 0.05);
        } else {
            QVERIFY(std::abs(halfway / steady - 1) < 0.05);
            QVERIFY(std::abs(nearEnd / steady - 1) < 0.05);
        }
    }

    // AAC no longer than the video goes in as it is.
    void aacIsCopied()
    {
        ExportFixture f;
        const QString wav = f.Dir.filePath("music.wav");
        const QString aac = f.Dir.filePath("music.m4a");
        QVERIFY(WriteSineWav(wav, 1.0, 48000, 2));
        RunTool("ffmpeg", {"-v", "error", "-i", wav, "-c:a", "aac", "-b:a", "128k", aac});
        QVERIFY(QFile::exists(aac));
        ExportRequest job = f.Job(OutputFormat::Mp4, "pan.mp4", 30, LongerPan);
        job.AudioPath = aac.toStdString();
        QVERIFY(!RunExport(job, {}).Problem);
        const QString path = QString::fromStdString(job.OutputPath);
        QCOMPARE(AudioCodec(path), QString("aac"));
        const QByteArray copied = AudioPacketsHash(path);
        QVERIFY(!copied.isEmpty());
        QCOMPARE(copied, AudioPacketsHash(aac));
    }

    // Refused by the request's check, before the picture is decoded or a
    // frame drawn, with FFmpeg's reason; nothing is written.
    void unreadableMusicIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("pipe"); // the name is a pipe without a writer
        QTest::newRow("text") << "notes.mp3" << QByteArray("not a sound at all, only words\n") << "Invalid data"
                              << false;
        QTest::newRow("missing") << "absent.wav" << QByteArray() << "No such file" << false;
        QTest::newRow("a picture") << "picture.png" << QByteArray() << "no sound" << false;
        // Opening it would wait for a writer for ever.
        QTest::newRow("a pipe") << "pipe.mp3" << QByteArray() << "not a regular file" << true;
    }
    void unreadableMusicIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QFETCH(bool, pipe);
        ExportFixture f;
        if (pipe)
            QCOMPARE(::mkfifo(QFile::encodeName(f.Dir.filePath(name)).constData(), 0600), 0);
        if (!content.isEmpty()) {
            QFile file(f.Dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        }
        const QStringList before = QDir(f.Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        ExportRequest job = f.Job(OutputFormat::Mp4, "pan.mp4");
        job.AudioPath = f.Dir.filePath(name).toStdString();
        int progressCalls = 0;
        const ExportOutcome outcome = RunExport(job, [&](std::int64_t, std::int64_t) {
            ++progressCalls;
            return true;
        });
        QVERIFY(outcome.Problem);
        QCOMPARE(outcome.Problem->What, ExportProblem::Kind::AudioUnreadable);
        QVERIFY2(QString::fromStdString(outcome.Problem->Detail).contains(reason), outcome.Problem->Detail.c_str());
        QCOMPARE(progressCalls, 0);
        QCOMPARE(QDir(f.Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }

    // Music damaged in its middle (a third of the file overwritten) does not
    // fail the export once frames are drawn: the damaged part is left out,
    // and the sound goes on where it can, or ends there.
    void damagedMusicDoesNotFailLate_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("name");
        QTest::newRow("AAC in MP4") << "aac" << "long.m4a";
        QTest::newRow("MP3") << "libmp3lame" << "long.mp3";
    }
    void damagedMusicDoesNotFailLate()
    {
        QFETCH(QString, codec);
        QFETCH(QString, name);
        ExportFixture f;
        const QString wav = f.Dir.filePath("music.wav");
        const QString music = f.Dir.filePath(name);
        QVERIFY(WriteSineWav(wav, 6.0, 44100, 2));
        RunTool("ffmpeg", {"-v", "error", "-i", wav, "-c:a", codec, music});
        QFile file(music);
        if (!file.exists())
            QSKIP("this FFmpeg cannot write the music");
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 size = file.size();
        QByteArray noise(static_cast<qsizetype>(size / 3), '\0');
        quint32 state = 12345;
        for (char& byte : noise) {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<char>(state >> 24);
        }
        QVERIFY(file.seek(size / 3) && file.write(noise) == noise.size());
        file.close();

        ExportRequest job = f.Job(OutputFormat::Mp4, "pan.mp4", 30, LongerPan);
        job.AudioPath = music.toStdString();
        const ExportOutcome outcome = RunExport(job, {});
        QVERIFY2(!outcome.Problem, outcome.Problem ? EnglishText(*outcome.Problem).c_str() : "");
        QCOMPARE(AudioCodec(f.Dir.filePath("pan.mp4")), QString("aac"));
    }

    // Music at a very low rate gives thousands of samples at the encoder's
    // rate for each of its own; it is resampled in small pieces, so that it
    // takes no more memory than music at a common rate.
    void lowRateMusicStaysSmall()
    {
        ExportFixture f;
        const QString common = f.Dir.filePath("common.wav");
        const QString low = f.Dir.filePath("low.wav");
        QVERIFY(WriteSineWav(common, 6.0, 44100, 2));
        QVERIFY(WriteSineWav(low, 8192, 1, 2)); // 1 Hz: 8192 samples, 2.3 hours
        const auto peakOf = [&](const QString& music) {
            ExportRequest job = f.Job(OutputFormat::Mp4, "pan.mp4", 30, LongerPan);
            job.AudioPath = music.toStdString();
            evidence::ResetPeakMemory();
            const std::int64_t before = evidence::PeakMemory();
            const ExportOutcome outcome = RunExport(job, {});
            const std::int64_t grew = evidence::PeakMemory() - before;
            return outcome.Problem ? std::int64_t {-1} : grew;
        };
        const std::int64_t commonGrew = peakOf(common);
        const std::int64_t lowGrew = peakOf(low);
        qInfo("peak memory grew by %lld KiB with 44.1 kHz music, by %lld KiB with 1 Hz music",
            static_cast<long long>(commonGrew >> 10), static_cast<long long>(lowGrew >> 10));
        QVERIFY(commonGrew >= 0 && lowGrew >= 0);
        if (!evidence::PeakMemoryResettable())
            QSKIP("the peak memory mark cannot be reset here");
        QVERIFY(lowGrew < commonGrew + (32 << 20));
        // The music is there, as long as the video.
        QCOMPARE(AudioCodec(f.Dir.filePath("pan.mp4")), QString("aac"));
    }

    // Cancelled with music on the way: no file, no temporary file.
    void cancelLeavesNothing()
    {
        ExportFixture f;
        QVERIFY(WriteSineWav(f.Dir.filePath("music.wav"), 6.0, 44100, 2));
        const QStringList before = QDir(f.Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        ExportRequest job = f.Job(OutputFormat::Mp4, "pan.mp4", 30, LongerPan);
        job.AudioPath = f.Dir.filePath("music.wav").toStdString();
        const ExportOutcome outcome = RunExport(job, [](std::int64_t done, std::int64_t) { return done < 40; });
        QVERIFY(outcome.Problem);
        QCOMPARE(outcome.Problem->What, ExportProblem::Kind::Cancelled);
        QCOMPARE(QDir(f.Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }
};

QTEST_GUILESS_MAIN(Mp4QualityMusicTest)
#include "test_export_quality_music.moc"
