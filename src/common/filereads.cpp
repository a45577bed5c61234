#include "filereads.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>

namespace zozi {

namespace {

std::atomic<int> readsUnderway{0};

struct ReadState {
    enum { Queued, Running, Ended, Stalled };
    std::atomic<int> phase{Queued};
    std::atomic<qint64> startedMs{0};
};

// Looked at again until the read has ended or has run for stallMs; then its place in the
// pool is given to the next read.
void watchRead(QThreadPool* pool, std::shared_ptr<ReadState> state, int stallMs, int inMs)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QTimer::singleShot(inMs, app, [pool, state, stallMs] {
        const int phase = state->phase.load();
        if (phase == ReadState::Ended) return;
        const qint64 ran = phase == ReadState::Running ? readClockMs() - state->startedMs.load() : 0;
        if (ran < stallMs) {
            watchRead(pool, state, stallMs, int(stallMs - ran));
            return;
        }
        int running = ReadState::Running;
        if (state->phase.compare_exchange_strong(running, ReadState::Stalled)) pool->releaseThread();
    });
}

} // namespace

qint64 readClockMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

ReadPool::ReadPool(int threads, int expiryMs, int stallMs) : pool_(new QThreadPool), stallMs_(stallMs)
{
    pool_->setMaxThreadCount(threads);
    pool_->setExpiryTimeout(expiryMs);
}

void ReadPool::start(std::function<void()> read)
{
    auto state = std::make_shared<ReadState>();
    QThreadPool* pool = pool_;
    ++readsUnderway;
    pool->start([pool, state, read = std::move(read)] {
        state->startedMs = readClockMs();
        state->phase = ReadState::Running;
        read();
        --readsUnderway;
        int running = ReadState::Running;
        // Its place was given to another read meanwhile: taken back now that it is over.
        if (!state->phase.compare_exchange_strong(running, ReadState::Ended)) pool->reserveThread();
    });
    watchRead(pool, state, stallMs_, stallMs_);
}

int readsRunning() { return readsUnderway.load(); }

} // namespace zozi
