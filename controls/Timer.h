#pragma once

#include <cstdint>

namespace lumivex {

// The timer as the handlers see it: an enabled flag and an interval in
// milliseconds. The clock itself lives in the view, which restarts its real
// timer whenever Arming() changes; tests deliver ticks themselves.
class Timer {
public:
    explicit Timer(std::int32_t interval)
        : interval_(interval)
    {
    }

    bool Enabled() const { return enabled_; }
    std::int32_t Interval() const { return interval_; }
    // Counts the moments that start a new interval: enabling the timer, or
    // changing the interval while it runs.
    std::uint64_t Arming() const { return arming_; }

    void SetEnabled(bool enabled);
    // An interval below 1 ms is refused with a failure: the timer never spins.
    void SetInterval(std::int32_t interval);

private:
    bool enabled_ = false;
    std::int32_t interval_;
    std::uint64_t arming_ = 0;
};

} // namespace lumivex
