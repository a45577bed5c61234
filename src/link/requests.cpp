/*
 * Turns callback-style work into something a coroutine can await, and wraps the cash-up in a hold
 * on the polling. A wait has three possible enders: the work's report, the time limit and the
 * owner's destruction. All go through one shared Wait, where the first outcome stands. The cash-up
 * frame takes the hold before the line and gives them back in reverse order.
 */
#include "requests.h"

#include "exchange.h"
#include "polling.h"
#include "state.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <coroutine>
#include <memory>
#include <optional>

namespace zozi {

namespace {
struct Wait {
    std::optional<WorkOutcome> outcome;
    std::coroutine_handle<> waiter;
    QPointer<QObject> context; // the awaiting side: once it is gone, nothing is resumed
    void finish(WorkOutcome o)
    {
        if (outcome) return;
        outcome = o;
        // Resumed from the event loop, never from inside the work's own report.
        if (auto h = std::exchange(waiter, {}); h && context)
            QTimer::singleShot(0, context.data(), [h] { h.resume(); });
    }
};

struct WaitAwait {
    Wait* w;
    // Work that reported before its start returned is not suspended for, and its time limit is
    // never started.
    bool await_ready() const noexcept { return w->outcome.has_value(); }
    void await_suspend(std::coroutine_handle<> h) noexcept { w->waiter = h; }
    void await_resume() const noexcept {}
};
} // namespace

QCoro::Task<WorkOutcome> waitForWork(WorkStart start, int boundMs, const QObject* owner, QObject* context)
{
    // Shared with the callback: a report that comes after the wait is over finds it finished.
    auto wait = std::make_shared<Wait>();
    wait->context = context;
    QPointer<QTimer> bound = new QTimer(context);
    bound->setSingleShot(true);
    QObject::connect(bound, &QTimer::timeout, bound, [w = wait.get()] { w->finish(WorkOutcome::TimedOut); });
    if (owner)
        QObject::connect(owner, &QObject::destroyed, bound, [w = wait.get()] { w->finish(WorkOutcome::Failed); });
    try {
        // The weak pointer lets the work keep its callback for as long as it likes without keeping
        // the Wait alive.
        if (start) start([weak = std::weak_ptr<Wait>(wait)](WorkOutcome o) {
            if (auto w = weak.lock()) w->finish(o);
        });
        else wait->finish(WorkOutcome::Failed);
    } catch (...) {
        wait->finish(WorkOutcome::Failed);
    }
    if (!wait->outcome) {
        bound->start(std::max(0, boundMs));
        co_await WaitAwait{wait.get()};
    }
    // Both connections above hang on this timer, so deleting it drops them before their raw
    // pointer to the Wait goes stale.
    delete bound.data();
    co_return *wait->outcome;
}

QCoro::Task<> runCashUpHeld(SharedState& s, Poller& poller, Link& link, std::function<QCoro::Task<bool>()> work)
{
    static const QString kHold = QStringLiteral("fecho");
    QPointer<Poller> p(&poller);
    s.fecho_em_curso = true;
    poller.hold(kHold);
    bool ran = false;
    std::exception_ptr failure;
    {
        LineLease line = co_await link.acquire(&poller);
        try {
            ran = work ? co_await work() : false;
        } catch (...) {
            // Work that threw may already have changed something, so it counts as run and the
            // re-read is requested.
            ran = true;
            failure = std::current_exception();
        }
    }
    s.fecho_em_curso = false;
    if (ran) s.pedido_ler = true;
    if (p) {
        // Enabled while still held, so the polling can restart only at the release, with
        // pedido_ler already set; another screen's hold still keeps it quiet.
        p->setEnabled(true);
        p->release(kHold);
    }
    if (failure) std::rethrow_exception(failure);
}

} // namespace zozi
