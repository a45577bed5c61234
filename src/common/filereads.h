#pragma once
// Threads for work that reads files. A share that does not answer can hold a read for ever, and
// a thread stuck in read() can never be joined: these threads are never waited for, neither by a
// screen nor by the program's end, which leaves without them.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class QThreadPool;

namespace zozi {

// A read running longer than this no longer takes a place in its pool: the next one starts.
inline constexpr int kReadStallMs = 3000;

// A check of files answers once every path has, or after this long: a path that has not
// answered by then counts as not found yet. A file whose read (or check) is still unanswered
// past it (a share that does not answer) is not read again until that answer comes.
inline constexpr int kFileCheckMs = 5000;

class ReadPool {
public:
    // At most `threads` reads at once, those running past stallMs not counted; an idle thread
    // goes after expiryMs (-1: kept).
    explicit ReadPool(int threads, int expiryMs = 30000, int stallMs = kReadStallMs);
    // The threads are left to end on their own: nothing waits for them.
    ~ReadPool() = default;
    ReadPool(const ReadPool&) = delete;
    ReadPool& operator=(const ReadPool&) = delete;

    void start(std::function<void()> read);
    // A read of the file at path. While an earlier read of path goes unanswered past
    // fileCheckBound() (readHangs) it is not started, here nor once its turn comes: notNow runs
    // instead, on this thread or the pool's, and the asker counts the file as not there for
    // now. A share that does not answer so holds a thread per file (a few when it was asked
    // again within the bound), however often it is asked; the log says so once per hang.
    void start(const QString& path, std::function<void()> read, std::function<void()> notNow);

private:
    QThreadPool* pool_; // never destroyed: destroying it would wait for its reads
    int stallMs_;
};

// Reads started on any ReadPool that have not returned yet.
int readsRunning();

// Milliseconds on one steady clock, for the bounds put on reads from any thread.
qint64 readClockMs();

// Whether a read of path has gone unanswered past fileCheckBound(): no other is started until
// it answers.
bool readHangs(const QString& path);

// Which of the paths name a file, found off the screen thread on a small pool of its own (a
// share that does not answer holds only a worker, never the screen nor the program's end, and
// each path is asked on its own, so a hung one keeps no other from being found); answer comes
// once, on context's thread, never after context is gone.
void checkFiles(QObject* context, const QStringList& paths, std::function<void(const QList<bool>& present)> answer);
// Checks of checkFiles whose worker has not finished yet.
int fileChecksRunning();
// Whether path names a file, as every check sees it. It may hold on a share that does not
// answer: never on the screen thread.
bool fileIsThere(const QString& path);
// For tests: what tells whether a path is a file, run on the checks' workers (a test may hold
// a path's answer there). Null: the file system.
void setFileProbe(std::function<bool(const QString& path)> probe);
// For tests: the bound of a check in place of kFileCheckMs.
void setFileCheckBound(int ms);
// The bound of a check: kFileCheckMs, or the one a test set.
int fileCheckBound();

} // namespace zozi
