#include "wait.h"

#include <QCoro/QCoroTimer>
#include <QPointer>
#include <QTimer>

namespace zozi {

QCoro::Task<> espera(int ms, QObject* owner)
{
    if (ms <= 0) co_return;
    // Precise: the pauses between frames are part of what the devices expect.
    QPointer<QTimer> timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    timer->start(ms);
    co_await *timer;
    // Resumed from the timer's own signal: it goes once that has returned.
    if (timer) timer->deleteLater();
}

} // namespace zozi
