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

// How much of a picture can ever be shown, in pixels: a side longer than its
// limit is cut to its cut length.
struct ShownLimits {
    int WidthLimit = 0;
    int WidthCut = 0;
    int HeightLimit = 0;
    int HeightCut = 0;
};

// The part of an upright picture that can ever be shown: its top-left
// corner, each side whole up to its limit and else cut.
PixelRect ShownRegion(int uprightWidth, int uprightHeight, const ShownLimits& limits);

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
