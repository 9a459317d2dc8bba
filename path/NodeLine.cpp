#include "path/NodeLine.h"

#include "base/Failure.h"
#include "path/NodeLimits.h"
#include "path/NumericText.h"

namespace lumivex {

namespace {

bool StartsCharacter(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// Character position (from 1) of the first comma, 0 when there is none.
std::int16_t CommaPosition(std::string_view text)
{
    std::int64_t characters = 0;
    for (const char byte : text) {
        if (StartsCharacter(byte))
            ++characters;
        if (byte == ',')
            return ToInt16(characters);
    }
    return 0;
}

} // namespace

std::string_view FromPosition(std::string_view line, std::int64_t position)
{
    std::int64_t characters = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (StartsCharacter(line[i]) && ++characters == position)
            return line.substr(i);
    }
    return {};
}

NodeFields ReadPosition(std::string_view line)
{
    NodeFields fields;
    fields.X = NumericPrefix(line);
    fields.Comma1 = CommaPosition(line);
    const std::string_view afterFirst = FromPosition(line, fields.Comma1 + 1);
    fields.Y = NumericPrefix(afterFirst);
    fields.Comma2 = CommaPosition(afterFirst);
    return fields;
}

std::int16_t ReadSpeed(std::string_view line, std::int16_t comma1, std::int16_t comma2)
{
    const std::string_view speedText = FromPosition(line, static_cast<std::int64_t>(comma1) + comma2 + 1);
    return static_cast<std::int16_t>(RoundHalfEven(NumericPrefix(speedText), IntWidth::Bits16));
}

bool IsUsableZoom(double zoom)
{
    return zoom >= NodeLimits::MinZoom && zoom <= NodeLimits::MaxZoom;
}

namespace {

// The fourth field. Unlike the others it is not read again from the field
// before when its comma is missing: a line of three fields has zoom 1.
std::optional<double> ReadZoom(std::string_view zoomField)
{
    const std::optional<double> zoom = LeadingNumber(zoomField);
    if (!zoom)
        return 1.0;
    if (!IsUsableZoom(*zoom))
        return std::nullopt;
    return zoom;
}

bool IsBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The fifth field. Newer than the others, it is read strictly: only a
// blank field means no pause, anything else must be a number in range.
std::optional<std::int32_t> ReadPause(std::string_view pauseField)
{
    if (IsBlank(pauseField))
        return 0;
    const std::optional<double> pause = LeadingNumber(pauseField);
    if (!pause || !(*pause >= 0 && *pause <= NodeLimits::MaxPauseMs))
        return std::nullopt;
    return RoundHalfEven(*pause, IntWidth::Bits32);
}

} // namespace

NodeReading ReadNode(std::string_view line)
{
    const NodeFields fields = ReadPosition(line);
    NodeReading node;
    node.Place = {fields.X, fields.Y, 1};
    // The fields after the speed's: each begins after the next comma.
    const std::string_view speedField = FromPosition(line, static_cast<std::int64_t>(fields.Comma1) + fields.Comma2 + 1);
    if (const std::int16_t comma3 = CommaPosition(speedField); comma3 != 0) {
        const std::string_view zoomField = FromPosition(speedField, comma3 + 1);
        const std::optional<double> zoom = ReadZoom(zoomField);
        node.UnusableZoom = !zoom;
        node.Place.Zoom = zoom.value_or(1);
        if (const std::int16_t comma4 = CommaPosition(zoomField); comma4 != 0)
            node.Pause = ReadPause(FromPosition(zoomField, comma4 + 1));
    }
    try {
        node.Speed = ReadSpeed(line, fields.Comma1, fields.Comma2);
    } catch (const Failure&) {
        // Beyond 16 bits: the line has no usable speed.
    }
    return node;
}

std::string NodeLineOf(const View& view, std::int16_t speed, std::optional<std::int32_t> pauseMs, LineDigits digits)
{
    const int kept = static_cast<int>(digits);
    // Appended, not `"," + text`: GCC 12 at -O3 misreads that operator's
    // copy as overflowing (-Wstringop-overflow).
    std::string line = RealText(view.X, kept);
    line.append(",").append(RealText(view.Y, kept)).append(",").append(std::to_string(speed));
    if (view.Zoom != 1 || pauseMs)
        line.append(",").append(RealText(view.Zoom, kept));
    if (pauseMs)
        line.append(",").append(std::to_string(*pauseMs));
    return line;
}

std::vector<PanFault::Field> FieldsWithoutNumber(std::string_view line)
{
    std::vector<PanFault::Field> fields;
    if (IsBlank(line))
        return fields;
    const NodeFields read = ReadPosition(line);
    const std::string_view y = FromPosition(line, read.Comma1 + 1);
    const std::string_view speed = FromPosition(line, static_cast<std::int64_t>(read.Comma1) + read.Comma2 + 1);
    // Each field ends at its comma; the speed's at the next, if any.
    const auto upToComma = [](std::string_view text) { return text.substr(0, text.find(',')); };
    if (!LeadingNumber(upToComma(line)))
        fields.push_back(PanFault::Field::X);
    if (!LeadingNumber(upToComma(y)))
        fields.push_back(PanFault::Field::Y);
    if (!LeadingNumber(upToComma(speed)))
        fields.push_back(PanFault::Field::Speed);
    return fields;
}

std::int32_t IntervalFor(std::int16_t speed)
{
    return RoundHalfEven(NodeLimits::IntervalBaseMs + Divide(NodeLimits::IntervalSpeedMs, speed), IntWidth::Bits32);
}

} // namespace lumivex
