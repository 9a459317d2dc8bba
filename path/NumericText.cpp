/*
 * Reads a number leniently from the start of a text and writes reals with a given count of
 * significant digits. It also provides checked integer conversions that throw Failure when a value
 * does not fit. The reader skips blanks everywhere, even between digits, so "1 2" reads as 12. It
 * accepts &H and &O radix prefixes and D as an exponent marker, and it turns a value too large or
 * too small for a double into infinity or zero instead of failing.
 */
#include "path/NumericText.h"

#include "base/Failure.h"
#include "path/NodeLimits.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace lumivex {

namespace {

bool IsSkipped(char c)
{
    // A carriage return is not a blank, so it ends a number.
    return c == ' ' || c == '\t' || c == '\n';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads characters of the text one after another, stepping over blanks.
class Reader {
public:
    explicit Reader(std::string_view text)
        : text_(text)
    {
        // Skipping here lets the first Peek see the first non-blank character.
        Skip();
    }
    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    void Next()
    {
        ++pos_;
        Skip();
    }

private:
    void Skip()
    {
        while (pos_ < text_.size() && IsSkipped(text_[pos_]))
            ++pos_;
    }
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Reads digits in the radix; none when the text holds no digit there.
std::optional<double> RadixInteger(Reader& in, int radix)
{
    // The value stays empty until a digit is read, so "&H" alone gives none.
    std::optional<double> value;
    for (;;) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(in.Peek())));
        int digit = -1;
        if (IsDigit(c))
            digit = c - '0';
        else if (radix == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        // An octal number stops at 8 or 9: "&O17" reads 15, and "&O8" gives none.
        if (digit < 0 || digit >= radix)
            return value;
        // Accumulating in a double never overflows, but precision is lost once the value passes
        // 2^53.
        value = value.value_or(0) * radix + digit;
        in.Next();
    }
}

// The power of ten of the first significant digit of a number written as
// [-]digits[.digits][e[-]digits]; only its sign matters to the caller.
long DecimalOrder(const std::string& number)
{
    // For "0.0012e5", the point is at 1 and the first significant digit is at 4, which gives -3;
    // the exponent 5 raises it to 2. For "123e-400", the result is 2 - 400 = -398.
    const std::size_t ePos = number.find('e');
    const std::string mantissa = number.substr(0, ePos);
    long exponent = 0;
    if (ePos != std::string::npos) {
        const std::string digits = number.substr(ePos + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        for (const char c : digits)
            if (IsDigit(c))
                exponent = std::min(exponent * 10 + (c - '0'), 100000L);
        if (negative)
            exponent = -exponent;
    }
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t firstSignificant = mantissa.find_first_of("123456789");
    // A zero mantissa with a huge exponent still reads as 0.
    if (firstSignificant == std::string::npos)
        return -1; // all zeros
    const long position = firstSignificant < point ? static_cast<long>(point - firstSignificant) - 1
                                                   : -static_cast<long>(firstSignificant - point);
    return position + exponent;
}

} // namespace

std::optional<double> LeadingNumber(std::string_view text)
{
    Reader in(text);
    if (in.Peek() == '&') {
        in.Next();
        const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(in.Peek())));
        if (kind != 'h' && kind != 'o')
            return std::nullopt;
        in.Next();
        return RadixInteger(in, kind == 'h' ? 16 : 8);
    }

    // Collect the accepted characters in the form the standard parser reads.
    std::string number;
    if (in.Peek() == '+' || in.Peek() == '-') {
        number += in.Peek();
        in.Next();
    }
    bool anyDigit = false;
    while (IsDigit(in.Peek())) {
        number += in.Peek();
        anyDigit = true;
        in.Next();
    }
    if (in.Peek() == '.') {
        number += '.';
        in.Next();
        while (IsDigit(in.Peek())) {
            number += in.Peek();
            anyDigit = true;
            in.Next();
        }
    }
    // "+", "." and "-." hold no digit and give none.
    if (!anyDigit)
        return std::nullopt;
    const char e = static_cast<char>(std::tolower(static_cast<unsigned char>(in.Peek())));
    // D is written to the parsed text as 'e' so that from_chars accepts it.
    if (e == 'e' || e == 'd') {
        std::string exponent = "e";
        in.Next();
        if (in.Peek() == '+' || in.Peek() == '-') {
            exponent += in.Peek();
            in.Next();
        }
        bool expDigit = false;
        while (IsDigit(in.Peek())) {
            exponent += in.Peek();
            expDigit = true;
            in.Next();
        }
        // An exponent marker without digits is consumed but dropped, so "3e" reads 3.
        if (expDigit)
            number += exponent;
    }
    // from_chars rejects a leading plus sign.
    if (number.front() == '+')
        number.erase(0, 1);
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // On this error from_chars leaves the value unchanged, so it is set here instead: "1e999"
    // becomes infinity, "-1e999" becomes minus infinity, and "1e-999" becomes 0.
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a 64-bit real: keep the sign and the scale.
        const bool negative = number.front() == '-';
        value = DecimalOrder(number) > 0 ? HUGE_VAL : 0.0;
        if (negative)
            value = -value;
    }
    return value;
}

double NumericPrefix(std::string_view text)
{
    return LeadingNumber(text).value_or(0);
}

std::string RealText(double value, int digits)
{
    // Negative zero also prints as "0".
    if (value == 0 || std::isnan(value))
        return "0";
    if (std::isinf(value))
        return value < 0 ? "-1.#INF" : "1.#INF";

    // Scientific form with the requested significant digits, rounded once.
    std::array<char, 64> buffer {};
    // A precision of digits - 1 in scientific form yields exactly `digits` significant digits.
    const auto result
        = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific, digits - 1);
    const std::string sci(buffer.data(), result.ptr);
    const std::size_t ePos = sci.find('e');
    const int exponent = std::atoi(sci.c_str() + ePos + 1);
    const bool negative = sci.front() == '-';
    std::string mantissa; // significant digits only
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (IsDigit(sci[i]))
            mantissa += sci[i];
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();

    std::string out = negative ? "-" : "";
    // With 7 digits, 1234.5 has mantissa "12345" and exponent 3 and prints as "1234.5". The value
    // 0.00012 prints as "0.00012". The value 1e7 reaches exponent 7 and prints as "1E+07".
    if (exponent >= -4 && exponent < digits) {
        if (exponent < 0) {
            out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
        } else {
            const auto intDigits = static_cast<std::size_t>(exponent) + 1;
            if (mantissa.size() <= intDigits) {
                out += mantissa + std::string(intDigits - mantissa.size(), '0');
            } else {
                out.append(mantissa, 0, intDigits);
                out += '.';
                out.append(mantissa, intDigits);
            }
        }
        return out;
    }
    out += mantissa.substr(0, 1);
    if (mantissa.size() > 1) {
        out += '.';
        out.append(mantissa, 1);
    }
    out += exponent < 0 ? "E-" : "E+";
    const std::string expDigits = std::to_string(std::abs(exponent));
    // The exponent always has at least two digits.
    if (expDigits.size() < 2)
        out += '0';
    return out + expDigits;
}

std::int32_t RoundHalfEven(double value, IntWidth width)
{
    if (std::isnan(value))
        throw Failure(FailureKind::Arithmetic, "not a number");
    const double floor = std::floor(value);
    const double fraction = value - floor;
    double rounded = floor;
    // 2.5 rounds to 2 and 3.5 to 4. For -2.5 the floor is -3, which is odd, so it rounds to -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0))
        rounded = floor + 1;
    const double low = width == IntWidth::Bits16 ? -32768.0 : -2147483648.0;
    const double high = width == IntWidth::Bits16 ? 32767.0 : 2147483647.0;
    // The negated test also rejects infinities.
    if (!(rounded >= low && rounded <= high))
        throw Failure(FailureKind::Arithmetic, "integer overflow");
    return static_cast<std::int32_t>(rounded);
}

double WholePart(double value)
{
    return std::floor(value);
}

std::int16_t ToInt16(std::int64_t value)
{
    if (value < -32768 || value > 32767)
        throw Failure(FailureKind::Arithmetic, "16-bit integer overflow");
    return static_cast<std::int16_t>(value);
}

std::int16_t Add16(std::int16_t a, std::int16_t b)
{
    return ToInt16(static_cast<std::int64_t>(a) + b);
}

double Divide(double dividend, double divisor)
{
    // Negative zero also equals 0 and throws.
    if (divisor == 0)
        throw Failure(FailureKind::Arithmetic, "division by zero");
    return dividend / divisor;
}

bool IsPosition(double value)
{
    return std::isfinite(value) && std::fabs(value) <= NodeLimits::MaxPosition;
}

float ToTwips(double value)
{
    if (!IsPosition(value))
        throw Failure(FailureKind::Refused, "a place or size outside the range of a 32-bit real");
    return static_cast<float>(value);
}

double InHolderTwips(double twips)
{
    // Rounds to the nearest 32-bit real and widens it back, giving the value as the holder stores
    // it.
    return static_cast<double>(static_cast<float>(twips));
}

} // namespace lumivex
