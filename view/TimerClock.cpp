/*
 * Keeps a precise Qt timer in step with the model's Timer; each timeout runs the tick in the
 * parent's context, and the parent owns the timer.
 */
#include "view/TimerClock.h"

#include "controls/Timer.h"

#include <QTimer>

namespace lumivex {

TimerClock::TimerClock(QObject* parent, std::function<void()> tick)
    : timer_(new QTimer(parent))
{
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, parent, std::move(tick));
}

void TimerClock::Sync(const Timer& model)
{
    if (!model.Enabled())
        timer_->stop();
    else if (model.Arming() != arming_)
        timer_->start(model.Interval());
    // Recorded in both branches, so only a later change of arming restarts the interval, and
    // repeated Syncs leave a running one alone.
    arming_ = model.Arming();
}

void TimerClock::Stop()
{
    timer_->stop();
}

} // namespace lumivex
