// The export of a zoom at 1920 x 1080 beside x264 alone encoding the very
// same frames through the same writer, in one run: the export's frames are
// drawn on worker threads beside the encoder, so its wall time should stay
// within 1.10 x the encoder's alone. A 4800 x 2700 photo-like JPEG loaded
// whole (--fit) in the 576 x 324 frame zooms from 1/2 to 4 about the
// frame's centre (m from 2.3 down to 0.29 picture pixels per video pixel).
// The frames for x264 alone are drawn first (PNG frames of the same export,
// read into memory, not timed). Usage: zoom_encode_bench [repeats]

#include "BenchFigures.h"
#include "FittedPhotoRequest.h"
#include "encode/FrameWriter.h"
#include "export/ExportTexts.h"
#include "export/Exporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

using namespace lumivex;

namespace {

struct Timing {
    double Wall = 0;
    double Cpu = 0;
};

template <typename F> Timing Timed(F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpu = std::clock();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
        static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC};
}

std::string LoadAverage()
{
    QFile file("/proc/loadavg");
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return QString::fromUtf8(file.readAll()).section(' ', 0, 2).toStdString();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    QTemporaryDir dir;
    ExportRequest request = bench::FittedPhotoRequest(dir, 4800, 2700);
    request.NodeLines = SplitAtLineBreaks("-4500,-2790,3,0.5\r\n-4500,-2790,3,4\r\n");
    request.SetFrameSize(2);
    request.VideoSize = QSize(1920, 1080);
    std::printf("load average before: %s\n", LoadAverage().c_str());

    // The export's own frames, for x264 alone.
    request.Format = OutputFormat::PngSequence;
    request.OutputPath = dir.filePath("frames").toStdString();
    ExportOutcome drawn = RunExport(request, {});
    if (drawn.Problem) {
        std::fprintf(stderr, "zoom_encode_bench: the PNG export failed: %s\n", EnglishText(*drawn.Problem).c_str());
        return 1;
    }
    std::vector<QImage> frames;
    for (std::int64_t i = 0; i < drawn.Frames; ++i) {
        frames.push_back(QImage(dir.filePath("frames/" + QString::fromStdString(PngFrameName(i, drawn.Frames))))
                             .convertToFormat(QImage::Format_RGB32));
        if (frames.back().size() != request.VideoSize) {
            std::fprintf(
                stderr, "zoom_encode_bench: frame %lld of the PNG export cannot be read\n", static_cast<long long>(i));
            return 1;
        }
    }

    request.Format = OutputFormat::Mp4;
    std::vector<double> exportWall, exportCpu, aloneWall, aloneCpu;
    for (int r = 0; r < repeats; ++r) {
        request.OutputPath = dir.filePath("zoom.mp4").toStdString();
        const Timing exported = Timed([&] { drawn = RunExport(request, {}); });
        if (drawn.Problem) {
            std::fprintf(stderr, "zoom_encode_bench: the export failed: %s\n", EnglishText(*drawn.Problem).c_str());
            return 1;
        }
        const Timing alone = Timed([&] {
            auto writer = OpenVideoFileWriter(dir.filePath("alone.mp4").toStdString(), request.VideoSize, request.Fps);
            for (const QImage& frame : frames)
                writer->Write(frame);
            writer->Finish();
        });
        exportWall.push_back(exported.Wall);
        exportCpu.push_back(exported.Cpu);
        aloneWall.push_back(alone.Wall);
        aloneCpu.push_back(alone.Cpu);
    }
    const double n = static_cast<double>(frames.size());
    const double ew = bench::Median(exportWall);
    const double aw = bench::Median(aloneWall);
    std::printf("zoom 1/2 -> 4 at 1920x1080, %zu frames, median of %d\n", frames.size(), repeats);
    std::printf("  export (drawing threads + x264): %6.2f s wall (%5.1f frames/s), %6.2f s processor\n", ew, n / ew,
        bench::Median(exportCpu));
    std::printf("  x264 alone, same frames:         %6.2f s wall (%5.1f frames/s), %6.2f s processor\n", aw, n / aw,
        bench::Median(aloneCpu));
    std::printf("  drawing alone: %.1f ms processor per frame\n",
        1000 * (bench::Median(exportCpu) - bench::Median(aloneCpu)) / n);
    std::printf("load average after: %s\n", LoadAverage().c_str());
    bench::SummaryLine("zoom export wall time vs x264 alone, 1920x1080", bench::Format("%.3f x", ew / aw), "<= 1.10 x",
        ew / aw <= 1.10);
    return 0;
}
