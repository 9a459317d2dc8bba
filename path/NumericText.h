#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Conversions between text and numbers. None depends on the user's locale:
// the decimal point is always the full stop.
namespace lumivex {

// The number the text begins with, 0 when it begins with none. Blanks, tabs
// and line feeds are skipped wherever they stand. Never fails.
double NumericPrefix(std::string_view text);

// The same number, or none when the text begins with no number (no digit
// where one is read), so that a field that holds none can be told from 0.
std::optional<double> LeadingNumber(std::string_view text);

// A real in general format with at most `digits` significant digits
// (7 for 32-bit reals, 15 for 64-bit reals).
std::string RealText(double value, int digits);

enum class IntWidth { Bits16, Bits32 };

// The nearest integer, halves to the even one; a result that does not fit
// the width (or a value that is not a number) is a failure.
std::int32_t RoundHalfEven(double value, IntWidth width);

// The greatest integer not above the value.
double WholePart(double value);

// 16-bit counters: a result outside -32768..32767 is a failure.
std::int16_t ToInt16(std::int64_t value);
std::int16_t Add16(std::int16_t a, std::int16_t b);

// Division whose divisor must not be zero: a zero divisor is a failure, never
// an infinity or NaN.
double Divide(double dividend, double divisor);

// Whether a value can be a place or size in twips: a finite 32-bit real
// (NodeLimits::MaxPosition).
bool IsPosition(double value);

// Converts a place or size in twips to the 32-bit real a control keeps.
// A value that is not a finite 32-bit real is refused, so no control ever
// stands at NaN or infinity.
float ToTwips(double value);

// A place in twips rounded to the 32-bit real the window's holder keeps its
// place in (as ToTwips rounds, unchecked): a video of the frame's own size
// draws the holder's copy as the window's frame draws the holder, always at
// such a place, even between two ticks, where the pan's time gives a finer
// one. The recorded frames of tests/golden hold this rounding.
double InHolderTwips(double twips);

} // namespace lumivex
