// Every kind of encoded video, read back by ffprobe: the codec, its pixel
// format and profile, the colour tags, the exact frame rate and the music's
// sound; and the requests that cannot be written, refused before any frame.

#include "ExportFixture.h"

#include "encode/VideoCodec.h"
#include "export/ExportTexts.h"
#include "export/Exporter.h"
#include "path/FrameRate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>
#include <optional>

using namespace lumivex;
using namespace lumivex::testing;

// Registers these types with Qt's meta-type system so that QTest data columns can carry them from
// addColumn to QFETCH.
Q_DECLARE_METATYPE(lumivex::OutputFormat)
Q_DECLARE_METATYPE(std::optional<lumivex::VideoCodec>)
Q_DECLARE_METATYPE(std::optional<lumivex::ExportProblem::Kind>)

namespace {

// Two seconds of sound: enough for every encoder's first packets.
bool WriteTone(const QString& path)
{
    // A 440 Hz sine, two seconds long, is generated through ffmpeg's lavfi input. Success is
    // judged only by whether the file exists afterwards, not by the tool's output. The -y flag
    // overwrites, so every export pass can rewrite the same tone.wav.
    RunTool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-y", path});
    return QFile::exists(path);
}

// The streams ffprobe finds, video first.
QJsonArray Streams(const QString& path)
{
    // Only the listed stream entries are requested, so every field the tests read has to appear in
    // this list.
    const QByteArray json = RunTool("ffprobe",
        {"-v", "error", "-show_entries",
            "stream=codec_type,codec_name,codec_tag_string,profile,pix_fmt,color_range,color_space,color_transfer,"
            "color_primaries,r_frame_rate,avg_frame_rate,width,height",
            "-of", "json", path});
    // If ffprobe prints nothing or invalid JSON, Qt gives an empty array here. The caller's stream
    // count then fails instead of the test crashing.
    return QJsonDocument::fromJson(json).object().value("streams").toArray();
}

} // namespace

// Each data slot's rows feed the test slot of the same name. Every test builds its own
// ExportFixture, so no state carries over between rows.
class VideoCodecs : public QObject {
    Q_OBJECT

private slots:
    // Each row is one output file: its extension picks the container, and the expected columns are
    // what ffprobe must read back.
    void writesEachKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<VideoCodec>>("codec");
        QTest::addColumn<int>("depth");
        // The frame rate is stored as numerator x denominator, so QSize(30000, 1001) is 29.97 fps
        // and QSize(30, 1) is 30 fps.
        QTest::addColumn<QSize>("fps"); // frames x seconds
        QTest::addColumn<bool>("music");
        QTest::addColumn<QString>("codecName");
        QTest::addColumn<QString>("tag"); // empty: not checked
        QTest::addColumn<QString>("profile"); // empty: not checked
        QTest::addColumn<QString>("pixels");
        QTest::addColumn<QString>("sound"); // empty: no music
        // An empty codec leaves the choice to the container's default. Rows that use it check
        // which codec the default turns out to be, for example h264 tagged avc1 in .mp4.
        const std::optional<VideoCodec> own;
        QTest::newRow("mp4, H.264 by default") << "a.mp4" << own << 8 << QSize(30, 1) << true << "h264"
                                               << "avc1"
                                               << "High"
                                               << "yuv420p"
                                               << "aac";
        QTest::newRow("mp4, HEVC Main 10 tagged hvc1 at 29.97")
            << "b.mp4" << std::optional(VideoCodec::Hevc) << 10 << QSize(30000, 1001) << false << "hevc"
            << "hvc1"
            << "Main 10"
            << "yuv420p10le"
            << "";
        QTest::newRow("mp4, AV1 at 23.976")
            << "c.mp4" << std::optional(VideoCodec::Av1) << 8 << QSize(24000, 1001) << false << "av1"
            << "av01"
            << ""
            << "yuv420p"
            << "";
        // FFV1 is expected to read back as yuv444p, full chroma, even though the request asks only
        // for 8 bits.
        QTest::newRow("mkv, FFV1 with FLAC")
            << "d.mkv" << std::optional(VideoCodec::Ffv1) << 8 << QSize(25, 1) << true << "ffv1"
            << ""
            << ""
            << "yuv444p"
            << "flac";
        QTest::newRow("mkv, HEVC") << "e.mkv" << std::optional(VideoCodec::Hevc) << 8 << QSize(24, 1) << false << "hevc"
                                   << ""
                                   << "Main"
                                   << "yuv420p"
                                   << "";
        QTest::newRow("webm, VP9 by default with Opus") << "f.webm" << own << 8 << QSize(60000, 1001) << true << "vp9"
                                                        << ""
                                                        << "Profile 0"
                                                        << "yuv420p"
                                                        << "opus";
        QTest::newRow("webm, VP9 profile 2")
            << "g.webm" << std::optional(VideoCodec::Vp9) << 10 << QSize(50, 1) << false << "vp9"
            << ""
            << "Profile 2"
            << "yuv420p10le"
            << "";
        QTest::newRow("webm, AV1 10-bit")
            << "h.webm" << std::optional(VideoCodec::Av1) << 10 << QSize(30, 1) << false << "av1"
            << ""
            << ""
            << "yuv420p10le"
            << "";
        // The default ProRes is asked for at depth 8, yet the file must carry yuv422p10le: the
        // depth setting does not lower ProRes's pixel format.
        QTest::newRow("mov, ProRes 422 HQ by default with PCM")
            << "i.mov" << own << 8 << QSize(24000, 1001) << true << "prores"
            << "apch"
            << "HQ"
            << "yuv422p10le"
            << "pcm_s16le";
        QTest::newRow("mov, HEVC tagged hvc1")
            << "j.mov" << std::optional(VideoCodec::Hevc) << 8 << QSize(30, 1) << false << "hevc"
            << "hvc1"
            << "Main"
            << "yuv420p"
            << "";
    }
    // Every row is exported twice: once at the frame's own size and once at 1280 x 960. Each file
    // is then probed for its codec, tags, rate, colour, sound and frame count.
    void writesEachKind()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<VideoCodec>, codec);
        QFETCH(int, depth);
        QFETCH(QSize, fps);
        QFETCH(bool, music);
        QFETCH(QString, codecName);
        QFETCH(QString, tag);
        QFETCH(QString, profile);
        QFETCH(QString, pixels);
        QFETCH(QString, sound);
        ExportFixture f;
        // 320 x 240: BT.601; 1280 x 960 (from 720 lines): BT.709.
        for (const QSize size : {QSize(), QSize(1280, 960)}) {
            // Dereferencing the result is valid only because every row's name ends in an extension
            // that FormatOfPath knows.
            ExportRequest job = f.Job(*FormatOfPath(name.toStdString()), name);
            job.Codec = codec;
            job.Depth = depth;
            // The fraction is passed through unreduced, so 30000/1001 stays exact.
            job.Fps = FrameRate(fps.width(), fps.height());
            // An empty QSize keeps the frame's own size, which is 320 wide, as the width check
            // below expects.
            job.VideoSize = size;
            // Only rows with sound attach an audio path; the others must produce a file with a
            // single stream.
            if (music) {
                const QString tone = f.Dir.filePath("tone.wav");
                QVERIFY(WriteTone(tone));
                job.AudioPath = tone.toStdString();
            }
            // An empty progress callback lets the export run to the end.
            const ExportOutcome outcome = RunExport(job, {});
            // On failure, the message is the export's own English text for the problem.
            QVERIFY2(!outcome.Problem, outcome.Problem ? EnglishText(*outcome.Problem).c_str() : "");
            const QJsonArray streams = Streams(QString::fromStdString(job.OutputPath));
            // Music must add exactly one audio stream after the video.
            QCOMPARE(streams.size(), music ? 2 : 1);
            const QJsonObject video = streams.at(0).toObject();
            QCOMPARE(video.value("codec_name").toString(), codecName);
            if (!tag.isEmpty())
                QCOMPARE(video.value("codec_tag_string").toString(), tag);
            if (!profile.isEmpty())
                QCOMPARE(video.value("profile").toString(), profile);
            QCOMPARE(video.value("pix_fmt").toString(), pixels);
            // Only the width is compared. The height follows from the frame's shape.
            QCOMPARE(video.value("width").toInt(), size.isEmpty() ? 320 : size.width());
            // The exact fraction, not a rounded rate. Matroska counts time
            // in milliseconds: beside a sound track ffprobe reads the rate
            // back from those, to within their rounding.
            const QString rate = QString("%1/%2").arg(fps.width()).arg(fps.height());
            // WebM counts as Matroska here, so it gets the same millisecond tolerance as .mkv.
            const bool matroska = name.endsWith(".mkv") || name.endsWith(".webm");
            if (matroska && music) {
                const QStringList read = video.value("r_frame_rate").toString().split('/');
                QCOMPARE(read.size(), 2);
                // For example, 60000/1001 is about 59.94. Any fraction ffprobe reads back within
                // 0.01 of that passes, whatever its numerator and denominator.
                const double given = static_cast<double>(fps.width()) / fps.height();
                QVERIFY(std::fabs(read[0].toDouble() / read[1].toDouble() - given) < 0.01);
            } else {
                // Without the Matroska-and-sound case, both the real and the average rate must
                // match the requested fraction as a string, for example "24000/1001".
                QCOMPARE(video.value("r_frame_rate").toString(), rate);
                QCOMPARE(video.value("avg_frame_rate").toString(), rate);
            }
            // The colour standard is chosen from the size alone. The 320-wide frame expects
            // smpte170m and the 1280 x 960 video expects bt709, and space, primaries and transfer
            // must all carry that one name.
            const QString standard = size.isEmpty() ? "smpte170m" : "bt709";
            // Every file must be tagged limited ("tv") range, whatever its codec or size.
            QCOMPARE(video.value("color_range").toString(), QString("tv"));
            QCOMPARE(video.value("color_space").toString(), standard);
            QCOMPARE(video.value("color_primaries").toString(), standard);
            QCOMPARE(video.value("color_transfer").toString(), standard);
            if (music)
                QCOMPARE(streams.at(1).toObject().value("codec_name").toString(), sound);
            // Every frame is there: the pan's 960 ms at the rate, and one more.
            const auto frames = RunTool("ffprobe",
                {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames",
                    "-of", "csv=p=0", QString::fromStdString(job.OutputPath)});
            // The -count_frames option makes ffprobe decode the stream, so this counts frames
            // actually present. Trimming removes the newline from the CSV output.
            QCOMPARE(frames.trimmed().toLongLong(), outcome.Frames);
        }
    }

    // Asked of the request before anything is drawn.
    void refusesWhatCannotBeWritten_data()
    {
        using K = ExportProblem::Kind;
        // Rows for Validate() alone: nothing is exported, only the request's answer is compared.
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<VideoCodec>>("codec");
        QTest::addColumn<int>("depth");
        // The frame index selects a frame size, as SetFrameSize uses it below.
        QTest::addColumn<int>("frame"); // index into FrameSizes
        QTest::addColumn<std::optional<K>>("refusal");
        // An empty refusal means Validate() must accept the request.
        const std::optional<K> none;
        QTest::newRow("h264 in webm") << "a.webm" << std::optional(VideoCodec::H264) << 8 << 0
                                      << std::optional(K::CodecNotForFormat);
        QTest::newRow("ffv1 in mp4") << "a.mp4" << std::optional(VideoCodec::Ffv1) << 8 << 0
                                     << std::optional(K::CodecNotForFormat);
        QTest::newRow("a codec for a gif")
            << "a.gif" << std::optional(VideoCodec::Hevc) << 8 << 0 << std::optional(K::CodecNotForFormat);
        QTest::newRow("h264 at 10 bits") << "a.mp4" << std::optional(VideoCodec::H264) << 10 << 0
                                         << std::optional(K::DepthNotForCodec);
        QTest::newRow("10 bits in a gif")
            << "a.gif" << std::optional<VideoCodec>() << 10 << 0 << std::optional(K::DepthNotForCodec);
        // ProRes at 10 bits is accepted in Matroska, while the same codec in .mp4 is refused
        // further down.
        QTest::newRow("prores in mkv") << "a.mkv" << std::optional(VideoCodec::ProRes) << 10 << 0 << none;
        // The same frame size is refused in .mp4 but taken in a GIF, so the size rule depends on
        // the output format.
        QTest::newRow("the upright frame's own size, 243 wide, in mp4")
            << "a.mp4" << std::optional<VideoCodec>() << 8 << 4 << std::optional(K::VideoSize);
        QTest::newRow("the upright frame's own size in a gif")
            << "a.gif" << std::optional<VideoCodec>() << 8 << 4 << none;
        QTest::newRow("the square frame in mov") << "a.mov" << std::optional<VideoCodec>() << 8 << 5 << none;
        // QuickTime's muxer lists AV1 and VP9 and refuses them as it begins.
        QTest::newRow("av1 in mov") << "a.mov" << std::optional(VideoCodec::Av1) << 8 << 0
                                    << std::optional(K::CodecNotForFormat);
        QTest::newRow("vp9 in mov") << "a.mov" << std::optional(VideoCodec::Vp9) << 8 << 0
                                    << std::optional(K::CodecNotForFormat);
        // VP9 at 10 bits is accepted in .mp4 but refused in .mov.
        QTest::newRow("vp9 in mp4") << "a.mp4" << std::optional(VideoCodec::Vp9) << 10 << 0 << none;
        QTest::newRow("prores in mp4") << "a.mp4" << std::optional(VideoCodec::ProRes) << 10 << 0
                                       << std::optional(K::CodecNotForFormat);
    }
    // Only Validate() is called, so every refusal here comes from the request alone, before any
    // picture is read or frame drawn.
    void refusesWhatCannotBeWritten()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<VideoCodec>, codec);
        QFETCH(int, depth);
        QFETCH(int, frame);
        QFETCH(std::optional<ExportProblem::Kind>, refusal);
        ExportFixture f;
        ExportRequest job = f.Job(*FormatOfPath(name.toStdString()), name);
        job.SetFrameSize(frame);
        job.Codec = codec;
        job.Depth = depth;
        const auto problem = job.Validate();
        // The problem is reduced to its Kind, so an accepted request (nullopt) compares equal to
        // the rows marked none.
        QCOMPARE(problem ? std::optional(problem->What) : std::nullopt, refusal);
        // Every refusal must also carry non-empty English text.
        if (problem)
            QVERIFY(!EnglishText(*problem).empty());
    }

    // SVT-AV1 takes no side under 64 pixels: a smaller AV1 video is refused
    // naming the smallest of the frame's shape that it takes; other codecs
    // take it.
    void refusesSidesTheEncoderCannotTake_data()
    {
        // Every row validates a Matroska request, which the container list below shows takes every
        // codec. That leaves the size as the only possible reason to refuse.
        QTest::addColumn<std::optional<VideoCodec>>("codec");
        QTest::addColumn<int>("frame"); // index into FrameSizes
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("works"); // empty: taken
        // The size keeps the 4:3 shape with the short side raised to 64: 64 x 4/3 is about 85.3,
        // named as 86 x 64.
        QTest::newRow("av1 at 32x24") << std::optional(VideoCodec::Av1) << 0 << QSize(32, 24) << QSize(86, 64);
        // A square frame raises both sides to 64.
        QTest::newRow("av1 at 16x16") << std::optional(VideoCodec::Av1) << 5 << QSize(16, 16) << QSize(64, 64);
        // An upright frame works the other way: the width 36 becomes 64, and the height 64 x 64/36
        // is about 113.8, named as 114.
        QTest::newRow("av1, upright, 36x64") << std::optional(VideoCodec::Av1) << 4 << QSize(36, 64) << QSize(64, 114);
        // The size named for 32 x 24 is itself accepted.
        QTest::newRow("av1 at 86x64") << std::optional(VideoCodec::Av1) << 0 << QSize(86, 64) << QSize();
        // With no codec given, the container's default is used, and it takes a side of 24.
        QTest::newRow("h264 at 32x24") << std::optional<VideoCodec>() << 0 << QSize(32, 24) << QSize();
        QTest::newRow("vp9 at 16x16") << std::optional(VideoCodec::Vp9) << 5 << QSize(16, 16) << QSize();
    }
    // For each refusal, the test checks the Kind, the suggested size, the exact English phrase,
    // and that the suggestion then passes Validate().
    void refusesSidesTheEncoderCannotTake()
    {
        QFETCH(std::optional<VideoCodec>, codec);
        QFETCH(int, frame);
        QFETCH(QSize, size);
        QFETCH(QSize, works);
        ExportFixture f;
        ExportRequest job = f.Job(OutputFormat::Mkv, "a.mkv");
        job.SetFrameSize(frame);
        job.Codec = codec;
        job.VideoSize = size;
        const auto problem = job.Validate();
        if (works.isEmpty()) {
            QVERIFY2(!problem, problem ? EnglishText(*problem).c_str() : "");
            return;
        }
        QVERIFY(problem);
        QCOMPARE(problem->What, ExportProblem::Kind::VideoSize);
        // The suggested size travels in the problem's Size fields, not only in its text.
        QCOMPARE(QSize(problem->Size.WorksWidth, problem->Size.WorksHeight), works);
        const QString text = QString::fromStdString(EnglishText(*problem));
        QVERIFY2(text.contains(QString("takes no side shorter than 64 pixels; use --size %1x%2")
                                   .arg(works.width())
                                   .arg(works.height())),
            qPrintable(text));
        // Setting the named size and validating again proves the suggestion is one the check
        // accepts.
        job.VideoSize = works;
        QVERIFY(!job.Validate());
    }

    // The codecs as FFmpeg's descriptors name them, and the containers' own.
    void namesAndDefaults()
    {
        // Every codec's name must map back to the same codec, and Matroska must find an encoder
        // for each one.
        for (const VideoCodec codec : AllVideoCodecs()) {
            QCOMPARE(VideoCodecNamed(NameOf(codec)), std::optional(codec));
            QVERIFY(!MissingEncoder(OutputFormat::Mkv, codec, true));
        }
        // The lookup ignores case: "HEVC" finds Hevc.
        QCOMPARE(VideoCodecNamed("HEVC"), std::optional(VideoCodec::Hevc));
        // A video codec outside the list and an audio codec's name both give no codec.
        QCOMPARE(VideoCodecNamed("mpeg2video"), std::optional<VideoCodec>());
        QCOMPARE(VideoCodecNamed("aac"), std::optional<VideoCodec>());
        QCOMPARE(DefaultCodecOf(OutputFormat::Mp4), VideoCodec::H264);
        QCOMPARE(DefaultCodecOf(OutputFormat::WebM), VideoCodec::Vp9);
        QCOMPARE(DefaultCodecOf(OutputFormat::Mov), VideoCodec::ProRes);
        // The extension is matched without regard to case, so ".WebM" is read as WebM.
        QCOMPARE(FormatOfPath("clip.WebM"), std::optional(OutputFormat::WebM));
        QCOMPARE(FormatOfPath("clip.mkv"), std::optional(OutputFormat::Mkv));
        QCOMPARE(FormatOfPath("clip.mov"), std::optional(OutputFormat::Mov));
        // The quality steps land on each encoder's own scale.
        QCOMPARE(QualityOf(VideoCodec::H264, 18), 18);
        // The same step 18 lands 5 higher for HEVC.
        QCOMPARE(QualityOf(VideoCodec::Hevc, 18), 23);
        // The top step, 51, lands on VP9's top, 63.
        QCOMPARE(QualityOf(VideoCodec::Vp9, 51), 63);
        // Each end of the scale lands on an end of the encoder's own: SVT-AV1
        // reads a CRF of 0 as none asked (its default 35, as for 28).
        QCOMPARE(QualityOf(VideoCodec::Av1, 0), 1);
        QCOMPARE(QualityOf(VideoCodec::Av1, 51), 63);
        // For ProRes, the steps choose a profile number instead of a quality level.
        QCOMPARE(QualityOf(VideoCodec::ProRes, 18), 3); // HQ
        QCOMPARE(QualityOf(VideoCodec::ProRes, 23), 2); // 422
        // What each container takes, as its muxer answers, in the refusal's words.
        QCOMPARE(CodecsByContainer(),
            std::string(".mp4: h264, hevc, av1, vp9; .mkv: h264, hevc, av1, vp9, prores, ffv1; .webm: av1, vp9; "
                        ".mov: h264, hevc, prores"));
    }
};

// The test runs without a GUI application. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(VideoCodecs)
#include "test_video_codecs.moc"
