/*
 * Keeps the timer's enabled flag and interval, bumping the arming count when an idle timer is
 * enabled or a running timer's interval changes.
 */
#include "controls/Timer.h"

#include "base/Failure.h"

namespace lumivex {

void Timer::SetEnabled(bool enabled)
{
    if (enabled && !enabled_)
        ++arming_;
    enabled_ = enabled;
}

void Timer::SetInterval(std::int32_t interval)
{
    if (interval < 1)
        throw Failure(FailureKind::Refused, "timer interval below 1 ms");
    // Setting the same interval again, or changing it while disabled, starts no new interval.
    if (interval != interval_ && enabled_)
        ++arming_;
    interval_ = interval;
}

} // namespace lumivex
