#pragma once
// Waits that keep the screens live: a coroutine suspended on a timer, never a nested event loop.
//
// GCC 12 miscompiles a co_await inside the condition of an if or while whose coroutine is
// resumed later (the awaiting frame is lost): await into a variable first, then test it. It also
// destroys twice a temporary made for a coroutine's argument inside a co_await (a lambda turned
// into a std::function): name such an argument first, then move it in.
#include <QCoro/QCoroTask>

class QObject;

namespace zozi {

// Espera: resumes the awaiting coroutine after ms milliseconds (at once for ms <= 0). With an
// owner, the wait's timer belongs to it: once the owner is gone the coroutine is never resumed,
// so a coroutine that touches its owner after the wait cannot touch it freed.
QCoro::Task<> espera(int ms, QObject* owner = nullptr);

} // namespace zozi

#include <QPointer>
#include <QTimer>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

namespace zozi {

// Awaits a callback API: start is given a function to call once with the result; the awaiting
// coroutine resumes from the event loop after that call. Once context is gone it never resumes,
// and a call after that is ignored.
template <typename T>
QCoro::Task<T> awaitCallback(std::function<void(std::function<void(T)>)> start, QObject* context)
{
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
        QPointer<QObject> context;
    };
    struct Await {
        State* s;
        bool await_ready() const noexcept { return s->value.has_value(); }
        void await_suspend(std::coroutine_handle<> h) noexcept { s->waiter = h; }
        void await_resume() const noexcept {}
    };
    auto state = std::make_shared<State>();
    state->context = context;
    start([weak = std::weak_ptr<State>(state)](T v) {
        auto s = weak.lock();
        if (!s || s->value) return;
        s->value = std::move(v);
        if (auto h = std::exchange(s->waiter, {}); h && s->context)
            QTimer::singleShot(0, s->context.data(), [h] { h.resume(); });
    });
    co_await Await{state.get()};
    co_return std::move(*state->value);
}

} // namespace zozi
