#pragma once

#include <cstdint>

namespace lumivex::evidence {

// The largest resident memory of this process since the last reset, in bytes.
// Linux resets the mark on request (/proc/self/clear_refs); where it cannot,
// the mark is the peak of the whole run, and PeakMemoryResettable() says so.
void ResetPeakMemory();
std::int64_t PeakMemory();
bool PeakMemoryResettable();

} // namespace lumivex::evidence
