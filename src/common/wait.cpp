#include "wait.h"

#include <QEventLoop>
#include <QTimer>

namespace zozi {

void espera(int ms)
{
    if (ms <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace zozi
