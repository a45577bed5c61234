#include <QCoro/QCoroTask>
// Exchanges against the simulated devices at the three line rates, with the simulator pacing
// every character at its wire time. Prints the time per exchange against the floor (wire time
// plus the fixed pause) and the CPU this process spent per exchange.
#include "bench_util.h"
#include "link/exchange.h"
#include "link/frame.h"

#include <QElapsedTimer>
#include <cstdio>

using namespace zozi;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString sim = QStringLiteral(ZOZI_SIM_EXE);
    const int n = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    std::printf("%-8s %10s %10s %8s %14s %10s\n", "rate", "ms/exch", "floor ms", "ratio", "overhead ms", "cpu ms");
    for (int baud : {9600, 19200, 28800}) {
        bench::SimProcess p;
        if (!p.start(sim, {QStringLiteral("--tables"), QStringLiteral("1"), QStringLiteral("--rate"), QString::number(baud)})) {
            std::fprintf(stderr, "simulator did not start\n");
            return 1;
        }
        SharedState s;
        Link link(s);
        if (!link.openPort(p.link(), baud)) return 1;
        const QString timer = QString::fromStdString(frame::sn_para_endereco("A100001"));
        QCoro::waitFor(link.ENVIATRAMA(timer, frame::cmd_ler, 35, 5)); // warm-up
        const double cpu0 = bench::cpuSeconds();
        QElapsedTimer t;
        t.start();
        int ok = 0;
        for (int i = 0; i < n; ++i) ok += QCoro::waitFor(link.ENVIATRAMA(timer, frame::cmd_ler, 35, 5));
        const double per = t.nsecsElapsed() / 1e9 / n;
        const double cpu = (bench::cpuSeconds() - cpu0) / n;
        const double floor = bench::wireSeconds(baud) + bench::kFixedPause;
        std::printf("%-8d %10.2f %10.2f %8.3f %14.2f %10.3f%s\n", baud, per * 1e3, floor * 1e3, per / floor,
                    (per - floor) * 1e3, cpu * 1e3, ok == n ? "" : "  (some exchanges failed)");
    }
    return 0;
}
