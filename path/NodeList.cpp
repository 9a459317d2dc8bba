#include "path/NodeList.h"

#include "base/Failure.h"
#include "path/NumericText.h"
#include "path/ZoomPath.h"

#include <cmath>

namespace lumivex {

namespace {

using Kind = PanFault::Kind;
using Field = PanFault::Field;

// Whether the segment between two nodes of usable zooms has no length as the
// stepper works it out: for a pan segment its step count, which rounds to
// zero before a finer formula would; for a zooming one its length, which
// has the frame's size in it only when the zooms differ (and is then never
// zero).
bool HasNoLength(const NodeReading& from, const NodeReading& to, StepMode mode)
{
    const double dx = to.X - from.X;
    const double dy = to.Y - from.Y;
    if (*from.Zoom == 1 && *to.Zoom == 1)
        return std::sqrt(dx * dx + dy * dy) / StepLengthOf(mode) == 0;
    return *from.Zoom == *to.Zoom && ZoomSegment({from.X, from.Y, *from.Zoom}, {to.X, to.Y, *to.Zoom}, {}).LengthInPixels(0, 0) == 0;
}

bool GivesInterval(const std::optional<std::int16_t>& speed)
{
    if (!speed)
        return false;
    try {
        return IntervalFor(*speed) >= NodeLimits::MinIntervalMs;
    } catch (const Failure&) {
        return false;
    }
}

} // namespace

NodeList NodeList::Read(const LineSource& lines, StepMode mode)
{
    NodeList list;
    std::int16_t count = 0;
    try {
        count = NodeCount(lines);
    } catch (const Failure& failure) {
        list.faults_.push_back({Kind::TooManyLines, 0, Field::None, failure.what()});
        return list;
    }
    list.nodes_.reserve(static_cast<std::size_t>(count));
    for (std::int16_t i = 0; i < count; ++i) {
        const NodeReading node = ReadNode(lines.Line(i));
        if (!IsPosition(node.X))
            list.faults_.push_back({Kind::PositionOutOfRange, i, Field::X, "X is no 32-bit place"});
        else if (!IsPosition(node.Y))
            list.faults_.push_back({Kind::PositionOutOfRange, i, Field::Y, "Y is no 32-bit place"});
        if (!node.Zoom)
            list.faults_.push_back({Kind::UnusableZoom, i, Field::Zoom, "the zoom is outside the range a node allows"});
        if (!node.Pause)
            list.faults_.push_back({Kind::UnusablePause, i, Field::Pause, "the pause is no time a node allows"});
        if (i > 0 && node.Zoom && list.nodes_.back().Zoom) {
            const NodeReading& before = list.nodes_.back();
            if (HasNoLength(before, node, mode)) {
                const bool same = node.X == before.X && node.Y == before.Y && node.Zoom == before.Zoom;
                list.faults_.push_back({same ? Kind::SameTwice : Kind::ZeroLength, i, Field::None,
                    same ? "the same place as the node before" : "no distance from the node before"});
            }
        }
        if (i < count - 1 && !GivesInterval(node.Speed))
            list.faults_.push_back({Kind::UnusableSpeed, i, Field::Speed, "the speed gives no timer interval"});
        list.nodes_.push_back(node);
    }
    if (count < 2)
        list.faults_.push_back({Kind::TooFewNodes, 0, Field::None, "fewer than two nodes"});
    return list;
}

} // namespace lumivex
