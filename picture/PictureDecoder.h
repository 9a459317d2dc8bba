#pragma once

#include "controls/Picture.h"
#include "picture/PictureRegion.h"

#include <cstdint>
#include <string>

namespace lumivex {

// Most memory a load may take besides the shown region: the whole picture of
// a BMP, GIF or interlaced PNG, which are decoded whole, or the coefficients
// of a JPEG sent in several scans. Enough for an 8000 x 6000 interlaced PNG or
// progressive JPEG; the decoder raises the image reader's own allocation
// limit to match.
inline constexpr std::int64_t DecodeWorkingLimit = std::int64_t {256} << 20;

// Most pixels a picture may have (16384 x 16384). A JPEG or a PNG that is not
// interlaced is decoded row by row at its full width down to the shown
// region, so this bounds the time a load takes; a header that declares more
// is refused before any decoding.
inline constexpr std::int64_t PicturePixelLimit = std::int64_t {1} << 28;

// Decodes the part of a JPEG, BMP, GIF or PNG file (told by its content, not
// its name; a GIF's first frame) that the limits let be shown, turned upright
// as its EXIF orientation says: Full* is the upright picture's size, Width x
// Height its top-left region that is decoded. Throws Failure for a file that
// is missing, of another kind, damaged, cut short or too large. Uses no
// window-system resources: it may run on any thread.
PictureHandle DecodePicture(const std::string& path, const ShownLimits& limits);

} // namespace lumivex
