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
    const View& a = from.Place;
    const View& b = to.Place;
    const double dx = b.X - a.X;
    const double dy = b.Y - a.Y;
    if (a.Zoom == 1 && b.Zoom == 1)
        return std::sqrt(dx * dx + dy * dy) / StepLengthOf(mode) == 0;
    return a.Zoom == b.Zoom && ZoomSegment(a, b, {}).LengthInPixels(0, 0) == 0;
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
        if (!IsPosition(node.Place.X))
            list.faults_.push_back({Kind::PositionOutOfRange, i, Field::X, "X is no 32-bit place"});
        else if (!IsPosition(node.Place.Y))
            list.faults_.push_back({Kind::PositionOutOfRange, i, Field::Y, "Y is no 32-bit place"});
        if (node.UnusableZoom)
            list.faults_.push_back({Kind::UnusableZoom, i, Field::Zoom, "the zoom is outside the range a node allows"});
        if (!node.Pause)
            list.faults_.push_back({Kind::UnusablePause, i, Field::Pause, "the pause is no time a node allows"});
        if (i > 0 && !node.UnusableZoom && !list.nodes_.back().UnusableZoom) {
            const NodeReading& before = list.nodes_.back();
            if (HasNoLength(before, node, mode)) {
                const bool same = node.Place == before.Place;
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
