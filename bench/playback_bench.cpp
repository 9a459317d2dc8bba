// Playback in the real window (Qt's offscreen platform unless another is set):
//  1. timing: for speeds 1, 3 and 10 in normal and high mode, one segment is
//     played by clicking the real Start button and the real precise QTimer
//     ticks it; the moment each timer event reaches the timer object (before
//     the tick handler runs) is recorded by an event filter on that timer;
//     right after, a bare precise QTimer of the same interval is measured the
//     same way, so that what the machine's scheduling does to any timer is
//     told apart from what the program adds;
//  2. cost of one tick with the largest holder (a 1238 x 1194 picture loaded
//     through the program's own loading path) in the 576 x 432 frame, at whole
//     and at fractional pixel positions: the routed tick handler followed by
//     a synchronous repaint() of the frame widget, and separately the frame
//     drawing alone into a QImage of the frame's size;
//  3. the processor share of one core (getrusage user + system over wall
//     time) during a real-timer playback at speed 10;
//  4. the same while the holder zooms: the cost of a tick (handler and
//     repaint) and the processor share at speed 10 for segments that zoom
//     the largest holder out to 1/2 and in to 4 about its centre, and the
//     cost of a wheel step (handler and repaint) over zooms from 1/4 to 4.
// The product is not changed for this: the timer is found by its object name
// and observed from outside.
//
// Usage: playback_bench [ticks [sections]]
//   ticks: about that many ticks per timing case (300); sections: any of
//   timing, cost, cpu and zoom joined by commas (all four).

#include "BenchFigures.h"
#include "BenchWindow.h"
#include "PhotoLike.h"

#include "form/Form1.h"
#include "frame/FramePainter.h"
#include "frame/Loading.h"
#include "path/NodeLimits.h"
#include "picture/PictureDecoder.h"
#include "resources/Resources.h"
#include "view/GuardedApplication.h"
#include "view/MainWindow.h"

#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int HolderWidth = 1238; // the largest holder, in pixels
constexpr int HolderHeight = 1194;

double Microseconds(bench::Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// Processor time of the whole process, its worker threads included: Qt may
// hand parts of a drawing to its thread pool.
double ProcessCpuMicroseconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Records the moment each event of the timer reaches it, before the timer
// turns it into a timeout and the tick handler runs.
class TickRecorder : public QObject {
public:
    explicit TickRecorder(QTimer& timer)
        : timer_(timer)
    {
        timer_.installEventFilter(this);
    }
    std::vector<bench::Clock::time_point> Ticks;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &timer_ && event->type() == QEvent::Timer
            && static_cast<QTimerEvent*>(event)->timerId() == timer_.timerId())
            Ticks.push_back(bench::Clock::now());
        return false;
    }

private:
    QTimer& timer_;
};

// A node list of one segment from 0, 0 whose length is `steps` steps of
// `stepLength` twips. A diagonal segment (two across, one down) puts the
// holder at fractional pixels; a horizontal one in normal or high mode keeps
// it on whole pixels.
std::string OneSegment(int speed, int steps, int stepLength, bool diagonal)
{
    const double length = static_cast<double>(steps) * stepLength;
    const long x = -std::lround(diagonal ? length * 2 / std::sqrt(5.0) : length);
    const long y = diagonal ? -std::lround(length / std::sqrt(5.0)) : 0;
    const std::string s = std::to_string(speed);
    return "0,0," + s + "\n" + std::to_string(x) + "," + std::to_string(y) + "," + s + "\n";
}

struct Playback {
    std::vector<double> IntervalsMs; // first one from the click that started playback
    double WallSeconds = 0;
    double CpuSeconds = 0;
    bool Finished = false;
};

class Bench {
public:
    Bench(const std::string& directory)
        : window_(desktop_, lumivex::DecodeHolderPicture, directory)
    {
        window_.show();
        exposed_ = QTest::qWaitForWindowExposed(&window_);
        timer_ = window_.findChild<QTimer*>(QStringLiteral("Timer1"));
        start_ = window_.findChild<QPushButton*>(QStringLiteral("Command1"));
        mode_ = window_.findChild<QPushButton*>(QStringLiteral("Command4"));
        text_ = window_.findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
        frame_ = window_.findChild<QWidget*>(QStringLiteral("Picture1"));
    }

    lumivex::FormControls& Controls() { return window_.Form().Controls(); }

    // Why the window cannot be measured, or an empty text.
    std::string Problem()
    {
        if (!exposed_)
            return "the window was not exposed";
        if (!timer_ || !start_ || !mode_ || !text_ || !frame_)
            return "a widget or the timer was not found by its name";
        if (Controls().Picture1.Width() != 8640 || Controls().Picture1.Height() != 6480)
            return "the frame is not 576 x 432";
        return {};
    }

    // Loads the picture through the file list's click, as a user does.
    bool Load(const std::string& fileName)
    {
        window_.Form().File1Click(fileName);
        // A load that takes long finishes off this thread.
        if (!QTest::qWaitFor([&] { return !window_.Form().LoadPending(); }, 30000))
            return false;
        const auto& holder = Controls().Picture2;
        return holder.GetPicture() && holder.Width() == HolderWidth * 15.0f && holder.Height() == HolderHeight * 15.0f;
    }

    void Prepare(const std::string& nodeList, bool highMode)
    {
        const bool inHigh = Controls().Command4.Caption() == lumivex::HighModeCaption;
        if (inHigh != highMode)
            QTest::mouseClick(mode_, Qt::LeftButton);
        if (Controls().Command1.Caption() != lumivex::StartCaption)
            QTest::mouseClick(start_, Qt::LeftButton);
        text_->setPlainText(QString::fromStdString(nodeList));
    }

    // Plays the prepared list with the real timer until the button shows
    // Start again.
    Playback Play(int timeoutMs)
    {
        TickRecorder recorder(*timer_);
        Playback result;
        QEventLoop loop;
        bench::Clock::time_point started;
        double cpuAtStart = 0;
        bench::Clock::time_point ended;
        double cpuAtEnd = 0;
        // Connected after the window's own handlers, so these run after them.
        const auto onClick = QObject::connect(start_, &QPushButton::clicked, [&] {
            started = bench::Clock::now();
            cpuAtStart = bench::CpuSeconds();
        });
        const auto onTick = QObject::connect(timer_, &QTimer::timeout, [&] {
            if (Controls().Command1.Caption() == lumivex::StartCaption) {
                ended = bench::Clock::now();
                cpuAtEnd = bench::CpuSeconds();
                result.Finished = true;
                loop.quit();
            }
        });
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        QTest::mouseClick(start_, Qt::LeftButton);
        loop.exec();
        QObject::disconnect(onClick);
        QObject::disconnect(onTick);
        if (!result.Finished) {
            QTest::mouseClick(start_, Qt::LeftButton); // stop
            return result;
        }
        bench::Clock::time_point previous = started;
        for (const auto tick : recorder.Ticks) {
            result.IntervalsMs.push_back(bench::Milliseconds(tick - previous));
            previous = tick;
        }
        result.WallSeconds = std::chrono::duration<double>(ended - started).count();
        result.CpuSeconds = cpuAtEnd - cpuAtStart;
        return result;
    }

    struct Cost {
        std::vector<double> HandlerUs; // the routed tick handler alone
        std::vector<double> TickUs; // handler plus synchronous repaint of the frame
        std::vector<double> TickCpuUs; // the same in processor time
        std::vector<double> PaintUs; // the frame drawing alone into a QImage
        int Fractional = 0; // ticks that left the holder at a fractional pixel
        int Zoomed = 0; // ticks that left the holder at a zoom other than 1
        std::vector<double> Zooms; // the zoom after each step
    };

    // Starts the prepared list with the real button, then delivers the ticks
    // itself without running the event loop, so that nothing else is timed.
    Cost MeasureTicks(int maxTicks)
    {
        Cost cost;
        std::vector<lumivex::FrameScene> scenes;
        QTest::mouseClick(start_, Qt::LeftButton);
        auto& form = window_.Form();
        while (
            Controls().Command1.Caption() == lumivex::EndCaption && static_cast<int>(cost.TickUs.size()) < maxTicks) {
            const double cpu0 = ProcessCpuMicroseconds();
            const auto t0 = bench::Clock::now();
            form.Timer1Timer();
            const auto t1 = bench::Clock::now();
            frame_->repaint();
            const auto t2 = bench::Clock::now();
            cost.TickCpuUs.push_back(ProcessCpuMicroseconds() - cpu0);
            cost.HandlerUs.push_back(Microseconds(t1 - t0));
            cost.TickUs.push_back(Microseconds(t2 - t0));
            const double left = Controls().Picture2.Left() / 15.0;
            const double top = Controls().Picture2.Top() / 15.0;
            if (left != std::floor(left) || top != std::floor(top))
                ++cost.Fractional;
            if (Controls().Picture2.Zoom() != 1)
                ++cost.Zoomed;
            scenes.push_back(lumivex::SceneOf(Controls()));
        }
        if (Controls().Command1.Caption() == lumivex::EndCaption)
            QTest::mouseClick(start_, Qt::LeftButton); // stop
        QCoreApplication::processEvents();

        cost.PaintUs = PaintAlone(scenes);
        return cost;
    }

    // The scenes drawn the way the frame widget draws them, each timed.
    std::vector<double> PaintAlone(const std::vector<lumivex::FrameScene>& scenes)
    {
        std::vector<double> paint;
        const QImage title = lumivex::TitleImage();
        const QImage marker = lumivex::MarkerImage();
        QImage target(frame_->size(), QImage::Format_RGB32);
        const QColor ground = frame_->palette().color(QPalette::Window);
        for (const auto& scene : scenes) {
            const auto t0 = bench::Clock::now();
            QPainter painter(&target);
            painter.fillRect(target.rect(), ground);
            lumivex::PaintFrame(painter, scene, title, marker);
            painter.end();
            paint.push_back(Microseconds(bench::Clock::now() - t0));
        }
        return paint;
    }

    // Wheel steps of `notches` each at the frame's centre, `count` times:
    // the routed handler followed by a synchronous repaint, wall time; and
    // the same frames drawn alone.
    Cost MeasureWheel(double notches, int count)
    {
        Cost cost;
        std::vector<lumivex::FrameScene> scenes;
        auto& form = window_.Form();
        for (int i = 0; i < count; ++i) {
            const double cpu0 = ProcessCpuMicroseconds();
            const auto t0 = bench::Clock::now();
            form.Picture1Wheel(4320, 3240, notches);
            frame_->repaint();
            cost.TickUs.push_back(Microseconds(bench::Clock::now() - t0));
            cost.TickCpuUs.push_back(ProcessCpuMicroseconds() - cpu0);
            cost.Zooms.push_back(Controls().Picture2.Zoom());
            scenes.push_back(lumivex::SceneOf(Controls()));
        }
        cost.PaintUs = PaintAlone(scenes);
        return cost;
    }

    // The holder back at zoom 1 with its centre on the frame's centre.
    void CentreAtZoom1()
    {
        window_.Form().SetZoomPercent(100);
        Controls().Picture2.SetLeft(CentredLeft);
        Controls().Picture2.SetTop(CentredTop);
    }

    static constexpr double CentredLeft = 4320 - HolderWidth * 15 / 2.0;
    static constexpr double CentredTop = 3240 - HolderHeight * 15 / 2.0;

private:
    bench::NoDesktop desktop_;
    lumivex::MainWindow window_;
    bool exposed_ = false;
    QTimer* timer_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* mode_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QWidget* frame_ = nullptr;
};

// The same measure for a bare precise QTimer of the interval: the moment
// each of its timer events reaches it, the first interval from its start.
// What the machine's scheduling alone does to a timer.
std::vector<double> BareTimerIntervals(int intervalMs, int ticks)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(intervalMs);
    TickRecorder recorder(timer);
    QEventLoop loop;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (static_cast<int>(recorder.Ticks.size()) >= ticks)
            loop.quit();
    });
    QTimer::singleShot(2 * (ticks + 1) * intervalMs + 5000, &loop, &QEventLoop::quit);
    const bench::Clock::time_point started = bench::Clock::now();
    timer.start();
    loop.exec();
    timer.stop();
    std::vector<double> intervals;
    bench::Clock::time_point previous = started;
    for (const auto tick : recorder.Ticks) {
        intervals.push_back(bench::Milliseconds(tick - previous));
        previous = tick;
    }
    return intervals;
}

bool TimingSection(Bench& bench, int ticks)
{
    std::printf("1. Tick timing: real precise QTimer, Start clicked, %d steps per case; an interval is the time\n"
                "   between two timer events reaching the timer (the first from the click)\n\n",
        ticks);
    std::printf("%-6s %5s %7s %6s %9s %10s %12s %12s %12s %7s\n", "mode", "speed", "rule ms", "ticks", "mean ms",
        "mean/rule", "p99 |err| ms", "max |err| ms", "bare p99 ms", "ratio");
    bool met = true;
    struct Case {
        int Speed;
        int RuleMs;
    };
    for (const bool high : {false, true}) {
        for (const Case c : {Case {1, 101}, Case {3, 41}, Case {10, 20}}) {
            const int stepLength = high ? lumivex::NodeLimits::HighStepLength : lumivex::NodeLimits::NormalStepLength;
            bench.Prepare(OneSegment(c.Speed, ticks, stepLength, true), high);
            const Playback p = bench.Play(2 * (ticks + 1) * c.RuleMs + 5000);
            const char* mode = high ? "high" : "normal";
            const std::string name = std::string("tick interval, ") + mode + " speed " + std::to_string(c.Speed);
            if (!p.Finished || p.IntervalsMs.empty()) {
                std::printf("%-6s %5d %7d   playback did not finish\n", mode, c.Speed, c.RuleMs);
                bench::SummaryLine(name, "did not finish", "mean within 0.5 %, p99 <= 2 ms", false);
                met = false;
                continue;
            }
            std::vector<double> errors;
            for (const double interval : p.IntervalsMs)
                errors.push_back(std::fabs(interval - c.RuleMs));
            const double mean = bench::Mean(p.IntervalsMs);
            const double ratio = mean / c.RuleMs;
            const double p99 = bench::Percentile(errors, 99);
            const double worst = bench::Percentile(errors, 100);
            // A bare timer of the same interval, measured right after.
            std::vector<double> bareErrors;
            for (const double interval : BareTimerIntervals(c.RuleMs, static_cast<int>(p.IntervalsMs.size())))
                bareErrors.push_back(std::fabs(interval - c.RuleMs));
            const double bareP99 = bareErrors.empty() ? 0 : bench::Percentile(bareErrors, 99);
            // Below a tenth of a millisecond both are the clock's grain.
            const double grainMs = 0.1;
            const double versusBare = std::max(p99, grainMs) / std::max(bareP99, grainMs);
            std::printf("%-6s %5d %7d %6zu %9.3f %10.5f %12.3f %12.3f %12.3f %7.2f\n", mode, c.Speed, c.RuleMs,
                p.IntervalsMs.size(), mean, ratio, p99, worst, bareP99, versusBare);
            bench::SummaryLine(
                std::string("tick p99 error vs a bare precise QTimer, ") + mode + " speed " + std::to_string(c.Speed),
                bench::Format("%.3f ms", p99) + bench::Format(" vs %.3f ms", bareP99)
                    + bench::Format(" (%.2f x)", versusBare),
                "<= 1.25 x the bare timer's", versusBare <= 1.25);
            met = met && versusBare <= 1.25;
            const bool caseMet = std::fabs(ratio - 1) <= 0.005 && p99 <= 2.0;
            met = met && caseMet;
            bench::SummaryLine(name,
                bench::Format("mean %.4f x rule", ratio) + bench::Format(", p99 error %.2f ms", p99),
                "mean within 0.5 %, p99 <= 2 ms", caseMet);
            std::fflush(stdout);
        }
    }
    return met;
}

bool CostSection(Bench& bench)
{
    std::printf("\n2. Cost of one tick, largest holder (%d x %d picture) in the 576 x 432 frame, normal mode,\n"
                "   microseconds: the routed tick handler (playback step, window refresh); a tick: the handler\n"
                "   plus a synchronous repaint() of the frame widget, in wall time and in processor time of\n"
                "   the process; and the frame drawing alone (PaintFrame) into a QImage of the frame's size\n\n",
        HolderWidth, HolderHeight);
    std::printf("%-10s %6s %8s | %9s %9s | %9s %9s | %9s %9s\n", "position", "ticks", "handler", "tick med", "tick p99",
        "cpu med", "cpu p99", "paint med", "paint p99");
    bool met = true;
    for (const bool diagonal : {false, true}) {
        // 600 ticks: -9000 twips across (whole pixels) or 9000 x 4500 twips on the diagonal.
        bench.Prepare(diagonal ? "0,0,10\n-9000,-4500,10\n" : "0,0,10\n-9000,0,10\n", false);
        const Bench::Cost c = bench.MeasureTicks(10000);
        const char* name = diagonal ? "fractional" : "whole";
        const double tickMedian = bench::Median(c.TickUs);
        const double tickP99 = bench::Percentile(c.TickUs, 99);
        std::printf("%-10s %6zu %8.1f | %9.1f %9.1f | %9.1f %9.1f | %9.1f %9.1f   (%d ticks at fractional pixels)\n",
            name, c.TickUs.size(), bench::Median(c.HandlerUs), tickMedian, tickP99, bench::Median(c.TickCpuUs),
            bench::Percentile(c.TickCpuUs, 99), bench::Median(c.PaintUs), bench::Percentile(c.PaintUs, 99),
            c.Fractional);
        const bool caseMet = tickP99 < 1000;
        met = met && caseMet;
        bench::SummaryLine(std::string("tick cost (handler + repaint), ") + name + " pixels",
            bench::Format("median %.0f us", tickMedian) + bench::Format(", p99 %.0f us", tickP99), "< 1000 us",
            caseMet);
        std::fflush(stdout);
    }
    return met;
}

bool CpuSection(Bench& bench)
{
    std::printf("\n3. Processor share of one core during a real-timer playback at speed 10, normal mode, largest\n"
                "   holder (getrusage user + system of the whole process over the playback's wall time)\n\n");
    std::printf("%-10s %6s %8s %8s %12s %8s\n", "position", "ticks", "wall s", "cpu s", "cpu/tick us", "share");
    bool met = true;
    for (const bool diagonal : {false, true}) {
        bench.Prepare(OneSegment(10, 250, lumivex::NodeLimits::NormalStepLength, diagonal), false);
        const Playback p = bench.Play(20000);
        const char* name = diagonal ? "fractional" : "whole";
        const std::string figure = std::string("CPU share at speed 10, ") + name + " pixels";
        if (!p.Finished || p.WallSeconds <= 0) {
            std::printf("%-10s   playback did not finish\n", name);
            bench::SummaryLine(figure, "did not finish", "< 5 %", false);
            met = false;
            continue;
        }
        const double share = p.CpuSeconds / p.WallSeconds;
        std::printf("%-10s %6zu %8.2f %8.3f %12.0f %7.2f%%\n", name, p.IntervalsMs.size(), p.WallSeconds, p.CpuSeconds,
            1e6 * p.CpuSeconds / static_cast<double>(p.IntervalsMs.size()), 100 * share);
        met = met && share < 0.05;
        bench::SummaryLine(figure, bench::Format("%.2f %%", 100 * share), "< 5 %", share < 0.05);
        std::fflush(stdout);
    }
    return met;
}

// A segment that zooms the holder about its centre, from zoom 1 to `zoom`.
std::string ZoomSegment(int speed, double zoom)
{
    const std::string place
        = std::to_string(std::lround(Bench::CentredLeft)) + "," + std::to_string(std::lround(Bench::CentredTop));
    const std::string s = std::to_string(speed);
    return place + "," + s + "\n" + place + "," + s + "," + bench::Format("%g", zoom) + "\n";
}

bool ZoomSection(Bench& bench)
{
    std::printf("\n4. The holder zooming, largest holder about its centre, 576 x 432 frame, normal mode. A tick:\n"
                "   the routed tick handler plus a synchronous repaint() of the frame widget (wall and process\n"
                "   processor time, us);\n"
                "   the frame drawing alone (PaintFrame) into a QImage; a wheel step: handler plus repaint\n\n");
    std::printf("%-14s %6s %6s | %9s %9s | %9s %9s | %9s %9s\n", "case", "ticks", "zoomed", "tick med", "tick p99",
        "cpu med", "cpu p99", "paint med", "paint p99");
    bool met = true;
    bool zoomed = true;
    for (const double zoom : {0.5, 4.0}) {
        bench.Prepare(ZoomSegment(10, zoom), false);
        const Bench::Cost c = bench.MeasureTicks(10000);
        const std::string name = std::string("zoom 1 to ") + bench::Format("%g", zoom);
        const double median = bench::Median(c.TickUs);
        const double p99 = bench::Percentile(c.TickUs, 99);
        std::printf("%-14s %6zu %6d | %9.1f %9.1f | %9.1f %9.1f | %9.1f %9.1f\n", name.c_str(), c.TickUs.size(),
            c.Zoomed, median, p99, bench::Median(c.TickCpuUs), bench::Percentile(c.TickCpuUs, 99),
            bench::Median(c.PaintUs), bench::Percentile(c.PaintUs, 99));
        // Without zoomed ticks the stepper gave no zoom: nothing was measured.
        zoomed = zoomed && c.Zoomed > 0;
        const bool caseMet = c.Zoomed > 0 && median <= 1000 && p99 <= 2000;
        met = met && caseMet;
        bench::SummaryLine("zooming tick cost (handler + repaint), " + name,
            c.Zoomed > 0 ? bench::Format("median %.0f us", median) + bench::Format(", p99 %.0f us", p99)
                         : std::string("no tick zoomed"),
            "median <= 1000 us, p99 <= 2000 us", caseMet);
        std::fflush(stdout);
    }
    // The wheel: 1 down to 1/4 and up to 4 in steps of a sixteenth of a notch.
    bench.CentreAtZoom1();
    Bench::Cost wheel = bench.MeasureWheel(-1.0 / 16, 128);
    const Bench::Cost in = bench.MeasureWheel(1.0 / 16, 256);
    wheel.TickUs.insert(wheel.TickUs.end(), in.TickUs.begin(), in.TickUs.end());
    wheel.PaintUs.insert(wheel.PaintUs.end(), in.PaintUs.begin(), in.PaintUs.end());
    wheel.Zooms.insert(wheel.Zooms.end(), in.Zooms.begin(), in.Zooms.end());
    wheel.TickCpuUs.insert(wheel.TickCpuUs.end(), in.TickCpuUs.begin(), in.TickCpuUs.end());
    const double wheelMedian = bench::Median(wheel.TickUs);
    const double wheelP99 = bench::Percentile(wheel.TickUs, 99);
    std::printf("%-14s %6zu %6zu | %9.1f %9.1f | %9.1f %9.1f | %9.1f %9.1f\n", "wheel 1/4..4", wheel.TickUs.size(),
        wheel.TickUs.size(), wheelMedian, wheelP99, bench::Median(wheel.TickCpuUs),
        bench::Percentile(wheel.TickCpuUs, 99), bench::Median(wheel.PaintUs), bench::Percentile(wheel.PaintUs, 99));
    // The drawing alone by zoom band: below 1 two levels are blended.
    for (const auto& [from, to] :
        {std::pair {0.25, 0.5}, std::pair {0.5, 1.0}, std::pair {1.0, 2.0}, std::pair {2.0, 4.0}}) {
        std::vector<double> band;
        for (std::size_t i = 0; i < wheel.Zooms.size(); ++i)
            if (wheel.Zooms[i] >= from && wheel.Zooms[i] < to)
                band.push_back(wheel.PaintUs[i]);
        std::printf("  paint at zoom %g..%g: %zu frames, median %.1f us, p99 %.1f us\n", from, to, band.size(),
            bench::Median(band), bench::Percentile(band, 99));
    }
    bench::SummaryLine("wheel step cost (handler + repaint), zoom 1/4 to 4",
        bench::Format("median %.0f us", wheelMedian) + bench::Format(", p99 %.0f us", wheelP99),
        "median <= 1000 us, p99 <= 2000 us", wheelMedian <= 1000 && wheelP99 <= 2000);
    met = met && wheelMedian <= 1000 && wheelP99 <= 2000;
    bench.CentreAtZoom1();

    std::printf("\n   processor share of one core during a real-timer playback at speed 10 while zooming\n\n");
    std::printf("%-14s %6s %8s %8s %12s %8s\n", "case", "ticks", "wall s", "cpu s", "cpu/tick us", "share");
    for (const double zoom : {0.5, 4.0}) {
        bench.Prepare(ZoomSegment(10, zoom), false);
        const Playback p = bench.Play(30000);
        const std::string name = std::string("zoom 1 to ") + bench::Format("%g", zoom);
        const std::string figure = "CPU share at speed 10, " + name;
        if (!p.Finished || p.WallSeconds <= 0 || !zoomed) {
            std::printf("%-14s   playback did not finish or did not zoom\n", name.c_str());
            bench::SummaryLine(figure, "not measured", "<= 10 %", false);
            met = false;
            continue;
        }
        const double share = p.CpuSeconds / p.WallSeconds;
        std::printf("%-14s %6zu %8.2f %8.3f %12.0f %7.2f%%\n", name.c_str(), p.IntervalsMs.size(), p.WallSeconds,
            p.CpuSeconds, 1e6 * p.CpuSeconds / static_cast<double>(p.IntervalsMs.size()), 100 * share);
        met = met && share <= 0.10;
        bench::SummaryLine(figure, bench::Format("%.2f %%", 100 * share), "<= 10 %", share <= 0.10);
        std::fflush(stdout);
    }
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    lumivex::GuardedApplication app(argc, argv);
    const int ticks = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    const std::string sections = argc > 2 ? argv[2] : "timing,cost,cpu,zoom";
    const auto wanted = [&](const char* section) { return sections.find(section) != std::string::npos; };

    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("holder.png"));
    if (!dir.isValid() || !bench::PhotoLike(HolderWidth, HolderHeight).save(picture)) {
        std::fprintf(stderr, "playback_bench: cannot write the test picture\n");
        return 1;
    }
    Bench bench(dir.path().toStdString());
    if (const std::string problem = bench.Problem(); !problem.empty()) {
        std::fprintf(stderr, "playback_bench: %s\n", problem.c_str());
        return 1;
    }
    if (!bench.Load("holder.png")) {
        std::fprintf(
            stderr, "playback_bench: the picture did not load as a %d x %d holder\n", HolderWidth, HolderHeight);
        return 1;
    }
    std::printf("Playback benchmark, platform %s, load average at start %s\n\n",
        qPrintable(QGuiApplication::platformName()), LoadAverage().c_str());
    std::fflush(stdout);

    bool met = true;
    if (wanted("timing"))
        met = TimingSection(bench, ticks) && met;
    if (wanted("cost"))
        met = CostSection(bench) && met;
    if (wanted("cpu"))
        met = CpuSection(bench) && met;
    if (wanted("zoom"))
        met = ZoomSection(bench) && met;
    std::printf("\nload average at end %s\n", LoadAverage().c_str());
    return met ? 0 : 2;
}
