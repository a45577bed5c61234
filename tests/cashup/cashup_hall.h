#pragma once
// The real program against a simulated hall with known day counters: tables 1 and 2 active,
// table 3 inactive, machine 1 active and machine 2 inactive.
#include "support/checked.h"
#include "cashup/journal.h"
#include "cashup/workbook.h"
#include "common/db.h"
#include "program/startup.h"
#include "main/tile_fixture.h"
#include "sim/machine_interface.h"
#include "sim/table_timer.h"
#include "support/program_fixture.h"

#include <QProcess>
#include <QSignalSpy>
#include <memory>

namespace zozi::testing {


const QDateTime kCashUpClock(QDate(2026, 12, 17), QTime(23, 30, 5));

// Counters of one table timer: accumulated, five bands, games.
struct TimerCounters {
    quint32 acu;
    std::array<quint32, 5> bands;
    quint32 games;
};
struct MachineCounters {
    quint32 acu;
    std::array<quint32, 5> bands;
    quint32 credits;
};

class CashUpHall {
public:
    QTemporaryDir pdfs;
    ProgramRun run{{1, 2, 3}, {1, 2}};

    static QString timer(int n) { return sim::Simulator::tableTimerSerial(n); }
    static QString machine(int n) { return sim::Simulator::machineSerial(n); }

    // before runs on the fresh databases, before the program starts.
    bool start(bool printer = true, const QString& idioma = QStringLiteral("PT"), const std::function<void()>& before = {})
    {
        QDir::setCurrent(run.data.path());
        if (!prepareDatabases().isEmpty()) return false;
        db::Db(QString::fromLatin1(db::kConfig)).exec(QStringLiteral("UPDATE user1 SET idioma=?, epsontm220=?"), {idioma, int(printer)});
        if (before) before();
        sim().freezeClock(true);
        if (!run.start(3, 2, [this](Program& p) { prepare(p); })) return false;
        return run.ticks(2);
    }

    // A restart of the program on the same data folder and hall (the one before is gone).
    bool restart()
    {
        run.program.reset();
        return run.start(3, 2, [this](Program& p) { prepare(p); }) && run.ticks(2);
    }

    void prepare(Program& p)
    {
        db::Db d(QString::fromLatin1(db::kComunicacao));
        d.exec(QStringLiteral("UPDATE TbContadores SET activo=0 WHERE NMESA='3'"));
        d.exec(QStringLiteral("UPDATE TbMaquinas SET activa=0 WHERE NMaq='2'"));
        Form_contadores& m = *p.mainScreen();
        m.Command_ler_Click();
        m.cashUpTiming.startPauseMs = 0;
        m.cashUpTiming.ticketWaitMs = 0;
        m.cashUpClock = [] { return kCashUpClock; };
        m.receiptPrinter().usePdfFolder(pdfs.path());
        p.link().timing().afterWaitMs = 0;
    }

    sim::Simulator& sim() { return run.hall.sim; }
    SharedState& state() { return run.state(); }
    Form_contadores& main() { return run.main(); }

    void setMemory(const QString& dev, int first, quint64 value, int bytes)
    {
        std::vector<std::uint8_t> b;
        for (int i = 0; i < bytes; ++i) b.push_back(std::uint8_t(value >> (8 * i)));
        QVERIFY(sim().writeMemory(dev, sim::MemorySpace::Registers, first, b));
    }
    quint64 memory(const QString& dev, int first, int bytes)
    {
        const auto b = sim().readMemory(dev, sim::MemorySpace::Registers, first, bytes).value_or(std::vector<std::uint8_t>{});
        quint64 v = 0;
        for (std::size_t i = 0; i < b.size(); ++i) v |= quint64(b[i]) << (8 * i);
        return v;
    }
    void setTimer(int n, const TimerCounters& c)
    {
        setMemory(timer(n), 32, c.acu, 3);
        for (int b = 0; b < 5; ++b) setMemory(timer(n), 55 + 3 * b, c.bands[std::size_t(b)], 3);
        setMemory(timer(n), 72, c.games, 2);
        setMemory(timer(n), 40, 777, 3);
    }
    void setMachine(int n, const MachineCounters& c)
    {
        setMemory(machine(n), 88, c.acu, 2);
        for (int b = 0; b < 5; ++b) setMemory(machine(n), 90 + 2 * b, c.bands[std::size_t(b)], 2);
        setMemory(machine(n), 61, c.credits, 2);
    }

    // Requests to the device with serial sn wait timeoutMs for their reply; every other device
    // keeps the full reply timeout, so that a healthy device answering late on a busy machine is
    // never taken for a silent one.
    void shortTimeoutFor(const QString& sn, int timeoutMs)
    {
        const QByteArray to = addressOf(sn).toLatin1();
        Link& link = run.program->link();
        const int full = link.timing().replyTimeoutMs;
        fullTimeoutMs = full;
        // frameSent comes right before the reply timeout starts.
        shortTimeout = QObject::connect(&link, &Link::frameSent, &main(), [&link, to, full, timeoutMs](const QByteArray& f) {
            link.timing().replyTimeoutMs = f.mid(1).startsWith(to) ? timeoutMs : full;
        });
    }
    // Every device back to the full reply timeout.
    void fullTimeout()
    {
        QObject::disconnect(shortTimeout);
        run.program->link().timing().replyTimeoutMs = fullTimeoutMs;
    }
    QMetaObject::Connection shortTimeout;
    int fullTimeoutMs = 0;

    // Asks for the cash-up as "Sim" does and waits until the run is over.
    bool cashUp(cashup::Ending expected = cashup::Ending::Booked)
    {
        workbookSpy = std::make_unique<QSignalSpy>(&main().workbook(), &cashup::WorkbookWriter::written);
        main().lastCashUpEnding = cashup::Ending::DatabaseFailed;
        main().lastCashUpEnding = cashup::Ending(-1);
        state().pedido_fecho = true;
        if (!QTest::qWaitFor([&] { return !state().pedido_fecho && int(main().lastCashUpEnding) != -1; }, 60000)) return false;
        return main().lastCashUpEnding == expected && !state().fecho_em_curso && run.ticks(1);
    }

    // Waits for the workbook's write after the last cash-up; true when it was written.
    bool workbookWritten()
    {
        if (!workbookSpy || (workbookSpy->isEmpty() && !workbookSpy->wait(60000))) return false;
        return workbookSpy->last().at(0).toString().isEmpty();
    }
    std::unique_ptr<QSignalSpy> workbookSpy;

    QVariant scalar(const QString& sql, const QVariantList& binds = {})
    {
        return db::Db(QString::fromLatin1(db::kComunicacao)).scalar(sql, binds);
    }
    // Writes to the timers and machine interfaces ("A:2/55"), from the log since it was cleared.
    QStringList writes() const
    {
        QStringList out;
        for (const QString& t : run.traffic())
            if (t.startsWith(QLatin1String("A:2/")) || t.startsWith(QLatin1String("B:2/"))) out << t;
        return out;
    }
};

// Cells of a workbook sheet, row by row, read back with openpyxl with their types: text as it
// stands, a number as "n:" value and number format ("n:12.34/0.00"), a date-time as "d:" and its
// ISO form.
inline QList<QStringList> sheetRows(const QString& file, const QString& sheet)
{
    QProcess p;
    const QString script = QStringLiteral(
        "import sys, datetime, openpyxl\n"
        "def cell(c):\n"
        "    v = c.value\n"
        "    if v is None: return ''\n"
        "    if isinstance(v, datetime.datetime): return 'd:' + v.isoformat()\n"
        "    if isinstance(v, (int, float)): return 'n:%r/%s' % (v, c.number_format)\n"
        "    return str(v)\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "for row in wb[sys.argv[2]].iter_rows():\n"
        "    print('\\t'.join(cell(c) for c in row))\n");
    // Debian's own interpreter, where the setup script installs openpyxl.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file, sheet});
    if (!p.waitForFinished(30000)) return {};
    QList<QStringList> out;
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out << l.split(QLatin1Char('\t'));
    return out;
}

} // namespace zozi::testing
