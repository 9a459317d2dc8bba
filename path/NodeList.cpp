#include "path/NodeList.h"

#include "base/Failure.h"
#include "path/NumericText.h"

#include <cmath>

namespace lumivex {

namespace {

using Kind = PanFault::Kind;
using Field = PanFault::Field;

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
        if (i > 0) {
            const NodeReading& before = list.nodes_.back();
            const double dx = node.X - before.X;
            const double dy = node.Y - before.Y;
            // The step count as the stepper works it out, which rounds to zero
            // before a finer formula would.
            if (std::sqrt(dx * dx + dy * dy) / StepLengthOf(mode) == 0) {
                const bool same = node.X == before.X && node.Y == before.Y;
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
