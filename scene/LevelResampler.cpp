#include "scene/LevelResampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define LUMIVEX_AVX2_DOWN 1
#endif

namespace lumivex {

namespace {

// Fixed point: weights in 1/2^14, 8-bit channels summed in 32 bits; between
// the passes the values keep 6 bits below a level of grey in 16 bits, which
// holds Lanczos-3's overshoot (at most about 1.2 x 255) with room to spare.
constexpr int WeightBits = 14;
constexpr int WeightOne = 1 << WeightBits;
constexpr int SpanBits = 6;
constexpr int DownShift = WeightBits - SpanBits;
constexpr int LineBits = WeightBits + SpanBits; // a frame row's sums, in 1/2^20 of a level

std::int16_t SpanValue(std::int32_t sum)
{
    return static_cast<std::int16_t>(std::clamp((sum + (1 << (DownShift - 1))) >> DownShift, -32768, 32767));
}

#if LUMIVEX_AVX2_DOWN
// FilterDown's whole 32-byte runs where the processor has AVX2 (checked at
// run time: the program runs on any x86-64); returns the bytes done.
__attribute__((target("avx2"))) std::size_t FilterDownAvx2(
    const std::uint8_t* const* rows, const std::int16_t* weights, int taps, std::size_t bytes, std::int16_t* out)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi32(1 << (DownShift - 1));
    std::size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        __m256i sum0 = zero;
        __m256i sum1 = zero;
        __m256i sum2 = zero;
        __m256i sum3 = zero;
        for (int k = 0; k < taps; k += 2) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + i));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k + 1] + i));
            const __m256i w = _mm256_set1_epi32(static_cast<int>(static_cast<std::uint16_t>(weights[k])
                | static_cast<std::uint32_t>(static_cast<std::uint16_t>(weights[k + 1])) << 16));
            // Within each 128-bit half, as the SSE2 loop does.
            const __m256i lo = _mm256_unpacklo_epi8(a, b);
            const __m256i hi = _mm256_unpackhi_epi8(a, b);
            sum0 = _mm256_add_epi32(sum0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), w));
            sum1 = _mm256_add_epi32(sum1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), w));
            sum2 = _mm256_add_epi32(sum2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), w));
            sum3 = _mm256_add_epi32(sum3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), w));
        }
        sum0 = _mm256_srai_epi32(_mm256_add_epi32(sum0, half), DownShift);
        sum1 = _mm256_srai_epi32(_mm256_add_epi32(sum1, half), DownShift);
        sum2 = _mm256_srai_epi32(_mm256_add_epi32(sum2, half), DownShift);
        sum3 = _mm256_srai_epi32(_mm256_add_epi32(sum3, half), DownShift);
        // Bytes 0-7 and 16-23, then 8-15 and 24-31: put back in order.
        const __m256i first = _mm256_packs_epi32(sum0, sum1);
        const __m256i second = _mm256_packs_epi32(sum2, sum3);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 16), _mm256_permute2x128_si256(first, second, 0x31));
    }
    return i;
}

bool CheckAvx2()
{
    __builtin_cpu_init(); // may run before the library's own constructor
    return __builtin_cpu_supports("avx2");
}
const bool HasAvx2 = CheckAvx2();
#endif

// Sums the weighted taps, in pairs, down `bytes` bytes of their rows.
void FilterDown(const std::uint8_t* const* rows, const std::int16_t* weights, int taps, std::size_t bytes,
    std::int16_t* out)
{
    std::size_t i = 0;
#if LUMIVEX_AVX2_DOWN
    if (HasAvx2)
        i = FilterDownAvx2(rows, weights, taps, bytes, out);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi32(1 << (DownShift - 1));
    // Each pair of weights spread over the register, once per row.
    __m128i spread[16];
    const bool few = taps <= 32;
    for (int k = 0; few && k < taps; k += 2)
        spread[k / 2] = _mm_set1_epi32(static_cast<int>(static_cast<std::uint16_t>(weights[k])
            | static_cast<std::uint32_t>(static_cast<std::uint16_t>(weights[k + 1])) << 16));
    for (; i + 16 <= bytes; i += 16) {
        __m128i sum0 = zero;
        __m128i sum1 = zero;
        __m128i sum2 = zero;
        __m128i sum3 = zero;
        for (int k = 0; k < taps; k += 2) {
            // Rows k and k + 1 byte by byte, each pair of bytes against the pair of weights.
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + i));
            const __m128i w = few ? spread[k / 2]
                                  : _mm_set1_epi32(static_cast<int>(static_cast<std::uint16_t>(weights[k])
                                      | static_cast<std::uint32_t>(static_cast<std::uint16_t>(weights[k + 1])) << 16));
            const __m128i lo = _mm_unpacklo_epi8(a, b);
            const __m128i hi = _mm_unpackhi_epi8(a, b);
            sum0 = _mm_add_epi32(sum0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), w));
            sum1 = _mm_add_epi32(sum1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), w));
            sum2 = _mm_add_epi32(sum2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), w));
            sum3 = _mm_add_epi32(sum3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), w));
        }
        const auto down = [&](__m128i v) { return _mm_srai_epi32(_mm_add_epi32(v, half), DownShift); };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(down(sum0), down(sum1)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_packs_epi32(down(sum2), down(sum3)));
    }
#endif
    for (; i < bytes; ++i) {
        std::int32_t sum = 0;
        for (int k = 0; k < taps; ++k)
            sum += weights[k] * rows[k][i];
        out[i] = SpanValue(sum);
    }
}

// Pixels f and f + 1 of the span, channel by channel side by side, at
// pairs + 8 f for every f, so that one multiply-add takes two taps.
void PairUp(const std::int16_t* span, int pixels, std::int16_t* pairs)
{
    int f = 0;
#if defined(__SSE2__)
    for (; f < pixels; ++f) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(span + 4 * f));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pairs + 8 * f), _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8)));
    }
#endif
    for (; f < pixels; ++f)
        for (int c = 0; c < 4; ++c) {
            pairs[8 * f + 2 * c] = span[4 * f + c];
            pairs[8 * f + 2 * c + 1] = span[4 * f + 4 + c];
        }
}

// One frame row along the level's row: for frame pixel x, `count` (even)
// taps from pairs + 8 (first[x] - from), with weights + count x, put into (or, with
// `add`, added to) line + 4 x. Pairs is 2 to 7 at the kernels a zoom uses,
// known at compile time there.
template <int Pairs>
void FilterAlong(const std::int16_t* pairs, int from, const int* first, const std::int16_t* weights, int count, int width,
    std::int32_t* line, bool add)
{
    const int n = Pairs > 0 ? Pairs : count / 2;
    for (int x = 0; x < width; ++x) {
        const std::int16_t* in = pairs + static_cast<std::ptrdiff_t>(first[x] - from) * 8;
        const std::int16_t* w = weights + static_cast<std::ptrdiff_t>(x) * count;
        std::int32_t* sum = line + static_cast<std::ptrdiff_t>(x) * 4;
#if defined(__SSE2__)
        __m128i total = add ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(sum)) : _mm_setzero_si128();
        // Four pairs of weights at a time, each spread over the channels.
        int j = 0;
        for (; j + 4 <= n; j += 4) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 2 * j));
            const auto tap = [&](int k, __m128i pair) {
                return _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * (j + k))), pair);
            };
            total = _mm_add_epi32(total,
                _mm_add_epi32(_mm_add_epi32(tap(0, _mm_shuffle_epi32(four, 0x00)), tap(1, _mm_shuffle_epi32(four, 0x55))),
                    _mm_add_epi32(tap(2, _mm_shuffle_epi32(four, 0xAA)), tap(3, _mm_shuffle_epi32(four, 0xFF)))));
        }
        for (; j < n; ++j) {
            std::int32_t pair;
            std::memcpy(&pair, w + 2 * j, sizeof pair);
            total = _mm_add_epi32(total,
                _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * j)), _mm_set1_epi32(pair)));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sum), total);
#else
        std::int32_t total[4] = {0, 0, 0, 0};
        for (int j = 0; j < n; ++j)
            for (int c = 0; c < 4; ++c)
                total[c] += w[2 * j] * in[16 * j + 2 * c] + w[2 * j + 1] * in[16 * j + 2 * c + 1];
        for (int c = 0; c < 4; ++c)
            sum[c] = (add ? sum[c] : 0) + total[c];
#endif
    }
}

void FilterAlongRow(const std::int16_t* pairs, int from, const int* first, const std::int16_t* weights, int count, int width,
    std::int32_t* line, bool add)
{
    switch (count / 2) {
    case 4: return FilterAlong<4>(pairs, from, first, weights, count, width, line, add);
    case 5: return FilterAlong<5>(pairs, from, first, weights, count, width, line, add);
    case 6: return FilterAlong<6>(pairs, from, first, weights, count, width, line, add);
    case 7: return FilterAlong<7>(pairs, from, first, weights, count, width, line, add);
    default: return FilterAlong<0>(pairs, from, first, weights, count, width, line, add);
    }
}

// Whole opaque pixels from a frame row's sums: each channel rounded and
// held to 0 to 255, alpha 255.
void WholePixels(const std::int32_t* sums, int pixels, std::uint32_t* out)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i half = _mm_set1_epi32(1 << (LineBits - 1));
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const auto rounded = [&](int k) {
        return _mm_srai_epi32(
            _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + 4 * (x + k))), half), LineBits);
    };
    for (; x + 4 <= pixels; x += 4) {
        const __m128i bytes = _mm_packus_epi16(
            _mm_packs_epi32(rounded(0), rounded(1)), _mm_packs_epi32(rounded(2), rounded(3)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(bytes, alpha));
    }
#endif
    for (; x < pixels; ++x) {
        std::uint32_t pixel = 0xFF000000u;
        for (int c = 0; c < 3; ++c)
            pixel |= static_cast<std::uint32_t>(std::clamp((sums[4 * x + c] + (1 << (LineBits - 1))) >> LineBits, 0, 255))
                << (8 * c);
        out[x] = pixel;
    }
}

constexpr double LanczosLobes = 3;
// A share this close to 0 or 1 leaves one level alone: the other would
// change no pixel by as much as a level of grey.
constexpr double NegligibleShare = 1.0 / 4096;

std::uint32_t Channel(float v, float top)
{
    return static_cast<std::uint32_t>(std::clamp(v, 0.0f, top) + 0.5f);
}

} // namespace

double Lanczos3(double x)
{
    x = std::fabs(x);
    if (x < 1e-9)
        return 1;
    if (x >= LanczosLobes)
        return 0;
    const double a = std::numbers::pi * x;
    return LanczosLobes * std::sin(a) * std::sin(a / LanczosLobes) / (a * a);
}

LevelChoice ChooseLevels(double m)
{
    if (!(m > 1) || !std::isfinite(m))
        return {};
    const double t = std::log2(m);
    const double level = std::floor(t);
    return {static_cast<int>(level), std::clamp(1.5 * (t - level) - 0.5, 0.0, 1.0)};
}

void LevelResampler::Taps(
    Axis& axis, int from, int to, double scale, double offset, double shownFrom, double shownTo, int size, int total)
{
    // Shrinking stretches the kernel by m, so that it passes no detail finer
    // than the frame's pixels can show.
    const double stretch = std::max(1.0, 1.0 / scale);
    const double reach = LanczosLobes * stretch;
    const int count = std::min(static_cast<int>(std::ceil(2 * reach)) + 1, size);
    axis.Reach = count;
    axis.Count = count + count % 2;
    axis.First.clear();
    axis.Cover.clear();
    // Eight more, for the horizontal pass reading four pairs at a time.
    axis.Weights.assign(static_cast<std::size_t>(to - from) * static_cast<std::size_t>(axis.Count) + 8, 0);
    std::vector<double> weights(static_cast<std::size_t>(count));
    for (int i = from; i < to; ++i) {
        // The level coordinate of this pixel's centre, with level pixel
        // centres at whole numbers.
        const double at = (i + 0.5 - offset) / scale - 0.5;
        const int first = static_cast<int>(std::floor(at - reach)) + 1;
        const int start = std::clamp(first, 0, size - count);
        std::fill(weights.begin(), weights.end(), 0.0);
        double sum = 0;
        for (int j = first; j <= static_cast<int>(std::floor(at + reach)); ++j) {
            const double w = Lanczos3((j - at) / stretch);
            weights[static_cast<std::size_t>(std::clamp(j, 0, size - 1) - start)] += w;
            sum += w;
        }
        // Rounded to the fixed point, with what rounding lost or gained put
        // on the largest tap, so that a flat picture stays exactly flat.
        std::int16_t* out = axis.Weights.data() + static_cast<std::size_t>(i - from) * static_cast<std::size_t>(axis.Count);
        int rounded = 0;
        int largest = 0;
        for (int k = 0; k < count; ++k) {
            const double w = sum != 0 ? weights[static_cast<std::size_t>(k)] / sum : 0;
            out[k] = static_cast<std::int16_t>(std::lround(w * total));
            rounded += out[k];
            if (std::fabs(w) > std::fabs(weights[static_cast<std::size_t>(largest)] / (sum != 0 ? sum : 1)))
                largest = k;
        }
        if (sum != 0)
            out[largest] = static_cast<std::int16_t>(out[largest] + total - rounded);
        axis.First.push_back(start);
        const double cover = std::min<double>(i + 1, shownTo) - std::max<double>(i, shownFrom);
        axis.Cover.push_back(static_cast<float>(std::clamp(cover, 0.0, 1.0)));
    }
}

void LevelResampler::Draw(
    QImage& frame, const std::vector<LevelView>& levels, const Placement& place, const QRectF& shown)
{
    if (place.ScaleX <= 0 || place.ScaleY <= 0)
        return;
    const auto has = [&](int l) {
        return l >= 0 && l < static_cast<int>(levels.size()) && levels[static_cast<std::size_t>(l)].Pixels.Pixels;
    };
    int top = static_cast<int>(levels.size()) - 1;
    while (top >= 0 && !has(top))
        --top;
    if (top < 0)
        return;
    LevelChoice choice = ChooseLevels(std::max(1 / place.ScaleX, 1 / place.ScaleY));
    if (choice.Level >= top) {
        choice = {top, 0};
    } else if (!has(choice.Level)) {
        // Not planned: the nearest level that is, alone.
        int l = choice.Level;
        while (l >= 0 && !has(l))
            --l;
        if (l < 0)
            for (l = choice.Level; !has(l); ++l) { }
        choice = {l, 0};
    } else if (!has(choice.Level + 1)) {
        choice.Blend = 0;
    }
    Part parts[2];
    int count = 0;
    if (choice.Blend < 1 - NegligibleShare)
        parts[count++] = {&levels[static_cast<std::size_t>(choice.Level)], 1 - choice.Blend};
    if (choice.Blend > NegligibleShare)
        parts[count++] = {&levels[static_cast<std::size_t>(choice.Level + 1)], choice.Blend};
    if (count == 1)
        parts[0].Share = 1;
    DrawParts(frame, parts, count, place, shown);
}

void LevelResampler::DrawLevel(QImage& frame, const LevelView& level, const Placement& place, const QRectF& shown)
{
    if (place.ScaleX <= 0 || place.ScaleY <= 0 || !level.Pixels.Pixels)
        return;
    const Part part {&level, 1};
    DrawParts(frame, &part, 1, place, shown);
}

void LevelResampler::DrawParts(
    QImage& frame, const Part* parts, int partCount, const Placement& place, const QRectF& shown)
{
    const QRectF area = shown.intersected(QRectF(0, 0, frame.width(), frame.height()));
    if (area.isEmpty())
        return;
    const int x0 = static_cast<int>(std::floor(area.left()));
    const int x1 = static_cast<int>(std::ceil(area.right()));
    const int y0 = static_cast<int>(std::floor(area.top()));
    const int y1 = static_cast<int>(std::ceil(area.bottom()));
    const int width = x1 - x0;
    bool opaque = true;
    // The rows' weights carry each part's share; the shares add up to
    // exactly one in fixed point.
    int shareLeft = WeightOne;
    for (int p = 0; p < partCount; ++p) {
        const LevelView& level = *parts[p].Level;
        if (level.Pixels.Width <= 0 || level.Pixels.Height <= 0)
            return;
        opaque = opaque && level.Pixels.Opaque;
        const int share = p == partCount - 1 ? shareLeft : static_cast<int>(std::lround(parts[p].Share * WeightOne));
        shareLeft -= share;
        // Level pixel u lies at frame x = Offset + Scale (X + u UnitX).
        Taps(columns_[p], x0, x1, place.ScaleX * level.UnitX, place.OffsetX + place.ScaleX * level.X, area.left(),
            area.right(), level.Pixels.Width, WeightOne);
        Taps(rows_[p], y0, y1, place.ScaleY * level.UnitY, place.OffsetY + place.ScaleY * level.Y, area.top(),
            area.bottom(), level.Pixels.Height, share);
    }

    line_.resize(static_cast<std::size_t>(width) * 4);
    constexpr float LineUnit = 1.0f / (1 << LineBits);
    for (int y = y0; y < y1; ++y) {
        const std::size_t r = static_cast<std::size_t>(y - y0);
        for (int p = 0; p < partCount; ++p) {
            const LevelView& level = *parts[p].Level;
            const Axis& columns = columns_[p];
            const Axis& rows = rows_[p];
            // Down the columns first, over the level columns this row reads,
            // and a pixel more of nothing for the last pair.
            const int spanFrom = columns.First.front();
            const int spanPixels = columns.First.back() + columns.Count - spanFrom;
            const int spanRead = std::min(columns.First.back() + columns.Reach, level.Pixels.Width) - spanFrom;
            span_.resize(static_cast<std::size_t>(spanPixels + 1) * 4);
            std::fill(span_.begin() + static_cast<std::ptrdiff_t>(spanRead) * 4, span_.end(), std::int16_t {0});
            // The row's taps without the zero ones at either end, in pairs.
            const std::int16_t* rowWeights = rows.Weights.data() + r * static_cast<std::size_t>(rows.Count);
            int lo = 0;
            int hi = rows.Reach;
            while (lo < hi && rowWeights[lo] == 0)
                ++lo;
            while (hi > lo && rowWeights[hi - 1] == 0)
                --hi;
            tapRows_.clear();
            tapWeights_.clear();
            for (int k = lo; k < hi; ++k) {
                tapRows_.push_back(reinterpret_cast<const std::uint8_t*>(level.Pixels.Pixels
                    + static_cast<std::ptrdiff_t>(rows.First[r] + k) * level.Pixels.Width + spanFrom));
                tapWeights_.push_back(rowWeights[k]);
            }
            if (tapRows_.size() % 2) {
                tapRows_.push_back(tapRows_.back());
                tapWeights_.push_back(0);
            }
            FilterDown(tapRows_.data(), tapWeights_.data(), static_cast<int>(tapRows_.size()),
                static_cast<std::size_t>(spanRead) * 4, span_.data());
            pairs_.resize(static_cast<std::size_t>(spanPixels) * 8);
            PairUp(span_.data(), spanPixels, pairs_.data());
            // Then along the row.
            FilterAlongRow(pairs_.data(), spanFrom, columns.First.data(), columns.Weights.data(), columns.Count, width, line_.data(), p > 0);
        }
        auto* out = reinterpret_cast<std::uint32_t*>(frame.scanLine(y));
        const float rowCover = rows_[0].Cover[r];
        for (int x = 0; x < width; ++x) {
            if (opaque && rowCover >= 1) {
                // Most pixels: whole, over nothing that shows.
                int whole = x;
                while (whole < width && columns_[0].Cover[static_cast<std::size_t>(whole)] >= 1)
                    ++whole;
                WholePixels(line_.data() + static_cast<std::size_t>(x) * 4, whole - x, out + x0 + x);
                x = whole;
                if (x == width)
                    break;
            }
            const std::int32_t* sum = line_.data() + static_cast<std::size_t>(x) * 4;
            const float cover = columns_[0].Cover[static_cast<std::size_t>(x)] * rowCover;
            // Bytes in memory: blue, green, red, alpha; premultiplied, so no
            // colour may exceed alpha.
            const float v[4] = {static_cast<float>(sum[0]) * LineUnit, static_cast<float>(sum[1]) * LineUnit,
                static_cast<float>(sum[2]) * LineUnit, static_cast<float>(sum[3]) * LineUnit};
            float pixel[4];
            const float alpha = opaque ? 255.0f : std::clamp(v[3], 0.0f, 255.0f);
            for (int c = 0; c < 3; ++c)
                pixel[c] = std::clamp(v[c], 0.0f, alpha);
            pixel[3] = alpha;
            const std::uint32_t under = out[x0 + x];
            const float under4[4] = {static_cast<float>(under & 0xFF), static_cast<float>((under >> 8) & 0xFF),
                static_cast<float>((under >> 16) & 0xFF), static_cast<float>(under >> 24)};
            if (!opaque)
                for (int c = 0; c < 4; ++c)
                    pixel[c] += under4[c] * (1 - alpha / 255);
            if (cover < 1)
                for (int c = 0; c < 4; ++c)
                    pixel[c] = under4[c] + (pixel[c] - under4[c]) * cover;
            const float a = std::clamp(pixel[3], 0.0f, 255.0f);
            out[x0 + x] = Channel(pixel[0], a) | Channel(pixel[1], a) << 8 | Channel(pixel[2], a) << 16
                | Channel(a, 255) << 24;
        }
    }
}

PictureHandle Resized(const Picture& picture, int width, int height)
{
    auto out = std::make_shared<Picture>();
    out->FullWidth = picture.FullWidth;
    out->FullHeight = picture.FullHeight;
    out->Source = picture.Source;
    out->Fitted = picture.Fitted;
    out->Width = width;
    out->Height = height;
    out->Pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
    if (width <= 0 || height <= 0 || picture.Width <= 0 || picture.Height <= 0)
        return out;
    // Drawn straight into the result's pixels, over nothing (transparent).
    QImage image(reinterpret_cast<uchar*>(out->Pixels.data()), width, height, static_cast<qsizetype>(width) * 4,
        QImage::Format_ARGB32_Premultiplied);
    LevelView level;
    level.Pixels = {picture.Pixels.data(), picture.Width, picture.Height, IsOpaque({picture.Pixels.data(),
        picture.Width, picture.Height, true})};
    LevelResampler resampler;
    resampler.DrawLevel(image,
        level, {static_cast<double>(width) / picture.Width, 0, static_cast<double>(height) / picture.Height, 0},
        QRectF(0, 0, width, height));
    return out;
}

} // namespace lumivex
