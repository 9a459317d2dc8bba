#pragma once

// What the benchmarks of the real window share: a steady clock, processor
// time of the whole process, and a desktop that does nothing.

#include "form/Form1.h"

#include <sys/resource.h>

#include <chrono>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// User and system time of the process so far, its threads included.
inline double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds
        = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

class NoDesktop : public lumivex::DesktopServices {
public:
    void OpenHelp() override { }
    void Quit() override { }
};

} // namespace bench
