#pragma once

#include "path/PanFault.h"
#include "path/View.h"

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

// One node line read whole, as playback reads it: the node's view, its place
// and its zoom, the number after the third comma (1 when there is no third
// comma or no number after it; when the number is no usable zoom the view's
// zoom is 1 and UnusableZoom says so); the speed (none when it does not fit
// 16 bits); and the pause in milliseconds, the number after the fourth comma
// (0 when there is no fourth comma or only blanks after it; none when what
// follows is no number, or one outside 0..MaxPauseMs; a fraction of a
// millisecond is rounded). Never fails.
struct NodeReading {
    View Place;
    bool UnusableZoom = false;
    std::optional<std::int16_t> Speed;
    std::optional<std::int32_t> Pause = 0;
};
NodeReading ReadNode(std::string_view line);

// How many significant digits the numbers of a written node line keep: the
// window writes the holder's 32-bit place and zoom, a proposal its views as
// exactly as a 64-bit real gives them.
enum class LineDigits { Single = 7, Double = 15 };

// The one writer of a node line, without its line break: "X,Y,S" of the
// view's place and the speed a segment leaves the node at, then the zoom
// when it is not 1 or a pause follows, then the pause when one is given.
// ReadNode reads the line back as the view, speed and pause written.
std::string NodeLineOf(const View& view, std::int16_t speed, std::optional<std::int32_t> pauseMs, LineDigits digits);

// Which of a line's place and speed fields hold no number and so read as 0
// (X, Y, Speed in that order; a line without commas reads all three from
// its one field). A blank line gives none: it is no node anyone wrote.
std::vector<PanFault::Field> FieldsWithoutNumber(std::string_view line);

// The timer interval of a segment that leaves a node at `speed`, in ms (see
// NodeLimits); a speed of 0 is a failure.
std::int32_t IntervalFor(std::int16_t speed);

} // namespace lumivex
