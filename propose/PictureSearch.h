#pragma once

// Looking at a picture: faces by a cascade classifier and salient subjects
// by the spectral residual of the picture, both on a copy reduced to about a
// megapixel. The one part of the proposal that reads pixels, with OpenCV,
// which only the module lumivex-sight.so links (propose/OpenCvSearch.h).

#include "base/Picture.h"
#include "propose/Sightings.h"

#include <functional>
#include <string>

namespace lumivex {

// Where Debian's opencv-data puts the face cascade the search reads: of its
// frontal face cascades the one that found the most faces on the made
// pictures of bench/propose_bench.cpp, and the fastest (docs/performance.md).
inline constexpr const char* DefaultFaceCascade = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt2.xml";

struct SearchOptions {
    std::string FaceCascade = DefaultFaceCascade;
    // The reduced copy's most pixels.
    double WorkPixels = 1e6;
};

// The module that holds the search, looked for beside the program and where
// the package installs it.
inline constexpr const char* SightModuleName = "lumivex-sight.so";

using PictureSearch = std::function<Sightings(const Picture&, int width, int height, const SearchOptions&)>;

// Makes LookAtPicture use `search` instead of loading the module (a test's
// or a benchmark's own link to it); an empty one loads the module again.
void UsePictureSearch(PictureSearch search);

// What the holder's copy shows in its first `width` x `height` holder
// pixels, in holder pixels, faces and subjects each in a fixed order (left
// to right, then top to bottom). Throws Failure (Refused) when the face
// cascade cannot be read, naming the file and the package that has it, or
// when the module cannot be loaded, saying why.
Sightings LookAtPicture(const Picture& copy, int width, int height, const SearchOptions& options = {});

} // namespace lumivex
