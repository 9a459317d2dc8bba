#pragma once

#include "base/Failure.h"

#include <string>

namespace lumivex {

// The ways a picture file is refused that every reader shares, worded once.
[[noreturn]] inline void Undecodable()
{
    throw Failure(PictureRefusal::Damaged, "the picture cannot be decoded");
}

[[noreturn]] inline void Damaged()
{
    throw Failure(PictureRefusal::Damaged, "the picture's header is damaged");
}

// No memory for the picture or a part of it: a failed allocation of Qt's or
// libpng's, or std::bad_alloc caught where a load begins.
[[noreturn]] inline void NoMemory()
{
    throw Failure(PictureRefusal::OutOfMemory, "not enough memory to load the picture");
}

} // namespace lumivex
