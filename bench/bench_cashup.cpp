#include <QCoro/QCoroTask>
// A whole cash-up of 48 tables and 102 machines at 19200 bit/s against the simulator in
// line-rate mode: its time against the floor (every frame's wire time and fixed pause, plus the
// cash-up's own pauses), and the time of one booking transaction of 150 devices. Then a second
// cash-up on five years of day rows: the screen thread's longest block from its last exchange
// until the day-value workbook is written (goal: at most 50 ms), against the block of the same
// write on the screen thread.
#include "bench_util.h"
#include "cashup/cashup.h"
#include "cashup/journal.h"
#include "cashup/workbook.h"
#include "common/db.h"
#include "common/wait.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "program/program.h"
#include "program/startup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

using namespace zozi;

namespace {

constexpr int kYears = 5;

// Day rows of one cash-up a day for kYears, as the cash-up books them.
void fillHistory(int tables, int machines)
{
    db::Db d(QString::fromLatin1(db::kComunicacao));
    d.begin();
    const QString days = QStringLiteral("WITH RECURSIVE d(n) AS (SELECT 0 UNION ALL SELECT n+1 FROM d WHERE n < %1), "
                                        "k(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM k WHERE i < %2) ")
                             .arg(kYears * 365 - 1);
    const QString stamp = QStringLiteral("strftime('%d/%m/%Y', '2021-12-17', '+'||n||' days')||' @ 23:30:05'");
    d.exec(days.arg(tables) + QStringLiteral("INSERT INTO TBValoresDiarios (sn, Data, Mesa, total_acu, total_00, total_08, "
                                             "total_12, total_15, total_20, N_jogos, valor) SELECT 'A'||(100000+i), ")
           + stamp + QStringLiteral(", i, 100000+n*3000, 0, 450, 900, 1350, 2200, 7, 7 FROM d, k ORDER BY n, i"));
    d.exec(days.arg(machines) + QStringLiteral("INSERT INTO TBValoresDiariosMaq (sn, Data, Maq, descricao, total_acu, "
                                               "total_00, total_08, total_12, total_15, total_20) SELECT 'B'||(400000+i), ")
           + stamp + QStringLiteral(", i, 'Máquina '||i, 6000+n*40, 7, 20, 0, 4, 1 FROM d, k ORDER BY n, i"));
    d.commit();
}

// The longest gap between turns of the screen thread's event loop, from the last reset.
struct BlockProbe {
    QTimer timer;
    QElapsedTimer since;
    qint64 longestNs = 0;
    BlockProbe()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            longestNs = std::max(longestNs, since.nsecsElapsed());
            since.start();
        });
        reset();
        timer.start();
    }
    void reset()
    {
        longestNs = 0;
        since.start();
    }
    double longestMs() const { return std::max(longestNs, since.nsecsElapsed()) / 1e6; }
};

// The cash-up's line, with the probe reset after every exchange: what it measures then is the
// cash-up's end.
struct ProbedLine : cashup::CashUpLine {
    cashup::CashUpLine& line;
    BlockProbe& probe;
    ProbedLine(cashup::CashUpLine& l, BlockProbe& p) : line(l), probe(p) {}
    QCoro::Task<std::optional<quint64>> read(cashup::Kind k, int i, QString e, std::uint8_t reg, int bytes) override
    {
        const auto v = co_await line.read(k, i, e, reg, bytes);
        probe.reset();
        co_return v;
    }
    QCoro::Task<bool> write(cashup::Kind k, int i, QString e, std::uint8_t reg, int bytes, quint64 value) override
    {
        const bool ok = co_await line.write(k, i, e, reg, bytes, value);
        probe.reset();
        co_return ok;
    }
};

} // namespace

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

    // --end-only: only the cash-up on five years of day rows.
    const bool endOnly = app.arguments().contains(QStringLiteral("--end-only"));
    const double sent0 = link.contador_tramas();
    const double cpu0 = bench::cpuSeconds();
    QElapsedTimer t;
    t.start();
    if (!endOnly) QCoro::waitFor(run.run());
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

    // A cash-up on five years of day rows, its workbook written behind it.
    fillHistory(tables, machines);
    cashup::Journal j2 = cashup::openJournal(QStringLiteral("bench 2"), true, true, readings);
    for (cashup::JournalDevice& d : j2.devices) cashup::markCleared(d, cashup::allBits(cashup::counterCount(d.kind)), 0);
    b.start();
    cashup::book(j2, 0);
    std::printf("booking transaction of %zu devices on %d years of day rows: %.1f ms\n", readings.size(), kYears,
                b.nsecsElapsed() / 1e6);
    cashup::WorkbookWriter writer;
    host.workbook = &writer;
    QString problem = QStringLiteral("not written");
    QEventLoop written;
    QElapsedTimer w;
    QObject::connect(&writer, &cashup::WorkbookWriter::written, [&](const QString& p) {
        problem = p;
        written.quit();
    });
    BlockProbe probe;
    ProbedLine probed(*line, probe);
    cashup::CashUp again(s, probed, host, timing);
    QCoro::waitFor(again.run());
    const double runEnd = probe.longestMs();
    w.start();
    if (writer.writing()) written.exec();
    const double endBlock = probe.longestMs();
    const double behind = w.nsecsElapsed() / 1e6;
    const qint64 rows = db::Db(QString::fromLatin1(db::kComunicacao))
                            .scalar(QStringLiteral("SELECT (SELECT count(*) FROM TBValoresDiarios)+(SELECT count(*) FROM TBValoresDiariosMaq)"))
                            .toLongLong();
    std::printf("cash-up on %d years of day rows (%lld rows)%s%s\n", kYears, rows,
                again.ending() == cashup::Ending::Booked ? "" : "  (NOT BOOKED)", problem.isEmpty() ? "" : "  (WORKBOOK NOT WRITTEN)");
    std::printf("  screen thread's longest block, last exchange to workbook written: %.1f ms (goal 50 ms)\n", endBlock);
    std::printf("    of it, last exchange to the cash-up's end (clearing record, booking): %.1f ms\n", runEnd);
    std::printf("  workbook written on its thread %.0f ms after the cash-up's end\n", behind);
    // This machine's own floor: the longest block of an idle screen thread over as long.
    probe.reset();
    QEventLoop idle;
    QTimer::singleShot(int(behind), &idle, &QEventLoop::quit);
    idle.exec();
    std::printf("  idle screen thread over as long (this machine's floor): %.1f ms\n", probe.longestMs());
    // What the screen thread used to block for: the same write on it.
    QElapsedTimer onScreen;
    onScreen.start();
    const QString e = cashup::writeWorkbook(data.path());
    std::printf("  the same write on the screen thread: %.0f ms%s\n", onScreen.nsecsElapsed() / 1e6, e.isEmpty() ? "" : "  (FAILED)");
    return 0;
}
