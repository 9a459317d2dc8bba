// Each video codec's export at 1920 x 1080 beside the ffmpeg program encoding
// the very same frames (drawn beforehand, handed over raw) with the same
// encoder and settings, in one run; then a fast pan's drawing with a 360°
// shutter beside the same drawing without blur. The pan: a photo-like
// 4800 x 2700 JPEG loaded whole (--fit) in the 576 x 324 frame, panned at
// speed 10. Usage: codec_bench [repeats]

#include "BenchFigures.h"
#include "FittedPhotoRequest.h"
#include "encode/VideoCodec.h"
#include "export/ExportDrawing.h"
#include "export/ExportTexts.h"
#include "export/Exporter.h"
#include "render/MotionBlur.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace lumivex;

namespace {

// Gives the wall time of one call in seconds by the steady clock. Callers capture by reference, so
// whatever the work stores, such as an outcome or an exit status, is still there after the timing.
double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Gives the first three fields of /proc/loadavg, or "?" where that file cannot be opened. It is
// printed before and after the runs, so a busy machine can be seen behind a slow figure.
std::string LoadAverage()
{
    QFile file("/proc/loadavg");
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return QString::fromUtf8(file.readAll()).section(' ', 0, 2).toStdString();
}

// One codec's case: the export's codec, and the ffmpeg encoder arguments it is compared with. The
// extension in File picks the container through FormatOfPath.
struct Case {
    const char* Name;
    const char* File;
    VideoCodec Codec;
    QStringList Ffmpeg; // the encoder and its settings, as the export sets them
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // With no argument there is one repeat. A zero, negative or non-numeric argument also gives
    // one, because atoi yields 0 and max lifts it to 1.
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    QTemporaryDir dir;
    ExportRequest request = bench::FittedPhotoRequest(dir, 4800, 2700);
    // About 2 s of a pan across the photo's fitted copy.
    request.NodeLines = SplitAtLineBreaks("0,0,10\r\n-1500,-600,10\r\n");
    // Frame size 2 is 576 x 324 (16:9), the same shape as the 1920 x 1080 video.
    request.SetFrameSize(2);
    request.VideoSize = QSize(1920, 1080);
    std::printf("load average before: %s\n", LoadAverage().c_str());

    // The export's own frames, raw, for the ffmpeg program.
    const Timeline timeline = PlayRequest(request);
    VideoDrawing drawing = PrepareDrawing(request, OutputFormat::Mp4, timeline);
    const QString raw = dir.filePath("frames.bgra");
    {
        QFile out(raw);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        // Frames are written back to back, with no header. The ffmpeg input reads them as bgra at
        // 1920 x 1080, so each frame is taken as 1920 * 1080 * 4 = 8,294,400 bytes.
        for (const View& place : drawing.Places) {
            const QImage& frame = drawing.Renderer.Render(place);
            out.write(reinterpret_cast<const char*>(frame.constBits()), frame.sizeInBytes());
        }
    }
    const auto frames = static_cast<double>(drawing.Places.size());
    // hd is fixed at true, so the colour space passed to every ffmpeg run is bt709 rather than
    // smpte170m.
    const bool hd = true;
    const QStringList colour {"-color_range", "tv", "-colorspace", hd ? "bt709" : "smpte170m", "-color_primaries",
        "bt709", "-color_trc", "bt709"};
    const std::vector<Case> cases {
        {"H.264 (x264, crf 18, medium)", "out.mp4", VideoCodec::H264,
            {"-c:v", "libx264", "-crf", "18", "-preset", "medium", "-pix_fmt", "yuv420p"}},
        {"HEVC (x265, crf 23, medium)", "out.mp4", VideoCodec::Hevc,
            {"-c:v", "libx265", "-crf", "23", "-preset", "medium", "-pix_fmt", "yuv420p", "-tag:v", "hvc1",
                "-x265-params", "log-level=error"}},
        {"AV1 (SVT-AV1, crf 22, preset 8)", "out.mp4", VideoCodec::Av1,
            {"-c:v", "libsvtav1", "-crf", "22", "-preset", "8", "-pix_fmt", "yuv420p"}},
        {"VP9 (libvpx, crf 22, good, speed 4)", "out.webm", VideoCodec::Vp9,
            {"-c:v", "libvpx-vp9", "-b:v", "0", "-crf", "22", "-deadline", "good", "-cpu-used", "4", "-row-mt", "1",
                "-pix_fmt", "yuv420p"}},
        {"ProRes 422 HQ (prores_ks)", "out.mov", VideoCodec::ProRes,
            {"-c:v", "prores_ks", "-profile:v", "3", "-pix_fmt", "yuv422p10le"}},
        {"FFV1 (level 3, slice CRC)", "out.mkv", VideoCodec::Ffv1,
            {"-c:v", "ffv1", "-level", "3", "-slicecrc", "1", "-g", "1", "-pix_fmt", "yuv444p"}},
    };
    std::printf("the pan at 1920x1080, %.0f frames, median of %d\n", frames, repeats);
    for (const Case& c : cases) {
        std::vector<double> exported, alone;
        for (int r = 0; r < repeats; ++r) {
            // Each repeat works on a copy of the request, so one case's codec and output path
            // never reach the next case.
            ExportRequest job = request;
            job.Codec = c.Codec;
            job.OutputPath = dir.filePath(c.File).toStdString();
            job.Format = FormatOfPath(job.OutputPath);
            ExportOutcome outcome;
            // Only RunExport is inside the timed call. A problem ends the whole benchmark with
            // exit status 1.
            exported.push_back(Seconds([&] { outcome = RunExport(job, {}); }));
            if (outcome.Problem) {
                std::fprintf(stderr, "codec_bench: %s failed: %s\n", c.Name, EnglishText(*outcome.Problem).c_str());
                return 1;
            }
            // ffmpeg re-encodes the stored raw frames at 30 fps. Its output gets the prefix
            // "peer-", so it does not overwrite the export's file in the same folder.
            QStringList arguments {
                "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgra", "-s", "1920x1080", "-r", "30", "-i", raw};
            arguments << c.Ffmpeg << colour << dir.filePath(QString("peer-") + c.File);
            int status = -1;
            // status starts at -1 and stays non-zero unless ffmpeg runs and exits with 0.
            // QProcess::execute also gives a negative value when the program cannot start or
            // crashes.
            alone.push_back(Seconds([&] { status = QProcess::execute("ffmpeg", arguments); }));
            if (status != 0) {
                std::fprintf(stderr, "codec_bench: ffmpeg failed for %s\n", c.Name);
                return 1;
            }
        }
        // Each side uses the median of its repeats. The target allows the export to be 10 %
        // slower: e = 11.0 s against a = 10.0 s gives 1.100 x, which is met, while 11.2 s gives
        // 1.120 x, which is missed.
        const double e = bench::Median(exported);
        const double a = bench::Median(alone);
        std::printf(
            "  %-38s export %6.2f s (%5.1f frames/s), ffmpeg %6.2f s: %.3f x\n", c.Name, e, frames / e, a, e / a);
        bench::SummaryLine(
            std::string("export vs ffmpeg, ") + c.Name, bench::Format("%.3f x", e / a), "<= 1.10 x", e / a <= 1.10);
    }

    // Motion blur: a fast pan (speed 10 in high step mode: 3 pixels a tick,
    // about 20 video pixels a frame at 1080p), drawn only.
    ExportRequest fast = request;
    // High step mode and a longer span (-4500 twips across) make the pan fast enough for blur to
    // matter.
    fast.Mode = StepMode::High;
    fast.NodeLines = SplitAtLineBreaks("0,0,10\r\n-4500,-900,10\r\n");
    const Timeline fastTimeline = PlayRequest(fast);
    VideoDrawing sharp = PrepareDrawing(fast, OutputFormat::Mp4, fastTimeline);
    // The shutter is set only after the sharp drawing is prepared. Both drawings share
    // fastTimeline, so they have the same frames.
    fast.ShutterDegrees = 360;
    VideoDrawing blurred = PrepareDrawing(fast, OutputFormat::Mp4, fastTimeline);
    FrameBlender blender;
    std::size_t drawings = 0;
    // All blur views are counted, so the number of drawings per frame can be printed next to the
    // time.
    for (const auto& views : blurred.BlurViews)
        drawings += views.size();
    // Both loops only render and never encode, so the ratio compares drawing cost alone.
    const double sharpSeconds = Seconds([&] {
        for (const View& place : sharp.Places)
            sharp.Renderer.Render(place);
    });
    const double blurSeconds = Seconds([&] {
        for (const auto& views : blurred.BlurViews)
            blender.Blend(blurred.Renderer, views);
    });
    const auto fastFrames = static_cast<double>(sharp.Places.size());
    std::printf("fast pan at 1920x1080, %.0f frames, %.1f drawings a frame with a 360 degree shutter\n", fastFrames,
        static_cast<double>(drawings) / fastFrames);
    std::printf("  drawing without blur %6.2f s (%5.1f ms a frame), with %6.2f s (%5.1f ms a frame): %.2f x\n",
        sharpSeconds, 1000 * sharpSeconds / fastFrames, blurSeconds, 1000 * blurSeconds / fastFrames,
        blurSeconds / sharpSeconds);
    // Blending a 360° shutter's views may cost at most 2.5 times the sharp drawing.
    bench::SummaryLine("360 degree blur drawing vs sharp, fast pan, 1920x1080",
        bench::Format("%.2f x", blurSeconds / sharpSeconds), "<= 2.5 x", blurSeconds / sharpSeconds <= 2.5);
    std::printf("load average after: %s\n", LoadAverage().c_str());
    return 0;
}
