#pragma once

// The picture search with OpenCV. It lives in the module lumivex-sight.so,
// which LookAtPicture loads when a proposal first looks at a picture, so
// that the programs start without OpenCV's libraries; a test links it
// directly and hands it to UsePictureSearch.

#include "propose/PictureSearch.h"

#include <string>

namespace lumivex {

Sightings LookWithOpenCv(const Picture& copy, int width, int height, const SearchOptions& options);

} // namespace lumivex

// The module's entry: the search, or false with the failure's reason.
extern "C" bool lumivex_look_at_picture(const lumivex::Picture* copy, int width, int height,
    const lumivex::SearchOptions* options, lumivex::Sightings* found, std::string* failure);
