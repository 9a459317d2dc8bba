#pragma once

// Looking at a picture: faces by a cascade classifier and salient subjects
// by the spectral residual of the picture, both on a copy reduced to about a
// megapixel. The one part of the proposal that reads pixels (OpenCV).

#include "base/Picture.h"
#include "propose/Sightings.h"

#include <string>

namespace lumivex {

// Where Debian's opencv-data puts the face cascade the search reads.
inline constexpr const char* DefaultFaceCascade = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml";

struct SearchOptions {
    std::string FaceCascade = DefaultFaceCascade;
    // The reduced copy's most pixels.
    double WorkPixels = 1e6;
};

// What the holder's copy shows in its first `width` x `height` holder
// pixels, in holder pixels, faces and subjects each in a fixed order (left
// to right, then top to bottom). Throws Failure (Refused) when the face
// cascade cannot be read, naming the file and the package that has it.
Sightings LookAtPicture(const Picture& copy, int width, int height, const SearchOptions& options = {});

} // namespace lumivex
