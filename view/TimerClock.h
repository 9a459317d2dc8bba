#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

class QTimer;

namespace lumivex {

class Timer;

// The real clock behind the model's timer. A precise timer: a coarse one
// would turn an interval of 41 ms into 40 ms.
class TimerClock {
public:
    TimerClock(QObject* parent, std::function<void()> tick);

    // Follows the model: disabled stops the clock; a new arming (enabled, or
    // the interval changed while enabled) starts a fresh interval.
    void Sync(const Timer& model);
    void Stop();

    QTimer& Clock() { return *timer_; }

private:
    QTimer* timer_;
    std::uint64_t arming_ = 0;
};

} // namespace lumivex
