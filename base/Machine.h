#pragma once

#include <algorithm>
#include <thread>

namespace lumivex {

// The cores of this machine: as many threads as draw frames at once, and as
// libx264 would choose for itself.
inline int MachineCores()
{
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace lumivex
