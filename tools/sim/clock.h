#pragma once
#include <QDateTime>

namespace zozi::sim {

// The simulation's time. Running: the wall clock moved by an offset. Frozen: a fixed moment
// that only advance() and set() move, so that tests meter games exactly and never sleep.
class SimClock {
public:
    QDateTime now() const;
    void advance(qint64 ms);
    void set(const QDateTime& t);
    void freeze(bool on);
    bool frozen() const { return frozen_; }

private:
    bool frozen_ = false;
    QDateTime fixed_;
    qint64 offsetMs_ = 0;
};

} // namespace zozi::sim
