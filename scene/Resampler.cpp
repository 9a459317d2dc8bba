#include "scene/Resampler.h"

#include <algorithm>
#include <cmath>

namespace lumivex {

namespace {

// (256 - w) x a + w x b for all four 8-bit channels at once, two per half
// word: each product stays below 2^16 in its lane.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t w)
{
    const std::uint32_t v = 256 - w;
    const std::uint32_t low = (((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w + 0x00800080u) >> 8) & 0x00FF00FFu;
    const std::uint32_t high
        = (((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w + 0x00800080u) & 0xFF00FF00u;
    return low | high;
}

// A weight of 0 to 256 from a fraction of 0 to 1.
inline std::uint32_t Weight(double fraction)
{
    return static_cast<std::uint32_t>(std::lround(std::clamp(fraction, 0.0, 1.0) * 256));
}

// The picture's pixel over what the frame holds (both premultiplied).
inline std::uint32_t Over(std::uint32_t top, std::uint32_t under)
{
    const std::uint32_t keep = 255 - (top >> 24);
    const std::uint32_t low = (((under & 0x00FF00FFu) * keep + 0x00800080u) >> 8) & 0x00FF00FFu;
    const std::uint32_t high = (((under >> 8) & 0x00FF00FFu) * keep + 0x00800080u) & 0xFF00FF00u;
    return top + (low | high);
}

} // namespace

bool IsOpaque(const PixelsView& picture)
{
    const std::size_t count = static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height);
    return std::all_of(picture.Pixels, picture.Pixels + count, [](std::uint32_t p) { return p >= 0xFF000000u; });
}

void Resampler::Taps(
    std::vector<Tap>& taps, int from, int to, double scale, double offset, double shownFrom, double shownTo, int size)
{
    taps.clear();
    for (int i = from; i < to; ++i) {
        // The picture coordinate of this pixel's centre, with picture pixel
        // centres at whole numbers.
        const double at = (i + 0.5 - offset) / scale - 0.5;
        const double first = std::floor(at);
        const int a = static_cast<int>(std::clamp(first, 0.0, size - 1.0));
        const int b = static_cast<int>(std::clamp(first + 1, 0.0, size - 1.0));
        const double cover = std::min<double>(i + 1, shownTo) - std::max<double>(i, shownFrom);
        taps.push_back({a, b, Weight(at - first), Weight(cover)});
    }
}

void Resampler::Draw(QImage& frame, const PixelsView& picture, const Placement& place, const QRectF& shown)
{
    if (picture.Width <= 0 || picture.Height <= 0 || place.ScaleX <= 0 || place.ScaleY <= 0)
        return;
    const QRectF area = shown.intersected(QRectF(0, 0, frame.width(), frame.height()));
    if (area.isEmpty())
        return;
    const int x0 = static_cast<int>(std::floor(area.left()));
    const int x1 = static_cast<int>(std::ceil(area.right()));
    const int y0 = static_cast<int>(std::floor(area.top()));
    const int y1 = static_cast<int>(std::ceil(area.bottom()));
    Taps(columns_, x0, x1, place.ScaleX, place.OffsetX, area.left(), area.right(), picture.Width);
    Taps(rows_, y0, y1, place.ScaleY, place.OffsetY, area.top(), area.bottom(), picture.Height);

    // The picture columns the frame's columns read.
    const int first = columns_.front().First;
    const int last = columns_.back().Second;
    blended_.resize(static_cast<std::size_t>(last - first + 1));
    for (int y = y0; y < y1; ++y) {
        const Tap& row = rows_[static_cast<std::size_t>(y - y0)];
        // The two picture rows mixed once over the span the frame reads, so
        // that each frame pixel then mixes only two neighbours.
        const std::uint32_t* a = picture.Pixels + static_cast<std::ptrdiff_t>(row.First) * picture.Width;
        const std::uint32_t* b = picture.Pixels + static_cast<std::ptrdiff_t>(row.Second) * picture.Width;
        const std::uint32_t* line = a + first;
        if (row.Weight != 0) {
            for (int u = first; u <= last; ++u)
                blended_[static_cast<std::size_t>(u - first)] = Mix(a[u], b[u], row.Weight);
            line = blended_.data();
        }
        auto* out = reinterpret_cast<std::uint32_t*>(frame.scanLine(y));
        for (int x = x0; x < x1; ++x) {
            const Tap& column = columns_[static_cast<std::size_t>(x - x0)];
            std::uint32_t pixel = Mix(line[column.First - first], line[column.Second - first], column.Weight);
            if (!picture.Opaque)
                pixel = Over(pixel, out[x]);
            const std::uint32_t cover = (column.Cover * row.Cover + 128) >> 8;
            if (cover < 256)
                pixel = Mix(out[x], pixel, cover);
            out[x] = pixel;
        }
    }
}

} // namespace lumivex
