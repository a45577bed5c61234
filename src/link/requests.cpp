#include "requests.h"

#include "polling.h"
#include "state.h"

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>

namespace zozi {

namespace {
struct Wait {
    std::optional<WorkOutcome> outcome;
    QEventLoop* loop = nullptr;
    void finish(WorkOutcome o)
    {
        if (outcome) return;
        outcome = o;
        if (loop) loop->quit();
    }
};
} // namespace

WorkOutcome waitForWork(const WorkStart& start, int boundMs, const QObject* owner)
{
    // Shared with the callback: a report that comes after the wait is over finds it finished.
    auto wait = std::make_shared<Wait>();
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, [wait] { wait->finish(WorkOutcome::TimedOut); });
    QMetaObject::Connection gone;
    if (owner)
        gone = QObject::connect(owner, &QObject::destroyed, &loop, [wait] { wait->finish(WorkOutcome::Failed); });
    try {
        if (start) start([wait](WorkOutcome o) { wait->finish(o); });
        else wait->finish(WorkOutcome::Failed);
    } catch (...) {
        wait->finish(WorkOutcome::Failed);
    }
    if (!wait->outcome) {
        wait->loop = &loop;
        bound.start(std::max(0, boundMs));
        loop.exec();
        wait->loop = nullptr;
    }
    if (gone) QObject::disconnect(gone);
    return *wait->outcome;
}

void runCashUpHeld(SharedState& s, Poller& poller, const std::function<bool()>& work)
{
    static const QString kHold = QStringLiteral("fecho");
    QPointer<Poller> p(&poller);
    s.fecho_em_curso = true;
    poller.hold(kHold);
    bool ran = false;
    std::exception_ptr failure;
    try {
        ran = work ? work() : false;
    } catch (...) {
        ran = true;
        failure = std::current_exception();
    }
    s.fecho_em_curso = false;
    if (ran) s.pedido_ler = true;
    if (p) {
        p->setEnabled(true);
        p->release(kHold);
    }
    if (failure) std::rethrow_exception(failure);
}

} // namespace zozi
