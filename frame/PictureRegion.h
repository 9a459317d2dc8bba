#pragma once

#include <cstddef>
#include <cstdint>

namespace lumivex {

struct PixelRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// How stored pixels turn upright (the EXIF orientations): first a left-right
// mirror and/or a top-bottom flip, then, if set, a quarter turn clockwise.
struct Orientation {
    bool Mirror = false;
    bool Flip = false;
    bool QuarterTurn = false;
    bool IsIdentity() const { return !Mirror && !Flip && !QuarterTurn; }
};

// The upright size (in Width, Height) of a picture stored width x height.
PixelRect UprightRect(int storedWidth, int storedHeight, Orientation o);

// The part of an upright picture the holder can ever show: its top-left
// corner, the whole width up to 1367 pixels and else 1238, the whole height
// up to 1468 pixels and else 1194.
PixelRect ShownRegion(int uprightWidth, int uprightHeight);

// Where an upright rectangle lies among the stored pixels.
PixelRect StoredRect(PixelRect upright, int storedWidth, int storedHeight, Orientation o);

// Stored pixels of a block: 32-bit ARGB premultiplied, rows strideInPixels
// apart, the first pixel being stored pixel (Area.X, Area.Y).
struct StoredBlock {
    const std::uint32_t* Pixels = nullptr;
    std::ptrdiff_t StrideInPixels = 0;
    PixelRect Area;
};

// Writes the upright rectangle row by row without padding to out, taking each
// pixel from the block, which must cover StoredRect(upright, ...).
void CopyUpright(
    const StoredBlock& block, PixelRect upright, int storedWidth, int storedHeight, Orientation o, std::uint32_t* out);

} // namespace lumivex
