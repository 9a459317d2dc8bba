#pragma once

// Small helpers shared by the benchmark programs: order statistics and the
// summary lines that bench/run-all.sh gathers into one table.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

namespace bench {

// The p-th percentile (0 < p <= 100) by the nearest-rank rule: the smallest
// value that at least p % of the values do not exceed.
inline double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double Mean(const std::vector<double>& values)
{
    if (values.empty())
        return std::nan("");
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// One row of the combined table, printed as
//   summary|<figure>|<measured>|<target>|<met or MISSED>
// so that a script can pick it out of the detailed output.
inline void SummaryLine(const std::string& figure, const std::string& measured, const std::string& target, bool met)
{
    std::printf("summary|%s|%s|%s|%s\n", figure.c_str(), measured.c_str(), target.c_str(), met ? "met" : "MISSED");
}

inline std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace bench
