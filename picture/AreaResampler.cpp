#include "picture/AreaResampler.h"

#include "base/Failure.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumivex {

AxisCoverage CoverageOf(const ResampleSpan& span)
{
    const std::int64_t m = span.OutCount;
    if (m <= 0 || span.Step <= 0 || span.Start < 0 || span.Length < m || span.Start + span.Length > span.Full)
        throw Failure(FailureKind::Refused, "a picture cannot be scaled to that size");
    // Everything is measured in the picture's own pixels times m: output
    // pixel j then spans [Start m + j Length, Start m + (j + 1) Length) and
    // handed-in pixel i [i Step m, min((i + 1) Step, Full) m), all whole
    // numbers, so that each share is exact.
    const std::int64_t unit = static_cast<std::int64_t>(span.Step) * m;
    const std::int64_t full = span.Full * m;
    AxisCoverage c;
    c.FirstSource = static_cast<int>(span.Start / span.Step);
    c.First.resize(static_cast<std::size_t>(m));
    c.Count.resize(static_cast<std::size_t>(m));
    c.Offset.resize(static_cast<std::size_t>(m));
    const double toShare = 1.0 / static_cast<double>(span.Length);
    int last = c.FirstSource;
    for (std::int64_t j = 0; j < m; ++j) {
        const std::int64_t begin = span.Start * m + j * span.Length;
        const std::int64_t end = begin + span.Length;
        const auto first = static_cast<int>(begin / unit);
        const auto k = static_cast<std::size_t>(j);
        c.First[k] = first - c.FirstSource;
        c.Offset[k] = static_cast<int>(c.Weights.size());
        int count = 0;
        for (std::int64_t i = first; i * unit < end; ++i, ++count) {
            const std::int64_t from = std::max(begin, i * unit);
            const std::int64_t to = std::min({end, (i + 1) * unit, full});
            c.Weights.push_back(static_cast<float>(static_cast<double>(to - from) * toShare));
        }
        c.Count[k] = count;
        last = first + count - 1;
    }
    c.SourceCount = last - c.FirstSource + 1;
    return c;
}

AreaResampler::AreaResampler(const ResampleSpan& horizontal, const ResampleSpan& vertical, RowSink sink)
    : columns_(CoverageOf(horizontal))
    , rows_(CoverageOf(vertical))
    , sink_(std::move(sink))
    , copy_(horizontal.Step == 1 && vertical.Step == 1 && horizontal.Length == horizontal.OutCount
          && vertical.Length == vertical.OutCount)
{
    if (!copy_) {
        across_.resize(static_cast<std::size_t>(horizontal.OutCount) * 4);
        out_.resize(static_cast<std::size_t>(horizontal.OutCount));
    }
}

namespace {

// The row averaged across: four sums (blue, green, red, alpha) per output
// pixel.
void AverageAcross(const std::uint32_t* pixels, const AxisCoverage& c, float* out)
{
    const std::size_t n = c.First.size();
    for (std::size_t j = 0; j < n; ++j) {
        const std::uint32_t* p = pixels + c.First[j];
        const float* w = c.Weights.data() + c.Offset[j];
        float b = 0, g = 0, r = 0, a = 0;
        for (int i = 0; i < c.Count[j]; ++i) {
            const std::uint32_t v = p[i];
            const float wi = w[i];
            b += wi * static_cast<float>(v & 0xFF);
            g += wi * static_cast<float>((v >> 8) & 0xFF);
            r += wi * static_cast<float>((v >> 16) & 0xFF);
            a += wi * static_cast<float>(v >> 24);
        }
        out[4 * j] = b;
        out[4 * j + 1] = g;
        out[4 * j + 2] = r;
        out[4 * j + 3] = a;
    }
}

// The sum rounded to the nearest level, at most `most`.
std::uint32_t Channel(float v, std::uint32_t most)
{
    const auto c = static_cast<std::uint32_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
    return std::min(c, most);
}

} // namespace

void AreaResampler::AddRow(const std::uint32_t* pixels)
{
    const int row = next_++;
    if (row >= rows_.SourceCount)
        return;
    if (copy_) {
        sink_(emitted_++, pixels);
        return;
    }
    AverageAcross(pixels, columns_, across_.data());
    const int outputs = static_cast<int>(rows_.First.size());
    // Begin the output rows whose span this row starts to cover.
    while (opened_ < outputs && rows_.First[static_cast<std::size_t>(opened_)] <= row) {
        open_.emplace_back(across_.size(), 0.0f);
        ++opened_;
    }
    for (int j = emitted_; j < opened_; ++j) {
        const auto k = static_cast<std::size_t>(j);
        const int at = row - rows_.First[k];
        if (at < 0 || at >= rows_.Count[k])
            continue;
        const float w = rows_.Weights[static_cast<std::size_t>(rows_.Offset[k] + at)];
        std::vector<float>& sums = open_[static_cast<std::size_t>(j - emitted_)];
        for (std::size_t x = 0; x < sums.size(); ++x)
            sums[x] += w * across_[x];
    }
    // Finish those whose last covered row this was.
    while (emitted_ < opened_) {
        const auto k = static_cast<std::size_t>(emitted_);
        if (rows_.First[k] + rows_.Count[k] - 1 > row)
            break;
        Emit(open_.front());
        open_.pop_front();
    }
}

void AreaResampler::Emit(const std::vector<float>& sums)
{
    // Averages of premultiplied colours keep each colour at most the alpha;
    // the clamp only guards rounding.
    for (std::size_t j = 0; j < out_.size(); ++j) {
        const std::uint32_t a = Channel(sums[4 * j + 3], 255);
        out_[j] = (a << 24) | (Channel(sums[4 * j + 2], a) << 16) | (Channel(sums[4 * j + 1], a) << 8)
            | Channel(sums[4 * j], a);
    }
    sink_(emitted_++, out_.data());
}

} // namespace lumivex
