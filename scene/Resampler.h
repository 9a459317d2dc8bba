#pragma once

// Draws a picture into a frame under a scale and an offset per axis, sampled
// bilinearly at each frame pixel's centre, so that any fractional place and
// scale shows exactly. A picture larger than the frame needs must be
// area-filtered down beforehand: this only interpolates. The picture's own
// edges, where they fall inside a frame pixel, are blended over what the
// frame already holds by the share of the pixel they cover.

#include <QImage>
#include <QRectF>

#include <cstdint>
#include <vector>

namespace lumivex {

// Where the picture lands: frame x = Offset + Scale x picture x, per axis,
// both in pixels with picture pixel u spanning [u, u + 1).
struct Placement {
    double ScaleX = 1;
    double OffsetX = 0;
    double ScaleY = 1;
    double OffsetY = 0;
};

// Pixels 0xAARRGGBB, premultiplied, rows `Width` apart.
struct PixelsView {
    const std::uint32_t* Pixels = nullptr;
    int Width = 0;
    int Height = 0;
    bool Opaque = true; // every pixel's alpha is 255: nothing shows through
};

bool IsOpaque(const PixelsView& picture);

class Resampler {
public:
    // Draws the picture into `frame` (32-bit, premultiplied or opaque) where
    // it lies inside `shown` (frame pixels; the picture's visible part, which
    // may be less than the whole picture). A picture that is not opaque is
    // laid over what the frame holds.
    void Draw(QImage& frame, const PixelsView& picture, const Placement& place, const QRectF& shown);

private:
    // Per frame column (or row): the two picture pixels around its centre,
    // the weight of the second (0 to 256) and how much of the pixel the
    // picture covers (0 to 256).
    struct Tap {
        int First;
        int Second;
        std::uint32_t Weight;
        std::uint32_t Cover;
    };
    static void Taps(std::vector<Tap>& taps, int from, int to, double scale, double offset, double shownFrom,
        double shownTo, int size);

    std::vector<Tap> columns_;
    std::vector<Tap> rows_;
    std::vector<std::uint32_t> blended_;
};

} // namespace lumivex
