// One full polling cycle of 48 tables and 102 machines at 19200 bit/s against the simulator in
// line-rate mode: the cycle's time against the floor, our CPU, and the longest stall of the
// main screen's event loop while it ran.
#include "bench_util.h"
#include "main/form_contadores.h"
#include "program/program.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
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
    QSignalSpy ticks(&poller, &Poller::tickFinished);
    // Ticks 1..10 set the clocks and settle the displays; tick 11 reads the machines again.
    if (!QTest::qWaitFor([&] { return ticks.count() >= 10; }, 600000)) return 1;

    bench::StallProbe probe;
    const double sent0 = program.link().contador_tramas();
    const int timeouts0 = program.link().contador_tout();
    const qint64 rejected0 = program.link().contador_bf();
    const double cpu0 = bench::cpuSeconds();
    QElapsedTimer t;
    t.start();
    probe.start();
    if (!QTest::qWaitFor([&] { return ticks.count() >= 11; }, 600000)) return 1;
    const double secs = t.nsecsElapsed() / 1e9;
    probe.stop();
    const double cpu = bench::cpuSeconds() - cpu0;
    const double exchanges = program.link().contador_tramas() - sent0;
    const double floor = exchanges * (bench::wireSeconds(baud) + bench::kFixedPause);
    std::printf("polling cycle, 48 tables + 102 machines at %d bit/s\n", baud);
    std::printf("  exchanges        %.0f\n", exchanges);
    std::printf("  timeouts         %d, rejected replies %lld\n", program.link().contador_tout() - timeouts0,
                static_cast<long long>(program.link().contador_bf() - rejected0));
    std::printf("  measured         %.3f s\n", secs);
    std::printf("  floor            %.3f s (wire time + fixed pauses)\n", floor);
    std::printf("  ratio            %.3f\n", secs / floor);
    std::printf("  overhead/exch    %.2f ms\n", (secs - floor) / exchanges * 1e3);
    std::printf("  cpu              %.3f s (%.1f%% of one core)\n", cpu, 100.0 * cpu / secs);
    std::printf("  longest stall    %lld ms of the event loop\n", probe.longestMs());
    return 0;
}
