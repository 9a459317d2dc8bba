/*
 * Builds a chain of ever smaller pictures from one picture. Each step averages 2 x 2 blocks of the
 * previous picture into one half as large per side, rounded up. BuildMipPyramid repeats that step
 * from the given picture until one pixel is left, and records whether every input pixel has full
 * alpha.
 */
#include "scene/MipPyramid.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace lumivex {

namespace {

// One 2 x 2 reduction of premultiplied 0xAARRGGBB pixels, each channel the
// rounded mean of the pixels the block has.
Picture Halve(const Picture& from)
{
    Picture to;
    // Rounding up keeps an odd last column or row: width 5 gives 3.
    to.Width = (from.Width + 1) / 2;
    to.Height = (from.Height + 1) / 2;
    to.FullWidth = to.Width;
    to.FullHeight = to.Height;
    to.Pixels.resize(static_cast<std::size_t>(to.Width) * static_cast<std::size_t>(to.Height));
    const auto at = [&](int x, int y) {
        return from
            .Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(from.Width) + static_cast<std::size_t>(x)];
    };
    for (int y = 0; y < to.Height; ++y) {
        const int y0 = 2 * y;
        const int y1 = y0 + 1 < from.Height ? y0 + 1 : y0;
        for (int x = 0; x < to.Width; ++x) {
            const int x0 = 2 * x;
            // At the last odd column x1 falls back to x0, so the block reads that pixel twice; for
            // width 5, x = 2 reads column 4 twice.
            const int x1 = x0 + 1 < from.Width ? x0 + 1 : x0;
            const std::uint32_t a = at(x0, y0);
            const std::uint32_t b = at(x1, y0);
            const std::uint32_t c = at(x0, y1);
            const std::uint32_t d = at(x1, y1);
            // A block cut by the edge repeats its own pixels: the mean of
            // those it has. Two channels at a time, each rounded.
            constexpr std::uint32_t Even = 0x00FF00FFu;
            // Each 16-bit lane sums four 8-bit values plus 2, at most 1022, so no lane spills into
            // the next; bits the shift moves into a lane's top are dropped by the mask below.
            const std::uint32_t low = ((a & Even) + (b & Even) + (c & Even) + (d & Even) + 0x00020002u) >> 2;
            const std::uint32_t high
                = (((a >> 8) & Even) + ((b >> 8) & Even) + ((c >> 8) & Even) + ((d >> 8) & Even) + 0x00020002u) >> 2;
            const std::uint32_t out = (low & Even) | ((high & Even) << 8);
            to.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(to.Width) + static_cast<std::size_t>(x)]
                = out;
        }
    }
    return to;
}

} // namespace

MipPyramidHandle BuildMipPyramid(PictureHandle copy)
{
    // A null picture, an empty one or one whose buffer is too short gives no pyramid.
    if (!copy || copy->Width <= 0 || copy->Height <= 0
        || copy->Pixels.size() < static_cast<std::size_t>(copy->Width) * static_cast<std::size_t>(copy->Height))
        return nullptr;
    auto pyramid = std::make_shared<MipPyramid>();
    pyramid->Opaque
        = std::all_of(copy->Pixels.begin(), copy->Pixels.end(), [](std::uint32_t p) { return p >> 24 == 0xFFu; });
    pyramid->Copy = std::move(copy);
    const Picture* last = pyramid->Copy.get();
    // A 5 x 3 copy gives 3 x 2, 2 x 1 and 1 x 1: three reduced levels.
    while (last->Width > 1 || last->Height > 1) {
        pyramid->Reduced.push_back(Halve(*last));
        // The pointer is taken again after each push_back, since growing the vector may move
        // earlier levels.
        last = &pyramid->Reduced.back();
    }
    return pyramid;
}

} // namespace lumivex
