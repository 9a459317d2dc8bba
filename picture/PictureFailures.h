#pragma once

#include "controls/Failure.h"

namespace lumivex {

// The ways a picture file is refused that every reader shares, worded once.
[[noreturn]] inline void Undecodable()
{
    throw Failure("the picture cannot be decoded");
}

[[noreturn]] inline void Damaged()
{
    throw Failure("the picture's header is damaged");
}

} // namespace lumivex
