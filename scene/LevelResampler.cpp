#include "scene/LevelResampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace lumivex {

namespace {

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
    Axis& axis, int from, int to, double scale, double offset, double shownFrom, double shownTo, int size)
{
    // Shrinking stretches the kernel by m, so that it passes no detail finer
    // than the frame's pixels can show.
    const double stretch = std::max(1.0, 1.0 / scale);
    const double reach = LanczosLobes * stretch;
    const int count = std::min(static_cast<int>(std::ceil(2 * reach)) + 1, size);
    axis.Count = count;
    axis.First.clear();
    axis.Cover.clear();
    axis.Weights.assign(static_cast<std::size_t>(to - from) * static_cast<std::size_t>(count), 0.0f);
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
        float* out = axis.Weights.data() + static_cast<std::size_t>(i - from) * static_cast<std::size_t>(count);
        for (int k = 0; k < count; ++k)
            out[k] = static_cast<float>(sum != 0 ? weights[static_cast<std::size_t>(k)] / sum : 0);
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
    for (int p = 0; p < partCount; ++p) {
        const LevelView& level = *parts[p].Level;
        if (level.Pixels.Width <= 0 || level.Pixels.Height <= 0)
            return;
        opaque = opaque && level.Pixels.Opaque;
        // Level pixel u lies at frame x = Offset + Scale (X + u UnitX).
        Taps(columns_[p], x0, x1, place.ScaleX * level.UnitX, place.OffsetX + place.ScaleX * level.X, area.left(),
            area.right(), level.Pixels.Width);
        Taps(rows_[p], y0, y1, place.ScaleY * level.UnitY, place.OffsetY + place.ScaleY * level.Y, area.top(),
            area.bottom(), level.Pixels.Height);
    }

    line_.resize(static_cast<std::size_t>(width) * 4);
    for (int y = y0; y < y1; ++y) {
        std::fill(line_.begin(), line_.end(), 0.0f);
        for (int p = 0; p < partCount; ++p) {
            const LevelView& level = *parts[p].Level;
            const Axis& columns = columns_[p];
            const Axis& rows = rows_[p];
            // Down the columns first, over the level columns this row reads.
            const int spanFrom = columns.First.front();
            const int spanTo = columns.First.back() + columns.Count;
            const std::size_t spanValues = static_cast<std::size_t>(spanTo - spanFrom) * 4;
            span_.assign(spanValues, 0.0f);
            float* span = span_.data();
            const std::size_t r = static_cast<std::size_t>(y - y0);
            const float* rowWeights = rows.Weights.data() + r * static_cast<std::size_t>(rows.Count);
            for (int k = 0; k < rows.Count; ++k) {
                const float w = rowWeights[k] * static_cast<float>(parts[p].Share);
                if (w == 0)
                    continue;
                const auto* source = reinterpret_cast<const std::uint8_t*>(level.Pixels.Pixels
                    + static_cast<std::ptrdiff_t>(rows.First[r] + k) * level.Pixels.Width + spanFrom);
                for (std::size_t i = 0; i < spanValues; ++i)
                    span[i] += w * static_cast<float>(source[i]);
            }
            // Then along the row.
            float* line = line_.data();
            for (int x = 0; x < width; ++x) {
                const float* w = columns.Weights.data()
                    + static_cast<std::size_t>(x) * static_cast<std::size_t>(columns.Count);
                const float* in = span + static_cast<std::size_t>(columns.First[static_cast<std::size_t>(x)] - spanFrom) * 4;
                float sum[4] = {0, 0, 0, 0};
                for (int k = 0; k < columns.Count; ++k)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += w[k] * in[k * 4 + c];
                for (int c = 0; c < 4; ++c)
                    line[x * 4 + c] += sum[c];
            }
        }
        auto* out = reinterpret_cast<std::uint32_t*>(frame.scanLine(y));
        const float rowCover = rows_[0].Cover[static_cast<std::size_t>(y - y0)];
        for (int x = 0; x < width; ++x) {
            // Bytes in memory: blue, green, red, alpha; premultiplied, so no
            // colour may exceed alpha.
            const float* v = line_.data() + static_cast<std::size_t>(x) * 4;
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
            const float cover = columns_[0].Cover[static_cast<std::size_t>(x)] * rowCover;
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
