/*
 * Measures this process's peak resident memory in bytes, resetting the mark by writing to
 * /proc/self/clear_refs and reading VmHWM from /proc/self/status, with getrusage as the fallback.
 */
#include "PeakMemory.h"

#include <fstream>
#include <string>

#include <sys/resource.h>

namespace lumivex::evidence {

namespace {
bool resettable = true;
}

void ResetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    // Once any reset fails, the flag stays false for the rest of the run.
    resettable = resettable && static_cast<bool>(clear);
}

std::int64_t PeakMemory()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024; // "VmHWM:   1234 kB"
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux, ru_maxrss is in kilobytes and is never reset, so this is the peak of the whole
    // run.
    return static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
}

bool PeakMemoryResettable()
{
    return resettable;
}

} // namespace lumivex::evidence
