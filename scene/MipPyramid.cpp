#include "scene/MipPyramid.h"

#include <cstddef>
#include <cstdint>

namespace lumivex {

namespace {

// One 2 x 2 reduction of premultiplied 0xAARRGGBB pixels, each channel the
// rounded mean of the pixels the block has.
Picture Halve(const Picture& from)
{
    Picture to;
    to.Width = (from.Width + 1) / 2;
    to.Height = (from.Height + 1) / 2;
    to.FullWidth = to.Width;
    to.FullHeight = to.Height;
    to.Pixels.resize(static_cast<std::size_t>(to.Width) * static_cast<std::size_t>(to.Height));
    const auto at = [&](int x, int y) {
        return from.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(from.Width)
            + static_cast<std::size_t>(x)];
    };
    for (int y = 0; y < to.Height; ++y) {
        const int y0 = 2 * y;
        const int y1 = y0 + 1 < from.Height ? y0 + 1 : y0;
        for (int x = 0; x < to.Width; ++x) {
            const int x0 = 2 * x;
            const int x1 = x0 + 1 < from.Width ? x0 + 1 : x0;
            const std::uint32_t p[4] = {at(x0, y0), at(x1, y0), at(x0, y1), at(x1, y1)};
            // A block cut by the edge repeats its own pixels: the mean of
            // those it has.
            std::uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                std::uint32_t sum = 2;
                for (const std::uint32_t v : p)
                    sum += (v >> shift) & 0xFFu;
                out |= (sum / 4) << shift;
            }
            to.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(to.Width) + static_cast<std::size_t>(x)]
                = out;
        }
    }
    return to;
}

} // namespace

MipPyramidHandle BuildMipPyramid(PictureHandle copy)
{
    if (!copy || copy->Width <= 0 || copy->Height <= 0
        || copy->Pixels.size() < static_cast<std::size_t>(copy->Width) * static_cast<std::size_t>(copy->Height))
        return nullptr;
    auto pyramid = std::make_shared<MipPyramid>();
    pyramid->Copy = std::move(copy);
    const Picture* last = pyramid->Copy.get();
    while (last->Width > 1 || last->Height > 1) {
        pyramid->Reduced.push_back(Halve(*last));
        last = &pyramid->Reduced.back();
    }
    return pyramid;
}

} // namespace lumivex
