#include "filereads.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPointer>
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

namespace {

std::atomic<int> checksRunning{0};
std::atomic<int> checkBoundMs{kFileCheckMs};
QMutex probeLock;
std::function<bool(const QString&)> probeOverride;
// Paths being asked, with when each was first asked, and how many asks are on their way.
struct Asked {
    QElapsedTimer since;
    int count = 0;
};
QHash<QString, Asked> asking;

bool isFile(const QString& path)
{
    std::function<bool(const QString&)> probe;
    {
        const QMutexLocker lock(&probeLock);
        probe = probeOverride;
    }
    return probe ? probe(path) : QFileInfo(path).isFile();
}

// A local file answers at once: an ask that takes a second is on a share, and gives its place
// to the next.
ReadPool& checkPool()
{
    static ReadPool* pool = new ReadPool(4, 30000, 1000);
    return *pool;
}

struct CheckRun {
    QMutex m;
    QList<bool> present;
    int left = 0;
    bool answered = false; // on the screen thread only
};

} // namespace

void checkFiles(QObject* context, const QStringList& paths, std::function<void(const QList<bool>& present)> answer)
{
    auto run = std::make_shared<CheckRun>();
    run->present.fill(false, paths.size());
    // Gone with context, and the answer with it.
    QPointer<QObject> relay = new QObject(context);
    auto finish = [run, relay, answer = std::move(answer)] {
        if (!relay || run->answered) return;
        run->answered = true;
        QList<bool> present;
        {
            const QMutexLocker lock(&run->m);
            present = run->present;
        }
        relay->deleteLater();
        answer(present);
    };
    QList<int> ask;
    for (int i = 0; i < paths.size(); ++i)
        if (!paths[i].isEmpty()) ask << i;
    run->left = int(ask.size());
    if (ask.isEmpty()) {
        QMetaObject::invokeMethod(relay.data(), finish, Qt::QueuedConnection);
        return;
    }
    checksRunning += int(ask.size());
    for (int i : ask) {
        checkPool().start([run, i, path = paths[i], finish] {
            bool found = false;
            if (beginFileAsk(path)) {
                found = isFile(path);
                endFileAsk(path);
            }
            bool last = false;
            {
                const QMutexLocker lock(&run->m);
                run->present[i] = found;
                last = --run->left == 0;
            }
            // Posted before the worker counts as ended: an event posted after that comes after it.
            if (last) QMetaObject::invokeMethod(QCoreApplication::instance(), finish, Qt::QueuedConnection);
            --checksRunning;
        });
    }
    QTimer::singleShot(checkBoundMs.load(), relay, finish);
}

int fileChecksRunning() { return checksRunning.load(); }

void setFileProbe(std::function<bool(const QString& path)> probe)
{
    const QMutexLocker lock(&probeLock);
    probeOverride = std::move(probe);
}

void setFileCheckBound(int ms) { checkBoundMs = ms; }

int fileCheckBound() { return checkBoundMs.load(); }

bool beginFileAsk(const QString& path)
{
    const QMutexLocker lock(&probeLock);
    Asked& a = asking[path];
    if (a.count > 0 && a.since.elapsed() >= checkBoundMs.load()) return false;
    if (a.count++ == 0) a.since.start();
    return true;
}

void endFileAsk(const QString& path)
{
    const QMutexLocker lock(&probeLock);
    auto it = asking.find(path);
    if (it != asking.end() && --it->count <= 0) asking.erase(it);
}

} // namespace zozi
