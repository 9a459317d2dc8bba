#pragma once

// The holder's copy of the picture with its reductions: level k holds the
// copy reduced 2^k times on each side by averaging 2 x 2 pixels of level
// k - 1, down to a single pixel. Built once per load and shared by every
// frame drawn from that copy, so that a holder drawn smaller than its copy
// is sampled from pixels already low-pass filtered, and fine detail does not
// shimmer as the zoom changes. Plain C++: the controls may keep it.

#include "base/Picture.h"

#include <memory>
#include <vector>

namespace lumivex {

struct MipPyramid {
    // Level 0: the holder's copy itself.
    PictureHandle Copy;
    // Levels 1, 2, ...: each side half the one before, rounded up; a last
    // odd row or column is averaged over the pixels it has.
    std::vector<Picture> Reduced;
    // Every pixel of the copy (and so of every level) has alpha 255.
    bool Opaque = false;

    int LevelCount() const { return Copy ? 1 + static_cast<int>(Reduced.size()) : 0; }
    // Level k (0 .. LevelCount() - 1).
    const Picture& Level(int k) const { return k == 0 ? *Copy : Reduced[static_cast<std::size_t>(k - 1)]; }
};

using MipPyramidHandle = std::shared_ptr<const MipPyramid>;

// The pyramid of a holder's copy; none for no picture.
MipPyramidHandle BuildMipPyramid(PictureHandle copy);

} // namespace lumivex
