/*
 * Maps between a picture's stored pixels and its upright view under an orientation made of a
 * quarter turn, a mirror and a flip. UprightRect and ShownRegion size the upright picture and its
 * top-left shown part, StoredRect finds the stored pixels that part comes from, and CopyUpright
 * reads those pixels from a block that holds them and writes them out as upright rows.
 */
#include "picture/PictureRegion.h"

#include <algorithm>
#include <cstring>

namespace lumivex {

namespace {

struct Point {
    int X;
    int Y;
};

// The stored pixel shown upright at (x, y): undo the quarter turn, then the
// mirror and the flip.
Point StoredPoint(int x, int y, int storedWidth, int storedHeight, Orientation o)
{
    Point p = o.QuarterTurn ? Point {y, storedHeight - 1 - x} : Point {x, y};
    if (o.Mirror)
        p.X = storedWidth - 1 - p.X;
    if (o.Flip)
        p.Y = storedHeight - 1 - p.Y;
    return p;
}

} // namespace

PixelRect UprightRect(int storedWidth, int storedHeight, Orientation o)
{
    return o.QuarterTurn ? PixelRect {0, 0, storedHeight, storedWidth} : PixelRect {0, 0, storedWidth, storedHeight};
}

PixelRect ShownRegion(int uprightWidth, int uprightHeight, const ShownLimits& limits)
{
    // A side longer than its limit is cut to the set length from the top-left corner; a side
    // within its limit is kept whole.
    return {0, 0, uprightWidth > limits.WidthLimit ? limits.WidthCut : uprightWidth,
        uprightHeight > limits.HeightLimit ? limits.HeightCut : uprightHeight};
}

PixelRect StoredRect(PixelRect upright, int storedWidth, int storedHeight, Orientation o)
{
    // An empty region has no corners to map, so it yields an empty rectangle.
    if (upright.Width <= 0 || upright.Height <= 0)
        return {};
    const Point a = StoredPoint(upright.X, upright.Y, storedWidth, storedHeight, o);
    // The stored rectangle is the bounding box of two opposite corners: for a 4 x 3 stored picture
    // turned a quarter, upright {0, 0, 2, 4} maps to corners (0, 2) and (3, 1), giving {0, 1, 4,
    // 2}.
    const Point b
        = StoredPoint(upright.X + upright.Width - 1, upright.Y + upright.Height - 1, storedWidth, storedHeight, o);
    const int left = std::min(a.X, b.X);
    const int top = std::min(a.Y, b.Y);
    return {left, top, std::max(a.X, b.X) - left + 1, std::max(a.Y, b.Y) - top + 1};
}

void CopyUpright(
    const StoredBlock& block, PixelRect upright, int storedWidth, int storedHeight, Orientation o, std::uint32_t* out)
{
    const auto width = static_cast<std::size_t>(upright.Width);
    // Along an upright row the stored position moves one pixel sideways, or
    // one row up or down after a quarter turn.
    const std::ptrdiff_t step
        = o.QuarterTurn ? (o.Flip ? block.StrideInPixels : -block.StrideInPixels) : (o.Mirror ? -1 : 1);
    for (int y = 0; y < upright.Height; ++y) {
        const Point first = StoredPoint(upright.X, upright.Y + y, storedWidth, storedHeight, o);
        std::ptrdiff_t at
            = static_cast<std::ptrdiff_t>(first.Y - block.Area.Y) * block.StrideInPixels + (first.X - block.Area.X);
        // Only a row that is neither turned nor mirrored is contiguous in the block, so it alone
        // is copied in one piece.
        if (step == 1) {
            std::memcpy(out, block.Pixels + at, width * sizeof(std::uint32_t));
        } else {
            for (std::size_t x = 0; x < width; ++x, at += step)
                out[x] = block.Pixels[at];
        }
        out += width;
    }
}

} // namespace lumivex
