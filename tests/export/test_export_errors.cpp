// What stops an export, and that a stopped export leaves nothing behind: a
// missing or undecodable picture, a faulty list, an output that cannot be
// written, a cancel; and how failed file operations are sorted.
#include "ExportFixture.h"
#include "export/ExportTexts.h"
#include "export/Exporter.h"
#include "render/Timeline.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

using namespace lumivex;
using namespace lumivex::testing;

// These registrations let the QTest columns and QFETCH below carry OutputFormat,
// ExportProblem::Kind and FailureKind values; addColumn needs a registered metatype for each
// column type.
Q_DECLARE_METATYPE(OutputFormat)
Q_DECLARE_METATYPE(ExportProblem::Kind)
Q_DECLARE_METATYPE(FailureKind)

namespace {

// True only when the file opens for writing, which truncates what was there, and every byte lands;
// a short write counts as failure, so a QVERIFY on it stops the test before an export meets a
// half-written file.
bool WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The whole contents, or an empty array when the file cannot be opened, so a missing file never
// equals a non-empty expected text.
QByteArray ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The picture file's times, or false.
bool TimesOf(const QString& path, struct stat& status)
{
    // stat on the path in the file system's encoding; zero means it filled `status` with device,
    // inode, size and times.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0;
}

// Sets the file's modification time to `status`'s, moved by `seconds`.
bool SetModified(const QString& path, const struct stat& status, int seconds)
{
    // utimensat takes the access time first and the modification time second: the access time is
    // kept as loaded and only the modification time is moved. With `seconds` 0 the file gets back
    // the loaded modification time to the nanosecond, so only its bytes or its inode tell it
    // apart.
    timespec times[2] = {status.st_atim, status.st_mtim};
    times[1].tv_sec += seconds;
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// The test picture with a few of its pixels changed, encoded as PNG.
QByteArray RetouchedPicture(QSize size)
{
    // Cropped from the top-left of the 700 x 500 test picture: 700 x 500 gives a retouch of the
    // same dimensions as the loaded file, 600 x 500 a smaller one. Forty pixels of row 100 turn
    // red so the pixels differ.
    QImage image = TestPicture().copy(QRect(QPoint(0, 0), size));
    for (int x = 100; x < 140; ++x)
        image.setPixel(x, 100, qRgb(255, 0, 0));
    // Encoded in memory, so the test can compare the bytes with the file's before writing them.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Each slot builds requests over the fixture's temporary folder, then checks the problem kind
// reported and what is left in that folder afterwards.
class ExportErrorsTest : public QObject {
    Q_OBJECT
private slots:
    // The one check every front end asks before an export: the first thing
    // wrong, in its order, or nothing. `picture` is "held" (the holder's
    // copy), a file name in the folder, or empty; `format` -1 goes by the
    // output's name; Cancelled stands for no problem.
    void validate_data()
    {
        using K = ExportProblem::Kind;
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("fps");
        QTest::addColumn<QSize>("video");
        QTest::addColumn<ExportProblem::Kind>("expected");
        // An empty size asks for no video size: the video keeps the frame's own.
        const QSize own;
        // A loaded picture, a known format by name and an ordinary rate: Validate finds nothing.
        QTest::newRow("all good") << "held"
                                  << "pan.mp4" << -1 << 30 << own << K::Cancelled;
        // Only the path is set, with no picture loaded; the file exists, and 50 fps is still
        // within what a GIF allows.
        QTest::newRow("a picture file not loaded yet") << "picture.png"
                                                       << "pan.gif" << -1 << 50 << own << K::Cancelled;
        // Without an output (and no format asked) nothing of the format is
        // checked: 60 fps is too fast for a GIF, not for a video.
        QTest::newRow("no output chosen yet") << "held"
                                              << "" << -1 << 60 << own << K::Cancelled;
        // A setting's range is checked whatever else is chosen.
        QTest::newRow("a rate beyond the option's range") << "held"
                                                          << "" << -1 << 500 << own << K::OptionOutOfRange;
        // 1280 x 960 is 4:3, the shape of the 576 x 432 frame, so a larger video is accepted.
        QTest::newRow("larger video of the frame's shape") << "held"
                                                           << "pan.mp4" << -1 << 30 << QSize(1280, 960) << K::Cancelled;
        QTest::newRow("no picture") << ""
                                    << "pan.mp4" << -1 << 30 << own << K::NoPicture;
        // With both the picture and the format wrong, the missing picture is reported, being
        // checked first.
        QTest::newRow("no picture comes before the output") << ""
                                                            << "pan.avi" << -1 << 30 << own << K::NoPicture;
        QTest::newRow("picture missing") << "absent.png"
                                         << "pan.mp4" << -1 << 30 << own << K::PictureMissing;
        QTest::newRow("picture is a folder") << "folder"
                                             << "pan.mp4" << -1 << 30 << own << K::PictureIsFolder;
        QTest::newRow("format unknown by name") << "held"
                                                << "pan.avi" << -1 << 30 << own << K::UnknownFormat;
        // A format set in the request wins over the name's .avi ending, so no UnknownFormat.
        QTest::newRow("format given beats the name")
            << "held"
            << "pan.avi" << static_cast<int>(OutputFormat::Gif) << 30 << own << K::Cancelled;
        QTest::newRow("gif too fast") << "held"
                                      << "pan.gif" << -1 << GifMaxFps + 1 << own << K::FrameRateTooHigh;
        QTest::newRow("mp4 at 60") << "held"
                                   << "pan.mp4" << -1 << 60 << own << K::Cancelled;
        // A 16:9 video for a 4:3 frame is refused as a video size fault.
        QTest::newRow("video not the frame's shape") << "held"
                                                     << "pan.mp4" << -1 << 30 << QSize(1280, 720) << K::VideoSize;
        QTest::newRow("odd sides for mp4") << "held"
                                           << "pan.mp4" << -1 << 30 << QSize(1001, 751) << K::VideoSize;
        // The even-side rule is MP4's: the same odd size passes for a GIF.
        QTest::newRow("odd sides for gif") << "held"
                                           << "pan.gif" << -1 << 30 << QSize(1001, 751) << K::Cancelled;
        // The output is the held picture's own path; the format is given so the .png ending is not
        // refused as unknown first.
        QTest::newRow("output is the picture")
            << "held"
            << "picture.png" << static_cast<int>(OutputFormat::Gif) << 30 << own << K::OutputIsInput;
        // picture.gif is also an input (added for every row), but the rate is checked first, so a
        // GIF at 60 fps reports the rate.
        QTest::newRow("fps checked before the output's place")
            << "held"
            << "picture.gif" << -1 << 60 << own << K::FrameRateTooHigh;
    }
    void validate()
    {
        QFETCH(QString, picture);
        QFETCH(QString, output);
        QFETCH(int, format);
        QFETCH(int, fps);
        QFETCH(QSize, video);
        QFETCH(ExportProblem::Kind, expected);
        ExportFixture f;
        // The folder is for the row whose picture path names a folder.
        QVERIFY(QDir(f.Dir.path()).mkdir("folder"));
        // A copy of the picture, listed as an input in every row below, so an output over it must
        // be refused.
        QVERIFY(QFile::copy(f.Dir.filePath("picture.png"), f.Dir.filePath("picture.gif")));
        // The default request has no picture loaded and the 576 x 432 frame; rows that name a file
        // only set its path.
        ExportRequest request; // frame 576 x 432
        if (picture == "held") {
            // Preset 3 is the 576 x 432 frame, which matches the default request's frame.
            request = ExportFixture::RequestFor(f.PicturePath, ExportFixture::ShortPan, 3);
        } else if (!picture.isEmpty()) {
            // Path and input list only, with no picture loaded: the not-loaded, missing and folder
            // rows go through here.
            request.PicturePath = f.Dir.filePath(picture).toStdString();
            request.InputPaths = {request.PicturePath};
        }
        request.InputPaths.push_back(f.Dir.filePath("picture.gif").toStdString());
        if (!output.isEmpty())
            request.OutputPath = f.Dir.filePath(output).toStdString();
        if (format >= 0)
            request.Format = static_cast<OutputFormat>(format);
        request.Fps = fps;
        request.VideoSize = video;
        const auto problem = request.Validate();
        // Cancelled stands for no problem; the texts go into the failure message when one is
        // found.
        if (expected == ExportProblem::Kind::Cancelled) {
            QVERIFY2(!problem, problem ? EnglishText(*problem).c_str() : "");
            return;
        }
        QVERIFY(problem);
        QCOMPARE(problem->What, expected);
        // RunExport asks the same and stops there, before any file is made.
        const QStringList before = QDir(f.Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // The empty callback means no progress reports; RunExport must stop at the same problem
        // Validate found.
        const ExportOutcome outcome = RunExport(request, {});
        QVERIFY(outcome.Problem);
        QCOMPARE(outcome.Problem->What, expected);
        // The folder is unchanged: neither an output nor a temporary file was made.
        QCOMPARE(QDir(f.Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }

    // Both cases throw a Failure from LoadExportPicture; ProblemOf with an empty source sorts a
    // missing file from one that exists but does not decode.
    void missingOrUndecodablePicture()
    {
        ExportFixture f;
        try {
            LoadExportPicture(f.Dir.filePath("absent.jpg").toStdString(), false);
            QFAIL("no error");
        } catch (const Failure& failure) {
            QCOMPARE(ProblemOf(failure, {}).What, ExportProblem::Kind::PictureMissing);
        }
        // Text under a .jpg name: the file exists, so the refusal must be about decoding, not
        // absence.
        QVERIFY(WriteText(f.Dir.filePath("text.jpg"), "not a picture"));
        try {
            LoadExportPicture(f.Dir.filePath("text.jpg").toStdString(), false);
            QFAIL("no error");
        } catch (const Failure& failure) {
            QCOMPARE(ProblemOf(failure, {}).What, ExportProblem::Kind::PictureUnreadable);
        }
    }

    // A video of another size than the frame reads the picture file again: it
    // must be the file the holder's copy was loaded from, told by its
    // identity (device, inode, size, modification time, a hash of its first
    // and last blocks), or the video would show other pixels than playback.
    // The same bytes written again count as a change: their time is new.
    // Cancelled stands for an export that completes.
    void changedPictureIsRefused_data()
    {
        using K = ExportProblem::Kind;
        QTest::addColumn<QString>("change");
        QTest::addColumn<QSize>("video"); // empty: the frame's own size, drawn from the holder's copy
        QTest::addColumn<ExportProblem::Kind>("expected");
        // 960 x 720 is three times the 320 x 240 frame of Job's request, so the export reads the
        // picture file again.
        const QSize larger(960, 720);
        QTest::newRow("unchanged") << "none" << larger << K::Cancelled;
        // Renamed away and back keeps device, inode, size and times, so the identity still matches
        // and the export completes.
        QTest::newRow("moved away and back") << "moved back" << larger << K::Cancelled;
        QTest::newRow("other pixels, same size, written in place")
            << "retouched in place" << larger << K::PictureChanged;
        QTest::newRow("other pixels, same size, renamed over")
            << "retouched renamed over" << larger << K::PictureChanged;
        QTest::newRow("other pixels, same size and time") << "retouched, old time" << larger << K::PictureChanged;
        QTest::newRow("other size") << "smaller" << larger << K::PictureChanged;
        QTest::newRow("same bytes written again") << "touched" << larger << K::PictureChanged;
        QTest::newRow("same bytes and time, another file") << "copied over" << larger << K::PictureChanged;
        QTest::newRow("removed") << "removed" << larger << K::PictureMissing;
        // At the frame's own size the frames are drawn from the holder's copy, so a changed file
        // is not read and the export completes.
        QTest::newRow("other pixels at the frame's own size") << "retouched in place" << QSize() << K::Cancelled;
    }
    void changedPictureIsRefused()
    {
        QFETCH(QString, change);
        QFETCH(QSize, video);
        QFETCH(ExportProblem::Kind, expected);
        ExportFixture f;
        // Job gives the 320 x 240 frame, the short pan and 30 fps.
        ExportRequest job = f.Job(OutputFormat::Mp4, "pan.mp4");
        job.VideoSize = video;
        // The identity recorded at the load must be known, or there would be nothing to compare
        // the file with.
        QVERIFY(job.Picture && job.Picture->Source.Known());
        const QString picture = QString::fromStdString(f.PicturePath);
        const QString aside = f.Dir.filePath("aside.png");
        // Taken right after the load, so SetModified can restore or shift the loaded modification
        // time.
        struct stat loaded { };
        QVERIFY(TimesOf(picture, loaded));
        const QByteArray bytes = ReadText(picture);
        const QByteArray retouched = RetouchedPicture(QSize(700, 500));
        // The retouched bytes must exist and differ from the file's, or the retouched rows would
        // test nothing.
        QVERIFY(retouched.size() > 0 && retouched != bytes);
        if (change == "moved back") {
            QVERIFY(QFile::rename(picture, aside) && QFile::rename(aside, picture));
        } else if (change == "retouched in place") {
            // Written in place: the same inode, with new bytes and a new modification time.
            QVERIFY(WriteText(picture, retouched));
        } else if (change == "retouched renamed over") {
            QVERIFY(WriteText(aside, retouched));
            // rename over the picture gives it a new inode while the name stays.
            QVERIFY(::rename(QFile::encodeName(aside).constData(), QFile::encodeName(picture).constData()) == 0);
        } else if (change == "retouched, old time") {
            // New bytes with the loaded modification time put back, so the time alone cannot tell
            // the change.
            QVERIFY(WriteText(picture, retouched) && SetModified(picture, loaded, 0));
        } else if (change == "smaller") {
            // A 600 x 500 picture, so the file's pixel size changes.
            QVERIFY(WriteText(picture, RetouchedPicture(QSize(600, 500))));
        } else if (change == "touched") {
            // The same bytes with a modification time one second later: the time alone tells the
            // change.
            QVERIFY(WriteText(picture, bytes) && SetModified(picture, loaded, 1));
        } else if (change == "copied over") {
            // The same bytes and the loaded time on another file renamed over the picture: only
            // the inode differs.
            QVERIFY(WriteText(aside, bytes) && SetModified(aside, loaded, 0));
            QVERIFY(::rename(QFile::encodeName(aside).constData(), QFile::encodeName(picture).constData()) == 0);
        } else if (change == "removed") {
            QVERIFY(QFile::remove(picture));
        }

        const ExportOutcome outcome = RunExport(job, {});
        const QString output = QString::fromStdString(job.OutputPath);
        if (expected == ExportProblem::Kind::Cancelled) {
            QVERIFY2(!outcome.Problem, outcome.Problem ? EnglishText(*outcome.Problem).c_str() : "");
            // A completed export leaves its output under the chosen name.
            QVERIFY(QFile::exists(output));
            return;
        }
        QVERIFY(outcome.Problem);
        QCOMPARE(outcome.Problem->What, expected);
        // Refused: no output, and nothing named after it is left behind.
        QVERIFY(!QFile::exists(output));
        QCOMPARE(QDir(f.Dir.path()).entryList({"pan*"}), QStringList());
        if (expected != ExportProblem::Kind::PictureChanged)
            return;
        // The English text is compared exactly, the path inside it.
        QCOMPARE(EnglishText(*outcome.Problem),
            "the picture file " + f.PicturePath + " changed since it was loaded; load it again");
        // The user's text is compared exactly as well, ending with the picture's path.
        QCOMPARE(UserText(*outcome.Problem), "图像文件在装载后被修改，请重新装载：" + f.PicturePath);
    }

    void noPictureLoaded()
    {
        ExportFixture f;
        ExportRequest job = f.Job(OutputFormat::Mp4, "pan.mp4");
        // Clearing both the loaded picture and its path leaves nothing to draw or to load, so
        // RunExport reports NoPicture.
        job.Picture.reset();
        job.PicturePath.clear();
        const ExportOutcome outcome = RunExport(job, {});
        QVERIFY(outcome.Problem);
        QCOMPARE(outcome.Problem->What, ExportProblem::Kind::NoPicture);
        QVERIFY(!QFile::exists(QString::fromStdString(job.OutputPath)));
    }

    // A list that gives no pan is refused before any file is made.
    void faultyListWritesNothing()
    {
        ExportFixture f;
        // A speed of 0 on the first node gives no pan.
        const ExportRequest job = f.Job(OutputFormat::Mp4, "pan.mp4", 30, "0,0,0\n-150,0,3\n");
        const ExportOutcome outcome = RunExport(job, {});
        QVERIFY(outcome.Problem);
        QCOMPARE(outcome.Problem->What, ExportProblem::Kind::NodeList);
        // The problem carries the timeline's own fault, so a front end can name the reason.
        QCOMPARE(outcome.Problem->Fault.What, TimelineFault::Kind::UnusableSpeed);
        // Only the picture is left, hidden files included.
        QCOMPARE(QDir(f.Dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList {"picture.png"});
    }

    void unwritableOutput_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<QString>("name");
        // The folder does not exist, so the output cannot be created.
        QTest::newRow("mp4 in a missing folder") << OutputFormat::Mp4 << "missing/pan.mp4";
        // The output's folder is a regular file, so nothing can be created under it.
        QTest::newRow("mp4 under a file") << OutputFormat::Mp4 << "picture.png/pan.mp4";
        QTest::newRow("gif under a file") << OutputFormat::Gif << "picture.png/pan.gif";
        // A PNG sequence's output is a folder, refused the same way as a file.
        QTest::newRow("png sequence under a file") << OutputFormat::PngSequence << "picture.png/frames";
    }
    void unwritableOutput()
    {
        QFETCH(OutputFormat, format);
        QFETCH(QString, name);
        ExportFixture f;
        const ExportOutcome outcome = RunExport(f.Job(format, name), {});
        QVERIFY(outcome.Problem);
        QCOMPARE(outcome.Problem->What, ExportProblem::Kind::CannotWrite);
        // The detail carries the system's reason, and the English text starts with "cannot write".
        QVERIFY(!outcome.Problem->Detail.empty());
        QVERIFY(QString::fromStdString(EnglishText(*outcome.Problem)).startsWith("cannot write"));
        QCOMPARE(QDir(f.Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList {"picture.png"});
    }

    // Cancelled part-way: nothing of the new output is left, and a file that
    // stood at the output's name before is untouched.
    void cancelLeavesNothing_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("mp4") << OutputFormat::Mp4 << "pan.mp4";
        QTest::newRow("gif") << OutputFormat::Gif << "pan.gif";
        QTest::newRow("png sequence") << OutputFormat::PngSequence << "frames";
    }
    void cancelLeavesNothing()
    {
        QFETCH(OutputFormat, format);
        QFETCH(QString, name);
        ExportFixture f;
        // A PNG sequence writes a folder, so only the file formats get an earlier file at the
        // output's name.
        const bool isFile = format != OutputFormat::PngSequence;
        if (isFile)
            QVERIFY(WriteText(f.Dir.filePath(name), "an earlier video"));
        int calls = 0;
        // The callback allows five progress calls and refuses the sixth; the count of exactly 6
        // proves the export stops at the first refusal and calls no more.
        const ExportOutcome outcome
            = RunExport(f.Job(format, name), [&](std::int64_t, std::int64_t) { return ++calls <= 5; });
        QVERIFY(outcome.Problem);
        QCOMPARE(outcome.Problem->What, ExportProblem::Kind::Cancelled);
        QCOMPARE(calls, 6);
        // What should remain: the picture, and the earlier file for the file formats.
        QStringList left {"picture.png"};
        if (isFile)
            left << name;
        // Sorted to match the listing's name order below.
        left.sort();
        QCOMPARE(
            QDir(f.Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), left);
        if (isFile)
            QCOMPARE(ReadText(f.Dir.filePath(name)), QByteArray("an earlier video"));
    }

    // The writer works in a temporary file beside the output; a file the user
    // has under the name an earlier version used is neither truncated nor
    // removed, done or not.
    void usersPartFileIsKept_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("mp4 written") << OutputFormat::Mp4 << "pan.mp4" << false;
        QTest::newRow("mp4 cancelled") << OutputFormat::Mp4 << "pan.mp4" << true;
        QTest::newRow("gif written") << OutputFormat::Gif << "pan.gif" << false;
    }
    void usersPartFileIsKept()
    {
        QFETCH(OutputFormat, format);
        QFETCH(QString, name);
        QFETCH(bool, cancel);
        ExportFixture f;
        // A file the user keeps beside the output, named as the output plus .part.
        const QString part = f.Dir.filePath(name + ".part");
        QVERIFY(WriteText(part, "the user's own notes"));
        int calls = 0;
        const ExportOutcome outcome
            = RunExport(f.Job(format, name), [&](std::int64_t, std::int64_t) { return !cancel || ++calls <= 3; });
        // A problem exactly when cancelled, and the output exists exactly when not.
        QCOMPARE(outcome.Problem.has_value(), cancel);
        QCOMPARE(QFile::exists(f.Dir.filePath(name)), !cancel);
        QCOMPARE(ReadText(part), QByteArray("the user's own notes"));
        // The user's .part file is always left, with the output added when the export completed.
        QStringList left {"picture.png", name + ".part"};
        if (!cancel)
            left << name;
        left.sort();
        QCOMPARE(
            QDir(f.Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), left);
    }

    // Two exports to one file at once: each writes a short hidden file of its
    // own beside it, the output's name stays free until one is done, and the
    // last to finish wins whole.
    void twoExportsToOneFile_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("mp4") << OutputFormat::Mp4 << "pan.mp4";
        // 247 letters and .gif make a 251-character name; the temporary's name does not grow with
        // it.
        QTest::newRow("gif, longest name") << OutputFormat::Gif << QString(251 - 4, 'g') + ".gif";
    }
    void twoExportsToOneFile()
    {
        QFETCH(OutputFormat, format);
        QFETCH(QString, name);
        ExportFixture f;
        // A temporary is a hidden name: .lumivex-, six letters, digits, underscores or dashes,
        // then .part; 9 + 6 + 5 = 20 characters.
        const QRegularExpression temporary("^\\.lumivex-[A-Za-z0-9_-]{6}\\.part$");
        const auto entries = [&f] {
            return QDir(f.Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        };
        // The mutex guards the two flags and the snapshot, shared between the first export's
        // thread and this one.
        std::mutex mutex;
        std::condition_variable changed;
        bool secondDone = false;
        bool firstWaiting = false;
        QStringList seen;
        ExportOutcome first;
        // The first draws a longer pan and waits, part-way, for the second.
        std::thread thread([&] {
            // The first export's pan is twice the short pan's distance, so it has more frames; at
            // its fifth progress call it says it waits, then blocks until the second is done.
            first = RunExport(f.Job(format, name, 30, "0,0,10\n-1290,-600,10\n"), [&](std::int64_t done, std::int64_t) {
                if (done != 5)
                    return true;
                std::unique_lock lock(mutex);
                firstWaiting = true;
                changed.notify_all();
                changed.wait(lock, [&] { return secondDone; });
                return true;
            });
            // Set again once the first has returned, so the main thread is not left waiting if the
            // first ended before its fifth call.
            const std::lock_guard lock(mutex); // ended before it waited: no wait for it
            firstWaiting = true;
            changed.notify_all();
        });
        {
            std::unique_lock lock(mutex);
            // The second starts only when the first is paused part-way, so both temporaries exist
            // at once.
            changed.wait(lock, [&] { return firstWaiting; });
        }
        // At the second's fifth progress call the folder is read: the picture and two temporaries,
        // with the output's name still free.
        const ExportOutcome second = RunExport(f.Job(format, name), [&](std::int64_t done, std::int64_t) {
            if (done == 5)
                seen = entries();
            return true;
        });
        {
            // The flag is set under the lock and the wake sent after it, so the first's wait sees
            // it.
            const std::lock_guard lock(mutex);
            secondDone = true;
        }
        changed.notify_all();
        thread.join();
        QVERIFY(!second.Problem);
        QVERIFY(!first.Problem);
        // The first has more frames and finishes last, so the output must hold its frames.
        QVERIFY(first.Frames > second.Frames);
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen.filter(temporary).size(), 2);
        // Two 20-character names joined by one space: 41 characters, the long output name making
        // them no longer.
        QCOMPARE(seen.filter(temporary).join(' ').size(), 2 * 20 + 1);
        // At the end only the output and the picture remain; both temporaries are gone.
        QCOMPARE(entries(), (QStringList {name, "picture.png"}));
        // Decoded at the 320 x 240 frame, the output's frame count equals the first's: the last to
        // finish replaced the file whole.
        const auto frames = DecodeVideo(f.Dir.filePath(name), QSize(320, 240));
        QCOMPARE(static_cast<std::int64_t>(frames.size()), first.Frames);
    }

    void fileProblemsAreSorted_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<ExportProblem::Kind>("kind");
        using K = ExportProblem::Kind;
        // Out of space, over quota and a file too large all count as a full disk.
        QTest::newRow("no space") << ENOSPC << K::DiskFull;
        QTest::newRow("quota") << EDQUOT << K::DiskFull;
        QTest::newRow("file too large") << EFBIG << K::DiskFull;
        // Permission, a read-only file system and a missing folder are places that cannot be
        // written.
        QTest::newRow("permission") << EACCES << K::CannotWrite;
        QTest::newRow("read-only file system") << EROFS << K::CannotWrite;
        QTest::newRow("missing folder") << ENOENT << K::CannotWrite;
        // Any other error, such as EIO, is a failed write.
        QTest::newRow("input/output error") << EIO << K::WriteFailed;
    }
    void fileProblemsAreSorted()
    {
        QFETCH(int, error);
        QFETCH(ExportProblem::Kind, kind);
        // FileProblem sorts an errno value and keeps the path, which both texts must name.
        const ExportProblem problem = FileProblem(error, "/some/out.mp4");
        QCOMPARE(problem.What, kind);
        QCOMPARE(problem.Path, std::string("/some/out.mp4"));
        QVERIFY(!problem.Detail.empty());
        QVERIFY(QString::fromStdString(EnglishText(problem)).contains("/some/out.mp4"));
        QVERIFY(QString::fromStdString(UserText(problem)).contains("/some/out.mp4"));
    }

    // A list that gives no pan is refused in words that name its line and
    // field; a step lost far out ends the pan with a note of the same kind.
    void panFaultTexts_data()
    {
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "at least two nodes";
        QTest::newRow("one node") << "0,0,3\r\n"
                                  << "at least two nodes";
        // Speed 0 on the first line is named by its line and field.
        QTest::newRow("speed 0 at node 0") << "0,0,0\n-900,0,3\n"
                                           << "line 1: the speed (the third field)";
        // A negative speed is refused with the same words.
        QTest::newRow("interval below 1 ms") << "0,0,-5\n-900,0,3\n"
                                             << "line 1: the speed (the third field)";
        // 99999 does not fit in 16 bits.
        QTest::newRow("speed beyond 16 bits") << "0,0,99999\n-900,0,3\n"
                                              << "line 1: the speed";
        // Two equal first places give a first segment of length 0.
        QTest::newRow("first segment of length 0") << "-300,-300,3\n-300,-300,3\n"
                                                   << "line 2 is at the same place as the line before it";
        // The two places differ, but the distance between them rounds to zero.
        QTest::newRow("first segment's length rounds to 0")
            << "0,0,10\n1e-300,0,10\n"
            << "line 2 is so near the line before it that the distance between them rounds to zero";
        // An X far beyond the range that positions take.
        QTest::newRow("X of node 0 beyond positions") << "1e39,0,3\n0,0,3\n"
                                                      << "line 1: X (the first field) is out of the range";
        QTest::newRow("Y of node 0 beyond positions") << "0,-1e39,3\n0,0,3\n"
                                                      << "line 1: Y (the second field) is out of the range";
        // A zoom of 17 is out of the zoom's range.
        QTest::newRow("zoom of node 0 out of range") << "0,0,3,17\n-900,0,3\n"
                                                     << "line 1: the zoom (the fourth field)";
        // A pause that is not a number.
        QTest::newRow("pause of node 0 no number") << "0,0,3,1,soon\n-900,0,3\n"
                                                   << "line 1: the pause (the fifth field)";
        // Six long pauses add up to more than one hour of pan.
        QTest::newRow("a pause past an hour") << "0,0,3,1,600000\n-900,0,3,1,600000\n-1800,0,3,1,600000\n"
                                                 "-2700,0,3,1,600000\n-3600,0,3,1,600000\n-4500,0,3,1,600000\n"
                                              << "longer than one hour";
        // A distance of 100000000 at speed 1 makes the pan longer than an hour.
        QTest::newRow("longer than an hour") << "0,0,1\n-100000000,0,3\n"
                                             << "longer than one hour";
        // 33000 lines, more than the 32767 allowed.
        QTest::newRow("too many lines") << QString("0,0,3\n").repeated(33000) << "more than 32767 lines";
    }
    void panFaultTexts()
    {
        QFETCH(QString, nodes);
        QFETCH(QString, message);
        try {
            // Play on the 576 x 432 frame in normal step mode; each row must throw.
            Timeline::Play({SplitAtLineBreaks(nodes.toStdString()), StepMode::Normal, {576, 432}});
            QFAIL("no error");
        } catch (const Failure& failure) {
            QCOMPARE(failure.Kind(), FailureKind::NodeList);
            // Detail gives the carried PanFault, or null when the failure has none.
            const PanFault* fault = failure.Detail<PanFault>();
            QVERIFY(fault);
            const QString text = QString::fromStdString(EnglishText(*fault));
            QVERIFY2(text.contains(message), qPrintable(text));
        }
    }
    void stepLostInRoundingIsTold()
    {
        // Far from the origin a step can be lost in rounding; Play then returns a timeline that
        // ends early instead of throwing.
        const Timeline timeline
            = Timeline::Play({SplitAtLineBreaks("300000000,0,10\n300001000,0,10\n"), StepMode::Normal, {576, 432}});
        // The early end has its own note naming the line the path could not reach.
        QVERIFY(timeline.EndedEarly());
        QVERIFY(EnglishText(timeline.EarlyEnd()).find("the path to line 2 cannot go on") != std::string::npos);
    }

    // A GIF counts in hundredths: at most 50 frames a second, fractions too.
    void gifLimit()
    {
        // 50 fits a GIF, and 30000/1001 (about 29.97) too; 60000/1001 (about 59.94) does not,
        // though it fits an MP4.
        QVERIFY(FpsFits(OutputFormat::Gif, FrameRate(50)));
        QVERIFY(FpsFits(OutputFormat::Gif, FrameRate(30000, 1001)));
        QVERIFY(!FpsFits(OutputFormat::Gif, FrameRate(60000, 1001)));
        QVERIFY(FpsFits(OutputFormat::Mp4, FrameRate(60000, 1001)));
        ExportFixture f;
        const ExportRequest job = f.Job(OutputFormat::Gif, "pan.gif");
        ExportRequest fast = job;
        // 50100/1001 is about 50.05, just over the GIF limit, so Validate refuses it by the rate.
        fast.Fps = FrameRate(50100, 1001); // 50.05
        QCOMPARE(fast.Validate()->What, ExportProblem::Kind::FrameRateTooHigh);
    }

    // The one place a failure becomes the export's problem: the problem it
    // carries, else what its kind and where it happened make of it.
    void failuresToldAsProblems()
    {
        using K = ExportProblem::Kind;
        // A source gives the output, the picture and whether the failure came at the load; the
        // problem's path is taken from whichever of these the failure is about.
        const FailureSource output {"out.mp4", {}, false};
        const FailureSource drawing {"out.mp4", "photo.jpg", false};
        const FailureSource loading {{}, "photo.jpg", true};
        struct Row {
            const char* Name;
            Failure Thrown;
            FailureSource Source;
            K What;
            std::string Path;
            std::string Detail;
            bool Foreseen;
        };
        // Each row: the failure thrown, where it happened, and the kind, path, detail and foreseen
        // flag expected. Stops and carried problems are foreseen; picture, memory and arithmetic
        // failures are not.
        const std::vector<Row> rows {
            {"a problem carried", FailureOf({K::DiskFull, "out.mp4", "No space left on device", {}}), drawing,
                K::DiskFull, "out.mp4", "No space left on device", true},
            {"a stop", Failure(FailureKind::Stopped, "asked to stop"), output, K::Cancelled, "out.mp4", "", true},
            {"a stop at the load", Failure(FailureKind::Stopped, "asked to stop"), loading, K::Cancelled, "", "", true},
            {"a picture gone while drawing", Failure(PictureRefusal::NotFound, "gone"), drawing, K::PictureMissing,
                "photo.jpg", "", false},
            {"a picture changed while drawing", Failure(FailureKind::Changed, "changed"), drawing, K::PictureChanged,
                "photo.jpg", "", false},
            {"a region too large while drawing", Failure(PictureRefusal::TooLarge, "region"), drawing,
                K::PictureUnreadable, "photo.jpg", "", false},
            {"a region refused while drawing", Failure(FailureKind::Refused, "outside"), drawing, K::PictureUnreadable,
                "photo.jpg", "", false},
            {"a picture too large at its load", Failure(PictureRefusal::TooLarge, "large"), loading, K::PictureTooLarge,
                "photo.jpg", "", false},
            {"a picture damaged at its load", Failure(PictureRefusal::Damaged, "damaged"), loading,
                K::PictureUnreadable, "photo.jpg", "", false},
            {"no memory", Failure(FailureKind::Memory, "std::bad_alloc"), output, K::EncoderFailed, "out.mp4",
                "std::bad_alloc", false},
            {"an overflow", Failure(FailureKind::Arithmetic, "integer overflow"), output, K::EncoderFailed, "out.mp4",
                "integer overflow", false},
        };
        // Each check is named by its row, so a failing row tells which case broke.
        for (const Row& row : rows) {
            const ExportProblem problem = ProblemOf(row.Thrown, row.Source);
            QVERIFY2(problem.What == row.What, row.Name);
            QVERIFY2(problem.Path == row.Path, row.Name);
            QVERIFY2(problem.Detail == row.Detail, row.Name);
            QVERIFY2(Foreseen(row.Thrown) == row.Foreseen, row.Name);
        }

        // A node list that gives no pan: its fault, wherever it is told.
        const PanFault fault {PanFault::Kind::UnusableSpeed, 1, PanFault::Field::Speed, "speed 0"};
        const Failure noPan(FailureKind::NodeList, "no pan", fault);
        QVERIFY(Foreseen(noPan));
        // The list's fault is kept whole in the problem, whatever the source.
        const ExportProblem problem = ProblemOf(noPan, drawing);
        QCOMPARE(problem.What, K::NodeList);
        QCOMPARE(problem.Fault.What, fault.What);
        QCOMPARE(problem.Fault.Node, 1);
        QCOMPARE(problem.Fault.Where, PanFault::Field::Speed);
    }

    // Thrown where it is found, an export's problem is sorted by its kind.
    void problemsSortedIntoKinds_data()
    {
        QTest::addColumn<ExportProblem::Kind>("what");
        QTest::addColumn<FailureKind>("kind");
        using K = ExportProblem::Kind;
        QTest::newRow("cancelled") << K::Cancelled << FailureKind::Stopped;
        QTest::newRow("picture changed") << K::PictureChanged << FailureKind::Changed;
        QTest::newRow("picture missing") << K::PictureMissing << FailureKind::Picture;
        QTest::newRow("node list") << K::NodeList << FailureKind::NodeList;
        QTest::newRow("disk full") << K::DiskFull << FailureKind::File;
        QTest::newRow("folder in use") << K::FolderInUse << FailureKind::File;
        QTest::newRow("encoder missing") << K::EncoderMissing << FailureKind::Encoder;
        QTest::newRow("music unreadable") << K::AudioUnreadable << FailureKind::Music;
        QTest::newRow("too large") << K::TooLarge << FailureKind::Memory;
        QTest::newRow("unknown format") << K::UnknownFormat << FailureKind::Refused;
    }
    void problemsSortedIntoKinds()
    {
        QFETCH(ExportProblem::Kind, what);
        QFETCH(FailureKind, kind);
        // FailureOf wraps a problem in a Failure whose kind follows from the problem's kind, and
        // Detail gives the problem back.
        const Failure failure = FailureOf({what, "out.mp4", {}, {}});
        QCOMPARE(failure.Kind(), kind);
        QVERIFY(failure.Detail<ExportProblem>());
        QCOMPARE(failure.Detail<ExportProblem>()->What, what);
        // A carried problem keeps its own path, out.mp4, over the source's other.mp4.
        QCOMPARE(ProblemOf(failure, {"other.mp4", {}, false}).Path, std::string("out.mp4"));
    }
};

// QTEST_GUILESS_MAIN runs the slots under a core application with no GUI, enough for QImage and
// QProcess.
QTEST_GUILESS_MAIN(ExportErrorsTest)
#include "test_export_errors.moc"
