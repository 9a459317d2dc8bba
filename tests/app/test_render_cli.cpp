// lumivex-render as a user runs it: its exit codes and messages for good and
// bad command lines and inputs, a full disk, and an interruption; none of the
// failures leaves a partial output.
#include "app/ProgressText.h"
#include "export/ExportChoice.h"
#include "export/ExportFixture.h"
#include "export/ExportTexts.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumivex;
using namespace lumivex::testing;

namespace {

// What one run of the program left behind. ExitCode stays -1, and both texts stay empty, when the
// run timed out or ended by a signal.
struct Run {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// The program in the folder `dir`, `inChild` run in its process before it
// starts; `input`, when not null, is its whole standard input.
Run RenderWith(
    const QString& dir, const QStringList& args, const std::function<void()>& inChild, const QByteArray& input = {})
{
    QProcess process;
    process.setWorkingDirectory(dir);
    // The modifier runs in the child after the fork and before the program starts, so the limits
    // and signal settings it makes apply to the program alone.
    if (inChild)
        process.setChildProcessModifier(inChild);
    process.start(QStringLiteral(LUMIVEX_RENDER), args);
    // A null input leaves standard input open and unwritten. An empty but not null one, such as
    // QByteArray(""), still closes it, so the program reads end of file at once.
    if (!input.isNull()) {
        process.write(input);
        process.closeWriteChannel();
    }
    Run run;
    // Waits two minutes at most; a timeout or a crash returns the run with ExitCode -1 and no
    // output read.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    // Both streams are read only after the exit, from what QProcess has buffered.
    run.ExitCode = process.exitCode();
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// `fileLimit` > 0 caps the size of any file it writes, as a full disk would,
// so that the write fails instead of stopping the program.
Run Render(const QString& dir, const QStringList& args, rlim_t fileLimit = 0)
{
    if (fileLimit == 0)
        return RenderWith(dir, args, {});
    return RenderWith(dir, args, [fileLimit] {
        // The soft and hard limits are set alike, in bytes.
        const rlimit limit {fileLimit, fileLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Writing past RLIMIT_FSIZE sends SIGXFSZ, which ends a program by default. With the
        // signal ignored, the write fails with an error instead, and the ignored setting carries
        // into the program that is started.
        std::signal(SIGXFSZ, SIG_IGN);
    });
}

// The number of frames the program says it wrote, or -1.
int FramesWritten(const Run& run)
{
    // Takes the first "wrote N frames" found on standard error.
    const auto wrote = QRegularExpression("wrote (\\d+) frames").match(run.Err);
    return wrote.hasMatch() ? wrote.captured(1).toInt() : -1;
}

bool WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // True only if the file opened and every byte was written; an existing file is truncated
    // first.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Adds to ExportFixture's folder Dir and its picture.png one input for each case the tests below
// use.
struct CliFixture : ExportFixture {
    CliFixture()
    {
        // nodes.txt holds ShortPan, the short pan that most renders use.
        WriteText(Dir.filePath("nodes.txt"), ShortPan);
        WriteText(Dir.filePath("empty.txt"), "");
        // speed0.txt has speed 0 on its first line, so the list is refused outright. stops.txt
        // plays up to its second node, whose speed 0 ends it early.
        WriteText(Dir.filePath("speed0.txt"), "0,0,0\n-150,0,3\n");
        WriteText(Dir.filePath("stops.txt"), "0,0,10\n-150,0,0\n-300,0,10\n");
        // A file named as a picture that holds only text.
        WriteText(Dir.filePath("text.jpg"), "not a picture");
        // A node list named like a GIF, so that an output can name it.
        WriteText(Dir.filePath("nodes.gif"), ShortPan);
        QDir(Dir.path()).mkpath("folder");
        // held/frame-00001.png is the picture standing as the first frame of a sequence, for an
        // output folder that would replace it.
        QDir(Dir.path()).mkpath("held");
        QFile::copy(Dir.filePath("picture.png"), Dir.filePath("held/frame-00001.png"));
        // The picture under a video's name, under a name shaped like a URL, and behind a link:
        // outputs that are the picture under other names.
        QFile::copy(Dir.filePath("picture.png"), Dir.filePath("picture.mp4"));
        QFile::copy(Dir.filePath("picture.png"), Dir.filePath("file:picture.gif"));
        QFile::link(Dir.filePath("picture.png"), Dir.filePath("link.gif"));
        // A header declaring 100000 x 100000 pixels.
        WriteText(Dir.filePath("vast.png"),
            QByteArray::fromHex(
                "89504e470d0a1a0a0000000d49484452000186a0000186a00802000000000000000000000049454e44ae426082"));
        // A header declaring 6000 x 6000 pixels of 16 bits a channel, interlaced:
        // within the sides, but decoded whole it needs more than a decode may take.
        WriteText(Dir.filePath("dense.png"),
            QByteArray::fromHex(
                "89504e470d0a1a0a0000000d4948445200001770000017701002000001000000000000000049454e44ae426082"));
        // "0,0,3" and "-150,0,3" in UTF-16, little-endian with its mark.
        const QString list = QStringLiteral("\uFEFF0,0,3\r\n-150,0,3\r\n");
        // The raw UTF-16 code units, byte-order mark included, at two bytes each.
        WriteText(Dir.filePath("utf16.txt"), QByteArray(reinterpret_cast<const char*>(list.utf16()), list.size() * 2));
        ::mkfifo(QFile::encodeName(Dir.filePath("pipe.mp3")).constData(), 0600);
        // A JPEG's first half: its rows end before the picture does.
        QImage photo(640, 480, QImage::Format_RGB32);
        // A patterned picture, so the JPEG holds real data to cut.
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x * 5 & 255, y * 3 & 255, (x ^ y) & 255));
        QBuffer jpeg;
        jpeg.open(QIODevice::WriteOnly);
        photo.save(&jpeg, "JPEG", 90);
        // Keeps only the first half of the encoded bytes.
        WriteText(Dir.filePath("cut.jpg"), jpeg.data().left(jpeg.data().size() / 2));
        // One byte more than any node list can usefully hold.
        WriteText(Dir.filePath("huge.txt"), QByteArray(32767 * 257 + 1, '\n'));
    }
    // The bytes of every file in the folder, its subfolders' included.
    QMap<QString, QByteArray> Contents() const
    {
        QMap<QString, QByteArray> contents;
        // Regular and hidden entries, and System ones such as the fifo, in every subfolder.
        QDirIterator it(Dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // A pipe's bytes never come: only files are read.
            if (!it.fileInfo().isFile())
                continue;
            // The keys are full paths, so comparing two of these maps catches a file added,
            // removed or changed anywhere in the folder.
            file.open(QIODevice::ReadOnly);
            contents[file.fileName()] = file.readAll();
        }
        return contents;
    }
    // Whatever is in the folder besides the inputs, hidden files included.
    QStringList Outputs() const
    {
        // Lists only the top level, sorted by name. Files written into an existing folder such as
        // folder or frames do not appear here, though Contents sees them.
        QStringList names
            = QDir(Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        // Removes the inputs, plus wide.png and across.txt that some tests write; what remains is
        // what a run created.
        for (const char* input : {"picture.png", "nodes.txt", "empty.txt", "speed0.txt", "stops.txt", "text.jpg",
                 "nodes.gif", "folder", "held", "picture.mp4", "link.gif", "huge.txt", "vast.png", "dense.png", "wide.png",
                 "across.txt", "file:picture.gif", "utf16.txt", "pipe.mp3", "cut.jpg"})
            names.removeAll(QString::fromLatin1(input));
        return names;
    }
};

} // namespace

class RenderCliTest : public QObject {
    Q_OBJECT
private slots:
    void refusals_data()
    {
        // Exit status 2 is for the command line, 3 for an input and 4 for the output. The message
        // only has to be part of standard error.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString pan = "pan.mp4";
        QTest::newRow("no arguments") << QStringList {} << 2 << "expected PICTURE NODES.txt OUTPUT";
        // Two files are too few; the message starts the same way as with none.
        QTest::newRow("two files") << QStringList {"picture.png", "nodes.txt"} << 2 << "expected";
        QTest::newRow("frame size not offered")
            << QStringList {"picture.png", "nodes.txt", pan, "--frame", "640x480"} << 2 << "--frame must be";
        QTest::newRow("frame rate 0") << QStringList {"picture.png", "nodes.txt", pan, "--fps", "0"} << 2
                                      << "--fps must be";
        QTest::newRow("frame rate not a number")
            << QStringList {"picture.png", "nodes.txt", pan, "--fps=3x"} << 2 << "--fps must be";
        QTest::newRow("option without value")
            << QStringList {"picture.png", "nodes.txt", pan, "--fps"} << 2 << "--fps needs a value";
        QTest::newRow("easing not offered") << QStringList {"picture.png", "nodes.txt", pan, "--ease", "soft"} << 2
                                            << "--ease must be 'ends' or 'nodes'";
        QTest::newRow("unknown option") << QStringList {"picture.png", "nodes.txt", pan, "--slow"} << 2
                                        << "unknown option --slow";
        // The 50 fps limit of a GIF is checked against the output's format, even though 60 is
        // within --fps's own range of 1 to 120.
        QTest::newRow("gif faster than 50 fps") << QStringList {"picture.png", "nodes.txt", "pan.gif", "--fps", "60"}
                                                << 2 << "a GIF runs at 50 frames per second at most, not 60";
        QTest::newRow("video size not a size")
            << QStringList {"picture.png", "nodes.txt", pan, "--size", "big"} << 2 << "--size must be WIDTHxHEIGHT";
        // The default frame is 576x432. At width 1920 its shape needs 1920 x 432 / 576 = 1440
        // pixels of height, and 1920x1080 has the shape of 576x324.
        QTest::newRow("video size not the frame's shape")
            << QStringList {"picture.png", "nodes.txt", pan, "--size", "1920x1080"} << 2
            << "--size 1920x1080 does not have the shape of the 576x432 frame; at that width use 1920x1440 (or --frame "
               "576x324 for 1920x1080)";
        // 1080 x 432 / 576 = 810, and 1080x1920 has the shape of 243x432.
        QTest::newRow("upright video size, landscape frame") << QStringList {"picture.png", "nodes.txt", pan, "--size",
            "1080x1920"} << 2 << "at that width use 1080x810 (or --frame 243x432 for 1080x1920)";
        // 1080 x 430 / 344 = 1350, and a square matches 432x432.
        QTest::newRow("square video size in the 4:5 frame")
            << QStringList {"picture.png", "nodes.txt", pan, "--frame", "344x430", "--size", "1080x1080"} << 2
            << "--size 1080x1080 does not have the shape of the 344x430 frame; at that width use 1080x1350 (or "
               "--frame 432x432 for 1080x1080)";
        QTest::newRow("codec not offered") << QStringList {"picture.png", "nodes.txt", pan, "--codec", "mpeg2video"}
                                           << 2 << "--codec must be one of h264, hevc, av1, vp9, prores, ffv1";
        // Only the start of the message is checked; the next row shows the whole message with
        // every container's codecs.
        QTest::newRow("codec not for the container") << QStringList {"picture.png", "nodes.txt", "pan.webm", "--codec",
            "h264"} << 2 << "a h264 video (--codec) cannot be written as";
        QTest::newRow("codec the container's muxer refuses, AV1 in QuickTime")
            << QStringList {"picture.png", "nodes.txt", "pan.mov", "--codec", "av1"} << 2
            << "a av1 video (--codec) cannot be written as pan.mov (.mp4: h264, hevc, av1, vp9; .mkv: h264, hevc, "
               "av1, vp9, prores, ffv1; .webm: av1, vp9; .mov: h264, hevc, prores)";
        QTest::newRow("VP9 in QuickTime") << QStringList {"picture.png", "nodes.txt", "pan.mov", "--codec", "vp9"}
                                          << 2 << "a vp9 video (--codec) cannot be written as pan.mov";
        // At the default 4:3 shape, raising the shortest side to 64 gives a width of 64 x 576 /
        // 432 = 85.3, which the message offers as 86.
        QTest::newRow("AV1 below the encoder's 64 pixels")
            << QStringList {"picture.png", "nodes.txt", pan, "--codec", "av1", "--size", "32x24"} << 2
            << "cannot make a video of 32x24: av1 (libsvtav1) takes no side shorter than 64 pixels; use --size 86x64";
        QTest::newRow("depth not offered")
            << QStringList {"picture.png", "nodes.txt", pan, "--depth", "12"} << 2 << "--depth must be 8 or 10";
        QTest::newRow("10 bits of H.264") << QStringList {"picture.png", "nodes.txt", pan, "--depth", "10"} << 2
                                          << "a h264 video cannot be written at that depth";
        QTest::newRow("shutter beyond a turn") << QStringList {"picture.png", "nodes.txt", pan, "--shutter", "361"} << 2
                                               << "--shutter must be a whole number of degrees from 0 to 360";
        // 23.5 is neither a whole number nor one of 23.976, 29.97 or 59.94.
        QTest::newRow("frame rate not film's")
            << QStringList {"picture.png", "nodes.txt", pan, "--fps", "23.5"} << 2 << "--fps must be";
        QTest::newRow("video size too wide")
            << QStringList {"picture.png", "nodes.txt", pan, "--size=8000x6000"} << 2 << "16 to 7680 pixels wide";
        QTest::newRow("video size too narrow")
            << QStringList {"picture.png", "nodes.txt", pan, "--size=12x9"} << 2 << "16 to 7680 pixels wide";
        // An mp4 needs even sides; a PNG sequence takes odd ones, as the renders test shows.
        QTest::newRow("odd video size for mp4")
            << QStringList {"picture.png", "nodes.txt", pan, "--size", "1001x751"} << 2 << "needs even sides";
        QTest::newRow("unknown output format")
            << QStringList {"picture.png", "nodes.txt", "pan.avi"} << 2 << "cannot tell the output format";
        // From here on, faults in an input take status 3.
        QTest::newRow("missing picture") << QStringList {"absent.jpg", "nodes.txt", pan} << 3 << "picture not found";
        QTest::newRow("undecodable picture")
            << QStringList {"text.jpg", "nodes.txt", pan} << 3 << "cannot decode the picture";
        // Each case named as the window and --propose name it.
        QTest::newRow("picture is a pipe") << QStringList {"pipe.mp3", "nodes.txt", pan} << 3
                                           << "the picture pipe.mp3 is a pipe, not a file";
        // /dev/zero is a character device, and its name is reported as such.
        QTest::newRow("picture is a device") << QStringList {"/dev/zero", "nodes.txt", pan} << 3
                                             << "the picture /dev/zero is a device, not a file";
        QTest::newRow("picture cut short") << QStringList {"cut.jpg", "nodes.txt", pan} << 3
                                           << "the picture cut.jpg is cut short";
        // The header alone declares 100000 x 100000, beyond the 16384 allowed per side.
        QTest::newRow("picture too large") << QStringList {"vast.png", "nodes.txt", pan} << 3
                                           << "vast.png is too large to load (at most 16384 x 16384 pixels)";
        // 6000 x 6000 is within the side limit; the limit hit here is the memory a decode may
        // take.
        QTest::newRow("picture too large for memory")
            << QStringList {"dense.png", "nodes.txt", pan} << 3
            << "dense.png needs more memory to decode than the 256 MiB a decode may take";
        QTest::newRow("missing node list")
            << QStringList {"picture.png", "absent.txt", pan} << 3 << "cannot read the node list";
        QTest::newRow("empty node list") << QStringList {"picture.png", "empty.txt", pan} << 3 << "at least two nodes";
        QTest::newRow("faulty node list")
            << QStringList {"picture.png", "speed0.txt", pan} << 3 << "line 1: the speed (the third field)";
        // The folder "missing" does not exist, so the output cannot be made: status 4.
        QTest::newRow("unwritable output")
            << QStringList {"picture.png", "nodes.txt", "missing/pan.mp4"} << 4 << "cannot write missing/pan.mp4";
        // text.jpg cannot be decoded, yet the output's fault is the one reported, with status 4,
        // because the output is checked before the picture is read.
        QTest::newRow("unwritable output, told before the picture is read")
            << QStringList {"text.jpg", "nodes.txt", "missing/pan.mp4"} << 4 << "cannot write missing/pan.mp4";
        QTest::newRow("picture is a folder")
            << QStringList {"folder", "nodes.txt", pan} << 3 << "the picture folder is a folder";
        QTest::newRow("node list is a folder")
            << QStringList {"picture.png", "folder", pan} << 3 << "the node list folder is a folder";
        QTest::newRow("node list is a device")
            << QStringList {"picture.png", "/dev/zero", pan} << 3 << "the node list /dev/zero is a device";
        // huge.txt holds 32767 x 257 + 1 = 8421120 bytes, one past the bound of 8421119.
        QTest::newRow("node list beyond the bound")
            << QStringList {"picture.png", "huge.txt", pan} << 3 << "longer than 8421119 bytes";
        // The same file is both read and written; picture.mp4 holds PNG bytes under a video name.
        QTest::newRow("output is the picture")
            << QStringList {"picture.mp4", "nodes.txt", "picture.mp4"} << 4 << "would overwrite picture.mp4";
        // link.gif leads to picture.png, and the message names the file it leads to.
        QTest::newRow("output is the picture through a link")
            << QStringList {"picture.png", "nodes.txt", "link.gif"} << 4 << "would overwrite picture.png";
        // "file:" is taken as part of a file name, not as a URL scheme, and "./file:picture.gif"
        // is recognised as the same file.
        QTest::newRow("output is the picture, named like a URL") << QStringList {"file:picture.gif", "nodes.txt",
            "file:picture.gif"} << 4 << "would overwrite file:picture.gif";
        QTest::newRow("output is the picture by its plain name") << QStringList {"file:picture.gif", "nodes.txt",
            "./file:picture.gif"} << 4 << "would overwrite file:picture.gif";
        QTest::newRow("output is the node list")
            << QStringList {"picture.png", "nodes.gif", "nodes.gif"} << 4 << "would overwrite nodes.gif";
        // Writing frames into held would replace held/frame-00001.png, which is the picture
        // itself.
        QTest::newRow("frames would replace the picture")
            << QStringList {"held/frame-00001.png", "nodes.txt", "held"} << 4 << "would overwrite held/frame-00001.png";
        QTest::newRow("node list in UTF-16")
            << QStringList {"picture.png", "utf16.txt", pan} << 3 << "the node list utf16.txt is UTF-16 text";
        QTest::newRow("music that is a pipe") << QStringList {"picture.png", "nodes.txt", pan, "--audio", "pipe.mp3"}
                                              << 3 << "cannot use the music file pipe.mp3: it is not a regular file";
        // A name with a line break is quoted as a shell would quote it, $'a\nb.mp3', so the
        // message stays on one line.
        QTest::newRow("music named with a line break") << QStringList {"picture.png", "nodes.txt", pan, "--audio",
            "a\nb.mp3"} << 3 << "cannot use the music file $'a\\nb.mp3'";
        // Sending the output to standard output is a command-line fault, status 2.
        QTest::newRow("output to standard output")
            << QStringList {"picture.png", "nodes.txt", "-"} << 2 << "the output cannot be '-'";
        QTest::newRow("duration of 0 s") << QStringList {"picture.png", "nodes.txt", pan, "--duration", "0"} << 2
                                         << "--duration must be";
        QTest::newRow("duration not a number")
            << QStringList {"picture.png", "nodes.txt", pan, "--duration=12s"} << 2 << "--duration must be";
        QTest::newRow("duration beyond the longest pan")
            << QStringList {"picture.png", "nodes.txt", pan, "--duration", "3601"} << 2 << "at most 3600";
        // --propose takes one picture; faults in that picture take status 3 and name the file.
        QTest::newRow("a proposal for two pictures")
            << QStringList {"--propose", "picture.png", "nodes.txt"} << 2 << "--propose expects one PICTURE";
        QTest::newRow("a proposal for a missing picture")
            << QStringList {"--propose", "absent.jpg"} << 3 << "absent.jpg";
        QTest::newRow("a proposal for what is no picture") << QStringList {"--propose", "text.jpg"} << 3 << "text.jpg";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        CliFixture f;
        // A snapshot of every file's bytes before the run.
        const auto before = f.Contents();
        const Run run = Render(f.Dir.path(), args);
        // Exit status and message are checked together, so a failure shows standard error.
        QVERIFY2(run.ExitCode == exitCode && run.Err.contains(message), qPrintable(run.Err));
        // Told once, in the program's own line; no log line beside it.
        QVERIFY2(run.Err.count(message) == 1, qPrintable(run.Err));
        // Every line on standard error must be the program's own, prefixed with its name, or the
        // "Try ..." hint; a library line or a log line fails here.
        for (const QString& line : run.Err.split('\n', Qt::SkipEmptyParts))
            QVERIFY2(line.startsWith("lumivex-render: ") || line.startsWith("Try "), qPrintable(line));
        // Nothing on standard output, nothing new in the folder, and no file changed, in
        // subfolders too.
        QVERIFY(run.Out.isEmpty());
        QCOMPARE(f.Outputs(), QStringList {});
        QVERIFY(f.Contents() == before);
    }

    // The dialog's answer meets the one check the command line does: a bad
    // value gets the same words from both (the command line with status 2),
    // whichever front end it comes from.
    void theDialogsAnswerGetsTheSameWords()
    {
        struct Case {
            const char* Name;
            QStringList Options;
            const char* Output;
            std::function<void(ExportSettings&)> Answer; // the same value, as the dialog gives it
        };
        const Case cases[] = {
            {"a size of another shape", {"--size", "1920x1080"}, "pan.mp4",
                [](ExportSettings& s) { s.VideoSize = QSize(1920, 1080); }},
            {"an odd size for a video file", {"--size", "1001x751"}, "pan.mp4",
                [](ExportSettings& s) { s.VideoSize = QSize(1001, 751); }},
            {"a size too wide", {"--size", "8000x6000"}, "pan.mp4",
                [](ExportSettings& s) { s.VideoSize = QSize(8000, 6000); }},
            {"a shutter beyond a turn", {"--shutter", "361"}, "pan.mp4",
                [](ExportSettings& s) { s.ShutterDegrees = 361; }},
            {"a duration beyond the longest pan", {"--duration", "3601"}, "pan.mp4",
                [](ExportSettings& s) { s.DurationSeconds = 3601; }},
            {"a quality beyond 51", {"--crf", "52"}, "pan.mp4", [](ExportSettings& s) { s.Crf = 52; }},
            {"10 bits of H.264", {"--depth", "10"}, "pan.mp4", [](ExportSettings& s) { s.Depth = 10; }},
            {"H.264 in WebM", {"--codec", "h264"}, "pan.webm", [](ExportSettings& s) { s.Codec = VideoCodec::H264; }},
            {"a GIF faster than 50 fps", {"--fps", "60"}, "pan.gif", [](ExportSettings& s) { s.Fps = 60; }},
            {"a quality for a GIF", {"--crf", "18"}, "pan.gif", [](ExportSettings& s) { s.Crf = 18; }},
        };
        // One fixture serves every case; each run here is expected to be refused with status 2.
        CliFixture f;
        for (const Case& c : cases) {
            // The command line gets the case's options after the three files.
            const Run run = Render(f.Dir.path(), QStringList {"picture.png", "nodes.txt", c.Output} + c.Options);
            // Default settings, with the one value the dialog would give and the output in the
            // fixture's folder.
            ExportSettings answer;
            answer.OutputPath = f.Dir.filePath(c.Output).toStdString();
            c.Answer(answer);
            // The same request the command line makes (the picture with ShortPan at the default
            // frame) is checked with the dialog's answer applied. Validate gives the problem, or
            // nothing when all is well.
            const auto problem
                = ApplyChoice(ExportFixture::RequestFor(f.PicturePath, ExportFixture::ShortPan, DefaultFrameSize), answer)
                      .Validate();
            QVERIFY2(problem, c.Name);
            // The command line names the output as it was given: in its folder.
            const QString words = QString::fromStdString(EnglishText(*problem)).replace(f.Dir.path() + "/", "");
            // Standard error must be exactly that one line, with the program's prefix, and the
            // status must be 2.
            QVERIFY2(run.ExitCode == 2 && run.Err == "lumivex-render: " + words + "\n",
                qPrintable(QString(c.Name) + ": " + run.Err + " / " + words));
        }
    }

    // The options a user of ffmpeg expects: help and version, the node list
    // from standard input ("-") within a file's bounds, and --no-clobber,
    // which refuses an existing output that is otherwise replaced.
    void ffmpegLikeOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input"); // null: none given
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out"); // a pattern for the whole of stdout
        QTest::addColumn<QString>("err"); // a part of stderr
        QTest::addColumn<QStringList>("outputs"); // what is new in the folder afterwards
        QTest::addColumn<bool>("oldKept"); // old.mp4 holds its own bytes still
        // Rows that give no input use this null array.
        const QByteArray none;
        // Help and version go to standard output with status 0; each pattern must match all of it.
        const QString usage = "^usage: lumivex-render PICTURE NODES.txt OUTPUT.*";
        // The version is the program's name and three numbers, on a single line.
        const QString version = "^lumivex-render \\d+\\.\\d+\\.\\d+\n$";
        QTest::newRow("-h") << QStringList {"-h"} << none << 0 << usage << "" << QStringList {} << true;
        QTest::newRow("--help") << QStringList {"--help"} << none << 0 << usage << "" << QStringList {} << true;
        QTest::newRow("-V") << QStringList {"-V"} << none << 0 << version << "" << QStringList {} << true;
        QTest::newRow("--version") << QStringList {"--version"} << none << 0 << version << "" << QStringList {} << true;
        QTest::newRow("nodes from standard input")
            << QStringList {"picture.png", "-", "pan.gif"} << QByteArray(ExportFixture::ShortPan) << 0 << "^pan.gif\n$"
            << "wrote " << QStringList {"pan.gif"} << true;
        // An empty but not null array closes standard input at once, so the list has no nodes.
        QTest::newRow("empty standard input")
            << QStringList {"picture.png", "-", "pan.gif"} << QByteArray("") << 3 << "^$"
            << "at least two nodes" << QStringList {} << true;
        // The same 8421120 bytes as huge.txt, this time through standard input.
        QTest::newRow("standard input beyond the bound")
            << QStringList {"picture.png", "-", "pan.gif"} << QByteArray(32767 * 257 + 1, '\n') << 3 << "^$"
            << "the node list on standard input is longer than 8421119 bytes" << QStringList {} << true;
        QTest::newRow("standard input's list with a fault")
            << QStringList {"picture.png", "-", "pan.gif"} << QByteArray("0,0,0\n-150,0,3\n") << 3 << "^$"
            << "line 1: the speed (the third field)" << QStringList {} << true;
        // old.mp4 exists before the run, so it does not count as new, yet its bytes are replaced.
        QTest::newRow("an existing output is replaced by default")
            << QStringList {"picture.png", "nodes.txt", "old.mp4"} << none << 0 << "^old.mp4\n$"
            << "wrote " << QStringList {} << false;
        QTest::newRow("-n refuses an existing output")
            << QStringList {"-n", "picture.png", "nodes.txt", "old.mp4"} << none << 4 << "^$"
            << "old.mp4 already exists; not replaced (--no-clobber)" << QStringList {} << true;
        // nowhere.gif is a link to a file that does not exist; --no-clobber treats it as an
        // existing output.
        QTest::newRow("--no-clobber refuses a link to nowhere")
            << QStringList {"picture.png", "nodes.txt", "nowhere.gif", "--no-clobber"} << none << 4 << "^$"
            << "nowhere.gif already exists" << QStringList {} << true;
        // frames already holds frame-00001.png before the run.
        QTest::newRow("--no-clobber refuses a folder of frames")
            << QStringList {"--no-clobber", "picture.png", "nodes.txt", "frames"} << none << 4 << "^$"
            << "frames already holds PNG frames" << QStringList {} << true;
        QTest::newRow("--no-clobber writes a new output")
            << QStringList {"--no-clobber", "picture.png", "nodes.txt", "new.mp4"} << none << 0 << "^new.mp4\n$"
            << "wrote " << QStringList {"new.mp4"} << true;
        // folder is an input, and Outputs lists only the top level, so the frames written into it
        // show as nothing new.
        QTest::newRow("-n fills an empty folder")
            << QStringList {"-n", "picture.png", "nodes.txt", "folder"} << none << 0 << "^folder\n$"
            << "wrote " << QStringList {} << true;
    }
    void ffmpegLikeOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QStringList, outputs);
        QFETCH(bool, oldKept);
        CliFixture f;
        // Every row gets old.mp4, a dangling link and a folder holding one frame.
        QVERIFY(WriteText(f.Dir.filePath("old.mp4"), "the user's own video"));
        QVERIFY(QFile::link(f.Dir.filePath("nowhere"), f.Dir.filePath("nowhere.gif")));
        QVERIFY(QDir(f.Dir.path()).mkpath("frames"));
        QVERIFY(QFile::copy(f.Dir.filePath("picture.png"), f.Dir.filePath("frames/frame-00001.png")));
        // Taken after those are made, so they are not counted as outputs.
        QStringList before = f.Outputs();
        const Run run = RenderWith(f.Dir.path(), args, {}, input);
        QVERIFY2(run.ExitCode == exitCode && run.Err.contains(err), qPrintable(run.Err));
        // DotMatchesEverythingOption lets the ".*" in the usage pattern run over every line of the
        // help.
        QVERIFY2(QRegularExpression(out, QRegularExpression::DotMatchesEverythingOption).match(run.Out).hasMatch(),
            qPrintable(run.Out));
        QStringList after = f.Outputs();
        for (const QString& name : before)
            after.removeAll(name);
        QCOMPARE(after, outputs);
        QFile old(f.Dir.filePath("old.mp4"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        // oldKept says whether old.mp4 must still hold its own bytes.
        QCOMPARE(old.readAll() == "the user's own video", oldKept);
        // No row may add anything to frames or take anything from it.
        QCOMPARE(QDir(f.Dir.filePath("frames")).entryList(QDir::Files), QStringList {"frame-00001.png"});
    }

    // The progress line on a terminal tells the speed and the time left,
    // measured from frame 0; in a log it stays the plain count.
    void progressText_data()
    {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<QString>("text");
        // 40 of 300 is 13.3%, shown as 13.
        QTest::newRow("log") << qint64(40) << qint64(300) << 2.0 << false << "frame 40 of 300 (13%)";
        // 40 frames in 2 s is 20.0 fps; the 260 frames left take 13 s at that rate.
        QTest::newRow("terminal") << qint64(40) << qint64(300) << 2.0 << true
                                  << "frame 40 of 300 (13%), 20.0 fps, 0:13 left";
        // At frame 0 there is no speed to measure, so neither a rate nor a time left is shown.
        QTest::newRow("frame 0: no speed yet") << qint64(0) << qint64(300) << 0.0 << true << "frame 0 of 300 (0%)";
        // With no elapsed time there is no rate, so only the count is shown.
        QTest::newRow("no time measured") << qint64(5) << qint64(300) << 0.0 << true << "frame 5 of 300 (1%)";
        // 299 frames in 10 s is 29.9 fps; the last frame takes 1 / 29.9 = 0.03 s, rounded up to
        // 0:01. 99.7% is shown as 99, so the percentage is cut off, not rounded.
        QTest::newRow("a part second left rounds up")
            << qint64(299) << qint64(300) << 10.0 << true << "frame 299 of 300 (99%), 29.9 fps, 0:01 left";
        // 1 frame in 2 s is 0.5 fps; the 9999 frames left take 19998 s, which is 5 h 33 min 18 s.
        QTest::newRow("hours left") << qint64(1) << qint64(10000) << 2.0 << true
                                    << "frame 1 of 10000 (0%), 0.5 fps, 5:33:18 left";
        // 100 frames in 40 s is 2.5 fps; the 900 left take 360 s, shown as 6:00.
        QTest::newRow("minutes left") << qint64(100) << qint64(1000) << 40.0 << true
                                      << "frame 100 of 1000 (10%), 2.5 fps, 6:00 left";
        // 300 frames in 12.5 s is 24.0 fps; with nothing left, no time is shown.
        QTest::newRow("done: speed only")
            << qint64(300) << qint64(300) << 12.5 << true << "frame 300 of 300 (100%), 24.0 fps";
        // With no frames at all, the count is shown as complete, 100%.
        QTest::newRow("no frames at all") << qint64(0) << qint64(0) << 1.0 << true << "frame 0 of 0 (100%)";
        // A NaN elapsed time is treated as no time measured.
        QTest::newRow("a clock gone wrong")
            << qint64(5) << qint64(300) << std::nan("") << true << "frame 5 of 300 (1%)";
    }
    void progressText()
    {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(double, elapsed);
        QFETCH(bool, terminal);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(lumivex::ProgressText(done, total, elapsed, terminal)), text);
    }

    // The version is checked through Render as well: status 0 and one line on standard output.
    void version()
    {
        CliFixture f;
        const Run run = Render(f.Dir.path(), {"--version"});
        QCOMPARE(run.ExitCode, 0);
        QVERIFY2(
            QRegularExpression("^lumivex-render \\d+\\.\\d+\\.\\d+\n$").match(run.Out).hasMatch(), qPrintable(run.Out));
    }

    // "--" ends the options, so a picture named like an option needs no
    // "./"; --quiet leaves stderr empty; a name with a line break comes back
    // on one line, quoted as a shell would take it.
    void endOfOptionsQuietAndQuotedName()
    {
        CliFixture f;
        // A copy of the picture, named like an option.
        QVERIFY(QFile::copy(f.Dir.filePath("picture.png"), f.Dir.filePath("-d.png")));
        // After "--", "-d.png" is the picture; --quiet and --frame stand before it.
        const Run run
            = Render(f.Dir.path(), {"--quiet", "--frame", "320x240", "--", "-d.png", "nodes.txt", "a\nb.gif"});
        QCOMPARE(run.ExitCode, 0);
        // Standard output gives the output's name once, shell-quoted so that its line break shows
        // as \n.
        QCOMPARE(run.Out, QStringLiteral("$'a\\nb.gif'\n"));
        // --quiet leaves standard error empty, progress included.
        QCOMPARE(run.Err, QString());
        // The file was written under its real name, line break and all.
        QVERIFY(QFileInfo(f.Dir.filePath("a\nb.gif")).size() > 0);
    }

    void help()
    {
        CliFixture f;
        const Run run = Render(f.Dir.path(), {"--help"});
        QCOMPARE(run.ExitCode, 0);
        // The usage line comes first, followed by the option lines that the tests below rely on.
        QVERIFY(run.Out.startsWith("usage: lumivex-render PICTURE NODES.txt OUTPUT"));
        QVERIFY(run.Out.contains("--size WxH") && run.Out.contains("1920x1080") && run.Out.contains("--fit"));
        QVERIFY(run.Out.contains("-n, --no-clobber")
            && run.Out.contains("By default an existing output file is replaced")
            && run.Out.contains("'-' to read it from standard input") && run.Out.contains("-V, --version"));
    }

    // Done: the output's name on stdout, progress on stderr, the video there.
    void renders_data()
    {
        // The expected frame count and the size of each frame.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QSize>("size");
        // At 25 fps, ShortPan gives 25 frames.
        QTest::newRow("mp4, 320x240 at 25 fps")
            << QStringList {"--frame", "320x240", "--fps", "25"} << "pan.mp4" << 25 << QSize(320, 240);
        // A name ending in "/" is a folder of PNG frames; --high gives 11 frames.
        QTest::newRow("png sequence, high mode")
            << QStringList {"--frame=400X300", "--high"} << "frames/" << 11 << QSize(400, 300);
        // --size scales the 576x324 frame to 1920x1080.
        QTest::newRow("mp4 at 1080p") << QStringList {"--frame", "576x324", "--size", "1920x1080"} << "pan.mp4" << 30
                                      << QSize(1920, 1080);
        // 47 steps and 0.42 of one at 20 ms (playback's last tick takes a
        // whole interval for it: 960 ms), 948.5 ms at one pace, eased over
        // 474 ms at each end: 1422.7 ms, 44 frames.
        QTest::newRow("mp4 eased at both ends")
            << QStringList {"--frame", "320x240", "--ease", "ends"} << "pan.mp4" << 44 << QSize(320, 240);
        // The default 576x432 frame scaled to odd sides, which a PNG sequence allows.
        QTest::newRow("png sequence of an odd size")
            << QStringList {"--size=1001x751", "--high"} << "frames/" << 11 << QSize(1001, 751);
        // 960 ms of pan made to last 3 s, or 0.5 s, eased or not: the frames of that time.
        QTest::newRow("mp4 lasting 3 s") << QStringList {"--frame", "320x240", "--duration", "3"} << "pan.mp4" << 90
                                         << QSize(320, 240);
        // 3 s at 30 fps gives 90 frames; 2.5 s at 25 fps is 62.5 frames, counted as 63.
        QTest::newRow("mp4 eased, lasting 2.5 s at 25 fps")
            << QStringList {"--frame", "320x240", "--ease", "nodes", "--fps", "25", "--duration=2.5"} << "pan.mp4" << 63
            << QSize(320, 240);
        // 0.5 s at the default 30 fps is 15 frames.
        QTest::newRow("png sequence shrunk to 0.5 s")
            << QStringList {"--frame", "320x240", "--duration", "0.5"} << "frames/" << 15 << QSize(320, 240);
    }
    void renders()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, output);
        QFETCH(int, frames);
        QFETCH(QSize, size);
        CliFixture f;
        // The options follow the three files.
        const Run run = Render(f.Dir.path(), QStringList {"picture.png", "nodes.txt", output} + options);
        QCOMPARE(run.ExitCode, 0);
        // Standard output is the output's name exactly as given, including the trailing slash of
        // "frames/".
        QCOMPARE(run.Out, output + "\n");
        // The last progress line reports every frame done.
        QVERIFY2(run.Err.contains(QString("frame %1 of %1 (100%)").arg(frames)), qPrintable(run.Err));
        // cleanPath drops the trailing slash, so "frames/" is listed as frames.
        QCOMPARE(f.Outputs(), QStringList {QDir::cleanPath(output)});
        // A video is decoded and its frames counted; for a folder, the first frame's size is
        // checked.
        if (output.endsWith(".mp4"))
            QCOMPARE(static_cast<int>(DecodeVideo(f.Dir.filePath(output), size).size()), frames);
        else
            QCOMPARE(QImage(QDir(f.Dir.filePath(output)).filePath("frame-00001.png")).size(), size);
    }

    // --propose prints a list that a render takes from standard input, and
    // the same list every time; with --duration the video lasts that long.
    void proposesAListThatRenders()
    {
        CliFixture f;
        // A proposal for the picture at 320x240, lasting 4 s.
        const QStringList propose {"--propose", "picture.png", "--frame", "320x240", "--duration", "4"};
        const Run proposed = Render(f.Dir.path(), propose);
        QCOMPARE(proposed.ExitCode, 0);
        // The proposal must have at least two lines.
        QVERIFY2(proposed.Out.count('\n') >= 2, qPrintable(proposed.Out));
        // Its line ends are plain line feeds.
        QVERIFY(!proposed.Out.contains('\r'));
        // A second proposal gives the same text.
        QCOMPARE(Render(f.Dir.path(), propose).Out, proposed.Out);
        // The proposal is fed through standard input ("-") at 10 fps over 4 s, which is 40 frames,
        // both as reported and as decoded.
        const Run run = RenderWith(f.Dir.path(),
            {"picture.png", "-", "pan.mp4", "--frame", "320x240", "--fps", "10", "--duration", "4"}, {},
            proposed.Out.toUtf8());
        QCOMPARE(run.ExitCode, 0);
        QCOMPARE(FramesWritten(run), 40);
        QCOMPARE(static_cast<int>(DecodeVideo(f.Dir.filePath("pan.mp4"), QSize(320, 240)).size()), 40);
    }

    // A story from the command line: a folder's story printed, edited and
    // rendered; a line that is no story line, and beats without music, refused
    // with their words and statuses before anything is written.
    void storiesFromTheCommandLine_data()
    {
        QTest::addColumn<QString>("story");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said"); // a part of standard error
        // Two shots of the same picture joined by a dip transition of 300, rendered with status 0.
        QTest::newRow("two shots") << "picture picture.png\n0,0,10\n-645,-300,10\ntransition dip 300\n"
                                      "picture picture.png\n-645,-300,10\n0,0,10\n"
                                   << QStringList {} << 0 << "frames of 2 shots";
        // The unknown word's line is reported under the story file's name, with status 3.
        QTest::newRow("a word that is no story line") << "picture picture.png\n0,0,10\nwipe\n" << QStringList {} << 3
                                                      << "trip.story line 3: 'wipe' is not a story line";
        QTest::newRow("a picture that cannot be read")
            << "picture picture.png\n0,0,10\n-9,0,10\npicture text.jpg\n0,0,1\n" << QStringList {} << 3
            << "trip.story line 4: cannot decode";
        // --beats with no --audio is a command-line fault, status 2.
        QTest::newRow("beats without music") << "picture picture.png\n0,0,10\n-9,0,10\n" << QStringList {"--beats"}
                                             << 2 << "--beats needs the music";
        // --crf 52 is refused for a story just as for a single render.
        QTest::newRow("a render option applies to all")
            << "picture picture.png\n0,0,10\n-9,0,10\n" << QStringList {"--crf", "52"} << 2 << "the quality (--crf) must be";
    }
    void storiesFromTheCommandLine()
    {
        QFETCH(QString, story);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QString, said);
        CliFixture f;
        QVERIFY(WriteText(f.Dir.filePath("trip.story"), story.toUtf8()));
        // The story, a 320x240 frame and the output come first, then the row's options.
        const Run run
            = Render(f.Dir.path(), QStringList {"--story", "trip.story", "--frame", "320x240", "trip.mp4"} + options);
        QCOMPARE(run.ExitCode, status);
        QVERIFY2(run.Err.contains(said), qPrintable(run.Err));
        // The output exists only after success, so no refusal leaves a file.
        QCOMPARE(QFile::exists(f.Dir.filePath("trip.mp4")), status == 0);
        if (status == 0)
            QCOMPARE(run.Out, QStringLiteral("trip.mp4\n"));
    }

    void aFoldersStoryRenders()
    {
        CliFixture f;
        QDir(f.Dir.path()).mkpath("photos");
        // b.png is copied before a.png, so a.png coming first shows the order is not that of
        // creation.
        QFile::copy(f.Dir.filePath("picture.png"), f.Dir.filePath("photos/b.png"));
        QFile::copy(f.Dir.filePath("picture.png"), f.Dir.filePath("photos/a.png"));
        // A file in the folder that is not a picture is left out of the story.
        QVERIFY(WriteText(f.Dir.filePath("photos/notes.txt"), "not a picture"));
        // --story-of prints a story for the folder on standard output.
        const Run printed = Render(f.Dir.path(), {"--story-of", "photos", "--frame", "320x240", "--duration", "2"});
        QCOMPARE(printed.ExitCode, 0);
        QVERIFY(printed.Out.indexOf("picture photos/a.png") >= 0);
        QVERIFY(printed.Out.indexOf("picture photos/a.png") < printed.Out.indexOf("picture photos/b.png"));
        QVERIFY(!printed.Out.contains("notes.txt"));
        // The printed story, saved as it is, renders.
        QVERIFY(WriteText(f.Dir.filePath("folder.story"), printed.Out.toUtf8()));
        const Run run = Render(f.Dir.path(), {"--story", "folder.story", "--frame", "320x240", "-q", "folder.mp4"});
        QCOMPARE(run.ExitCode, 0);
        QVERIFY(QFile::exists(f.Dir.filePath("folder.mp4")));
    }

    // --fit loads as the window does with "缩小大图以显示全图" checked: a
    // 2600 x 1300 picture is shown whole, 1238 x 619, so a pan to the
    // holder's right end ends on the picture's right end (green), which the
    // holder's cut part would not reach (red), in a 1920 x 1080 video.
    void fitShowsThePictureWhole_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("green");
        QTest::newRow("--fit") << QStringList {"--fit"} << true;
        QTest::newRow("without") << QStringList {} << false;
    }
    void fitShowsThePictureWhole()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, green);
        CliFixture f;
        // The picture is red everywhere except green from x 1800 to the right edge.
        QImage wide(2600, 1300, QImage::Format_RGB32);
        wide.fill(QColor(200, 30, 30));
        for (int y = 0; y < wide.height(); ++y)
            for (int x = 1800; x < wide.width(); ++x)
                wide.setPixel(x, y, qRgb(30, 200, 30));
        QVERIFY(wide.save(f.Dir.filePath("wide.png")));
        WriteText(f.Dir.filePath("across.txt"), "-9780,-4425,10\n-9930,-4425,10\n");
        const Run run = Render(f.Dir.path(),
            QStringList {"wide.png", "across.txt", "pan.mp4", "--frame", "576x324", "--size", "1920x1080"} + options);
        QCOMPARE(run.ExitCode, 0);
        // The video is decoded, and the last progress line must count all of its frames.
        const auto frames = DecodeVideo(f.Dir.filePath("pan.mp4"), QSize(1920, 1080));
        QVERIFY2(run.Err.contains(QString("frame %1 of %1 (100%)").arg(frames.size())), qPrintable(run.Err));
        // The pixel at the centre of the last frame is green only when the view reached the right
        // end of the whole picture.
        const QColor middle = frames.back().pixelColor(960, 540);
        QCOMPARE(middle.green() > 150 && middle.red() < 80, green);
    }

    // A field that holds no number reads as 0, as in the window; each such
    // line is named once on stderr, and the exit status is the export's.
    void warnsOfFieldsWithoutNumber_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<int>("exitCode");
        // A word in X reads as 0 and the line is named; the pan still renders, with status 0.
        QTest::newRow("X of a line") << QByteArray("0,0,10\n-150,0,10\nabc,0,10\n")
                                     << QStringList {"line 3: 'abc,0,10' holds no number; X reads as 0"} << 0;
        // With a single word, all three fields read as 0 and are named together.
        QTest::newRow("a line of one word")
            << QByteArray("0,0,10\n-150,0,10\nabc\n")
            << QStringList {"line 3: 'abc' holds no number; X, Y and speed read as 0"} << 0;
        QTest::newRow("two lines, blank ones left alone")
            << QByteArray("0,0,10\n-150,y,10\n\n-300,0,fast\n")
            << QStringList {"line 2: '-150,y,10' holds no number; Y reads as 0",
                   "line 4: '-300,0,fast' holds no number; speed reads as 0"}
            << 5;
        // A field that begins with a number, such as "3.5 fast", draws no warning.
        QTest::newRow("numbers everywhere") << QByteArray("0,0,10\n-150,0,3.5 fast\n") << QStringList {} << 0;
    }
    void warnsOfFieldsWithoutNumber()
    {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, warnings);
        QFETCH(int, exitCode);
        CliFixture f;
        WriteText(f.Dir.filePath("across.txt"), list);
        // -q turns progress off, but the warnings still appear.
        const Run run = Render(f.Dir.path(), {"picture.png", "across.txt", "pan.gif", "-q"});
        QVERIFY2(run.ExitCode == exitCode, qPrintable(run.Err));
        for (const QString& warning : warnings)
            QVERIFY2(run.Err.count("lumivex-render: " + warning + "\n") == 1, qPrintable(run.Err));
        // No line beyond the expected ones warns.
        QCOMPARE(run.Err.count("holds no number"), warnings.size());
    }

    // A list that plays but stops at a fault (speed 0 at node 1) gives the
    // video up to there, as the window's playback does, and says so with its
    // own exit status, at any video size.
    void endsEarly_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("frame's own size") << QStringList {};
        QTest::newRow("960x720") << QStringList {"--size", "960x720"};
    }
    void endsEarly()
    {
        QFETCH(QStringList, options);
        CliFixture f;
        const Run run = Render(f.Dir.path(), QStringList {"picture.png", "stops.txt", "pan.mp4"} + options);
        // 5 is the status of a video that ends early.
        QCOMPARE(run.ExitCode, 5);
        // The output's name is still printed, and the shortened video is kept.
        QCOMPARE(run.Out, QStringLiteral("pan.mp4\n"));
        QVERIFY2(run.Err.contains("ends early") && run.Err.contains("line 2: the speed"), qPrintable(run.Err));
        QCOMPARE(f.Outputs(), QStringList {"pan.mp4"});
    }

    void fullDisk_data()
    {
        QTest::addColumn<QString>("output");
        QTest::newRow("mp4") << "pan.mp4";
        QTest::newRow("gif") << "pan.gif";
        QTest::newRow("png sequence") << "frames";
    }
    void fullDisk()
    {
        QFETCH(QString, output);
        CliFixture f;
        // Each file the program writes is capped at 4096 bytes.
        const Run run = Render(f.Dir.path(), {"picture.png", "nodes.txt", output}, 4096);
        // A failed write is an output fault, status 4, reported as no room left.
        QCOMPARE(run.ExitCode, 4);
        QVERIFY2(run.Err.contains("no room left to write"), qPrintable(run.Err));
        // Nothing is left behind: no partial video, no hidden temporary file and no folder of
        // frames.
        QCOMPARE(f.Outputs(), QStringList {});
    }

    // An output is a file of the name given, never an FFmpeg URL, and any
    // name the file system takes is taken: the named file (or folder of
    // frames) holds the whole video and nothing else is left beside it.
    void hostileOutputNames_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("shown"); // on standard output
        const QString longest = QString(247, 'a') + ".mp4"; // 251 bytes: the temporary file's name must fit too
        // "file:" and "pipe:" must stay part of the file's name.
        QTest::newRow("file: prefix, mp4") << "file:clip.mp4"
                                           << "file:clip.mp4\n";
        QTest::newRow("pipe: prefix, gif") << "pipe:2.gif"
                                           << "pipe:2.gif\n";
        // "pipe:1" has no extension, so it becomes a folder of frames.
        QTest::newRow("pipe:1, gif") << "pipe:1"
                                     << "pipe:1\n"; // no extension: a folder of frames
        // A colon after digits is likewise no protocol.
        QTest::newRow("a time, mp4") << "12:30.mp4"
                                     << "12:30.mp4\n";
        // The slashes make this a path: the folder "http:", an empty part, and the file x.gif
        // inside.
        QTest::newRow("a protocol's name, gif") << "http://x.gif"
                                                << "http://x.gif\n"; // folder "http:"
        QTest::newRow("file: prefix, frames") << "file:frames"
                                              << "file:frames\n";
        // 247 + 4 = 251 bytes.
        QTest::newRow("longest name, mp4") << longest << longest + "\n";
        // The same length, as a GIF.
        QTest::newRow("longest name, gif") << QString(247, 'g') + ".gif" << QString(247, 'g') + ".gif\n";
        QTest::newRow("spaces, mp4") << " my pan .mp4"
                                     << " my pan .mp4\n";
        // The line break comes back quoted, on one line.
        QTest::newRow("line break, mp4") << "a\nb.mp4"
                                         << "$'a\\nb.mp4'\n";
        // A hidden file still counts as the only output.
        QTest::newRow("leading dot, gif") << ".pan.gif"
                                          << ".pan.gif\n";
    }
    void hostileOutputNames()
    {
        QFETCH(QString, output);
        QFETCH(QString, shown);
        CliFixture f;
        // Only the first part of the path should appear in the folder.
        const QString topName = output.section('/', 0, 0);
        if (output.contains('/'))
            QVERIFY(QDir(f.Dir.path()).mkpath(output.section('/', 0, -2)));
        const Run run = Render(f.Dir.path(), {"--frame", "320x240", "picture.png", "nodes.txt", output});
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
        QCOMPARE(run.Out, shown);
        const int frames = FramesWritten(run);
        // More than 20 frames shows that the whole pan was written.
        QVERIFY2(frames > 20, qPrintable(run.Err));
        // Only the output, or the folder holding it, is new; Outputs sees hidden names too.
        QCOMPARE(f.Outputs(), QStringList {topName});
        const QString path = f.Dir.filePath(output);
        const QFileInfo info(path);
        // A file must hold all the frames; a folder must hold exactly one entry per frame and
        // nothing else.
        if (output.endsWith(".mp4") || output.endsWith(".gif")) {
            QVERIFY(info.isFile());
            QCOMPARE(static_cast<int>(DecodeVideo(path, QSize(320, 240)).size()), frames);
        } else {
            QVERIFY(info.isDir());
            QCOMPARE(QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), frames);
        }
        // The folder made for a path holds the output alone.
        if (output.contains('/'))
            QCOMPARE(QDir(f.Dir.filePath(output.section('/', 0, -2)))
                         .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                QStringList {info.fileName()});
    }

    // Temporary files left by exports that were killed, and files of the
    // user's named as they once were, never stop an export nor are touched.
    void staleTemporaryFiles()
    {
        CliFixture f;
        // The stale names are pan.mp4.part, pan.mp4.1.part to pan.mp4.99.part, and .lumivex-
        // followed by six base-36 digits from 000000 to 00002r.
        QStringList stale {"pan.mp4.part"};
        for (int n = 1; n < 100; ++n)
            stale << QString("pan.mp4.%1.part").arg(n);
        for (int n = 0; n < 100; ++n)
            stale << QString(".lumivex-%1.part").arg(n, 6, 36, QChar('0'));
        // Each file holds its own name, so a change to any of them shows.
        for (const QString& name : stale)
            QVERIFY(WriteText(f.Dir.filePath(name), name.toUtf8()));
        const auto before = f.Contents();
        const Run run = Render(f.Dir.path(), {"--frame", "320x240", "picture.png", "nodes.txt", "pan.mp4"});
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
        auto after = f.Contents();
        // Exactly one new file appears, pan.mp4.
        QVERIFY(after.remove(f.Dir.filePath("pan.mp4")) == 1);
        // Every other file, the stale ones included, is as it was.
        QVERIFY(after == before);
        // The video holds as many frames as the run reported.
        QCOMPARE(static_cast<int>(DecodeVideo(f.Dir.filePath("pan.mp4"), QSize(320, 240)).size()), FramesWritten(run));
    }

    // A reader that has gone (`lumivex-render ... | true`): the video is
    // written and the exit status is the export's, not a broken pipe's.
    void closedStandardOutput()
    {
        CliFixture f;
        const Run run = RenderWith(f.Dir.path(), {"--frame", "320x240", "picture.png", "nodes.txt", "pan.mp4"}, [] {
            // In the child, standard output becomes a pipe's write end whose read end is closed,
            // so writing the output's name there fails.
            int ends[2];
            // If no pipe can be made, the child exits at once with 99, which fails the status
            // check; _exit skips the test process's own exit handlers in the child.
            if (::pipe(ends) != 0)
                ::_exit(99);
            ::dup2(ends[1], STDOUT_FILENO);
            ::close(ends[0]);
            ::close(ends[1]);
            // An ignored SIGPIPE would carry over from the test process; the default disposition
            // ends the program on that write unless the program deals with the signal itself.
            std::signal(SIGPIPE, SIG_DFL); // as a shell starts it
        });
        // Status 0: the video is written even though its name reaches no reader.
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
        // The video is complete, with every frame it reported.
        QCOMPARE(f.Outputs(), QStringList {"pan.mp4"});
        QCOMPARE(static_cast<int>(DecodeVideo(f.Dir.filePath("pan.mp4"), QSize(320, 240)).size()), FramesWritten(run));
    }

    // The encoder failing for want of memory (here: 400 MB of address space
    // for a 1920x1080 video): the program's own lines only on standard error,
    // the library's reason in its message, and nothing left behind.
    void libraryMessagesStayOffStandardError()
    {
#if defined(__SANITIZE_ADDRESS__)
        // The test makes x264 fail by capping the address space, which
        // AddressSanitizer needs terabytes of: it runs in the other builds.
        QSKIP("an address-space cap cannot be set under AddressSanitizer");
#endif
        CliFixture f;
        const Run run = RenderWith(
            f.Dir.path(), {"picture.png", "nodes.txt", "pan.mp4", "--frame", "576x324", "--size", "1920x1080"}, [] {
                // 400 million bytes of address space, for the child alone.
                const rlimit limit {400'000'000, 400'000'000};
                setrlimit(RLIMIT_AS, &limit);
            });
        // The encoder's failure is an output fault, status 4.
        QVERIFY2(run.ExitCode == 4, qPrintable(run.Err));
        // x264's own reason when it prints one; where the cap stops an
        // allocation before x264 can say anything, FFmpeg's.
        QVERIFY2(run.Err.contains(QRegularExpression("lumivex-render: the video encoder failed: "
                                                     "(.*\\(x264: .+\\)|Generic error in an external library)")),
            qPrintable(run.Err));
        // Even then, every line on standard error is the program's own.
        for (const QString& line : run.Err.split('\n', Qt::SkipEmptyParts))
            QVERIFY2(line.startsWith("lumivex-render: "), qPrintable(line));
        // The failed video leaves no file behind.
        QCOMPARE(f.Outputs(), QStringList {});
    }

    // The program's log lines reach stderr when asked for, by --verbose or
    // by QT_LOGGING_RULES; the failure is still told once in its own line.
    void logLinesWhenAskedFor_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("rules"); // QT_LOGGING_RULES; empty: not set
        QTest::newRow("--verbose") << QStringList {"--verbose"} << "";
        QTest::newRow("QT_LOGGING_RULES") << QStringList {} << "lumivex.*=true";
    }
    void logLinesWhenAskedFor()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, rules);
        CliFixture f;
        QProcess process;
        process.setWorkingDirectory(f.Dir.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removes any inherited setting, so that only the row's rules count.
        environment.remove("QT_LOGGING_RULES");
        if (!rules.isEmpty())
            environment.insert("QT_LOGGING_RULES", rules);
        process.setProcessEnvironment(environment);
        // text.jpg cannot be decoded, and -q hides progress; the row adds --verbose or nothing.
        process.start(QStringLiteral(LUMIVEX_RENDER), QStringList {"text.jpg", "nodes.txt", "pan.mp4", "-q"} + args);
        QVERIFY(process.waitForFinished(120000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 3);
        // A log line of the lumivex.export category reaches standard error.
        QVERIFY2(err.contains("lumivex.export: "), qPrintable(err));
        // The failure itself still appears exactly once.
        QCOMPARE(err.count("lumivex-render: cannot decode the picture"), 1);
    }

    // Interrupted once it has begun, from the keyboard, by a kill or by the
    // terminal closing: exit 130, no partial file, and a folder's earlier
    // frames exactly as they were.
    void interrupt_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("output");
        QTest::newRow("SIGINT, mp4") << int(SIGINT) << "pan.mp4";
        QTest::newRow("SIGTERM, png frames") << int(SIGTERM) << "frames";
        QTest::newRow("SIGHUP, gif") << int(SIGHUP) << "pan.gif";
        QTest::newRow("SIGHUP, mp4") << int(SIGHUP) << "pan.mp4";
        QTest::newRow("SIGQUIT, png frames") << int(SIGQUIT) << "frames";
    }
    void interrupt()
    {
        QFETCH(int, signal);
        QFETCH(QString, output);
        CliFixture f;
        // An earlier sequence and files that are no part of one.
        QVERIFY(Render(f.Dir.path(), {"picture.png", "nodes.txt", "frames"}).ExitCode == 0);
        // frame-99999.png and the long-numbered name look like frames but are not part of the
        // sequence; notes.txt is some other file.
        for (const char* other : {"frame-99999.png", "frame-000000000000000001.png", "notes.txt"})
            QVERIFY(WriteText(f.Dir.filePath(QString("frames/") + other), other));
        const auto before = f.Contents();
        // The top-level names before the run; the interrupted output must add none.
        const QStringList outputs = f.Outputs();

        WriteText(f.Dir.filePath("long.txt"), "0,0,1\n-6000,0,1\n"); // 40 s of pan
        QProcess process;
        process.setWorkingDirectory(f.Dir.path());
        // Makes waitForReadyRead wake for standard error, where progress goes.
        process.setReadChannel(QProcess::StandardError);
        process.start(QStringLiteral(LUMIVEX_RENDER), {"picture.png", "long.txt", output});
        QByteArray err;
        // Waits, up to 60 s per read, until the first progress line shows that frames have begun.
        while (!err.contains("frame 0 of") && process.waitForReadyRead(60000))
            err += process.readAllStandardError();
        QVERIFY2(err.contains("frame 0 of"), err.constData());
        QTest::qWait(300); // some frames written
        ::kill(static_cast<pid_t>(process.processId()), signal);
        QVERIFY(process.waitForFinished(60000));
        // A normal exit with 130 means the program caught the signal and exited on its own; dying
        // by the signal would be a crash exit.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 130);
        // It reports that the export was cancelled.
        QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains("export cancelled"));
        // long.txt is not in Outputs' list of inputs, so it is removed before comparing.
        QFile::remove(f.Dir.filePath("long.txt"));
        QCOMPARE(f.Outputs(), outputs);
        // For frames, the earlier sequence and the other files are byte for byte as they were.
        QVERIFY(f.Contents() == before);
    }

    // Interrupted while the picture loads (a large one, shown whole, takes a
    // while): heard between the decode's rows, the same exit 130 and nothing
    // left behind.
    void interruptWhileLoading_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGQUIT") << int(SIGQUIT);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void interruptWhileLoading()
    {
        QFETCH(int, signal);
        CliFixture f;
        // A 6000 x 4000 picture, loaded whole with --fit, keeps the load going long enough to be
        // interrupted.
        QImage large(6000, 4000, QImage::Format_RGB32);
        large.fill(qRgb(40, 90, 160));
        QVERIFY(large.save(f.Dir.filePath("wide.png")));
        const QStringList outputs = f.Outputs();
        QProcess process;
        process.setWorkingDirectory(f.Dir.path());
        process.setReadChannel(QProcess::StandardError);
        process.start(QStringLiteral(LUMIVEX_RENDER), {"--fit", "wide.png", "nodes.txt", "pan.mp4"});
        QByteArray err;
        // Waits for the load to be announced, then sends the signal at once.
        while (!err.contains("loading wide.png") && process.waitForReadyRead(60000))
            err += process.readAllStandardError();
        QVERIFY2(err.contains("loading wide.png"), err.constData());
        ::kill(static_cast<pid_t>(process.processId()), signal);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 130);
        // Adds whatever came after the signal.
        err += process.readAllStandardError();
        // The export is cancelled before any frame past 0 is reported.
        QVERIFY2(err.contains("export cancelled") && !err.contains("frame 1 of"), err.constData());
        // wide.png is among the inputs, so nothing new may appear.
        QCOMPARE(f.Outputs(), outputs);
    }

    // A sequence replaces only the earlier sequence in its folder: frames
    // beyond its own count go, any other file stays.
    void framesReplaceOnlyTheEarlierSequence()
    {
        CliFixture f;
        WriteText(f.Dir.filePath("long.txt"), "0,0,10\n-2000,0,10\n"); // 134 steps: more frames than nodes.txt
        // A longer sequence is written into out first.
        QCOMPARE(Render(f.Dir.path(), {"picture.png", "long.txt", "out"}).ExitCode, 0);
        // frame-99999.png has the sequence's five-digit pattern and the other two frame names do
        // not; notes.txt is no frame at all.
        const QStringList others {"frame-99999.png", "frame-000000000000000001.png", "frame-1.png", "notes.txt"};
        for (const QString& other : others)
            QVERIFY(WriteText(f.Dir.filePath("out/" + other), other.toUtf8()));
        const qsizetype earlier = QDir(f.Dir.filePath("out")).entryList({"frame-?????.png"}).size() - 1;
        // More than 40 frames, so the second, shorter run leaves numbers beyond its own count.
        QVERIFY(earlier > 40);

        const Run run = Render(f.Dir.path(), {"picture.png", "nodes.txt", "out"});
        QCOMPARE(run.ExitCode, 0);
        const auto wrote = QRegularExpression("wrote (\\d+) frames").match(run.Err);
        QVERIFY(wrote.hasMatch());
        const int count = wrote.captured(1).toInt();
        // Because count < earlier, frames count+1 to earlier must be gone.
        QVERIFY(count > 20 && count < earlier);
        QStringList expected = others;
        // frame-00001.png up to the count, five digits, zero-padded.
        for (int i = 1; i <= count; ++i)
            expected << QString("frame-%1.png").arg(i, 5, 10, QChar('0'));
        // Sorted to match the listing, which is sorted by name.
        expected.sort();
        QCOMPARE(
            QDir(f.Dir.filePath("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
            expected);
        // The other files keep their bytes, frame-99999.png included, although it has a frame's
        // name.
        for (const QString& other : others) {
            QFile file(f.Dir.filePath("out/" + other));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), other.toUtf8());
        }
    }

    // A second export into a folder in use is refused; the first goes on,
    // and the folder never holds a mix.
    void secondExportIntoAFolderInUse()
    {
        CliFixture f;
        // A 40 s pan keeps the first export busy.
        WriteText(f.Dir.filePath("long.txt"), "0,0,1\n-6000,0,1\n");
        QProcess first;
        first.setWorkingDirectory(f.Dir.path());
        first.setReadChannel(QProcess::StandardError);
        first.start(QStringLiteral(LUMIVEX_RENDER), {"picture.png", "long.txt", "out"});
        QByteArray err;
        while (!err.contains("frame 0 of") && first.waitForReadyRead(60000))
            err += first.readAllStandardError();
        // The first export has started its frames.
        QVERIFY2(err.contains("frame 0 of"), err.constData());

        const Run second = Render(f.Dir.path(), {"picture.png", "nodes.txt", "out"});
        // The second export gets status 4 while out is in use.
        QCOMPARE(second.ExitCode, 4);
        QVERIFY2(second.Err.contains("the folder out is in use by another export"), qPrintable(second.Err));
        // While the first export runs, out holds no frame file, and the second added none.
        QVERIFY(QDir(f.Dir.filePath("out")).entryList({"frame-*.png"}).isEmpty());

        ::kill(static_cast<pid_t>(first.processId()), SIGINT);
        QVERIFY(first.waitForFinished(60000));
        QCOMPARE(first.exitCode(), 130);
        QFile::remove(f.Dir.filePath("long.txt"));
        // Once cancelled, the first export leaves nothing, not even out.
        QCOMPARE(f.Outputs(), QStringList {});
    }
};

// Only a QCoreApplication is made: QProcess needs its event loop, and no widgets are used.
QTEST_GUILESS_MAIN(RenderCliTest)
#include "test_render_cli.moc"
