/*
 * Reads simulated time as the wall clock plus an offset, or as a stored moment while frozen, and
 * carries the reading over at each switch.
 */
#include "clock.h"

namespace zozi::sim {

QDateTime SimClock::now() const
{
    return frozen_ ? fixed_ : QDateTime::currentDateTime().addMSecs(offsetMs_);
}

void SimClock::advance(qint64 ms)
{
    if (frozen_) fixed_ = fixed_.addMSecs(ms);
    else offsetMs_ += ms;
}

void SimClock::set(const QDateTime& t)
{
    if (frozen_) fixed_ = t;
    else offsetMs_ = QDateTime::currentDateTime().msecsTo(t);
}

void SimClock::freeze(bool on)
{
    if (on == frozen_) return;
    // Read before frozen_ flips, because now() chooses its source by that flag.
    if (on) fixed_ = now();
    else offsetMs_ = QDateTime::currentDateTime().msecsTo(fixed_);
    frozen_ = on;
}

} // namespace zozi::sim
