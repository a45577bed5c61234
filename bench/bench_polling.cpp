// Polling of 48 tables and 102 machines at 19200 bit/s against the simulator in line-rate mode:
// a run of steady ticks (the first with the machines) against the wire floor, our CPU per tick,
// and the longest stall of the main screen's event loop while they ran. The overhead per exchange
// is split into ours (from a reply to the next request) and the device's (the simulator's timing,
// with our wake-up on the reply).
// Goals: at most 2% of one core, and a ratio to the floor of at most 1.02.
#include "bench_util.h"
#include "main/form_contadores.h"
#include "program/program.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTest>
#include <cstdio>

using namespace zozi;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int baud = 19200;
    bench::SimProcess p;
    if (!p.start(QStringLiteral(ZOZI_SIM_EXE), {QStringLiteral("--tables"), QStringLiteral("1-48"), QStringLiteral("--machines"),
                                                QStringLiteral("1-102"), QStringLiteral("--rate"), QString::number(baud)})) {
        std::fprintf(stderr, "simulator did not start\n");
        return 1;
    }
    QTemporaryDir data;
    ProgramOptions o;
    o.dataFolder = data.path();
    o.splashMs = 0;
    o.devicePaths = {{1, p.link()}};
    o.demoTables = 48;
    o.demoMachines = 102;
    Program program(o);
    QString error;
    if (!program.start(&error) || !QTest::qWaitFor([&] { return program.mainScreen(); }, 5000)) return 1;
    Poller& poller = program.mainScreen()->poller();
    int ticks = 0;
    QObject::connect(&poller, &Poller::tickFinished, [&] { ++ticks; });
    // Nothing of the bench's own runs while it waits.
    auto waitTicks = [&](int n) { return bench::waitAtTickEnd(poller, [&] { return ticks >= n; }, 600000); };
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

    qint64 longestStall = 0;
    QElapsedTimer sinceLast;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] { longestStall = std::max(longestStall, sinceLast.restart()); });
    sinceLast.start();
    probe.start();
    if (!waitTicks(10 + measured + 2)) return 1;
    probe.stop();

    std::printf("polling, 48 tables + 102 machines at %d bit/s, %d ticks\n", baud, measured);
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
    std::printf("  longest stall    %lld ms of the event loop (2 more ticks, probed every ms)\n",
                static_cast<long long>(longestStall));
    return 0;
}
