#pragma once

#include "path/PanFault.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumivex {

// The fields of a node line "X,Y,S[,Z[,P]]". Positions count characters from 1, as
// the comma positions kept during playback do.
struct NodeFields {
    double X = 0;
    double Y = 0;
    std::int16_t Comma1 = 0; // first comma of the line, 0 when none
    std::int16_t Comma2 = 0; // first comma after Comma1, counted from there
};

// The line from its `position`-th character (from 1): empty beyond its end.
std::string_view FromPosition(std::string_view line, std::int64_t position);

NodeFields ReadPosition(std::string_view line);

// The speed field, read with the comma positions found before; a number that
// does not fit 16 bits is a failure.
std::int16_t ReadSpeed(std::string_view line, std::int16_t comma1, std::int16_t comma2);

// Whether a zoom can be a node's: NodeLimits::MinZoom to MaxZoom (so never
// zero, negative or not finite).
bool IsUsableZoom(double zoom);

// One node line read whole, as playback reads it: the place, the speed (none
// when it does not fit 16 bits), the zoom, the number after the third comma
// (1 when there is no third comma or no number after it; none when the
// number is no usable zoom), and the pause in milliseconds, the number after
// the fourth comma (0 when there is no fourth comma or only blanks after it;
// none when what follows is no number, or one outside 0..MaxPauseMs; a
// fraction of a millisecond is rounded). Never fails.
struct NodeReading {
    double X = 0;
    double Y = 0;
    std::optional<std::int16_t> Speed;
    std::optional<double> Zoom = 1.0;
    std::optional<std::int32_t> Pause = 0;
};
NodeReading ReadNode(std::string_view line);

// Which of a line's place and speed fields hold no number and so read as 0
// (X, Y, Speed in that order; a line without commas reads all three from
// its one field). A blank line gives none: it is no node anyone wrote.
std::vector<PanFault::Field> FieldsWithoutNumber(std::string_view line);

// The timer interval of a segment that leaves a node at `speed`, in ms (see
// NodeLimits); a speed of 0 is a failure.
std::int32_t IntervalFor(std::int16_t speed);

} // namespace lumivex
