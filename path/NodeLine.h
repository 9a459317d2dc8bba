#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumivex {

// The fields of a node line "X,Y,S". Positions count characters from 1, as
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

// One node line read whole, as playback reads it: the place, and the speed
// (none when it does not fit 16 bits). Never fails.
struct NodeReading {
    double X = 0;
    double Y = 0;
    std::optional<std::int16_t> Speed;
};
NodeReading ReadNode(std::string_view line);

// The timer interval of a segment that leaves a node at `speed`, in ms (see
// NodeLimits); a speed of 0 is a failure.
std::int32_t IntervalFor(std::int16_t speed);

} // namespace lumivex
