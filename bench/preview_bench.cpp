// The export dialog's preview on a slider move: a fitted 48-megapixel photo
// (8000 x 6000 JPEG, loaded whole as the window loads it with "缩小大图以显示
// 全图" checked) panned across in the default 576 x 432 frame, without zoom
// and zooming from 1 to 3, for a 1080-line video (1440 x 1080). The preview
// at a pane of 640 x 480 is prepared once (timed), then draws the frames of
// 200 slider positions in a fixed random order (median and p99 against the
// 50 ms target); the same at the video's full size for comparison.
// Usage: preview_bench [positions]

#include "BenchFigures.h"
#include "FittedPhotoRequest.h"
#include "encode/VideoSize.h"
#include "export/ExportPreview.h"
#include "export/ExportTexts.h"

#include "base/Units.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace lumivex;

namespace {

constexpr double TargetMs = 50;
constexpr QSize Pane(640, 480);

double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string LoadAverage()
{
    QFile file("/proc/loadavg");
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return QString::fromUtf8(file.readAll()).section(' ', 0, 2).toStdString();
}

// The offered video size 1080 pixels high for the frame's shape.
QSize Video1080(QSize frame)
{
    for (const QSize& size : OfferedVideoSizes(frame))
        if (size.height() == 1080)
            return size;
    return {};
}

// Prepares the preview at `size` and draws `positions` random frames of it.
void Measure(const char* list, const ExportRequest& request, QSize size, int positions, bool target)
{
    const auto start = std::chrono::steady_clock::now();
    VideoPreview preview = PreparePreview(request, size);
    const double prepareMs = MsSince(start);
    std::mt19937 random(20240520u);
    std::vector<double> frameMs;
    for (int i = 0; i < positions; ++i) {
        const std::int64_t frame
            = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(preview.FrameCount()));
        const auto at = std::chrono::steady_clock::now();
        const QImage& image = preview.Frame(frame);
        frameMs.push_back(MsSince(at));
        if (image.isNull())
            std::fprintf(stderr, "preview_bench: frame %lld drew nothing\n", static_cast<long long>(frame));
    }
    const double median = bench::Median(frameMs);
    const double p99 = bench::Percentile(frameMs, 99);
    std::printf(
        "%-10s %4dx%-4d %5lld frames | prepare %7.0f ms | frame median %6.1f ms, p99 %6.1f ms, max %6.1f ms%s\n", list,
        preview.Size().width(), preview.Size().height(), static_cast<long long>(preview.FrameCount()), prepareMs,
        median, p99, bench::Percentile(frameMs, 100),
        target ? (p99 <= TargetMs ? "  (target met)" : "  (target MISSED)") : "");
    char what[160];
    std::snprintf(what, sizeof what, "preview on a slider move, %s, fitted 48 MP photo, %dx%d%s", list,
        preview.Size().width(), preview.Size().height(), target ? " pane" : " (the video's full size)");
    char measured[96];
    std::snprintf(
        measured, sizeof measured, "median %.1f ms, p99 %.1f ms (prepared once in %.0f ms)", median, p99, prepareMs);
    if (target)
        bench::SummaryLine(what, measured, "<= 50 ms", p99 <= TargetMs);
    else
        std::printf("summary|%s|%s|(for comparison)|\n", what, measured);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int positions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    QTemporaryDir dir;
    ExportRequest request = bench::FittedPhotoRequest(dir, 8000, 6000);
    request.VideoSize = Video1080(request.Frame);
    request.Format = OutputFormat::Mp4;
    // From the holder's top-left corner to its bottom-right one, in twips.
    const long right = std::lround((request.Picture->Width - request.Frame.width()) * TwipsPerPixel);
    const long bottom = std::lround((request.Picture->Height - request.Frame.height()) * TwipsPerPixel);
    char pan[96];
    std::snprintf(pan, sizeof pan, "0,0,5\n-%ld,-%ld,5\n", right, bottom);
    char zoom[96];
    std::snprintf(zoom, sizeof zoom, "0,0,5\n-%ld,-%ld,5,3\n", right, bottom);
    std::printf("photo 8000x6000 JPEG held fitted at %dx%d in a %dx%d frame; video %dx%d, pane %dx%d; %d positions\n",
        request.Picture->Width, request.Picture->Height, request.Frame.width(), request.Frame.height(),
        request.VideoSize.width(), request.VideoSize.height(), Pane.width(), Pane.height(), positions);
    std::printf("load average before: %s\n", LoadAverage().c_str());

    try {
        request.NodeLines = lumivex::SplitAtLineBreaks(pan);
        Measure("pan", request, Pane, positions, true);
        Measure("pan", request, {}, positions, false);
        request.NodeLines = lumivex::SplitAtLineBreaks(zoom);
        Measure("zoom 1->3", request, Pane, positions, true);
        Measure("zoom 1->3", request, {}, positions, false);
    } catch (const Failure& failure) {
        std::fprintf(
            stderr, "preview_bench: %s\n", EnglishText(ProblemOf(failure, {request.OutputPath, {}, false})).c_str());
        return 1;
    }
    std::printf("load average after: %s\n", LoadAverage().c_str());
    return 0;
}
