// Lumivex's export beside FFmpeg, in one run, every side encoding H.264 at
// the same settings (CRF 18, preset medium, yuv420p):
//  1. encoder-bound: the export's time (lumivex-render, the whole program)
//     beside x264 alone encoding the very same frames, pre-rendered, at
//     576 x 432 (the sample pan) and at 1920 x 1080 (the HD pan of 3.);
//  2. smoothness at 576 x 432: a picture holding one sharp vertical edge pans
//     at 0.813 pixels per frame; the edge's sub-pixel place is tracked in
//     every frame of both videos, and the mean absolute change of its
//     velocity from frame to frame (pixels per frame squared) and the
//     backward steps are counted;
//  3. HD export: a 4800 x 2700 photo-like JPEG loaded whole (--fit) in the
//     576 x 324 frame, panned about 2 video pixels per frame for 5 s at 30
//     fps, rendered to 1920 x 1080; FFmpeg's zoompan on the same region and
//     motion, plain and with the picture first scaled 4x; wall time and peak
//     memory (/usr/bin/time) and the jitter of a tracked edge for each.
// Needs the ffmpeg program and /usr/bin/time. Usage: export_bench [repeats]

#include "BenchFigures.h"
#include "PhotoLike.h"
#include "export/Exporter.h"
#include "path/NodeLine.h"

#include <QCoreApplication>
#include <QDir>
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
#include <string>
#include <vector>

using namespace lumivex;

namespace {

constexpr int Fps = 30;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// Where the pan is at each node and when: the nodes' places from the list,
// the times from playback (the tick at which the holder reaches each node).
struct Knot {
    double TimeMs;
    double X; // the frame's corner on the holder, pixels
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
            && (timeline.Ticks()[tick].Place.X != left || timeline.Ticks()[tick].Place.Y != top))
            ++tick;
        if (tick == timeline.Ticks().size())
            break;
        knots.push_back({static_cast<double>(timeline.Ticks()[tick].TimeMs), -node.X / 15, -node.Y / 15});
    }
    return knots;
}

// zoompan's x or y as a function of the output frame number `on`: straight
// from knot to knot at the knots' times, as the export moves; in the
// picture's pixels: (holder pixels / scale - origin) x factor.
std::string ZoompanExpression(
    const std::vector<Knot>& knots, double Knot::*coordinate, double scale, double origin, double factor)
{
    const auto at = [&](const Knot& k) { return (k.*coordinate / scale - origin) * factor; };
    std::string expression = std::to_string(at(knots.back()));
    for (std::size_t k = knots.size() - 1; k-- > 0;) {
        const double f0 = knots[k].TimeMs * Fps / 1000;
        const double f1 = knots[k + 1].TimeMs * Fps / 1000;
        const double v0 = at(knots[k]);
        const double v1 = at(knots[k + 1]);
        char piece[256];
        std::snprintf(piece, sizeof piece, "if(lt(on,%.6f),%.6f+(%.6f)*(on-%.6f)/%.6f,", f1, v0, v1 - v0, f0, f1 - f0);
        expression = piece + expression + ")";
    }
    return expression;
}

// One program run under /usr/bin/time: wall and processor seconds, peak
// resident memory.
struct Run {
    double Seconds = 0;
    double Cpu = 0;
    double PeakMiB = 0;
    bool Ok = false;
};

Run Timed(const QString& program, const QStringList& args)
{
    QTemporaryDir dir;
    const QString report = dir.filePath("time.txt");
    QProcess process;
    process.start("/usr/bin/time", QStringList {"-f", "%e %U %S %M", "-o", report, program} + args);
    const bool finished = process.waitForFinished(-1);
    Run run;
    run.Ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!run.Ok) {
        std::fprintf(stderr, "failed: %s %s\n%s\n", qPrintable(program), qPrintable(args.join(' ')),
            process.readAllStandardError().right(2000).constData());
        return run;
    }
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly)) {
        run.Ok = false;
        return run;
    }
    const QStringList fields = QString::fromUtf8(file.readAll()).trimmed().split('\n').last().split(' ');
    if (fields.size() < 4) {
        run.Ok = false;
        return run;
    }
    run.Seconds = fields[0].toDouble();
    run.Cpu = fields[1].toDouble() + fields[2].toDouble();
    run.PeakMiB = fields[3].toDouble() / 1024;
    return run;
}

QString Ffmpeg()
{
    return QStandardPaths::findExecutable("ffmpeg");
}

const QStringList X264 {
    "-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p", "-movflags", "+faststart"};

// lumivex-render with its options.
Run Lumivex(const QStringList& args)
{
    return Timed(QStringLiteral(LUMIVEX_RENDER), args);
}

// x264 alone on frames already drawn: the frames of a PNG sequence turned
// into raw 4:2:0 first (not timed), then encoded from that file (timed).
Run X264Alone(const QString& framesFolder, QSize size, const QString& out)
{
    const QString raw = out + ".yuv";
    Run convert = Timed(Ffmpeg(),
        {"-v", "error", "-y", "-framerate", QString::number(Fps), "-i", framesFolder + "/frame-%05d.png", "-pix_fmt",
            "yuv420p", "-f", "rawvideo", raw});
    if (!convert.Ok)
        return convert;
    const Run run = Timed(Ffmpeg(),
        QStringList {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s",
            QString("%1x%2").arg(size.width()).arg(size.height()), "-r", QString::number(Fps), "-i", raw}
            + X264 + QStringList {out});
    QFile::remove(raw);
    return run;
}

// The luma of every frame of a video.
std::vector<std::vector<std::uint8_t>> DecodeGray(const std::string& video, QSize size)
{
    QProcess ffmpeg;
    ffmpeg.start(
        Ffmpeg(), {"-v", "error", "-i", QString::fromStdString(video), "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    ffmpeg.waitForFinished(-1);
    const QByteArray raw = ffmpeg.readAllStandardOutput();
    const qsizetype bytes = static_cast<qsizetype>(size.width()) * size.height();
    std::vector<std::vector<std::uint8_t>> frames;
    for (qsizetype at = 0; at + bytes <= raw.size(); at += bytes)
        frames.emplace_back(reinterpret_cast<const std::uint8_t*>(raw.constData() + at),
            reinterpret_cast<const std::uint8_t*>(raw.constData() + at + bytes));
    return frames;
}

// The brightness of each column, averaged over the middle half of the rows.
std::vector<double> ColumnProfile(const std::vector<std::uint8_t>& frame, QSize size)
{
    std::vector<double> profile(static_cast<std::size_t>(size.width()), 0.0);
    const int from = size.height() / 4;
    const int to = 3 * size.height() / 4;
    for (int y = from; y < to; ++y) {
        const std::uint8_t* row = frame.data() + static_cast<std::ptrdiff_t>(y) * size.width();
        for (int x = 0; x < size.width(); ++x)
            profile[static_cast<std::size_t>(x)] += row[x];
    }
    for (double& v : profile)
        v /= to - from;
    return profile;
}

// The place of the first rise from dark to light through `level` at or after
// `from`, interpolated between the two columns around it.
double RisePlace(const std::vector<double>& profile, double level, std::size_t from)
{
    for (std::size_t x = from; x + 1 < profile.size(); ++x)
        if (profile[x] < level && profile[x + 1] >= level)
            return static_cast<double>(x) + (level - profile[x]) / (profile[x + 1] - profile[x]) + 0.5;
    return std::nan("");
}

struct Smoothness {
    double MeanJerk = 0; // mean |velocity change|, pixels per frame squared
    int Backward = 0; // steps against the motion by more than 0.05 pixel
    double MeanSpeed = 0;
    int Frames = 0;
};

Smoothness SmoothnessOf(const std::vector<double>& place, std::size_t moving)
{
    Smoothness s;
    s.Frames = static_cast<int>(place.size());
    const std::size_t last = std::min(place.size(), moving);
    std::vector<double> velocity;
    for (std::size_t i = 0; i + 1 < last; ++i)
        velocity.push_back(place[i + 1] - place[i]);
    if (velocity.size() < 3)
        return s;
    s.MeanSpeed = bench::Mean(velocity);
    const double direction = s.MeanSpeed < 0 ? -1 : 1;
    double jerk = 0;
    for (std::size_t i = 0; i + 1 < velocity.size(); ++i)
        jerk += std::fabs(velocity[i + 1] - velocity[i]);
    s.MeanJerk = jerk / static_cast<double>(velocity.size() - 1);
    for (double v : velocity)
        if (v * direction < -0.05 || std::isnan(v))
            ++s.Backward;
    return s;
}

// A sharp dark-to-light edge tracked over the frames while the pan moves:
// the level halfway between the two sides is taken from the first frame, the
// dark side being the right end of the darkest run of columns (a dark half
// of the frame is many equally dark columns; its edge is at their right).
Smoothness TrackFrames(const std::vector<std::vector<std::uint8_t>>& frames, QSize size, std::int64_t movingFrames)
{
    if (frames.empty())
        return {};
    const auto first = ColumnProfile(frames.front(), size);
    auto darkest = std::min_element(first.begin(), first.end()) - first.begin();
    const double darkLevel = first[static_cast<std::size_t>(darkest)];
    while (darkest + 1 < size.width() && first[static_cast<std::size_t>(darkest + 1)] <= darkLevel + 2)
        ++darkest;
    const auto probe = [&](std::ptrdiff_t at) {
        return first[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(at, 0, size.width() - 1))];
    };
    const double dark = probe(darkest);
    double light = 0;
    for (int i = 0; i < 8; ++i)
        light += probe(darkest + size.width() / 30 + i) / 8;
    const double level = (dark + light) / 2;
    std::vector<double> place;
    double last = static_cast<double>(darkest);
    for (const auto& frame : frames) {
        const auto profile = ColumnProfile(frame, size);
        // From a little before where the edge was, so that a step back is seen.
        const double at
            = RisePlace(profile, level, static_cast<std::size_t>(std::max(0.0, last - size.width() / 20.0)));
        place.push_back(at);
        if (!std::isnan(at))
            last = at;
    }
    return SmoothnessOf(place, static_cast<std::size_t>(movingFrames));
}

Smoothness TrackEdge(const std::string& video, QSize size, std::int64_t movingFrames)
{
    return TrackFrames(DecodeGray(video, size), size, movingFrames);
}

// The tracker on frames of known motion: an edge between a dark left half
// (from column 0, as in the export's frames) and a light right half, drawn
// with sub-pixel coverage, moving `speed` pixels per frame. Whether it
// finds that speed, with no backward step and no jerk.
bool CheckTracker()
{
    bool ok = true;
    for (const double speed : {-0.813, -2.44, 0.5}) {
        const QSize size(576, 432);
        std::vector<std::vector<std::uint8_t>> frames;
        // While the edge stays inside the frame.
        const int count = std::min(300, static_cast<int>(450 / std::fabs(speed)));
        for (int i = 0; i < count; ++i) {
            const double edge = (speed < 0 ? 530.0 : 80.0) + speed * i;
            std::vector<std::uint8_t> frame(static_cast<std::size_t>(size.width()) * size.height());
            for (int x = 0; x < size.width(); ++x) {
                // A ramp 3 pixels wide, as an edge drawn with interpolation and
                // scaled up is; its middle at `edge`.
                const double lit = std::clamp((x + 0.5 - edge) / 3 + 0.5, 0.0, 1.0);
                const auto v = static_cast<std::uint8_t>(std::lround(40 + 180 * lit));
                for (int y = 0; y < size.height(); ++y)
                    frame[static_cast<std::size_t>(y) * size.width() + x] = v;
            }
            frames.push_back(std::move(frame));
        }
        const Smoothness s = TrackFrames(frames, size, count);
        const bool good = std::fabs(s.MeanSpeed - speed) < 0.01 && s.Backward == 0 && s.MeanJerk < 0.05;
        std::printf("tracker at %.3f px/frame: found %.4f px/frame, backward steps %d, mean jerk %.4f: %s\n", speed,
            s.MeanSpeed, s.Backward, s.MeanJerk, good ? "ok" : "WRONG");
        ok = ok && good;
    }
    return ok;
}

double Median(const std::vector<Run>& runs, double Run::*figure)
{
    std::vector<double> values;
    for (const Run& run : runs)
        values.push_back(run.*figure);
    return bench::Median(values);
}

void PrintSmoothness(const char* name, const Smoothness& s)
{
    std::printf("  %-16s mean |change of velocity| %.4f px/frame^2, backward steps %d, mean speed %.3f px/frame\n",
        name, s.MeanJerk, s.Backward, s.MeanSpeed);
}

void PrintRuns(const char* name, const std::vector<Run>& runs)
{
    std::printf("  %-16s %6.2f s wall, %6.2f s processor, peak memory %6.1f MiB  (median of %zu)\n", name,
        Median(runs, &Run::Seconds), Median(runs, &Run::Cpu), Median(runs, &Run::PeakMiB), runs.size());
}

// How much longer the export takes than x264 alone on the same frames, as
// fractions of x264's median wall and processor time.
struct Overhead {
    double Wall;
    double Cpu;
};

Overhead PrintOverhead(const std::vector<Run>& exported, const std::vector<Run>& x264)
{
    PrintRuns("Lumivex export", exported);
    PrintRuns("x264 alone", x264);
    const Overhead over {Median(exported, &Run::Seconds) / Median(x264, &Run::Seconds) - 1,
        Median(exported, &Run::Cpu) / Median(x264, &Run::Cpu) - 1};
    std::printf("  export beyond x264 alone: %+.1f %% by wall time, %+.1f %% by processor time  (target <= 15 %%)\n\n",
        100 * over.Wall, 100 * over.Cpu);
    return over;
}

void OverheadSummary(const std::string& figure, const Overhead& over)
{
    bench::SummaryLine(figure,
        bench::Format("%+.1f %% wall", 100 * over.Wall) + bench::Format(" (%+.1f %% processor)", 100 * over.Cpu),
        "<= 15 %", over.Wall <= 0.15);
}

// The photo for the HD figures: photo-like grain and shading with one dark
// upright bar, whose right edge is tracked.
constexpr int PhotoWidth = 4800;
constexpr int PhotoHeight = 2700;
constexpr int BarFrom = 2300;
constexpr int BarTo = 2340;

QImage HdPhoto()
{
    QImage photo = bench::PhotoLike(PhotoWidth, PhotoHeight);
    for (int y = 0; y < PhotoHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = BarFrom; x < BarTo; ++x)
            row[x] = qRgb(25, 25, 30);
    }
    return photo;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // --check-tracker: the edge tracker alone, on frames of known motion.
    if (argc > 1 && std::string(argv[1]) == "--check-tracker")
        return CheckTracker() ? 0 : 1;
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (Ffmpeg().isEmpty() || !QFile::exists("/usr/bin/time")) {
        std::fputs("export_bench: the ffmpeg program and /usr/bin/time are needed\n", stderr);
        return 1;
    }
    QTemporaryDir dir;
    // LUMIVEX_BENCH_KEEP=1 keeps the videos for a look.
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("LUMIVEX_BENCH_KEEP"));
    const QString out = dir.path();
    const auto at = [&](const char* name) { return out + "/" + name; };
    if (!dir.autoRemove())
        std::printf("videos kept in %s\n", qPrintable(out));

    // 1. Encoder-bound at 576 x 432: the sample picture and pan.
    const QString sample = LUMIVEX_SOURCE_DIR "/assets/sample/landscape.jpg";
    const QString sampleNodes = LUMIVEX_SOURCE_DIR "/assets/sample/nodes.txt";
    if (!Lumivex({sample, sampleNodes, at("sample-frames/")}).Ok)
        return 1;
    std::vector<Run> sampleExport;
    std::vector<Run> sampleX264;
    for (int i = 0; i < repeats; ++i) {
        sampleExport.push_back(Lumivex({sample, sampleNodes, at("sample.mp4")}));
        sampleX264.push_back(X264Alone(at("sample-frames"), QSize(576, 432), at("sample-x264.mp4")));
        if (!sampleExport.back().Ok || !sampleX264.back().Ok)
            return 1;
    }
    const std::int64_t sampleFrames = Timeline::Play({SplitAtLineBreaks(ReadText(sampleNodes.toStdString())), StepMode::Normal, PanFrame {576, 432}}).FrameCount(Fps);

    // 2. Smoothness at 576 x 432: an edge at x = 680 of a 1360 x 1020
    // picture; the view pans right from 150 to 650 pixels at one pixel per
    // 41 ms (speed 3), so the edge crosses the frame from x = 530 to x = 30.
    QImage edge(1360, 1020, QImage::Format_RGB32);
    for (int y = 0; y < edge.height(); ++y)
        for (int x = 0; x < edge.width(); ++x)
            edge.setPixel(x, y, x < 680 ? qRgb(40, 40, 40) : qRgb(220, 220, 220));
    edge.save(at("edge.png"));
    const std::string edgeNodes = "-2250,-4500,3\n-9750,-4500,3\n";
    WriteText(at("edge.txt").toStdString(), edgeNodes);
    const Timeline edgeTimeline = Timeline::Play({SplitAtLineBreaks(edgeNodes), StepMode::Normal, PanFrame {576, 432}});
    const auto edgeKnots = KnotsOf(edgeNodes, edgeTimeline);
    const std::int64_t edgeFrames = edgeTimeline.FrameCount(Fps);
    const auto edgeMoving = static_cast<std::int64_t>(edgeKnots.back().TimeMs * Fps / 1000);
    char zoom[16384];
    std::snprintf(zoom, sizeof zoom, "zoompan=z=%.9f:x='%s':y='%s':d=%lld:s=576x432:fps=%d", 1360 / (576 + 0.001),
        ZoompanExpression(edgeKnots, &Knot::X, 1, 0, 1).c_str(),
        ZoompanExpression(edgeKnots, &Knot::Y, 1, 0, 1).c_str(), static_cast<long long>(edgeFrames), Fps);
    if (!Lumivex({at("edge.png"), at("edge.txt"), at("edge-lumivex.mp4")}).Ok
        || !Timed(Ffmpeg(),
            QStringList {
                "-v", "error", "-y", "-i", at("edge.png"), "-vf", zoom, "-frames:v", QString::number(edgeFrames)}
                + X264 + QStringList {at("edge-zoompan.mp4")})
                .Ok)
        return 1;
    const Smoothness edgeLumivex = TrackEdge(at("edge-lumivex.mp4").toStdString(), QSize(576, 432), edgeMoving);
    const Smoothness edgeZoompan = TrackEdge(at("edge-zoompan.mp4").toStdString(), QSize(576, 432), edgeMoving);

    // 3. HD export. The photo loaded whole is 1238 x 696 in the holder; the
    // frame's corner moves from holder pixel (300, 186) to (389, 186) at
    // speed 2 (56 ms a pixel): 4.98 s, 151 frames, 1.98 video pixels a frame.
    HdPhoto().save(at("photo.jpg"), "JPEG", 92);
    const std::string hdNodes = "-4500,-2790,2\n-5835,-2790,2\n";
    WriteText(at("hd.txt").toStdString(), hdNodes);
    const Timeline hdTimeline = Timeline::Play({SplitAtLineBreaks(hdNodes), StepMode::Normal, PanFrame {576, 324}});
    const auto hdKnots = KnotsOf(hdNodes, hdTimeline);
    const std::int64_t hdFrames = hdTimeline.FrameCount(Fps);
    const auto hdMoving = static_cast<std::int64_t>(hdKnots.back().TimeMs * Fps / 1000);
    const double scale = 1238.0 / PhotoWidth; // holder pixels per picture pixel, across
    const double scaleY = 696.0 / PhotoHeight;
    // zoompan's region: 16:9 (zoompan keeps its input's shape), holding every
    // view of the pan: from the first view's left to the last view's right.
    const double viewWidth = 576 / scale;
    const int regionX = static_cast<int>(std::floor(hdKnots.front().X / scale));
    const int regionWidth = (static_cast<int>(std::ceil((hdKnots.back().X + 576) / scale)) - regionX + 1) / 2 * 2;
    const int regionHeight = regionWidth * 9 / 16 / 2 * 2;
    const double viewTop = hdKnots.front().Y / scaleY;
    const int regionY = static_cast<int>(std::floor(viewTop - (regionHeight - 324 / scaleY) / 2));
    const QStringList hdLumivexArgs {
        at("photo.jpg"), at("hd.txt"), at("hd-lumivex.mp4"), "--frame", "576x324", "--size", "1920x1080", "--fit"};
    const auto zoompanArgs = [&](int factor, const QString& output) {
        char filter[16384];
        std::snprintf(filter, sizeof filter,
            "crop=%d:%d:%d:%d,%szoompan=z=%.9f:x='%s':y='%s':d=%lld:s=1920x1080:fps=%d", regionWidth, regionHeight,
            regionX, regionY, factor > 1 ? "scale=iw*4:ih*4," : "", regionWidth / (viewWidth + 0.001),
            ZoompanExpression(hdKnots, &Knot::X, scale, regionX, factor).c_str(),
            ZoompanExpression(hdKnots, &Knot::Y, scaleY, regionY, factor).c_str(), static_cast<long long>(hdFrames),
            Fps);
        return QStringList {
                   "-v", "error", "-y", "-i", at("photo.jpg"), "-vf", filter, "-frames:v", QString::number(hdFrames)}
        + X264 + QStringList {output};
    };
    std::vector<Run> hdLumivex;
    std::vector<Run> hdPlain;
    std::vector<Run> hdFour;
    for (int i = 0; i < repeats; ++i) {
        hdLumivex.push_back(Lumivex(hdLumivexArgs));
        hdPlain.push_back(Timed(Ffmpeg(), zoompanArgs(1, at("hd-plain.mp4"))));
        hdFour.push_back(Timed(Ffmpeg(), zoompanArgs(4, at("hd-four.mp4"))));
        if (!hdLumivex.back().Ok || !hdPlain.back().Ok || !hdFour.back().Ok)
            return 1;
    }
    const QSize hd(1920, 1080);
    const Smoothness hdLumivexSmooth = TrackEdge(at("hd-lumivex.mp4").toStdString(), hd, hdMoving);
    const Smoothness hdPlainSmooth = TrackEdge(at("hd-plain.mp4").toStdString(), hd, hdMoving);
    const Smoothness hdFourSmooth = TrackEdge(at("hd-four.mp4").toStdString(), hd, hdMoving);

    // 1 (continued). Encoder-bound at 1080p: the HD pan's own frames.
    QStringList framesArgs = hdLumivexArgs;
    framesArgs[2] = at("hd-frames/");
    if (!Lumivex(framesArgs).Ok)
        return 1;
    std::vector<Run> hdX264;
    for (int i = 0; i < repeats; ++i) {
        hdX264.push_back(X264Alone(at("hd-frames"), hd, at("hd-x264.mp4")));
        if (!hdX264.back().Ok)
            return 1;
    }

    std::printf("Lumivex export vs x264 alone and FFmpeg zoompan, H.264 CRF 18 preset medium yuv420p, %d fps\n\n", Fps);
    std::printf("Encoder-bound, 576x432: sample picture and pan, %lld frames\n", static_cast<long long>(sampleFrames));
    const Overhead sampleOver = PrintOverhead(sampleExport, sampleX264);
    std::printf("Encoder-bound, 1920x1080: the HD pan below, %lld frames\n", static_cast<long long>(hdFrames));
    const Overhead hdOver = PrintOverhead(hdLumivex, hdX264);

    std::printf("Smoothness, 576x432: sharp vertical edge panning at %.3f px/frame, %lld moving frames\n",
        1000.0 / Fps / 41.0, static_cast<long long>(edgeMoving));
    PrintSmoothness("Lumivex", edgeLumivex);
    PrintSmoothness("zoompan", edgeZoompan);
    const double edgeRatio = edgeZoompan.MeanJerk > 0 ? edgeLumivex.MeanJerk / edgeZoompan.MeanJerk : 0.0;
    std::printf("  jitter ratio Lumivex / zoompan: %.3f  (target <= 0.1, no backward step)\n\n", edgeRatio);

    std::printf("HD export: %dx%d photo-like JPEG loaded whole (--fit), frame 576x324, 1920x1080, %lld frames,\n"
                "  %.2f video px/frame; zoompan on the region %dx%d at (%d, %d) of the picture\n",
        PhotoWidth, PhotoHeight, static_cast<long long>(hdFrames), hdLumivexSmooth.MeanSpeed, regionWidth, regionHeight,
        regionX, regionY);
    PrintRuns("Lumivex", hdLumivex);
    PrintRuns("zoompan", hdPlain);
    PrintRuns("zoompan 4x", hdFour);
    PrintSmoothness("Lumivex", hdLumivexSmooth);
    PrintSmoothness("zoompan", hdPlainSmooth);
    PrintSmoothness("zoompan 4x", hdFourSmooth);
    const double jitterPlain = hdPlainSmooth.MeanJerk > 0 ? hdLumivexSmooth.MeanJerk / hdPlainSmooth.MeanJerk : 0.0;
    const double jitterFour = hdFourSmooth.MeanJerk > 0 ? hdLumivexSmooth.MeanJerk / hdFourSmooth.MeanJerk : 0.0;
    const double wall = Median(hdLumivex, &Run::Seconds) / Median(hdFour, &Run::Seconds);
    const double memory = Median(hdLumivex, &Run::PeakMiB) / Median(hdFour, &Run::PeakMiB);
    std::printf("  jitter Lumivex / zoompan %.3f (target <= 0.1), / zoompan 4x %.3f (target <= 1), backward steps %d\n",
        jitterPlain, jitterFour, hdLumivexSmooth.Backward);
    std::printf(
        "  wall time Lumivex / zoompan 4x %.2f (target <= 0.5); peak memory %.2f (target <= 0.33)\n\n", wall, memory);

    OverheadSummary("export beyond x264 alone, 576x432", sampleOver);
    OverheadSummary("export beyond x264 alone, 1920x1080", hdOver);
    bench::SummaryLine("edge jitter vs zoompan, 576x432",
        bench::Format("%.3f x", edgeRatio) + ", " + std::to_string(edgeLumivex.Backward) + " backward steps",
        "<= 0.1 x, no backward step", edgeRatio <= 0.1 && edgeLumivex.Backward == 0);
    bench::SummaryLine("HD export jitter vs zoompan / zoompan 4x",
        bench::Format("%.3f x", jitterPlain) + bench::Format(" / %.3f x", jitterFour) + ", "
            + std::to_string(hdLumivexSmooth.Backward) + " backward steps",
        "<= 0.1 x / <= 1 x, no backward step", jitterPlain <= 0.1 && jitterFour <= 1 && hdLumivexSmooth.Backward == 0);
    bench::SummaryLine("HD export wall time vs zoompan 4x",
        bench::Format("%.2f x", wall) + bench::Format(" (%.1f s", Median(hdLumivex, &Run::Seconds))
            + bench::Format(" vs %.1f s)", Median(hdFour, &Run::Seconds)),
        "<= 0.5 x", wall <= 0.5);
    bench::SummaryLine("HD export peak memory vs zoompan 4x",
        bench::Format("%.2f x", memory) + bench::Format(" (%.0f MiB", Median(hdLumivex, &Run::PeakMiB))
            + bench::Format(" vs %.0f MiB)", Median(hdFour, &Run::PeakMiB)),
        "<= 0.33 x", memory <= 1.0 / 3);
    return 0;
}
