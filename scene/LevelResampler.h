#pragma once

// Draws a picture into a frame at any scale, filtered: where the frame shows
// more than one picture pixel per frame pixel (m > 1) the picture is low-pass
// filtered by a Lanczos-3 kernel stretched to m, read from a pyramid of 2x
// reductions so that the kernel never spans more than 2 x 6 pixels of the
// level it reads; between two levels the result is blended by log2 m, so a
// zoom never shows the switch from one level to the next. Where m <= 1 the
// kernel is Lanczos-3 itself, a smooth interpolation. Taps are worked out once
// per column and once per row of each drawing. The picture's edges are
// blended over what the frame holds by the share of a pixel they cover, as
// the Resampler does.

#include "base/Picture.h"
#include "scene/Resampler.h"

#include <QImage>
#include <QRectF>

#include <cstdint>
#include <vector>

namespace lumivex {

// One level of the pyramid: its pixels and where they lie on the picture,
// level pixel u spanning picture x in [X + u UnitX, X + (u + 1) UnitX).
struct LevelView {
    PixelsView Pixels; // none (null) where no drawing reads this level
    double X = 0;
    double Y = 0;
    double UnitX = 1; // picture pixels per level pixel, about 2^level
    double UnitY = 1;
};

// Which levels a drawing of m picture pixels per frame pixel reads: Level,
// and, with the share Blend (0 to 1), the next one. log2 m decides: through
// the first third of each octave the level alone (its kernel stretched to
// m / 2^level, 1 to 1.26), then a share of the next level that grows evenly
// to 1 where that level alone takes over. Near the top of the octave the two
// differ only by how the next level was made, so the blend hides the switch;
// it starts early enough to damp what Lanczos-3 lets through just above
// m = 1.26, and late enough to keep the detail of the level's own kernel.
struct LevelChoice {
    int Level = 0;
    double Blend = 0;
};
LevelChoice ChooseLevels(double m);

// The Lanczos-3 kernel, sinc(x) sinc(x / 3) for |x| < 3.
double Lanczos3(double x);

class LevelResampler {
public:
    // Draws the picture, given by its levels (index = level number), into
    // `frame` (32-bit, premultiplied or opaque) where it lies inside `shown`
    // (frame pixels). `place` maps picture pixels to frame pixels.
    void Draw(QImage& frame, const std::vector<LevelView>& levels, const Placement& place, const QRectF& shown);

    // One level alone, its kernel stretched to its own m (or interpolating
    // where m <= 1), with no blend: what building a level from the one below
    // it takes.
    void DrawLevel(QImage& frame, const LevelView& level, const Placement& place, const QRectF& shown);

private:
    // Per frame column (or row): the first level pixel read and the weights
    // of `Count` pixels from it, in fixed point (WeightOne = 1, see the
    // .cpp), summing exactly to the part's share; pixels outside the level
    // are folded onto its edge. Count is even, so that taps go in pairs.
    struct Axis {
        std::vector<int> First;
        std::vector<std::int16_t> Weights; // Count per pixel
        std::vector<float> Cover; // how much of each frame pixel the picture covers
        int Count = 0;
        int Reach = 0; // pixels read from First: Count, or one fewer where it is odd
    };
    static void Taps(Axis& axis, int from, int to, double scale, double offset, double shownFrom, double shownTo,
        int size, int total);

    struct Part {
        const LevelView* Level;
        double Share;
    };
    void DrawParts(QImage& frame, const Part* parts, int partCount, const Placement& place, const QRectF& shown);

    Axis columns_[2];
    Axis rows_[2];
    std::vector<std::int16_t> span_; // one row of a level, filtered down the columns
    std::vector<std::int16_t> pairs_; // the span as pixels f and f + 1 side by side, for every f
    std::vector<std::int32_t> line_; // one frame row, filtered both ways
    std::vector<const std::uint8_t*> tapRows_; // the level rows of one frame row's taps
    std::vector<std::int16_t> tapWeights_;
};

// The picture resampled to width x height by DrawLevel (the next level of a
// pyramid at half the size); its Full size and Source are the picture's own.
PictureHandle Resized(const Picture& picture, int width, int height);

} // namespace lumivex
