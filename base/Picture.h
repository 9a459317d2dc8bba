#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace lumivex {

// Decoded pixels of a picture, kept without any toolkit type so that the
// controls stay plain C++. Pixels are 0xAARRGGBB, premultiplied alpha, row by
// row without padding. FullWidth/FullHeight are the upright picture's own
// size; Width/Height what is held: either its top-left part at full detail
// (only the part that can ever be shown is decoded), or, when Fitted, the
// whole picture scaled down to Width x Height.
struct Picture {
    int FullWidth = 0;
    int FullHeight = 0;
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
    bool Fitted = false;

    // The one scale from file pixels to holder pixels, derived from the sizes:
    // 1 when the picture is held at full detail; for a fitted picture each
    // side's own factor (each side is rounded to whole pixels, so the two
    // may differ by a hair).
    double ScaleX() const { return Fitted && FullWidth > 0 ? static_cast<double>(Width) / FullWidth : 1.0; }
    double ScaleY() const { return Fitted && FullHeight > 0 ? static_cast<double>(Height) / FullHeight : 1.0; }
    // The size in pixels a holder that sizes itself to its picture takes.
    int HolderWidth() const { return Fitted ? Width : FullWidth; }
    int HolderHeight() const { return Fitted ? Height : FullHeight; }
};

using PictureHandle = std::shared_ptr<const Picture>;

} // namespace lumivex
