#pragma once

#include <string>

namespace lumivex {

// Why a node list gives no pan, or why the pan ends before its last node.
// Node tells which node (its line, from 0) and Where which field of it, where
// they matter; Reason says in words what stopped it, for a log.
struct PanFault {
    enum class Kind {
        TooFewNodes, // fewer than two nodes
        TooManyLines, // more lines than playback counts
        UnusableSpeed, // a speed that gives no timer interval (0, or out of range)
        SameTwice, // a node at the same place as the one before it
        ZeroLength, // a node so near the one before it that their distance rounds to zero
        PositionOutOfRange, // a node or a step leaves the range of positions
        StepLost, // a step too small to move the holder at its distance from the frame
        TooLong, // longer than NodeLimits::MaxDurationMs
        UnusableZoom, // a zoom outside NodeLimits::MinZoom..MaxZoom (or zero, negative, not finite)
        UnusablePause, // a pause that is no number, or outside 0..NodeLimits::MaxPauseMs
    };
    enum class Field { None, X, Y, Speed, Zoom, Pause };
    Kind What = Kind::TooFewNodes;
    int Node = 0;
    Field Where = Field::None;
    std::string Reason = {};
};

// The kind and the field in a word each, for logs and tests.
const char* KindName(PanFault::Kind kind);
const char* FieldName(PanFault::Field field);

} // namespace lumivex
