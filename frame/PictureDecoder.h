#pragma once

#include "window/Picture.h"

#include <string>

namespace lumivex {

// Decodes a picture file; throws Failure when it cannot be decoded.
PictureHandle DecodePicture(const std::string& path);

} // namespace lumivex
