#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <vector>

namespace lumivex {

// One palette of 256 colours for a whole GIF, so that colours do not flicker
// between frames: median cut over the colours of sample frames.
class GifPalette {
public:
    explicit GifPalette(const std::vector<QImage>& samples);

    // 0xffRRGGBB, always 256 entries (unused ones black).
    const std::array<std::uint32_t, 256>& Colours() const { return colours_; }

    // Writes the palette index of each pixel of an RGB32 frame, with a small
    // ordered dither that hides bands in smooth gradients.
    void Map(const QImage& frame, std::uint8_t* indices, int stride);

private:
    std::uint8_t Nearest(int r, int g, int b);

    std::array<std::uint32_t, 256> colours_ {};
    int used_ = 0;
    // Nearest colour for each colour cut to 6 bits a channel, found on first use.
    std::vector<std::uint16_t> nearest_;
};

} // namespace lumivex
