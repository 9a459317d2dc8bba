// A story rendered: shots in order, joins mixed as asked, every picture read
// before a frame is drawn, few pictures held at once, and changes of picture
// on the music's beats.

#include "../export/ExportFixture.h"

#include "story/StoryExport.h"
#include "story/StoryFile.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cmath>

using namespace lumivex;
using namespace lumivex::testing;

namespace {

QImage Solid(QRgb colour)
{
    // Every pixel of the saved picture is `colour`, so any frame cut from it shows that colour
    // wherever the camera looks.
    QImage image(700, 500, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Red and Blue mean to qRgb(120, 40, 120), e.g. red (200 + 40) / 2 = 120, which is the colour
// expected at the middle of a dissolve between them.
constexpr QRgb Red = qRgb(200, 40, 40);
constexpr QRgb Blue = qRgb(40, 40, 200);

// A pan inside the picture: every frame is the picture's colour.
const QString Pan = QStringLiteral("0,0,10\n-645,-300,10\n");

// The colour at the middle of frame `index` of a PNG sequence.
QRgb MiddleOf(const QString& folder, std::int64_t index, std::int64_t count)
{
    // The file name comes from PngFrameName with both the index and the frame count, so callers
    // pass the story's total frames to find the same name the export wrote.
    const QImage frame(folder + "/" + QString::fromStdString(PngFrameName(index, count)));
    return frame.pixel(frame.width() / 2, frame.height() / 2);
}

// Each channel may differ by at most `by`. The default of 1 allows for rounding in mixed frames,
// and 0 demands the exact colour.
bool Near(QRgb a, QRgb b, int by = 1)
{
    return std::abs(qRed(a) - qRed(b)) <= by && std::abs(qGreen(a) - qGreen(b)) <= by
        && std::abs(qBlue(a) - qBlue(b)) <= by;
}

// A 16-bit mono WAV of clicks at `bpm`, every fourth louder.
bool WriteClickWav(const QString& path, double bpm, double seconds)
{
    const int rate = 44100;
    const auto count = static_cast<std::int32_t>(seconds * rate);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
    // Samples per beat: at 120 bpm this is 0.5 s × 44100 = 22050, so 8 s (352800 samples) holds 16
    // clicks.
    const double period = 60.0 / bpm * rate;
    // A click is at most 2000 samples of a 1 kHz tone decaying as exp(-i / 300). Beats 0, 4, 8 and
    // so on get amplitude 30000, the others 15000. The bound test uses the unrounded start, and
    // the index uses the truncated start, which is never larger, so the index stays below count.
    for (int beat = 0; beat * period < count; ++beat)
        for (int i = 0; i < 2000 && beat * period + i < count; ++i)
            samples[static_cast<std::size_t>(beat * period) + static_cast<std::size_t>(i)]
                = static_cast<std::int16_t>((beat % 4 == 0 ? 30000 : 15000) * std::exp(-i / 300.0)
                    * std::sin(2 * M_PI * 1000 * i / rate));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // These write the raw bytes of `v` in host byte order.
    const auto put32 = [&](std::uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&](std::uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    // Two bytes for each 16-bit mono sample, e.g. 8 s gives 705600 bytes.
    const auto bytes = static_cast<std::uint32_t>(count * 2);
    file.write("RIFF");
    // The RIFF size counts what follows it: "WAVE" (4), the fmt chunk header and body (8 + 16) and
    // the data chunk header (8) make 36, plus the samples.
    put32(36 + bytes);
    file.write("WAVEfmt ");
    put32(16);
    // The fmt body is PCM format 1, one channel, the sample rate, a byte rate of rate × 2, a block
    // of 2 bytes and 16 bits per sample.
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    file.write("data");
    put32(bytes);
    file.write(reinterpret_cast<const char*>(samples.data()), bytes);
    return true;
}

// Each test gets its own temporary directory holding red.png and blue.png. Stories name these
// pictures by bare file name, and StoryPath points into the same directory.
struct StoryFixture {
    QTemporaryDir Dir;
    StoryFixture()
    {
        Solid(Red).save(Dir.filePath("red.png"));
        Solid(Blue).save(Dir.filePath("blue.png"));
    }
    StoryRequest Request(const std::string& text, const QString& output, OutputFormat format = OutputFormat::PngSequence)
    {
        StoryRequest request;
        const StoryReading reading = ReadStory(text);
        // A story text that ReadStory refuses ends the whole run, because every test here is
        // written to read.
        if (reading.Refusal)
            qFatal("%s", reading.Refusal->Reason.c_str());
        request.Tale = reading.Read;
        request.StoryPath = Dir.filePath("trip.story").toStdString();
        request.Frame = QSize(320, 240);
        request.Settings.Format = format;
        request.Settings.OutputPath = Dir.filePath(output).toStdString();
        request.InputPaths = {request.StoryPath};
        return request;
    }
};

} // namespace

class StoryExportTest : public QObject {
    Q_OBJECT

private slots:
    void aJoinMixesTheTwoShots_data()
    {
        QTest::addColumn<QString>("join");
        QTest::addColumn<int>("middle"); // the mix's middle: 0 the mean, 1 black
        QTest::newRow("dissolve") << "dissolve 167" << 0;
        QTest::newRow("dip") << "dip 167" << 1;
    }
    void aJoinMixesTheTwoShots()
    {
        QFETCH(QString, join);
        QFETCH(int, middle);
        StoryFixture f;
        const std::string text
            = (QStringLiteral("picture red.png\n") + Pan + "transition " + join + "\npicture blue.png\n" + Pan)
                  .toStdString();
        // A trailing slash names a folder for the PNG sequence. An empty callback means no
        // progress is reported.
        const StoryOutcome outcome = RunStory(f.Request(text, "frames/"), {});
        QVERIFY2(!outcome.Problem, outcome.Problem ? outcome.Problem->Problem.Detail.c_str() : "");
        const StoryTiming& timing = outcome.Timing;
        // Two 960 ms pans (29 frames each) overlapping by 5 frames.
        QCOMPARE(timing.Overlaps, std::vector<std::int64_t> {5});
        // The video is both shots laid end to end less the five shared frames.
        QCOMPARE(timing.Frames, timing.Shots[0].Frames + timing.Shots[1].Frames - 5);
        const QString folder = f.Dir.filePath("frames");
        // One PNG per frame, so the folder's file count must equal the video's frames.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), static_cast<int>(timing.Frames));
        // The mixed frames are first … first + 4. Frame first − 1 is the last pure red, first + 5
        // the first pure blue, and first + 2 the middle of the five.
        const std::int64_t first = timing.Shots[1].First;
        // Before the join red, after it blue, in the middle of it the mix.
        QVERIFY(Near(MiddleOf(folder, 0, timing.Frames), Red));
        QVERIFY(Near(MiddleOf(folder, first - 1, timing.Frames), Red));
        QVERIFY(Near(MiddleOf(folder, first + 5, timing.Frames), Blue));
        QVERIFY(Near(MiddleOf(folder, timing.Frames - 1, timing.Frames), Blue));
        const QRgb mixed = MiddleOf(folder, first + 2, timing.Frames);
        const QRgb mean = qRgb(120, 40, 120);
        // For a dissolve the middle is the mean of the two colours. For a dip it is black. On
        // failure, the colour found is printed in hex.
        QVERIFY2(Near(mixed, middle == 0 ? mean : qRgb(0, 0, 0)), QByteArray::number(mixed, 16));
        // The mix moves one way: more blue each frame.
        for (std::int64_t i = first; i < first + 5; ++i)
            QVERIFY(qBlue(MiddleOf(folder, i, timing.Frames)) != qBlue(MiddleOf(folder, i - 1, timing.Frames)));
    }

    void aCutChangesAtOnce()
    {
        StoryFixture f;
        const StoryOutcome outcome = RunStory(
            f.Request((QStringLiteral("picture red.png\n") + Pan + "transition cut\npicture blue.png\n" + Pan).toStdString(),
                "cut/"),
            {});
        QVERIFY(!outcome.Problem);
        const std::int64_t first = outcome.Timing.Shots[1].First;
        // A cut shares no frames, so the second shot starts right where the first one's frames
        // end.
        QCOMPARE(first, outcome.Timing.Shots[0].Frames);
        const QString folder = f.Dir.filePath("cut");
        // No mixing happens at a cut, so both colours must be exact (allowance 0).
        QVERIFY(Near(MiddleOf(folder, first - 1, outcome.Timing.Frames), Red, 0));
        QVERIFY(Near(MiddleOf(folder, first, outcome.Timing.Frames), Blue, 0));
    }

    void aPictureThatCannotBeReadIsRefusedBeforeAnyFrame_data()
    {
        QTest::addColumn<QString>("bad");
        QTest::addColumn<int>("kind");
        QTest::newRow("missing") << "gone.png" << int(ExportProblem::Kind::PictureMissing);
        QTest::newRow("cut short") << "short.png" << int(ExportProblem::Kind::PictureUnreadable);
        QTest::newRow("a folder") << "sub" << int(ExportProblem::Kind::PictureIsFolder);
    }
    void aPictureThatCannotBeReadIsRefusedBeforeAnyFrame()
    {
        QFETCH(QString, bad);
        QFETCH(int, kind);
        StoryFixture f;
        // "sub" is a directory, so a picture line naming it points at a folder.
        QDir(f.Dir.path()).mkdir("sub");
        QFile whole(f.Dir.filePath("red.png"));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QFile cut(f.Dir.filePath("short.png"));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        // short.png holds only the first third of red.png's bytes.
        cut.write(whole.read(whole.size() / 3));
        cut.close();
        // The bad picture is the third shot (index 2), after two good ones, so a refusal must not
        // wait for the export to reach it.
        const std::string text
            = (QStringLiteral("picture red.png\n") + Pan + "picture blue.png\n" + Pan + "picture " + bad + "\n" + Pan)
                  .toStdString();
        std::int64_t framesTold = 0;
        const StoryOutcome outcome = RunStory(f.Request(text, "out.mp4", OutputFormat::Mp4),
            [&](std::int64_t, std::int64_t total, std::size_t) {
                // Calls reporting a total above zero are counted, so zero means no frame progress
                // was ever reported before the refusal.
                framesTold += total > 0 ? 1 : 0;
                return true;
            });
        QVERIFY(outcome.Problem);
        QCOMPARE(int(outcome.Problem->Problem.What), kind);
        QCOMPARE(outcome.Problem->Shot, std::optional<std::size_t>(2));
        QCOMPARE(framesTold, std::int64_t {0});
        // The refusal must leave no video file behind.
        QVERIFY(!QFile::exists(f.Dir.filePath("out.mp4")));
    }

    void aLongStoryHoldsAtMostTwoPicturesAtOnce()
    {
        StoryFixture f;
        QString text;
        for (int i = 0; i < 50; ++i) {
            const QString name = QStringLiteral("p%1.png").arg(i);
            // Each picture has its own colour, e.g. p5 is qRgb(25, 230, 128), so every shot is a
            // separate picture to load.
            Solid(qRgb(i * 5, 255 - i * 5, 128)).save(f.Dir.filePath(name));
            if (i > 0)
                text += i % 2 ? "transition dissolve 100\n" : "transition cut\n";
            text += "picture " + name + "\n0,0,10\n-90,0,10,1,200\n";
        }
        const StoryOutcome outcome = RunStory(f.Request(text.toStdString(), "long.mp4", OutputFormat::Mp4), {});
        QVERIFY2(!outcome.Problem, outcome.Problem ? outcome.Problem->Problem.Detail.c_str() : "");
        QCOMPARE(outcome.Timing.Shots.size(), std::size_t {50});
        // Even with 50 shots, no more than two are held at the same time, one on each side of a
        // dissolve.
        QVERIFY(outcome.MostShotsHeld <= 2);
        QVERIFY(outcome.MostShotsHeld >= 1);
    }

    void onTheBeatTheVideoLastsAsTheMusicAndCutsOnItsBeats()
    {
        StoryFixture f;
        const QString music = f.Dir.filePath("clicks.wav");
        // 120 bpm for 8 s gives 16 clicks, one every 500 ms.
        QVERIFY(WriteClickWav(music, 120, 8));
        QString text;
        for (int i = 0; i < 4; ++i)
            text += QString(i > 0 ? "transition dissolve 300\n" : "") + (i % 2 ? "picture blue.png\n" : "picture red.png\n")
                + Pan;
        StoryRequest request = f.Request(text.toStdString(), "beats.mp4", OutputFormat::Mp4);
        request.Settings.AudioPath = music.toStdString();
        request.OnBeat = true;
        const StoryOutcome outcome = RunStory(request, {});
        QVERIFY2(!outcome.Problem, outcome.Problem ? outcome.Problem->Problem.Detail.c_str() : "");
        // The video lasts as long as the music: 8 s × 30 fps.
        QCOMPARE(outcome.Timing.Frames, std::int64_t {240}); // 8 s at 30 fps
        // Four shots have three changes, and all three must fall on a beat.
        QCOMPARE(outcome.Timing.ChangesOnBeat, 3);
        QVERIFY(outcome.Beats.size() >= 12);
        for (std::size_t j = 0; j < 3; ++j) {
            const double change = ChangeFrame(outcome.Timing, j);
            double nearest = 1e9;
            for (const Beat& beat : outcome.Beats)
                nearest = std::min(nearest, std::abs(beat.Ms * 30 / 1000 - change));
            QVERIFY2(nearest <= 1, QByteArray::number(change));
        }
        QVERIFY(QFile::exists(f.Dir.filePath("beats.mp4")));
    }
};

QTEST_MAIN(StoryExportTest)
#include "test_story_export.moc"
