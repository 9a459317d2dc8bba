#pragma once

// A photo-like test picture for the benchmarks: smooth shading with grain, so
// that it compresses about as a real photo of that size does and a holder
// shows real varied pixels.

#include <QImage>

#include <algorithm>
#include <cstdint>

namespace bench {

inline QImage PhotoLike(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    std::uint32_t seed = 2463534242u;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            const int grain = static_cast<int>(seed % 41) - 20;
            row[x] = qRgb(std::clamp(60 + 140 * x / width + grain, 0, 255),
                std::clamp(80 + 120 * y / height + grain, 0, 255),
                std::clamp(150 - 100 * (x + y) / (width + height) + grain, 0, 255));
        }
    }
    return picture;
}

} // namespace bench
