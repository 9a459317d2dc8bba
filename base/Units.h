#pragma once

namespace lumivex {

// Places and sizes are kept in twips; the screen shows 15 of them to a pixel.
constexpr double TwipsPerPixel = 15.0;

// Twips as pixels, fractions kept: the frame is drawn at exact places.
constexpr double PixelsOf(double twips)
{
    return twips / TwipsPerPixel;
}

} // namespace lumivex
