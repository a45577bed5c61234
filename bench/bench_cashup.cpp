#include <QCoro/QCoroTask>
// A whole cash-up of 48 tables and 102 machines at 19200 bit/s against the simulator in
// line-rate mode: its time against the floor (every frame's wire time and fixed pause, plus the
// cash-up's own pauses), and the time of one booking transaction of 150 devices.
#include "bench_util.h"
#include "cashup/cashup.h"
#include "cashup/journal.h"
#include "common/wait.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "program/program.h"
#include "program/startup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

using namespace zozi;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int baud = 19200;
    constexpr int tables = 48;
    constexpr int machines = 102;
    bench::SimProcess p;
    if (!p.start(QStringLiteral(ZOZI_SIM_EXE), {QStringLiteral("--tables"), QStringLiteral("1-48"), QStringLiteral("--machines"),
                                                QStringLiteral("1-102"), QStringLiteral("--no-displays"),
                                                QStringLiteral("--no-lights"), QStringLiteral("--rate"), QString::number(baud)})) {
        std::fprintf(stderr, "simulator did not start\n");
        return 1;
    }
    QTemporaryDir data;
    QDir::setCurrent(data.path());
    if (!prepareDatabases().isEmpty()) return 1;
    seedDemoInstallation(tables, machines);

    SharedState s;
    for (int k = 0; k < kMaxTables; ++k) s.pagamento_enviado[k] = true;
    for (int r = 0; r < tables; ++r) {
        s.mesas[r].activo = true;
        s.mesas[r].jogo_pago = true;
        s.mesas[r].numero = QString::number(r + 1);
        s.mesas[r].endereco = QString::fromStdString(frame::sn_para_endereco(demoSerial('A', r + 1).toStdString()));
    }
    for (int q = 0; q < machines; ++q) {
        s.maquinas[q].activa = true;
        s.maquinas[q].numero = QString::number(q + 1);
        s.maquinas[q].endereco = QString::fromStdString(frame::sn_para_endereco(demoSerial('B', q + 1).toStdString()));
    }
    Link link(s);
    if (!link.openPort(p.link(), baud)) return 1;
    auto line = cashup::lineFor(link, s);
    cashup::CashUpHost host;
    host.pause = [](int ms) { return espera(ms); };
    host.dataFolder = data.path();
    cashup::CashUpTiming timing;
    cashup::CashUp run(s, *line, host, timing);

    const double sent0 = link.contador_tramas();
    const double cpu0 = bench::cpuSeconds();
    QElapsedTimer t;
    t.start();
    QCoro::waitFor(run.run());
    const double secs = t.nsecsElapsed() / 1e9;
    const double cpu = bench::cpuSeconds() - cpu0;
    const double frames = link.contador_tramas() - sent0;
    // The cash-up's own pauses: the start, and seven 10 ms pauses in each table's clearing writes.
    const double pauses = timing.startPauseMs / 1e3 + tables * 7 * timing.retryPauseMs / 1e3;
    const double floor = frames * (bench::wireSeconds(baud) + bench::kFixedPause) + pauses;
    std::printf("cash-up of %d tables and %d machines at %d bit/s%s\n", tables, machines, baud,
                run.ending() == cashup::Ending::Booked ? "" : "  (NOT BOOKED)");
    std::printf("%-10s %10s %10s %8s %10s\n", "frames", "seconds", "floor s", "ratio", "cpu s");
    std::printf("%-10.0f %10.2f %10.2f %8.3f %10.2f\n", frames, secs, floor, secs / floor, cpu);

    // One booking of 150 devices, all of their counters acknowledged.
    std::vector<cashup::DeviceReading> readings;
    for (int r = 0; r < tables + machines; ++r) {
        cashup::DeviceReading d;
        d.kind = r < tables ? cashup::Kind::Table : cashup::Kind::Machine;
        d.indice = r < tables ? r : r - tables;
        d.numero = QString::number(d.indice + 1);
        d.endereco = r < tables ? s.mesas[r].endereco : s.maquinas[r - tables].endereco;
        d.bandas = {1, 2, 3, 4, 5};
        readings.push_back(d);
    }
    cashup::findInstallationRows(readings);
    cashup::Journal j = cashup::openJournal(QStringLiteral("bench"), true, true, readings);
    for (cashup::JournalDevice& d : j.devices) cashup::markCleared(d, cashup::allBits(cashup::counterCount(d.kind)), 0);
    QElapsedTimer b;
    b.start();
    cashup::book(j, 0);
    std::printf("booking transaction of %zu devices: %.1f ms\n", readings.size(), b.nsecsElapsed() / 1e6);
    return 0;
}
