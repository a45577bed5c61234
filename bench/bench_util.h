#pragma once
// Shared bits of the benchmarks: the simulator as its own process, and CPU time of ours.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <sched.h>
#include <sys/resource.h>

namespace zozi::bench {

inline double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Wire time of one exchange: "$", the request and the reply, 10 bits a character.
inline double wireSeconds(int baud) { return 59.0 * 10.0 / baud; }
// The fixed pause after every wait for a reply.
constexpr double kFixedPause = 0.030;

// The longest stall of the event loop while it runs: a 1 ms timer notes the longest gap
// between two of its ticks.
class StallProbe {
public:
    StallProbe()
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { longest_ = std::max(longest_, sinceLast_.restart()); });
    }
    void start()
    {
        sinceLast_.start();
        timer_.start();
    }
    void stop() { timer_.stop(); }
    long long longestMs() const { return static_cast<long long>(longest_); }

private:
    QTimer timer_;
    QElapsedTimer sinceLast_;
    qint64 longest_ = 0;
};

// zozi-sim in its own process, so that its CPU is not counted as ours. The hall's devices are
// not on the counter's PC either: the simulator gets the upper half of the CPUs and the caller's
// thread (and the threads it starts after) the lower half. On a virtual machine, one CPU shared
// by both processes costs the program milliseconds at every switch between them: the loop stalled
// up to 15 ms with nothing of ours running, at twice the CPU of the split.
class SimProcess {
public:
    bool start(const QString& exe, const QStringList& args)
    {
        link_ = dir_.filePath(QStringLiteral("tty"));
        cpu_set_t all;
        CPU_ZERO(&all);
        if (sched_getaffinity(0, sizeof all, &all) == 0 && CPU_COUNT(&all) >= 2) {
            cpu_set_t ours, sims;
            CPU_ZERO(&ours);
            CPU_ZERO(&sims);
            const int half = CPU_COUNT(&all) / 2;
            for (int cpu = 0, seen = 0; cpu < CPU_SETSIZE; ++cpu) {
                if (!CPU_ISSET(cpu, &all)) continue;
                CPU_SET(cpu, seen++ < half ? &ours : &sims);
            }
            proc_.setChildProcessModifier([sims] { sched_setaffinity(0, sizeof sims, &sims); });
            sched_setaffinity(0, sizeof ours, &ours);
            placement_ = QStringLiteral("ours on %1 CPUs, the simulator's on %2").arg(half).arg(CPU_COUNT(&all) - half);
        }
        proc_.setProgram(exe);
        proc_.setArguments(QStringList{QStringLiteral("--link"), link_, QStringLiteral("--control"), controlSocket()} + args);
        proc_.setProcessChannelMode(QProcess::MergedChannels);
        proc_.start();
        QByteArray out;
        for (int i = 0; i < 200 && !out.contains("ready"); ++i) {
            proc_.waitForReadyRead(50);
            out += proc_.readAll();
        }
        return out.contains("ready");
    }
    ~SimProcess()
    {
        proc_.terminate();
        proc_.waitForFinished(2000);
    }
    QString link() const { return link_; }
    QString controlSocket() const { return dir_.filePath(QStringLiteral("ctl")); }
    // Where the two processes run; empty on one CPU.
    QString placement() const { return placement_; }

private:
    QTemporaryDir dir_;
    QProcess proc_;
    QString link_;
    QString placement_;
};

// A plain event loop until done() holds at a tick's end, or the time is up. QTest::qWaitFor
// sleeps 10 ms between its rounds of events: the replies and timers it leaves waiting would
// count as the program's own stalls and slow the polling.
template <typename Poller>
bool waitAtTickEnd(const Poller& poller, const std::function<bool()>& done, int timeoutMs)
{
    if (done()) return true;
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto c = QObject::connect(&poller, &Poller::tickFinished, &loop, [&] {
        if (done()) loop.quit();
    });
    guard.start(timeoutMs);
    loop.exec();
    QObject::disconnect(c);
    return done();
}

} // namespace zozi::bench
