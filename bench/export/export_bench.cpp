// Lumivex's export beside FFmpeg's zoompan filter, in one run, on the same
// picture and the same pan at 576 x 432 and 30 frames per second, both to
// H.264 at the same settings (CRF 18, preset medium, yuv420p, fast start):
//  1. speed: frames per second of each on the sample picture and pan;
//  2. smoothness: a picture holding one sharp vertical edge pans at 0.813
//     pixels per frame; the edge's sub-pixel place is tracked in every frame
//     of both videos, and the mean absolute change of its velocity from frame
//     to frame (pixels per frame squared) and the backward steps are counted.
// Needs the ffmpeg program. Usage: export_bench [repeats]

#include "export/ExportTexts.h"
#include "export/Exporter.h"
#include "export/FileJob.h"
#include "export/FrameRenderer.h"
#include "path/NodeLine.h"
#include "resources/Resources.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include <sys/resource.h>

using namespace lumivex;

namespace {

constexpr int Fps = 30;
constexpr int FrameWidth = 576;
constexpr int FrameHeight = 432;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Processor time (user and system) of this process or of its finished
// children, in seconds: a fairer figure than wall time on a busy machine.
double CpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    const auto seconds
        = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Where the pan is at each node and when: the nodes' places from the list,
// the times from playback (the tick at which the holder reaches each node).
struct Knot {
    double TimeMs;
    double X; // crop corner in the picture, pixels
    double Y;
};

std::vector<Knot> KnotsOf(const std::string& nodes, const Timeline& timeline)
{
    std::vector<Knot> knots;
    std::istringstream lines(nodes);
    std::string line;
    std::size_t tick = 0;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const NodeFields node = ReadPosition(line);
        const float left = static_cast<float>(node.X);
        const float top = static_cast<float>(node.Y);
        while (tick < timeline.Ticks().size()
            && (timeline.Ticks()[tick].Left != left || timeline.Ticks()[tick].Top != top))
            ++tick;
        if (tick == timeline.Ticks().size())
            break;
        knots.push_back({static_cast<double>(timeline.Ticks()[tick].TimeMs), -node.X / 15, -node.Y / 15});
    }
    return knots;
}

// zoompan's x or y as a function of the output frame number `on`: straight
// from knot to knot at the knots' times, as the export moves.
std::string ZoompanExpression(const std::vector<Knot>& knots, double Knot::*coordinate)
{
    std::string expression = std::to_string(knots.back().*coordinate);
    for (std::size_t k = knots.size() - 1; k-- > 0;) {
        const double f0 = knots[k].TimeMs * Fps / 1000;
        const double f1 = knots[k + 1].TimeMs * Fps / 1000;
        const double v0 = knots[k].*coordinate;
        const double v1 = knots[k + 1].*coordinate;
        char piece[256];
        std::snprintf(piece, sizeof piece, "if(lt(on,%.6f),%.6f+(%.6f)*(on-%.6f)/%.6f,", f1, v0, v1 - v0, f0, f1 - f0);
        expression = piece + expression + ")";
    }
    return expression;
}

struct Run {
    double Seconds = 0;
    double Cpu = 0;
    std::int64_t Frames = 0;
    bool Ok = false;
};

Run RunLumivex(const std::string& picture, const std::string& nodes, const std::string& output)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds(RUSAGE_SELF);
    ExportJob job = JobForFiles(picture, nodes, 3, false);
    job.Title = TitleImage();
    job.Fps = Fps;
    job.Format = OutputFormat::Mp4;
    job.OutputPath = output;
    const ExportOutcome outcome = RunExport(job, {});
    Run run;
    run.Seconds = Seconds(start);
    run.Cpu = CpuSeconds(RUSAGE_SELF) - cpu;
    run.Frames = outcome.Frames;
    run.Ok = !outcome.Problem;
    if (outcome.Problem)
        std::fprintf(stderr, "export failed: %s\n", EnglishText(*outcome.Problem).c_str());
    return run;
}

// The frames alone, without encoding: playback and drawing.
Run DrawLumivex(const std::string& picture, const std::string& nodes)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds(RUSAGE_SELF);
    ExportJob job = JobForFiles(picture, nodes, 3, false);
    job.Title = TitleImage();
    const Timeline timeline = PlayJob(job);
    FrameRenderer renderer(job.Scene, job.Title);
    Run run;
    run.Frames = timeline.FrameCount(Fps);
    std::uint64_t sum = 0;
    for (std::int64_t i = 0; i < run.Frames; ++i)
        sum += renderer.Render(timeline.PlaceOfFrame(i, Fps)).constBits()[i % 1000];
    run.Seconds = Seconds(start);
    run.Cpu = CpuSeconds(RUSAGE_SELF) - cpu;
    run.Ok = sum > 0;
    return run;
}

// An empty output path: the frames alone, thrown away unencoded.
Run RunZoompan(const std::string& picture, int pictureWidth, const std::vector<Knot>& knots, std::int64_t frames,
    const std::string& output)
{
    // The crop must be the frame's size: zoom = picture width / 576, a hair
    // less so that zoompan's whole-pixel crop width does not round to 575.
    char filter[8192];
    std::snprintf(filter, sizeof filter, "zoompan=z=%.9f:x='%s':y='%s':d=%lld:s=%dx%d:fps=%d",
        pictureWidth / (FrameWidth + 0.001), ZoompanExpression(knots, &Knot::X).c_str(),
        ZoompanExpression(knots, &Knot::Y).c_str(), static_cast<long long>(frames), FrameWidth, FrameHeight, Fps);
    QStringList args {"-v", "error", "-y", "-i", QString::fromStdString(picture), "-vf", filter, "-frames:v",
        QString::number(frames)};
    if (output.empty())
        args << "-f"
             << "null"
             << "-";
    else
        args << "-c:v"
             << "libx264"
             << "-preset"
             << "medium"
             << "-crf"
             << "18"
             << "-pix_fmt"
             << "yuv420p"
             << "-movflags"
             << "+faststart" << QString::fromStdString(output);
    if (!qEnvironmentVariableIsEmpty("LUMIVEX_BENCH_KEEP"))
        std::printf("ffmpeg %s\n", args.join(' ').toUtf8().constData());
    const auto start = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds(RUSAGE_CHILDREN);
    QProcess ffmpeg;
    ffmpeg.start(QStandardPaths::findExecutable("ffmpeg"), args);
    const bool finished = ffmpeg.waitForFinished(-1);
    Run run;
    run.Seconds = Seconds(start);
    run.Cpu = CpuSeconds(RUSAGE_CHILDREN) - cpu;
    run.Frames = frames;
    run.Ok = finished && ffmpeg.exitCode() == 0;
    if (!run.Ok)
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
    return run;
}

// The luma of every frame of a video.
std::vector<std::vector<std::uint8_t>> DecodeGray(const std::string& video)
{
    QProcess ffmpeg;
    ffmpeg.start(QStandardPaths::findExecutable("ffmpeg"),
        {"-v", "error", "-i", QString::fromStdString(video), "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    ffmpeg.waitForFinished(-1);
    const QByteArray raw = ffmpeg.readAllStandardOutput();
    const qsizetype size = static_cast<qsizetype>(FrameWidth) * FrameHeight;
    std::vector<std::vector<std::uint8_t>> frames;
    for (qsizetype at = 0; at + size <= raw.size(); at += size)
        frames.emplace_back(reinterpret_cast<const std::uint8_t*>(raw.constData() + at),
            reinterpret_cast<const std::uint8_t*>(raw.constData() + at + size));
    return frames;
}

// The edge's place in a frame: in each of the middle rows, where the
// brightness crosses halfway between the dark left and the light right,
// interpolated between the two pixels around it; the mean over the rows.
double EdgePlace(const std::vector<std::uint8_t>& frame)
{
    double sum = 0;
    int rows = 0;
    for (int y = FrameHeight / 4; y < 3 * FrameHeight / 4; ++y) {
        const std::uint8_t* row = frame.data() + static_cast<std::ptrdiff_t>(y) * FrameWidth;
        double dark = 0;
        double light = 0;
        for (int x = 0; x < 8; ++x) {
            dark += row[x];
            light += row[FrameWidth - 1 - x];
        }
        const double half = (dark + light) / 16;
        for (int x = 0; x + 1 < FrameWidth; ++x) {
            if (row[x] < half && row[x + 1] >= half) {
                sum += x + (half - row[x]) / (row[x + 1] - row[x]) + 0.5;
                ++rows;
                break;
            }
        }
    }
    return rows > 0 ? sum / rows : std::nan("");
}

struct Smoothness {
    double MeanJerk = 0; // mean |velocity change|, pixels per frame squared
    int Backward = 0; // steps against the motion by more than 0.05 pixel
    double MeanSpeed = 0;
    int Frames = 0;
};

// Over the frames while the pan moves (its first to its last moving frame).
Smoothness Measure(const std::string& video, std::int64_t movingFrames)
{
    const auto frames = DecodeGray(video);
    std::vector<double> place;
    for (const auto& frame : frames)
        place.push_back(EdgePlace(frame));
    Smoothness s;
    s.Frames = static_cast<int>(frames.size());
    const std::size_t last = std::min<std::size_t>(place.size(), static_cast<std::size_t>(movingFrames));
    std::vector<double> velocity;
    for (std::size_t i = 0; i + 1 < last; ++i)
        velocity.push_back(place[i + 1] - place[i]);
    if (velocity.size() < 3)
        return s;
    double speed = 0;
    for (double v : velocity)
        speed += v;
    s.MeanSpeed = speed / static_cast<double>(velocity.size());
    const double direction = s.MeanSpeed < 0 ? -1 : 1;
    double jerk = 0;
    for (std::size_t i = 0; i + 1 < velocity.size(); ++i)
        jerk += std::fabs(velocity[i + 1] - velocity[i]);
    s.MeanJerk = jerk / static_cast<double>(velocity.size() - 1);
    for (double v : velocity)
        if (v * direction < -0.05)
            ++s.Backward;
    return s;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) {
        std::fputs("export_bench: the ffmpeg program is needed\n", stderr);
        return 1;
    }
    QTemporaryDir dir;
    // LUMIVEX_BENCH_KEEP=1 keeps the videos for a look.
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("LUMIVEX_BENCH_KEEP"));
    const std::string out = dir.path().toStdString();
    if (!dir.autoRemove())
        std::printf("videos kept in %s\n", out.c_str());

    // 1. Speed on the sample picture and pan.
    const std::string sample = LUMIVEX_SOURCE_DIR "/assets/sample/landscape.jpg";
    const std::string sampleNodes = ReadText(LUMIVEX_SOURCE_DIR "/assets/sample/nodes.txt");
    const Timeline sampleTimeline = Timeline::Play(sampleNodes, false);
    const std::int64_t sampleFrames = sampleTimeline.FrameCount(Fps);
    const auto sampleKnots = KnotsOf(sampleNodes, sampleTimeline);
    const int sampleWidth = QImage(QString::fromStdString(sample)).width();

    std::vector<double> lumivexSeconds;
    std::vector<double> zoompanSeconds;
    std::vector<double> lumivexCpu;
    std::vector<double> zoompanCpu;
    for (int i = 0; i < repeats; ++i) {
        const Run l = RunLumivex(sample, sampleNodes, out + "/lumivex.mp4");
        const Run z = RunZoompan(sample, sampleWidth, sampleKnots, sampleFrames, out + "/zoompan.mp4");
        if (!l.Ok || !z.Ok)
            return 1;
        lumivexSeconds.push_back(l.Seconds);
        zoompanSeconds.push_back(z.Seconds);
        lumivexCpu.push_back(l.Cpu);
        zoompanCpu.push_back(z.Cpu);
    }
    // The same without encoding: where the time goes.
    std::vector<double> lumivexDrawCpu;
    std::vector<double> zoompanDrawCpu;
    for (int i = 0; i < repeats; ++i) {
        const Run l = DrawLumivex(sample, sampleNodes);
        const Run z = RunZoompan(sample, sampleWidth, sampleKnots, sampleFrames, "");
        if (!l.Ok || !z.Ok)
            return 1;
        lumivexDrawCpu.push_back(l.Cpu);
        zoompanDrawCpu.push_back(z.Cpu);
    }
    const double lumivexFps = static_cast<double>(sampleFrames) / Median(lumivexSeconds);
    const double zoompanFps = static_cast<double>(sampleFrames) / Median(zoompanSeconds);

    // 2. Smoothness: an edge at x = 680 of a 1360 x 1020 picture; the view
    // pans right from 150 to 650 pixels at one pixel per 41 ms (speed 3),
    // so the edge crosses the frame from x = 530 to x = 30.
    QImage edge(1360, 1020, QImage::Format_RGB32);
    for (int y = 0; y < edge.height(); ++y)
        for (int x = 0; x < edge.width(); ++x)
            edge.setPixel(x, y, x < 680 ? qRgb(40, 40, 40) : qRgb(220, 220, 220));
    const std::string edgePicture = out + "/edge.png";
    edge.save(QString::fromStdString(edgePicture));
    const std::string edgeNodes = "-2250,-4500,3\n-9750,-4500,3\n";
    const Timeline edgeTimeline = Timeline::Play(edgeNodes, false);
    const std::int64_t edgeFrames = edgeTimeline.FrameCount(Fps);
    // The last frame before the pan reaches its end node.
    const auto edgeKnots = KnotsOf(edgeNodes, edgeTimeline);
    const auto movingFrames = static_cast<std::int64_t>(edgeKnots.back().TimeMs * Fps / 1000);
    if (!RunLumivex(edgePicture, edgeNodes, out + "/edge-lumivex.mp4").Ok
        || !RunZoompan(edgePicture, 1360, edgeKnots, edgeFrames, out + "/edge-zoompan.mp4").Ok)
        return 1;
    const Smoothness ls = Measure(out + "/edge-lumivex.mp4", movingFrames);
    const Smoothness zs = Measure(out + "/edge-zoompan.mp4", movingFrames);

    std::printf("Lumivex export vs FFmpeg zoompan, 576x432 at %d fps, H.264 CRF 18 preset medium\n\n", Fps);
    std::printf("Speed: sample picture %dx%d, sample pan of %lld frames, median of %d runs\n", sampleWidth,
        QImage(QString::fromStdString(sample)).height(), static_cast<long long>(sampleFrames), repeats);
    std::printf("  %-10s %8.1f frames/s  (%.2f s; processor time %.2f s)\n", "Lumivex", lumivexFps,
        Median(lumivexSeconds), Median(lumivexCpu));
    std::printf("  %-10s %8.1f frames/s  (%.2f s; processor time %.2f s)\n", "zoompan", zoompanFps,
        Median(zoompanSeconds), Median(zoompanCpu));
    std::printf("  ratio Lumivex / zoompan: %.2f by wall time, %.2f by processor time  (target >= 1)\n",
        lumivexFps / zoompanFps, Median(zoompanCpu) / Median(lumivexCpu));
    std::printf("  frames alone, not encoded (processor time): Lumivex %.0f frames/s, zoompan %.0f frames/s\n\n",
        static_cast<double>(sampleFrames) / Median(lumivexDrawCpu),
        static_cast<double>(sampleFrames) / Median(zoompanDrawCpu));
    std::printf("Smoothness: sharp vertical edge panning at %.3f px/frame, %lld moving frames\n", 1000.0 / Fps / 41.0,
        static_cast<long long>(movingFrames));
    std::printf("  %-10s mean |change of velocity| %.4f px/frame^2, backward steps %d, mean speed %.3f px/frame\n",
        "Lumivex", ls.MeanJerk, ls.Backward, ls.MeanSpeed);
    std::printf("  %-10s mean |change of velocity| %.4f px/frame^2, backward steps %d, mean speed %.3f px/frame\n",
        "zoompan", zs.MeanJerk, zs.Backward, zs.MeanSpeed);
    std::printf("  jitter ratio Lumivex / zoompan: %.3f  (target <= 0.1, no backward step)\n",
        zs.MeanJerk > 0 ? ls.MeanJerk / zs.MeanJerk : 0.0);
    return 0;
}
