// Times loading large photos (JPEG, and PNG) through DecodeHolderPicture against a plain full read
// by QImageReader, and measures the peak memory each takes: the holder's top-left part ("part",
// as without the check box) and the whole photo scaled down to the holder ("whole", with it).
//
// Usage: load_bench [runs]   (default 5 runs of each operation per photo)
//
// Peak memory: before each operation the kernel's high-water mark of resident
// memory is reset to the current resident size (writing "5" to
// /proc/self/clear_refs); after it VmHWM minus the resident size before is the
// peak growth the operation caused. So that freed memory really leaves the
// process (and is not silently reused by the next operation), large blocks are
// always mapped on their own (a fixed mmap threshold) and the heap is trimmed
// before each measurement. One untimed run of each operation first loads the
// image plugins, which would otherwise count as growth.
#include "BenchFigures.h"
#include "PhotoLike.h"
#include "base/Failure.h"
#include "frame/Loading.h"
#include "picture/PictureDecoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double MiB = 1024.0 * 1024.0;

// A field in kB of /proc/self/status, e.g. "VmHWM:".
long StatusKilobytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(field.size()));
    return -1;
}

bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

struct Measure {
    double Milliseconds;
    double PeakExtraMiB;
};

Measure Run(const std::function<void()>& operation)
{
    malloc_trim(0);
    const bool peakReset = ResetPeak();
    const long before = StatusKilobytes("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    operation();
    const auto end = std::chrono::steady_clock::now();
    const long peak = StatusKilobytes("VmHWM:");
    return {std::chrono::duration<double, std::milli>(end - start).count(),
        peakReset ? static_cast<double>(peak - before) * 1024.0 / MiB : -1.0};
}

struct Row {
    QString Name;
    double FileMiB;
    double LoadMs, FullMs;
    double LoadPeakMiB, FullPeakMiB;
    QString Result;
};

Row Bench(const QString& path, const QString& name, lumivex::LargePicture large, int runs)
{
    const std::string file = path.toStdString();
    lumivex::PictureHandle picture;
    const auto load = [&] { picture = lumivex::DecodeHolderPicture(file, large); };
    QImage whole;
    const auto fullRead = [&] {
        QImageReader reader(path);
        whole = reader.read();
        if (whole.isNull())
            throw lumivex::Failure(lumivex::FailureKind::Refused, "full read failed: " + reader.errorString().toStdString());
    };
    const int defaultLimit = QImageReader::allocationLimit();
    // The plain read needs the allocation limit lifted; the load runs with
    // the default one.
    const auto fullReadUnlimited = [&] {
        QImageReader::setAllocationLimit(0);
        fullRead();
        QImageReader::setAllocationLimit(defaultLimit);
    };

    load(); // plugins loaded outside the measurements
    picture.reset();
    std::vector<double> loadMs, fullMs;
    double loadPeak = 0, fullPeak = 0;
    for (int i = 0; i < runs; ++i) {
        const Measure l = Run(load);
        const QString result = QString("Full %1 x %2, held %3 x %4")
                                   .arg(picture->FullWidth)
                                   .arg(picture->FullHeight)
                                   .arg(picture->Width)
                                   .arg(picture->Height)
            + (picture->Fitted ? QString(", scale %1").arg(picture->ScaleX(), 0, 'f', 4) : QString());
        picture.reset();
        const Measure f = Run(fullReadUnlimited);
        whole = QImage();
        loadMs.push_back(l.Milliseconds);
        fullMs.push_back(f.Milliseconds);
        loadPeak = std::max(loadPeak, l.PeakExtraMiB);
        fullPeak = std::max(fullPeak, f.PeakExtraMiB);
        if (i + 1 == runs)
            return {name, static_cast<double>(QFile(path).size()) / MiB, bench::Median(loadMs), bench::Median(fullMs),
                loadPeak, fullPeak, result};
    }
    return {};
}

// The least any decoder scaling can cost: libjpeg at 1/8 transforms only
// each block's first coefficient, yet still has to entropy-decode every
// coefficient of the file. Median of runs, in ms.
double LeastJpegDecodeMs(const QString& path, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        FILE* file = std::fopen(path.toLocal8Bit().constData(), "rb");
        if (!file)
            return -1;
        jpeg_decompress_struct info {};
        jpeg_error_mgr errors {};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, file);
        const auto start = std::chrono::steady_clock::now();
        jpeg_read_header(&info, TRUE);
        info.scale_num = 1;
        info.scale_denom = 8;
        info.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&info);
        std::vector<unsigned char> row(static_cast<std::size_t>(info.output_width) * 4);
        JSAMPROW rows[1] = {row.data()};
        while (info.output_scanline < info.output_height)
            jpeg_read_scanlines(&info, rows, 1);
        jpeg_finish_decompress(&info);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        jpeg_destroy_decompress(&info);
        std::fclose(file);
    }
    return bench::Median(times);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // Freed large blocks go back to the system at once (see the top).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    struct Photo {
        int Width, Height;
    };
    // Each photo's name reads "<size> <kind>", the kind in lower case.
    std::vector<std::pair<QString, QString>> files;
    for (const Photo p : {Photo {6000, 4000}, Photo {8000, 6000}}) {
        const QString name = QString("%1x%2 jpeg").arg(p.Width).arg(p.Height);
        const QString path = dir.filePath(QString("%1x%2.jpg").arg(p.Width).arg(p.Height));
        QImageWriter writer(path, "jpeg");
        writer.setQuality(90);
        if (!writer.write(bench::PhotoLike(p.Width, p.Height))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        files.emplace_back(path, name);
    }
    // A PNG that is not interlaced is read row by row down to the shown region.
    {
        const QString path = dir.filePath("8000x6000.png");
        if (!bench::PhotoLike(8000, 6000).save(path, "png")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        files.emplace_back(path, "8000x6000 png");
    }

    std::printf("%d runs each; times are medians, memory the largest peak growth of resident memory\n\n", runs);
    std::printf("%-20s %8s | %10s %10s %7s | %12s %12s | %s\n", "photo, load", "file MiB", "load ms", "full ms",
        "ratio", "load +MiB", "full +MiB", "loaded");
    bool targetsMet = true;
    for (const auto& [path, name] : files) {
        for (const auto large : {lumivex::LargePicture::ShowPart, lumivex::LargePicture::ShowWhole}) {
            const bool whole = large == lumivex::LargePicture::ShowWhole;
            const QString label = name + (whole ? " whole" : " part");
            try {
                const Row r = Bench(path, label, large, runs);
                const double ratio = r.LoadMs / r.FullMs;
                std::printf("%-20s %8.1f | %10.1f %10.1f %7.3f | %12.1f %12.1f | %s\n", qPrintable(r.Name), r.FileMiB,
                    r.LoadMs, r.FullMs, ratio, r.LoadPeakMiB, r.FullPeakMiB, qPrintable(r.Result));
                // A PNG shown whole is read whole: its time has no target.
                const bool png = name.endsWith("png");
                const bool met
                    = whole ? (png || ratio <= 0.3) && r.LoadPeakMiB <= 32.0 : ratio <= 0.3 && r.LoadPeakMiB <= 16.0;
                targetsMet = targetsMet && met;
                if (whole && !name.endsWith("png")) {
                    const double least = LeastJpegDecodeMs(path, runs);
                    std::printf("floor|%s|%.1f|%.3f\n", qPrintable(name), least, least / r.FullMs);
                }
            } catch (const lumivex::Failure& failure) {
                std::printf("%-20s failed: %s\n", qPrintable(label), failure.what());
                targetsMet = false;
            }
        }
    }
    std::printf("\ntargets: part <= 0.3 x full read time and <= 16 MiB extra memory; whole (JPEG) <= 0.3 x full read "
                "time, whole <= 32 MiB extra memory: %s\n",
        targetsMet ? "met" : "NOT met");
    return targetsMet ? 0 : 2;
}
