#include "filereads.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

namespace zozi {

namespace {

Q_LOGGING_CATEGORY(lcFileReads, "zozi.files")

std::atomic<int> readsUnderway{0};
std::atomic<int> checksRunning{0};
std::atomic<int> checkBoundMs{kFileCheckMs};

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

// What the reads of files share. Never destroyed, like the pools: a read held by a share may
// end while the program leaves.
struct Files {
    QMutex lock;
    std::function<bool(const QString&)> probe;
    // Paths being read: when the oldest read under way began, how many are, and whether the
    // log has said that they hang.
    struct Asked {
        qint64 sinceMs = 0;
        int count = 0;
        bool told = false;
    };
    QHash<QString, Asked> asking;

    static bool hangs(const Asked& a) { return a.count > 0 && readClockMs() - a.sinceMs >= checkBoundMs.load(); }
};

Files& files()
{
    static Files* f = new Files;
    return *f;
}

// Whether path's read hangs; the first to find it says so in the log.
bool foundHanging(const QString& path)
{
    Files& f = files();
    {
        const QMutexLocker lock(&f.lock);
        auto it = f.asking.find(path);
        if (it == f.asking.end() || !Files::hangs(*it)) return false;
        if (std::exchange(it->told, true)) return true;
    }
    qCWarning(lcFileReads).noquote() << "no answer from" << path << "- not read again until it answers";
    return true;
}

// Marks a read of path as under way, off the screen thread. False while an earlier one hangs:
// path is then not read. Each true is followed by endFileAsk(path) once the read is over.
bool beginFileAsk(const QString& path)
{
    if (foundHanging(path)) return false;
    Files& f = files();
    const QMutexLocker lock(&f.lock);
    Files::Asked& a = f.asking[path];
    if (a.count++ == 0) a.sinceMs = readClockMs();
    return true;
}

void endFileAsk(const QString& path)
{
    Files& f = files();
    qint64 hungMs = -1;
    {
        const QMutexLocker lock(&f.lock);
        auto it = f.asking.find(path);
        if (it == f.asking.end() || --it->count > 0) return;
        if (it->told) hungMs = readClockMs() - it->sinceMs;
        f.asking.erase(it);
    }
    if (hungMs >= 0) qCInfo(lcFileReads).noquote() << path << "answers again, after" << hungMs / 1000 << "s";
}

// One read of a file, as its watch on the screen thread sees it.
struct FileRead {
    enum { Waiting, Reading, Over };
    std::atomic<int> phase{Waiting};
};

// Looked at again until the read is over or its path hangs: then the log says so, once, even
// when nothing asks for the file again.
void watchFileRead(const QString& path, std::shared_ptr<FileRead> read, int inMs)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QTimer::singleShot(inMs, app, [path, read] {
        const int phase = read->phase.load();
        if (phase == FileRead::Over || foundHanging(path)) return;
        qint64 left = fileCheckBound();
        if (phase == FileRead::Reading) {
            Files& f = files();
            const QMutexLocker lock(&f.lock);
            const auto it = f.asking.constFind(path);
            if (it == f.asking.cend()) return;
            left = it->sinceMs + fileCheckBound() - readClockMs();
        }
        watchFileRead(path, read, int(std::max<qint64>(left, 1)));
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

void ReadPool::start(const QString& path, std::function<void()> read, std::function<void()> notNow)
{
    // It would only hang beside the read that hangs, on one more thread.
    if (foundHanging(path)) {
        notNow();
        return;
    }
    auto fileRead = std::make_shared<FileRead>();
    start([path, fileRead, read = std::move(read), notNow = std::move(notNow)] {
        // The earlier read began to hang while this one waited for its turn.
        if (!beginFileAsk(path)) {
            fileRead->phase = FileRead::Over;
            notNow();
            return;
        }
        fileRead->phase = FileRead::Reading;
        read();
        fileRead->phase = FileRead::Over;
        endFileAsk(path);
    });
    watchFileRead(path, fileRead, fileCheckBound());
}

int readsRunning() { return readsUnderway.load(); }

bool readHangs(const QString& path)
{
    Files& f = files();
    const QMutexLocker lock(&f.lock);
    const auto it = f.asking.constFind(path);
    return it != f.asking.cend() && Files::hangs(*it);
}

namespace {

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
        const auto found = [run, i, finish](bool there) {
            bool last = false;
            {
                const QMutexLocker lock(&run->m);
                run->present[i] = there;
                last = --run->left == 0;
            }
            // Posted before the worker counts as ended: an event posted after that comes after it.
            if (last) QMetaObject::invokeMethod(QCoreApplication::instance(), finish, Qt::QueuedConnection);
            --checksRunning;
        };
        checkPool().start(paths[i], [found, path = paths[i]] { found(fileIsThere(path)); }, [found] { found(false); });
    }
    QTimer::singleShot(checkBoundMs.load(), relay, finish);
}

int fileChecksRunning() { return checksRunning.load(); }

bool fileIsThere(const QString& path)
{
    std::function<bool(const QString&)> probe;
    {
        Files& f = files();
        const QMutexLocker lock(&f.lock);
        probe = f.probe;
    }
    return probe ? probe(path) : QFileInfo(path).isFile();
}

void setFileProbe(std::function<bool(const QString& path)> probe)
{
    Files& f = files();
    const QMutexLocker lock(&f.lock);
    f.probe = std::move(probe);
}

void setFileCheckBound(int ms) { checkBoundMs = ms; }

int fileCheckBound() { return checkBoundMs.load(); }

} // namespace zozi
