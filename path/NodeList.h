#pragma once

#include "path/LineSource.h"
#include "path/NodeLine.h"
#include "path/PanFault.h"
#include "path/Stepper.h"

#include <vector>

namespace lumivex {

// A node list read whole, once: each node's numbers as playback reads them
// (ReadNode, the same rule the stepper applies line by line) and every fault
// of the list with its line (from 0) and field, in line order.
//
// The faults are those a pan in the given step mode meets: a node's place out
// of range, a zoom outside NodeLimits::MinZoom..MaxZoom, a speed that gives no
// interval (only on a node a segment leaves: the last node's speed is never
// read), a node at the same place and zoom as the one before, or so near it
// that the segment's length rounds to zero (a node beside one whose zoom is
// unusable is not measured against it); and
// for the list, too many lines or fewer than two nodes. A pan meets only the
// first of them; a step lost far from the frame or a pan longer than
// NodeLimits::MaxDurationMs shows only when it is played.
class NodeList {
public:
    static NodeList Read(const LineSource& lines, StepMode mode = StepMode::Normal);

    // The nodes as playback counts them; none when the list has too many lines.
    const std::vector<NodeReading>& Nodes() const { return nodes_; }
    const std::vector<PanFault>& Faults() const { return faults_; }

private:
    std::vector<NodeReading> nodes_;
    std::vector<PanFault> faults_;
};

} // namespace lumivex
