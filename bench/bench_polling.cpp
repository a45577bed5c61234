// Polling of 48 tables and 102 machines at 19200 bit/s against the simulator in line-rate mode:
// a run of steady ticks (the first with the machines) against the wire floor, our CPU per tick,
// and the longest stall of the main screen's event loop while they ran. The overhead per exchange
// is split into ours (from a reply to the next request) and the device's (the simulator's timing,
// with our wake-up on the reply); the stall into our code's share and this machine's own (the
// longest gap of a plain thread that only sleeps 1 ms at a time: a virtual machine pauses threads
// for 10 ms and more with nothing of ours running).
// Goals: at most 2% of one core, a ratio to the floor of at most 1.02, at most 10 ms of our code
// between two turns of the event loop's 1 ms probe.
// Then 48 tables whose games all stopped unpaid, waiting for their payment: the frames of a tick
// against what the tick must cost (free mode and main read of each table, goal at most 1.05), and
// the frames of a payment's hand-over to its timer (goal at most 8: the games count is read
// once, before the paid flag).
// Arguments: "busy" or "waiting" runs that case alone.
#include "bench_util.h"
#include "link/frame.h"
#include "main/form_contadores.h"
#include "main/usercontrol1.h"
#include "program/program.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

using namespace zozi;

namespace {

// Every event handed out from the top of the loop is timed: the longest is how long our code held
// the loop at once (socket reads, timers, coroutines resumed by them, posted calls).
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (depth_++ > 0 || !armed_) {
            const bool done = QApplication::notify(receiver, event);
            --depth_;
            return done;
        }
        QElapsedTimer t;
        t.start();
        // Class names only: the receiver may be gone once handled. A timer or notifier is named
        // by what owns it.
        const char* kind = receiver->metaObject()->className();
        const char* owner = receiver->parent() ? receiver->parent()->metaObject()->className() : nullptr;
        const int type = int(event->type());
        const bool done = QApplication::notify(receiver, event);
        --depth_;
        const qint64 ns = t.nsecsElapsed();
        totalNs_ += ns;
        if (ns > longestNs_) {
            longestNs_ = ns;
            longestWhat_ = QStringLiteral("%1%2%3, event %4")
                               .arg(QLatin1String(kind), QLatin1String(owner ? " of " : ""), QLatin1String(owner ? owner : ""))
                               .arg(type);
        }
        return done;
    }
    void arm(bool on) { armed_ = on; }
    double longestMs() const { return longestNs_ / 1e6; }
    QString longestWhat() const { return longestWhat_; }
    qint64 totalNs() const { return totalNs_; }

private:
    int depth_ = 0;
    qint64 totalNs_ = 0;
    bool armed_ = false;
    qint64 longestNs_ = 0;
    QString longestWhat_;
};

// A thread that only sleeps 1 ms at a time: its longest gap is this machine's own share of a
// stall, late wake-ups that no code of ours is in.
class SleeperThread {
public:
    SleeperThread()
        : thread_([this] {
              QElapsedTimer since;
              since.start();
              while (!stop_) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  longestNs_ = std::max<qint64>(longestNs_, since.nsecsElapsed());
                  since.restart();
              }
          })
    {
    }
    ~SleeperThread()
    {
        stop_ = true;
        thread_.join();
    }
    double longestMs() const { return longestNs_ / 1e6; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<qint64> longestNs_{0};
    std::thread thread_;
};

// The program in a fresh data folder on the simulator's line, counting its finished ticks.
struct Hall {
    QTemporaryDir data;
    std::unique_ptr<Program> program;
    int ticks = 0;

    bool start(const QString& link, int tables, int machines)
    {
        ProgramOptions o;
        o.dataFolder = data.path();
        o.splashMs = 0;
        o.devicePaths = {{1, link}};
        o.demoTables = tables;
        o.demoMachines = machines;
        program = std::make_unique<Program>(o);
        QString error;
        if (!program->start(&error) || !QTest::qWaitFor([&] { return program->mainScreen(); }, 5000)) return false;
        QObject::connect(&poller(), &Poller::tickFinished, [this] { ++ticks; });
        return true;
    }
    Poller& poller() { return program->mainScreen()->poller(); }
    bool waitTicks(int n) { return bench::waitAtTickEnd(poller(), [&] { return ticks >= n; }, 600000); }
};

int busyHall()
{
    constexpr int baud = 19200;
    bench::SimProcess p;
    if (!p.start(QStringLiteral(ZOZI_SIM_EXE), {QStringLiteral("--tables"), QStringLiteral("1-48"), QStringLiteral("--machines"),
                                                QStringLiteral("1-102"), QStringLiteral("--rate"), QString::number(baud)})) {
        std::fprintf(stderr, "simulator did not start\n");
        return 1;
    }
    Hall hall;
    if (!hall.start(p.link(), 48, 102)) return 1;
    Program& program = *hall.program;
    // Nothing of the bench's own runs while it waits.
    auto waitTicks = [&](int n) { return hall.waitTicks(n); };
    // Ticks 1..10 set the clocks and settle the displays; tick 11 reads the machines again.
    if (!waitTicks(10)) return 1;

    // The line's lamp flips red as a request goes out and green on its accepted reply: the gaps
    // split each exchange into the device's part (request to reply) and ours (reply to request).
    QElapsedTimer lineClock;
    lineClock.start();
    qint64 lastFlip = -1;
    bool lastGreen = false;
    double oursNs = 0, deviceNs = 0;
    int oursN = 0, deviceN = 0;
    const auto lamp = QObject::connect(&program.link(), &Link::ledChanged, [&](bool green) {
        const qint64 now = lineClock.nsecsElapsed();
        if (lastFlip >= 0 && green != lastGreen) {
            (green ? deviceNs : oursNs) += double(now - lastFlip);
            ++(green ? deviceN : oursN);
        }
        lastFlip = now;
        lastGreen = green;
    });
    // The figures first, with nothing else in the process; the stall probe wakes the loop every
    // millisecond and would count its own CPU, so it runs on the ticks after.
    const double sent0 = program.link().contador_tramas();
    const int timeouts0 = program.link().contador_tout();
    const qint64 rejected0 = program.link().contador_bf();
    const double cpu0 = bench::cpuSeconds();
    QElapsedTimer t;
    t.start();
    constexpr int measured = 5;
    if (!waitTicks(10 + measured)) return 1;
    const double secs = t.nsecsElapsed() / 1e9;
    const double cpu = bench::cpuSeconds() - cpu0;
    QObject::disconnect(lamp);
    const double exchanges = program.link().contador_tramas() - sent0;
    const double floor = exchanges * (bench::wireSeconds(baud) + bench::kFixedPause);
    const int timeouts = program.link().contador_tout() - timeouts0;
    const qint64 rejected = program.link().contador_bf() - rejected0;

    auto& app = static_cast<TimedApplication&>(*qApp);
    // The longest gap between two probes, how much of it was our code, and the most our code held
    // the loop between two probes, in one event or in several back to back.
    qint64 longestStall = 0, stallOursNs = 0, longestOursNs = 0, handledNs0 = 0;
    QElapsedTimer sinceLast;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 gap = sinceLast.restart();
        const qint64 ours = app.totalNs() - handledNs0;
        if (gap > longestStall) {
            longestStall = gap;
            stallOursNs = ours;
        }
        longestOursNs = std::max(longestOursNs, ours);
        handledNs0 = app.totalNs();
    });
    std::optional<SleeperThread> sleeper;
    sleeper.emplace();
    sinceLast.start();
    probe.start();
    app.arm(true);
    if (!waitTicks(10 + measured + 2)) return 1;
    app.arm(false);
    probe.stop();
    const double machineMs = sleeper->longestMs();
    sleeper.reset();

    std::printf("polling, 48 tables + 102 machines at %d bit/s, %d ticks%s%s\n", baud, measured,
                p.placement().isEmpty() ? "" : ", ", qPrintable(p.placement()));
    std::printf("  exchanges        %.0f\n", exchanges);
    std::printf("  timeouts         %d, rejected replies %lld\n", timeouts, static_cast<long long>(rejected));
    std::printf("  measured         %.3f s\n", secs);
    std::printf("  floor            %.3f s (wire time + fixed pauses)\n", floor);
    std::printf("  ratio            %.3f (goal at most 1.02)\n", secs / floor);
    std::printf("  overhead/exch    %.2f ms\n", (secs - floor) / exchanges * 1e3);
    std::printf("    ours           %.2f ms from an accepted reply to the next request, over the fixed pause\n",
                oursN ? (oursNs / oursN / 1e6 - bench::kFixedPause * 1e3) : 0.0);
    std::printf("    device         %.2f ms from a request to its accepted reply, over the wire time (with our wake-up)\n",
                deviceN ? (deviceNs / deviceN / 1e6 - bench::wireSeconds(baud) * 1e3) : 0.0);
    std::printf("  cpu              %.3f s (%.2f%% of one core; goal at most 2%%)\n", cpu, 100.0 * cpu / secs);
    std::printf("  cpu per tick     %.2f ms\n", cpu / measured * 1e3);
    std::printf("  longest stall    %lld ms of the event loop (2 more ticks, probed every ms), %.1f ms of it our code\n",
                static_cast<long long>(longestStall), stallOursNs / 1e6);
    std::printf("    ours           %.1f ms at most between two probes (goal at most 10 ms); the longest event %.1f ms (%s)\n",
                longestOursNs / 1e6, app.longestMs(), qPrintable(app.longestWhat()));
    std::printf("    the machine's  %.1f ms at most between two wake-ups of a thread that sleeps 1 ms\n", machineMs);
    return 0;
}

// One control line to the simulator; false when it was refused or not answered.
bool control(QLocalSocket& socket, const QString& line)
{
    socket.write(line.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(5000)) return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(5000)) return false;
    return socket.readLine().contains("\"ok\":true");
}

int waitingHall()
{
    constexpr int baud = 19200;
    constexpr int tables = 48;
    bench::SimProcess p;
    if (!p.start(QStringLiteral(ZOZI_SIM_EXE), {QStringLiteral("--tables"), QStringLiteral("1-%1").arg(tables),
                                                QStringLiteral("--rate"), QString::number(baud)})) {
        std::fprintf(stderr, "simulator did not start\n");
        return 1;
    }
    QLocalSocket socket;
    socket.connectToServer(p.controlSocket());
    if (!socket.waitForConnected(5000)) return 1;
    Hall hall;
    if (!hall.start(p.link(), tables, 0)) return 1;
    Program& program = *hall.program;
    Poller& poller = hall.poller();
    const int& ticks = hall.ticks;
    auto waitTicks = [&](int n) { return hall.waitTicks(n); };
    if (!waitTicks(2)) return 1;

    // Every table plays a game and stops it: all wait for their payment.
    for (int n = 1; n <= tables; ++n)
        if (!control(socket, QStringLiteral(R"({"cmd":"game","table":%1,"action":"start"})").arg(n))) return 1;
    if (!waitTicks(ticks + 2)) return 1;
    if (!control(socket, QStringLiteral(R"({"cmd":"clock","advance":1800000})"))) return 1;
    for (int n = 1; n <= tables; ++n)
        if (!control(socket, QStringLiteral(R"({"cmd":"game","table":%1,"action":"stop"})").arg(n))) return 1;
    // The tiles ask for their payments and the displays take the stopped games' mode.
    if (!waitTicks(ticks + 3)) return 1;

    const std::string timer1 = frame::sn_para_endereco("A100001");
    int gamesReads = 0;
    std::vector<frame::Request> timer1Frames;
    const auto sent = QObject::connect(&program.link(), &Link::frameSent, [&](const QByteArray& f) {
        const auto r = frame::parseRequest(f.toStdString());
        if (!r) return;
        if (r->command == frame::cmd_ler && r->p2 == 72) ++gamesReads;
        if (r->address == timer1) timer1Frames.push_back(*r);
    });
    const double sent0 = program.link().contador_tramas();
    QElapsedTimer t;
    t.start();
    constexpr int measured = 3;
    const int from = ticks;
    if (!waitTicks(from + measured)) return 1;
    const double secs = t.nsecsElapsed() / 1e9;
    const double perTick = (program.link().contador_tramas() - sent0) / measured;
    const double gamesPerTick = double(gamesReads) / measured;
    const double owed = 2.0 * tables; // free mode and main read of each table

    // The payment of table 1, then the frames its timer gets in the tick that hands it over,
    // beside the two every tick sends it.
    UserControl1* tile = program.mainScreen()->Mesa(0);
    auto* pay = tile->findChild<QPushButton*>(QStringLiteral("Command_pagar"));
    if (!pay || !bench::waitAtTickEnd(poller, [&] { return !pay->isHidden() && pay->isEnabled(); }, 60000)) return 1;
    int handOver = -1;
    const auto tickEnd = QObject::connect(&poller, &Poller::tickFinished, [&] {
        for (const frame::Request& r : timer1Frames)
            if (r.command == frame::cmd_escrever && r.p2 == 185) handOver = int(timer1Frames.size()) - 2;
        timer1Frames.clear();
    });
    timer1Frames.clear();
    pay->click();
    if (!bench::waitAtTickEnd(poller, [&] { return handOver >= 0; }, 600000)) return 1;
    QObject::disconnect(sent);
    QObject::disconnect(tickEnd);

    std::printf("polling, %d tables waiting for their payment at %d bit/s, %d ticks\n", tables, baud, measured);
    std::printf("  frames per tick  %.1f, owed %.0f\n", perTick, owed);
    std::printf("  ratio            %.3f (goal at most 1.05)\n", perTick / owed);
    std::printf("  games counts     %.1f reads per tick\n", gamesPerTick);
    std::printf("  tick             %.2f s\n", secs / measured);
    std::printf("  hand-over        %d frames (goal at most 8)\n", handOver);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only.isEmpty() || only == QLatin1String("busy"))
        if (const int rc = busyHall(); rc != 0) return rc;
    if (only.isEmpty() || only == QLatin1String("waiting"))
        if (const int rc = waitingHall(); rc != 0) return rc;
    return 0;
}
