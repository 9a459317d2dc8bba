/*
 * Parses frame rate text in three accepted forms (a "num/den" fraction, a whole number, or a
 * decimal) and formats a rate back to text. Every accepted rate passes the same range check, and a
 * decimal near N/1.001 is kept as the exact fraction N×1000/1001.
 */
#include "path/FrameRate.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace lumivex {

namespace {

std::optional<long long> WholeOf(std::string_view text)
{
    long long value = 0;
    // A leading minus is accepted here, and InRange then rejects it. Empty text, a lone sign and
    // any trailing character such as "30 " give none.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<FrameRate> InRange(long long num, long long den)
{
    // The 1,000,000 cap keeps both parts within int and keeps MaxFps × den far from overflowing a
    // long long.
    if (num <= 0 || den <= 0 || num > 1'000'000 || den > 1'000'000)
        return std::nullopt;
    // Checks the rate against MinFps and MaxFps without dividing: for 24000/1001, 24000 lies
    // between 1001 and 120120.
    if (num < MinFps * den || num > MaxFps * den)
        return std::nullopt;
    return FrameRate(static_cast<int>(num), static_cast<int>(den));
}

} // namespace

std::optional<FrameRate> FrameRateOfText(const std::string& text)
{
    const std::string_view all(text);
    if (const auto slash = all.find('/'); slash != std::string_view::npos) {
        const auto num = WholeOf(all.substr(0, slash));
        const auto den = WholeOf(all.substr(slash + 1));
        if (!num || !den)
            return std::nullopt;
        return InRange(*num, *den);
    }
    if (const auto whole = WholeOf(all))
        return InRange(*whole, 1);
    // A decimal: digits, one point, digits.
    const auto point = all.find('.');
    // Rejects text with no point, and rejects ".5" and "30.".
    if (point == std::string_view::npos || point == 0 || point + 1 == all.size())
        return std::nullopt;
    const auto before = WholeOf(all.substr(0, point));
    const auto after = WholeOf(all.substr(point + 1));
    // WholeOf allows a sign, so this digit check rejects "29.-9". More than six decimals also
    // gives none.
    if (!before || !after || all.substr(point + 1).find_first_not_of("0123456789") != std::string_view::npos
        || all.size() - point - 1 > 6)
        return std::nullopt;
    // From its digits, so that no locale's decimal point is asked.
    const double value = static_cast<double>(*before)
        + static_cast<double>(*after) / std::pow(10.0, static_cast<double>(all.size() - point - 1));
    // For "29.97", 29.97 × 1.001 rounds to 30, and 30/1.001 ≈ 29.97003 lies within 0.005, so the
    // result is 30000/1001. For "30.0", 30/1.001 ≈ 29.97 is 0.03 away, so the whole-number branch
    // gives 30/1.
    const long long nearest = std::llround(value * 1.001);
    if (std::fabs(value - static_cast<double>(nearest) / 1.001) < 0.005)
        return InRange(nearest * 1000, 1001);
    if (value == std::floor(value))
        return InRange(static_cast<long long>(value), 1);
    return std::nullopt;
}

std::string FrameRateText(FrameRate rate)
{
    if (rate.Den == 1)
        return std::to_string(rate.Num);
    if (rate.Den == 1001 && rate.Num % 1000 == 0) {
        char text[32];
        // 60000/1001 prints as "59.940" and trims to "59.94". "%.3f" always writes a point, so the
        // trimming below stops at the point at the latest.
        std::snprintf(text, sizeof text, "%.3f", static_cast<double>(rate.Num) / rate.Den);
        std::string shown(text);
        while (shown.back() == '0')
            shown.pop_back();
        if (shown.back() == '.')
            shown.pop_back();
        return shown;
    }
    return std::to_string(rate.Num) + "/" + std::to_string(rate.Den);
}

} // namespace lumivex
