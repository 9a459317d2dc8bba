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

} // namespace lumivex
