#pragma once
// Threads for work that reads files. A share that does not answer can hold a read for ever, and
// a thread stuck in read() can never be joined: these threads are never waited for, neither by a
// screen nor by the program's end, which leaves without them (runProgram).
#include <functional>

class QThreadPool;

namespace zozi {

// A read running longer than this no longer takes a place in its pool: the next one starts.
inline constexpr int kReadStallMs = 3000;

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

private:
    QThreadPool* pool_; // never destroyed: destroying it would wait for its reads
    int stallMs_;
};

// Reads started on any ReadPool that have not returned yet.
int readsRunning();

// Milliseconds on one steady clock, for the bounds put on reads from any thread.
qint64 readClockMs();

} // namespace zozi
