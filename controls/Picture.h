#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace lumivex {

// Decoded pixels of a picture, kept without any toolkit type so that the
// controls stay plain C++. Pixels are 0xAARRGGBB, premultiplied alpha, row by
// row without padding. Only the part that can ever be shown may be decoded:
// FullWidth/FullHeight are the picture's own size, Width/Height what is held.
struct Picture {
    int FullWidth = 0;
    int FullHeight = 0;
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
};

using PictureHandle = std::shared_ptr<const Picture>;

} // namespace lumivex
