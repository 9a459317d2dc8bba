// Start-up time of the real program: from just before the process is spawned
// to the moment the X server holds the first painted window, judged from
// outside the program so that nothing in it changes for the measurement.
//
// It runs on an X display of its own (Xvfb, see bench/run-all.sh): it watches
// the root window for new top-level windows and puts a damage monitor (the
// X DAMAGE extension) on each, so the server reports every drawing into it.
// The window counts as painted when, after such a report, the frame shows the
// title picture at several sample points: the pixels have then travelled from
// the program's drawing through its flush to the server. The program is ended
// with SIGTERM after each run. One untimed run first warms the disk and font
// caches; the figure is the median of the timed runs.
//
// Usage: startup_bench <path of lumivex> [runs]   (default 9 timed runs)

#include "BenchFigures.h"

#include <QImage>
#include <QPainter>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int TimeoutMs = 20000;

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

struct Sample {
    int X, Y;
    QRgb Colour;
};

// Points of the frame where the start-up window shows the title picture,
// with the colour the title gives them over the frame's blue ground.
std::vector<Sample> TitleSamples(const QImage& title)
{
    std::vector<Sample> samples;
    const QImage opaque = [&] {
        QImage ground(title.size(), QImage::Format_RGB32);
        ground.fill(QColor(0, 0, 255));
        QPainter painter(&ground);
        painter.drawImage(0, 0, title);
        return ground;
    }();
    for (const QPoint p : {QPoint(5, 5), QPoint(title.width() / 2, title.height() - 20),
             QPoint(title.width() - 5, title.height() / 3), QPoint(20, title.height() - 5)})
        samples.push_back({p.x(), p.y(), opaque.pixel(p)});
    return samples;
}

bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2
        && std::abs(qBlue(a) - qBlue(b)) <= 2;
}

class Display {
public:
    Display() : connection_(xcb_connect(nullptr, nullptr)) {}
    ~Display() { xcb_disconnect(connection_); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Why the display cannot be used, or an empty text.
    std::string Open()
    {
        if (xcb_connection_has_error(connection_))
            return "cannot connect to the X display (set DISPLAY, e.g. run under xvfb-run)";
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
        if (!damage || !damage->present)
            return "the X server has no DAMAGE extension";
        damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        // The extension must be told which version this client speaks.
        free(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        return {};
    }

    // Waits until a new top-level window shows every sample; the moment the
    // damage report that completed it arrived, or nothing on time-out.
    std::optional<Clock::time_point> WaitForPaint(const std::vector<Sample>& samples, Clock::time_point deadline)
    {
        pollfd fd {xcb_get_file_descriptor(connection_), POLLIN, 0};
        while (Clock::now() < deadline) {
            std::unique_ptr<xcb_generic_event_t, decltype(&free)> event(xcb_poll_for_event(connection_), &free);
            if (!event) {
                if (xcb_connection_has_error(connection_))
                    return std::nullopt;
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                poll(&fd, 1, static_cast<int>(std::max<long>(1, left.count())));
                continue;
            }
            const auto arrived = Clock::now();
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event.get());
                if (created->parent == root_) {
                    xcb_damage_create(connection_, xcb_generate_id(connection_), created->window,
                        XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
                    xcb_flush(connection_);
                }
            } else if (type == damageEvent_) {
                const auto* damaged = reinterpret_cast<xcb_damage_notify_event_t*>(event.get());
                if (Shows(damaged->drawable, samples))
                    return arrived;
            }
        }
        return std::nullopt;
    }

private:
    bool Shows(xcb_window_t window, const std::vector<Sample>& samples)
    {
        for (const Sample& s : samples) {
            const auto cookie = xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(s.X),
                static_cast<int16_t>(s.Y), 1, 1, ~0u);
            std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> image(
                xcb_get_image_reply(connection_, cookie, nullptr), &free);
            if (!image || xcb_get_image_data_length(image.get()) < 4)
                return false;
            const uint8_t* bytes = xcb_get_image_data(image.get()); // blue, green, red, unused
            if (!Near(qRgb(bytes[2], bytes[1], bytes[0]), s.Colour))
                return false;
        }
        return true;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    uint8_t damageEvent_ = 0;
};

// Milliseconds from spawning the program to its first painted window, or a
// negative number when it did not paint in time.
double RunOnce(Display& display, const char* program, const std::vector<Sample>& samples)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program), nullptr};
    pid_t pid = 0;
    const auto spawned = Clock::now();
    const int error = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return -1;
    const auto painted = display.WaitForPaint(samples, spawned + std::chrono::milliseconds(TimeoutMs));
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!painted)
        return -1;
    return std::chrono::duration<double, std::milli>(*painted - spawned).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_bench <path of lumivex> [runs]\n");
        return 1;
    }
    const char* program = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    const QImage title(QStringLiteral(LUMIVEX_SOURCE_DIR "/assets/title.png"));
    if (title.isNull()) {
        std::fprintf(stderr, "startup_bench: cannot read the title picture\n");
        return 1;
    }
    const std::vector<Sample> samples = TitleSamples(title);
    Display display;
    if (const std::string problem = display.Open(); !problem.empty()) {
        std::fprintf(stderr, "startup_bench: %s\n", problem.c_str());
        return 1;
    }

    std::printf("Start-up: spawn of %s to the first painted window on the X server, load average at start %s\n",
        program, LoadAverage().c_str());
    const double warmUp = RunOnce(display, program, samples);
    std::printf("untimed warm-up run: %.1f ms\n", warmUp);
    std::vector<double> times;
    std::printf("runs (ms):");
    for (int i = 0; i < runs; ++i) {
        const double ms = RunOnce(display, program, samples);
        if (ms < 0) {
            std::printf(" no paint within %d ms\n", TimeoutMs);
            bench::SummaryLine("start-up to first painted window", "no paint", "< 300 ms", false);
            return 2;
        }
        times.push_back(ms);
        std::printf(" %.1f", ms);
        std::fflush(stdout);
    }
    const double median = bench::Median(times);
    std::printf("\nmedian %.1f ms, fastest %.1f ms, slowest %.1f ms over %d runs; load average at end %s\n", median,
        *std::min_element(times.begin(), times.end()),
        *std::max_element(times.begin(), times.end()), runs, LoadAverage().c_str());
    bench::SummaryLine("start-up to first painted window (Xvfb)",
        bench::Format("median %.0f ms", median) + bench::Format(" of %.0f runs", static_cast<double>(runs)), "< 300 ms", median < 300);
    return median < 300 ? 0 : 2;
}
