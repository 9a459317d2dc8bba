// Real damaged and unusual pictures that nobody here wrote, taken from
// Debian's test packages, opened one by one through the file list with the
// real decoder. No file may crash or hang the program or make it hold more
// than a bounded amount of memory; a file that does not load leaves the
// previous picture, its place, the node list and playback as they were; the
// valid pictures of the PNG suite and of the JPEG set load.
//
// The packages are fetched once into the build tree (apt-get download,
// dpkg-deb -x; nothing is installed). Without them the test is skipped.
// LUMIVEX_LIST_PICTURES=1 lists the outcome of every file.

#include "DebianPackage.h"
#include "FormFixture.h"
#include "LoadOutcome.h"
#include "PeakMemory.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include <unistd.h>

using namespace lumivex;
using namespace lumivex::evidence;
using namespace lumivex::testing;

// Under AddressSanitizer freed memory is held back to catch late uses; keep
// that small so that the peak measured is the loading's own.
#if defined(__SANITIZE_ADDRESS__)
#define LUMIVEX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMIVEX_ASAN 1
#endif
#endif
#ifdef LUMIVEX_ASAN
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}
#endif

namespace {

constexpr int SkipReturnCode = 77;
constexpr std::int64_t MemoryBound = 512LL * 1024 * 1024;
// Far beyond any decoding; only a hang gets there.
constexpr unsigned HangSeconds = 120;

struct Package {
    const char* Name;
    const char* Keep; // the part of the package that holds the pictures
};

const Package Packages[] = {
    {"gdk-pixbuf-tests", "usr/libexec/installed-tests/gdk-pixbuf"},
    {"golang-1.19-src", "usr/share/go-1.19/src/image"},
};

bool AnyOutcome(const QString&)
{
    return false;
}
bool ValidPng(const QString& name)
{
    return !name.startsWith("invalid-");
}
bool WholeGoPicture(const QString& name)
{
    return !name.contains("truncated");
}

struct PictureSet {
    const char* Name;
    const char* Package;
    const char* Directory; // inside the package's kept part
    bool Recursive;
    QStringList Patterns;
    bool (*MustLoad)(const QString& fileName);
};

const std::vector<PictureSet>& PictureSets()
{
    static const std::vector<PictureSet> sets = {
        {"gdk-pixbuf fail/", "gdk-pixbuf-tests", "test-images/fail", false, {"*"}, AnyOutcome},
        {"gdk-pixbuf randomly-modified/", "gdk-pixbuf-tests", "test-images/randomly-modified", false, {"*"},
            AnyOutcome},
        {"gdk-pixbuf GIF suite", "gdk-pixbuf-tests", "test-images/gif-test-suite", false, {"*.gif"}, AnyOutcome},
        {"gdk-pixbuf reftests/", "gdk-pixbuf-tests", "test-images/reftests", true, {"*"}, AnyOutcome},
        // Huge declared sizes (large.jpg, large.png, cve-2015-4491.bmp) and
        // other pictures of the package's own tests.
        {"gdk-pixbuf large and other", "gdk-pixbuf-tests", ".", false,
            {"*.jpg", "*.jpeg", "*.png", "*.gif", "*.bmp", "*.tiff", "*.ani", "*.pixdata"}, AnyOutcome},
        {"Go PNG suite and PNG files", "golang-1.19-src", "png/testdata", true, {"*.png"}, ValidPng},
        {"Go JPEG and other pictures", "golang-1.19-src", "testdata", false, {"*"}, WholeGoPicture},
    };
    return sets;
}

// The file being opened, for the message when it hangs.
char currentFile[4096];

void ReportHang(int)
{
    const char text[] = "\nhang: no answer from the loading of ";
    (void)!write(STDERR_FILENO, text, sizeof text - 1);
    (void)!write(STDERR_FILENO, currentFile, std::strlen(currentFile));
    (void)!write(STDERR_FILENO, "\n", 1);
    std::abort();
}

// Decoders talk a lot about damaged files; what they say is not the test's.
int droppedMessages = 0;
void DropMessage(QtMsgType, const QMessageLogContext&, const QString&)
{
    ++droppedMessages;
}

struct SetResult {
    int Tried = 0;
    int Loaded = 0;
    int Refused = 0;
    qint64 SlowestMs = 0;
    QString SlowestFile;
    std::int64_t PeakBytes = 0;
    QString PeakFile;
};

QStringList FilesOf(const QString& directory, const PictureSet& set)
{
    QStringList files;
    QDirIterator it(directory, set.Patterns, QDir::Files | QDir::Hidden,
        set.Recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

} // namespace

class DamagedPicturesTest : public QObject {
    Q_OBJECT
public:
    explicit DamagedPicturesTest(QString cache)
        : cache_(std::move(cache))
    {
    }

    // Fetches what can be fetched; false when nothing can be tried.
    bool Fetch()
    {
        for (const Package& package : Packages) {
            const UnpackedPackage unpacked = FetchDebianPackage(package.Name, package.Keep, cache_);
            if (unpacked.Error.isEmpty())
                roots_[package.Name] = unpacked.Root;
            else
                std::printf("Cannot fetch the Debian package %s (%s): its pictures are skipped.\n", package.Name,
                    qPrintable(unpacked.Error));
        }
        std::fflush(stdout);
        return !roots_.empty();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(known_.isValid());
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(0xFF336699u);
        QVERIFY(picture.save(known_.filePath("known.png"), "PNG"));
        QLoggingCategory::setFilterRules("qt.gui.imageio*=false");
        std::signal(SIGALRM, ReportHang);
        if (!PeakMemoryResettable())
            qInfo("peak memory is that of the whole run: /proc/self/clear_refs cannot be written");
    }

    void everyFileThroughTheLoadingPath_data()
    {
        QTest::addColumn<int>("set");
        const auto& sets = PictureSets();
        for (std::size_t i = 0; i < sets.size(); ++i) {
            if (roots_.count(sets[i].Package) != 0)
                QTest::newRow(sets[i].Name) << static_cast<int>(i);
        }
    }

    void everyFileThroughTheLoadingPath()
    {
        QFETCH(int, set);
        const PictureSet& pictures = PictureSets()[static_cast<std::size_t>(set)];
        const QString directory = QDir::cleanPath(roots_[pictures.Package] + "/" + pictures.Directory);
        const QStringList files = FilesOf(directory, pictures);
        QVERIFY2(!files.isEmpty(), qPrintable("no pictures in " + directory));

        SetResult result;
        QStringList problems;
        for (const QString& file : files) {
            const QString problem = Open(file, pictures, result);
            if (!problem.isEmpty())
                problems << QDir(directory).relativeFilePath(file) + ": " + problem;
        }
        results_[pictures.Name] = result;
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
    }

    void cleanupTestCase()
    {
        std::printf("\n%-30s %6s %7s %8s %10s %10s  %s\n", "pictures", "tried", "loaded", "refused", "slowest ms",
            "peak MB", "slowest file / largest peak file");
        for (const auto& [name, r] : results_) {
            std::printf("%-30s %6d %7d %8d %10lld %10.1f  %s / %s\n", qPrintable(name), r.Tried, r.Loaded, r.Refused,
                static_cast<long long>(r.SlowestMs), static_cast<double>(r.PeakBytes) / (1024.0 * 1024.0),
                qPrintable(QFileInfo(r.SlowestFile).fileName()), qPrintable(QFileInfo(r.PeakFile).fileName()));
        }
        std::printf("(memory bound %lld MB, hang bound %u s per file; %d decoder messages not shown)\n",
            static_cast<long long>(MemoryBound / (1024 * 1024)), HangSeconds, droppedMessages);
        std::fflush(stdout);
    }

private:
    // Opens one file through the file list after bringing the window into a
    // state worth keeping; returns what is wrong afterwards, empty when all is well.
    QString Open(const QString& file, const PictureSet& set, SetResult& result)
    {
        FormFixture f(DecodeHolderPicture, known_.path().toStdString());
        f.Form.File1Click("known.png");
        if (f.C().Picture2.GetPicture() == nullptr)
            return "the known picture did not load";
        f.Form.SetHScroll1(4000);
        f.Form.SetHScroll2(7);
        f.Form.Text1Change("0,0,3\r\n-300,-150,5\r\n");
        f.Form.Command1Click();
        f.Form.Timer1Timer();
        const FormSnapshot before(f.Form);

        const QFileInfo info(file);
        f.Form.PickDirectory(info.path().toStdString());
        std::snprintf(currentFile, sizeof currentFile, "%s", qPrintable(file));
        const QtMessageHandler previous = qInstallMessageHandler(DropMessage);
        ResetPeakMemory();
        QElapsedTimer clock;
        clock.start();
        alarm(HangSeconds);
        f.Form.File1Click(info.fileName().toStdString());
        alarm(0);
        const qint64 elapsed = clock.elapsed();
        const std::int64_t peak = PeakMemory();
        qInstallMessageHandler(previous);

        ++result.Tried;
        if (elapsed >= result.SlowestMs) {
            result.SlowestMs = elapsed;
            result.SlowestFile = file;
        }
        if (peak >= result.PeakBytes) {
            result.PeakBytes = peak;
            result.PeakFile = file;
        }
        const LoadOutcome outcome = JudgeLoad(before, f.Form);
        ++(outcome.Loaded ? result.Loaded : result.Refused);
        if (qEnvironmentVariableIsSet("LUMIVEX_LIST_PICTURES"))
            std::printf("%-8s %6lld ms %7.1f MB  %s\n", outcome.Loaded ? "loaded" : "refused",
                static_cast<long long>(elapsed), static_cast<double>(peak) / (1024.0 * 1024.0), qPrintable(file));
        if (!outcome.Problem.empty())
            return QString::fromStdString(outcome.Problem);
        if (peak > MemoryBound)
            return QString("peak memory %1 MB while loading").arg(peak / (1024 * 1024));
        if (!outcome.Loaded && set.MustLoad(info.fileName()))
            return "a valid picture did not load";
        return {};
    }

    QString cache_;
    std::map<std::string, QString> roots_;
    QTemporaryDir known_;
    std::map<QString, SetResult> results_;
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QString cache = qEnvironmentVariable("LUMIVEX_PICTURE_CACHE", LUMIVEX_PICTURE_CACHE);
    DamagedPicturesTest test(cache);
    if (!test.Fetch()) {
        std::printf(
            "SKIPPED: none of the Debian packages with test pictures could be fetched into %s.\n", qPrintable(cache));
        return SkipReturnCode;
    }
    return QTest::qExec(&test, argc, argv);
}

#include "test_damaged_pictures.moc"
