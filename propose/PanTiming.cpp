#include "propose/PanTiming.h"

#include "base/Failure.h"
#include "base/Units.h"
#include "path/NodeLimits.h"
#include "path/NodeLine.h"
#include "path/NumericText.h"
#include "render/Timeline.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumivex {

namespace {

std::vector<std::string> ListOf(const ViewPlan& plan, std::int16_t speed, const std::vector<std::int32_t>& holds)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < plan.Views.size(); ++i)
        lines.push_back(NodeLineOf(plan.Views[i], speed, holds[i]));
    return lines;
}

// The lines as the window's box holds them: each ends with CR LF, so that
// the list read back has an empty last line, which is no node.
std::string TextOf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

std::int64_t DurationOf(const std::vector<std::string>& lines, const PlanArea& area)
{
    const Timeline timeline = [&] {
        try {
            return Timeline::Play({lines, StepMode::Normal, PanFrame {area.FrameWidth, area.FrameHeight}});
        } catch (const Failure& failure) {
            const PanFault* fault = failure.Detail<PanFault>();
            if (!fault)
                throw;
            throw Failure(FailureKind::Refused, "the proposed list gives no pan: " + fault->Reason);
        }
    }();
    if (timeline.EndedEarly())
        throw Failure(FailureKind::Refused, "the proposed list ends early: " + timeline.EarlyEnd().Reason);
    return timeline.DurationMs();
}

// The speed whose interval lies nearest `intervalMs`; the slower of two as near.
std::int16_t SpeedFor(double intervalMs)
{
    const double gap = intervalMs - NodeLimits::IntervalBaseMs;
    const double exact = gap != 0 ? NodeLimits::IntervalSpeedMs / gap : NodeLimits::HighestSpeed;
    // Speeds from 1 up, and from -90 down to -9: each gives an interval of 1 ms or more.
    const auto usable = [](double speed) {
        return speed > 0
            ? std::clamp(speed, 1.0, static_cast<double>(NodeLimits::HighestSpeed))
            : std::clamp(speed, -NodeLimits::IntervalSpeedMs, static_cast<double>(TimingRules::FastestSpeed));
    };
    std::int16_t best = TimingRules::SlowestSpeed;
    double bestMiss = -1;
    for (const double candidate :
        {std::floor(exact), std::ceil(exact), 1.0, static_cast<double>(NodeLimits::HighestSpeed),
            -NodeLimits::IntervalSpeedMs, static_cast<double>(TimingRules::FastestSpeed)}) {
        const auto speed = static_cast<std::int16_t>(usable(candidate));
        const double miss = std::fabs(IntervalFor(speed) - intervalMs);
        if (bestMiss < 0 || miss < bestMiss - 1e-9
            || (miss <= bestMiss + 1e-9 && IntervalFor(speed) > IntervalFor(best))) {
            best = speed;
            bestMiss = miss;
        }
    }
    return best;
}

std::vector<std::int32_t> Spread(double totalMs, std::size_t count)
{
    const auto total = static_cast<std::int64_t>(std::llround(std::max(0.0, totalMs)));
    const auto n = static_cast<std::int64_t>(count);
    std::vector<std::int32_t> holds(count);
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t share = total / n + (i < total % n ? 1 : 0);
        holds[static_cast<std::size_t>(i)]
            = static_cast<std::int32_t>(std::min<std::int64_t>(share, NodeLimits::MaxPauseMs));
    }
    return holds;
}

} // namespace

std::string NodeLineOf(const PlannedView& view, std::int16_t speed, std::int32_t pauseMs)
{
    // The place to a hundredth of a twip; the zoom and the pause always written.
    const auto hundredths = [](double twips) { return std::round(twips * 100) / 100; };
    const View& shown = view.Shown;
    return NodeLineOf(View {hundredths(shown.X), hundredths(shown.Y), shown.Zoom}, speed, pauseMs, LineDigits::Double);
}

TimedPath TimePath(const ViewPlan& plan, const PlanArea& area, double durationMs)
{
    // A pan lasts less than the timeline's limit.
    durationMs = std::min(durationMs, static_cast<double>(TimingRules::LongestMs));
    const std::size_t views = plan.Views.size();
    const std::vector<std::int32_t> none(views, 0);
    // Every move's ticks are the same at any speed: found once at the slowest.
    const std::int32_t slowest = IntervalFor(1);
    const double ticks = static_cast<double>(DurationOf(ListOf(plan, 1, none), area)) / slowest;

    const double holdsAtNominal = TimingRules::NominalHoldMs * static_cast<double>(views);
    const double wanted = ticks > 0 ? (durationMs - holdsAtNominal) / ticks : slowest;
    const std::int16_t speed = SpeedFor(
        std::clamp(wanted, static_cast<double>(IntervalFor(TimingRules::FastestSpeed)), static_cast<double>(slowest)));
    const double movesMs = static_cast<double>(DurationOf(ListOf(plan, speed, none), area));
    const double holdsMs = std::max(durationMs - movesMs, TimingRules::LeastHoldMs * static_cast<double>(views));

    TimedPath timed;
    timed.Speed = speed;
    const std::vector<std::string> lines = ListOf(plan, speed, Spread(holdsMs, views));
    timed.Text = TextOf(lines);
    timed.DurationMs = DurationOf(lines, area);
    return timed;
}

} // namespace lumivex
