// The node list at its largest, in the real window (Qt's offscreen platform
// unless another is set):
//  1. responsiveness of the text box: a paste of one 1 MB line and of 32,767
//     lines through the clipboard, then keystrokes at the end and at the
//     start, each timed from the event to the end of the repaint it causes;
//  2. "设置" with 32,767 lines in the box, and the Start click that counts
//     them;
//  3. the processor share of a playback of a 32,767-line list (real timer);
//  4. the headless timeline (what lumivex-render plays) of 32,767 nodes.
//
// Usage: node_list_bench [sections]   sections: any of paste, add, cpu,
// timeline joined by commas (all four).

#include "BenchFigures.h"
#include "BenchWindow.h"

#include "base/Failure.h"
#include "form/Form1.h"
#include "path/NodeLimits.h"
#include "path/Stepper.h"
#include "picture/PictureDecoder.h"
#include "render/Timeline.h"
#include "view/GuardedApplication.h"
#include "view/MainWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// The most lines playback counts; a list of that many lines ends with a line
// break, so it holds one node fewer.
constexpr int Lines = lumivex::NodeLimits::MaxLineCount;
constexpr int Nodes = Lines - 1;

// A list of `count` nodes zig-zagging near the corner, each two or three
// steps from the one before, at speed 10: the shape of a long recorded path
// (32,766 of them play for about half an hour).
std::string LongList(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::to_string(-(i % 2) * 30) + "," + std::to_string(-15 * (i % 3)) + ",10\n";
    return text;
}

class Bench {
public:
    explicit Bench(const std::string& directory)
        : window_(desktop_, lumivex::DecodeHolderPicture, directory)
    {
        window_.show();
        exposed_ = QTest::qWaitForWindowExposed(&window_);
        text_ = window_.findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
        start_ = window_.findChild<QPushButton*>(QStringLiteral("Command1"));
        add_ = window_.findChild<QPushButton*>(QStringLiteral("Command3"));
        timer_ = window_.findChild<QTimer*>(QStringLiteral("Timer1"));
    }
    bool Ready() const { return exposed_ && text_ && start_ && add_ && timer_; }
    lumivex::FormControls& C() { return window_.Form().Controls(); }
    const lumivex::PanState& Pan() { return window_.Form().Pan(); }

    // Time from an input to the end of the repaint it causes.
    template <class Input> double Handle(Input input)
    {
        const auto t0 = bench::Clock::now();
        input();
        QCoreApplication::processEvents();
        window_.repaint();
        return bench::Milliseconds(bench::Clock::now() - t0);
    }

    void Clear()
    {
        text_->clear();
        QCoreApplication::processEvents();
    }
    double Paste(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        text_->setFocus();
        return Handle([&] { text_->paste(); });
    }
    double KeyAtEnd()
    {
        text_->moveCursor(QTextCursor::End);
        return Handle([&] { QTest::keyClick(text_, Qt::Key_7); });
    }
    double KeyAtStart()
    {
        text_->moveCursor(QTextCursor::Start);
        return Handle([&] { QTest::keyClick(text_, Qt::Key_7); });
    }
    double Click(QPushButton* button)
    {
        return Handle([&] { QTest::mouseClick(button, Qt::LeftButton); });
    }
    QPushButton* Start() { return start_; }
    QPushButton* Add() { return add_; }
    QPlainTextEdit* Text() { return text_; }

private:
    bench::NoDesktop desktop_;
    lumivex::MainWindow window_;
    bool exposed_ = false;
    QPlainTextEdit* text_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* add_ = nullptr;
    QTimer* timer_ = nullptr;
};

bool PasteSection(Bench& bench)
{
    std::printf("1. Text box latency, ms from the input to the end of its repaint (target < 100 ms); the\n"
                "   keystrokes go into the box as the paste left it, or, where it was refused, holding the\n"
                "   content set beforehand\n\n");
    std::printf("%-34s %10s %8s %10s %10s\n", "content", "paste", "accepted", "key end", "key start");
    bool met = true;
    struct Case {
        const char* Name;
        QString Text;
    };
    const QString oneLine(1 << 20, QLatin1Char('7'));
    const QString nodes = QString::fromStdString(LongList(Nodes));
    const Case cases[] = {
        {"one line of 1 MB", oneLine},
        {"32767 node lines", nodes},
        {"1000 node lines (most at once)", QString::fromStdString(LongList(1000))},
    };
    for (const Case& c : cases) {
        bench.Clear();
        const double paste = bench.Paste(c.Text);
        const bool accepted = bench.Text()->document()->characterCount() > 1;
        if (!accepted) {
            // The box as it can hold such content: the most characters a
            // line takes, or the whole list set at once.
            bench.Text()->setPlainText(c.Text.size() == oneLine.size() ? QString(4096, QLatin1Char('7')) : c.Text);
            QCoreApplication::processEvents();
        }
        std::vector<double> end, start;
        for (int i = 0; i < 5; ++i) {
            end.push_back(bench.KeyAtEnd());
            start.push_back(bench.KeyAtStart());
        }
        const double worstKey = std::max(bench::Percentile(end, 100), bench::Percentile(start, 100));
        std::printf("%-34s %10.1f %8s %10.1f %10.1f\n", c.Name, paste, accepted ? "yes" : "refused",
            bench::Percentile(end, 100), bench::Percentile(start, 100));
        const bool caseMet = paste < 100 && worstKey < 100;
        met = met && caseMet;
        bench::SummaryLine(std::string("node list paste and keystroke, ") + c.Name,
            bench::Format("paste %.0f ms", paste) + (accepted ? "" : " (refused with a message)")
                + bench::Format(", keystroke <= %.0f ms", worstKey),
            "< 100 ms each", caseMet);
        std::fflush(stdout);
    }
    bench.Clear();
    return met;
}

bool AddSection(Bench& bench)
{
    std::printf("\n2. \"设置\" with %d lines in the box, and the Start click that counts them, ms\n\n", Lines);
    bench.Clear();
    bench.Text()->setPlainText(QString::fromStdString(LongList(Nodes - 1)));
    QCoreApplication::processEvents();
    std::vector<double> adds;
    for (int i = 0; i < 20; ++i) {
        adds.push_back(bench.Click(bench.Add()));
        // Back to 32,766 lines and the next click makes 32,767 again.
        if (i + 1 < 20) {
            std::string text = bench.C().Text1.Text();
            text.resize(text.rfind("\r\n", text.size() - 3) + 2);
            bench.C().Text1.SetText(text);
        }
    }
    const double addMedian = bench::Median(adds);
    const double addWorst = bench::Percentile(adds, 100);
    std::printf("设置: median %.2f ms, worst %.2f ms over %zu clicks\n", addMedian, addWorst, adds.size());
    const double start = bench.Click(bench.Start());
    const bool started = bench.C().Timer1.Enabled();
    std::printf(
        "Start click (counts %d lines): %.1f ms, playback %s\n", Lines, start, started ? "runs" : "did not start");
    if (started)
        bench.Click(bench.Start());
    bench::SummaryLine("\"设置\" at 32767 lines",
        bench::Format("median %.1f ms", addMedian) + bench::Format(", worst %.1f ms", addWorst), "<= 16 ms",
        addWorst <= 16);
    bench::SummaryLine(
        "Start click at 32767 lines", bench::Format("%.1f ms", start), "< 100 ms", start < 100 && started);
    std::fflush(stdout);
    return addWorst <= 16 && start < 100 && started;
}

bool CpuSection(Bench& bench, double seconds)
{
    std::printf(
        "\n3. Processor share during %.0f s of real-timer playback of a %d-line list at speed 10\n\n", seconds, Lines);
    bench.Clear();
    bench.Text()->setPlainText(QString::fromStdString(LongList(Nodes)));
    QCoreApplication::processEvents();
    QTest::mouseClick(bench.Start(), Qt::LeftButton);
    const auto t0 = bench::Clock::now();
    const double cpu0 = bench::CpuSeconds();
    QTest::qWait(static_cast<int>(seconds * 1000));
    const double cpu = bench::CpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(bench::Clock::now() - t0).count();
    const bool playing = bench.C().Timer1.Enabled();
    const int node = bench.Pan().NodeIndex;
    if (playing)
        QTest::mouseClick(bench.Start(), Qt::LeftButton);
    const double share = cpu / wall;
    std::printf("wall %.2f s, cpu %.3f s, share %.2f %%, still playing: %s (at node %d)\n", wall, cpu, 100 * share,
        playing ? "yes" : "no", node);
    bench::SummaryLine(
        "CPU share playing a 32767-line list", bench::Format("%.2f %%", 100 * share), "< 5 %", share < 0.05 && playing);
    std::fflush(stdout);
    return share < 0.05 && playing;
}

bool TimelineSection()
{
    std::printf("\n4. Headless timeline (lumivex-render's playback) of %d nodes\n\n", Lines);
    const std::string text = LongList(Nodes);
    const auto t0 = bench::Clock::now();
    std::optional<lumivex::Timeline> played;
    try {
        played = lumivex::Timeline::Play(
            {lumivex::SplitAtLineBreaks(text), lumivex::StepMode::Normal, lumivex::PanFrame {576, 432}});
    } catch (const lumivex::Failure&) {
        std::printf("the list gives no pan\n");
        bench::SummaryLine("timeline of 32766 nodes", "no pan", "<= 1000 ms", false);
        return false;
    }
    const lumivex::Timeline& timeline = *played;
    const double ms = bench::Milliseconds(bench::Clock::now() - t0);
    std::printf("%zu ticks, %.1f s of pan, laid out in %.1f ms\n", timeline.Ticks().size(),
        static_cast<double>(timeline.DurationMs()) / 1000, ms);
    bench::SummaryLine("timeline of 32766 nodes (32767 lines)", bench::Format("%.0f ms", ms), "<= 1000 ms", ms <= 1000);
    std::fflush(stdout);
    return ms <= 1000;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    lumivex::GuardedApplication app(argc, argv);
    const std::string sections = argc > 1 ? argv[1] : "paste,add,cpu,timeline";
    const auto wanted = [&](const char* section) { return sections.find(section) != std::string::npos; };
    QTemporaryDir dir;
    Bench bench(dir.path().toStdString());
    if (!bench.Ready()) {
        std::fprintf(stderr, "node_list_bench: the window or a widget was not found\n");
        return 1;
    }
    std::printf("Node list benchmark, platform %s\n\n", qPrintable(QGuiApplication::platformName()));
    bool met = true;
    if (wanted("paste"))
        met = PasteSection(bench) && met;
    if (wanted("add"))
        met = AddSection(bench) && met;
    if (wanted("cpu"))
        met = CpuSection(bench, 5) && met;
    if (wanted("timeline"))
        met = TimelineSection() && met;
    return met ? 0 : 2;
}
