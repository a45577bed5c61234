#include <QCoro/QCoroTask>
// The cash-up's money decisions without a serial line: which counters are booked after a
// clearing write that was not acknowledged, and how the booking treats the installation rows.
#include "cashup/cashup.h"
#include "cashup/journal.h"
#include "cashup/workbook.h"
#include "common/db.h"
#include "common/language.h"
#include "link/frame.h"
#include "link/handover.h"
#include "link/owed.h"
#include "link/state.h"
#include "program/startup.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <QtTest>
#include <map>
#include <set>

using namespace zozi;
using namespace zozi::cashup;

namespace {

QString addr(const QString& sn) { return QString::fromStdString(frame::sn_para_endereco(sn.toStdString())); }

// Devices as register maps. Writes to a register in deaf are never acknowledged; landing says
// whether such a write still takes effect; reads of a register in mute fail.
struct FakeLine : CashUpLine {
    std::map<QString, std::map<int, quint64>> regs;
    std::set<int> deaf;
    std::set<int> mute;
    bool landing = false;
    int writes = 0;
    // Play on the timers between the cash-up's exchanges.
    std::function<void(const QString& e, int reg)> beforeRead;
    std::function<void(const QString& e, int reg)> beforeWrite;

    QCoro::Task<std::optional<quint64>> read(Kind, int, QString e, std::uint8_t reg, int) override
    {
        if (beforeRead) beforeRead(e, reg);
        if (mute.count(reg)) co_return std::nullopt;
        co_return regs[e][reg];
    }
    QCoro::Task<bool> write(Kind, int, QString e, std::uint8_t reg, int, quint64 value) override
    {
        if (beforeWrite) beforeWrite(e, reg);
        ++writes;
        if (deaf.count(reg)) {
            if (landing) regs[e][reg] = value;
            co_return false;
        }
        regs[e][reg] = value;
        co_return true;
    }
};

} // namespace

class TestCashUpBooking : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    SharedState s;
    FakeLine line;
    CashUpHost host;
    QStringList told;

    qint64 value(const QString& sql) { return db::Db(QString::fromLatin1(db::kComunicacao)).scalar(sql).toLongLong(); }

    void table(int r, const QString& sn, const QString& numero)
    {
        db::Db(QString::fromLatin1(db::kComunicacao))
            .exec(QStringLiteral("INSERT INTO TbContadores (sn, NMESA, activo) VALUES (?, ?, 1)"), {sn, numero});
        s.mesas[r].activo = true;
        s.mesas[r].jogo_pago = true;
        s.mesas[r].numero = numero;
        s.mesas[r].endereco = addr(sn);
        auto& m = line.regs[addr(sn)];
        m[32] = 1000;
        for (int b = 0; b < 5; ++b) m[55 + 3 * b] = 100 * (b + 1);
        m[72] = 4;
    }

    // What a cash-up read from table 1 (A100001).
    static DeviceReading table1Reading(qint64 acu, std::array<qint64, kBands> bands)
    {
        DeviceReading r;
        r.kind = Kind::Table;
        r.endereco = addr(QStringLiteral("A100001"));
        r.numero = QStringLiteral("1");
        r.total_acu = acu;
        r.bandas = bands;
        return r;
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir::setCurrent(dir->path()));
        QCOMPARE(prepareDatabases(), QString());
        s = SharedState{};
        for (int k = 0; k < kMaxTables; ++k) s.pagamento_enviado[k] = true;
        line = FakeLine{};
        told.clear();
        host = CashUpHost{};
        host.message = [this](const QString&, const QString& t) { told << t; };
        host.dataFolder = dir->path();
    }

    // What a clearing write that is never acknowledged leaves booked, by what the read-back finds.
    void unacknowledgedClear_data()
    {
        QTest::addColumn<bool>("landing");
        QTest::addColumn<bool>("readBack");
        QTest::addColumn<qint64>("booked12");   // band 12-15 booked now
        QTest::addColumn<qint64>("bookedGames");
        QTest::addColumn<quint64>("left12");    // what stays in the device
        QTest::addColumn<bool>("journalOpen");
        QTest::newRow("write landed, read back 0: booked") << true << true << qint64(300) << qint64(4) << quint64(0) << false;
        QTest::newRow("write lost, read back unchanged: left in the device") << false << true << qint64(0) << qint64(4) << quint64(300) << false;
        QTest::newRow("device gone: unknown, the rest untouched") << true << false << qint64(0) << qint64(0) << quint64(0) << true;
    }
    void unacknowledgedClear()
    {
        QFETCH(bool, landing);
        QFETCH(bool, readBack);
        QFETCH(qint64, booked12);
        QFETCH(qint64, bookedGames);
        QFETCH(quint64, left12);
        QFETCH(bool, journalOpen);
        table(0, QStringLiteral("A100001"), QStringLiteral("1"));
        CashUpTiming timing;
        timing.startPauseMs = 0;
        CashUp run(s, line, host, timing);
        line.deaf = {61};
        line.landing = landing;
        // The reads of the cash-up answer; the device goes silent at the first pause after a
        // failed write when the read-back is not to answer.
        FakeLine* l = &line;
        const int before = l->writes;
        host.pause = [&](int) -> QCoro::Task<> {
            if (!readBack && l->writes > 3) l->mute = {61, 64, 67, 72};
            co_return;
        };
        QVERIFY(QCoro::waitFor(run.run()));
        QCOMPARE(int(run.ending()), int(Ending::Booked));
        QVERIFY(line.writes - before <= 2 + 3 + 12 + 6); // every write bounded by its tries
        QCOMPARE(value(QStringLiteral("SELECT total_08 FROM TBValoresDiarios")), qint64(200));
        QCOMPARE(value(QStringLiteral("SELECT total_12 FROM TBValoresDiarios")), booked12);
        QCOMPARE(value(QStringLiteral("SELECT N_jogos FROM TBValoresDiarios")), bookedGames);
        QCOMPARE(value(QStringLiteral("SELECT total_12 FROM TbContadores")), booked12);
        QCOMPARE(line.regs[addr(QStringLiteral("A100001"))][61], left12);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM TbFechoJornal WHERE aberto<>0")), qint64(journalOpen));
        QCOMPARE(told.join(QLatin1Char('\n')).contains(QStringLiteral("Mesa 1 (A100001)")), booked12 == 0);
    }

    // A clear left uncertain, judged later from what the device holds and how far its
    // accumulated register grew: play since never hides a clear that landed.
    void uncertainClearJudgedByTheAccumulated_data()
    {
        QTest::addColumn<bool>("machine");
        QTest::addColumn<int>("limposBefore");
        QTest::addColumn<int>("incertosBefore");
        QTest::addColumn<QList<quint64>>("now");   // the counters in bit order, games last
        QTest::addColumn<quint64>("acuNow");
        QTest::addColumn<int>("limpos");
        QTest::addColumn<int>("incertos");
        // Journaled: table acu 90000, bands 100..500, 3 games; machine acu 65530, bands 7, 20, 0, 4, 1.
        QTest::newRow("cleared, then more play than it held")
            << false << 0b11 << 0b100 << QList<quint64>{0, 0, 350, 400, 500, 1} << quint64(90350) << 0b111 << 0;
        QTest::newRow("not cleared, then more play elsewhere than it holds")
            << false << 0b11 << 0b100 << QList<quint64>{400, 0, 650, 400, 500, 2} << quint64(90750) << 0b11 << 0;
        QTest::newRow("killed mid-clears, then play in a cleared band")
            << false << 0 << 0b111111 << QList<quint64>{250, 0, 300, 400, 500, 3} << quint64(90250) << 0b11 << 0;
        QTest::newRow("nothing played: the old read-back")
            << false << 0 << 0b111111 << QList<quint64>{0, 0, 0, 400, 500, 3} << quint64(90000) << 0b111 << 0;
        QTest::newRow("two splits add up: the one in the clears' order")
            << false << 0 << 0b111111 << QList<quint64>{150, 250, 900, 400, 500, 3} << quint64(91000) << 0b11 << 0;
        QTest::newRow("machine, its 2-byte register wrapped")
            << true << 0 << 0b11111 << QList<quint64>{10, 0, 0, 4, 1} << quint64(4) << 0b111 << 0;
        QTest::newRow("no split adds up: taken as it reads")
            << false << 0b11 << 0b100 << QList<quint64>{0, 0, 350, 400, 500, 1} << quint64(90500) << 0b11 << 0;
    }
    void uncertainClearJudgedByTheAccumulated()
    {
        QFETCH(bool, machine);
        QFETCH(int, limposBefore);
        QFETCH(int, incertosBefore);
        QFETCH(QList<quint64>, now);
        QFETCH(quint64, acuNow);
        QFETCH(int, limpos);
        QFETCH(int, incertos);
        JournalDevice d;
        d.kind = machine ? Kind::Machine : Kind::Table;
        d.total_acu = machine ? 65530 : 90000;
        d.bandas = machine ? std::array<qint64, 5>{7, 20, 0, 4, 1} : std::array<qint64, 5>{100, 200, 300, 400, 500};
        d.N_jogos = machine ? 0 : 3;
        d.limpos = limposBefore;
        d.incertos = incertosBefore;
        const auto judged = judgeUncertain(d, acuNow, std::vector<quint64>(now.begin(), now.end()));
        QCOMPARE(judged.first, limpos);
        QCOMPARE(judged.second, incertos);
    }

    // An earlier clear that still cannot be judged keeps the device out of the next clear:
    // clearing it again would leave nothing to judge the first one by.
    void deviceWithAnUnknownClearIsNotClearedAgain()
    {
        table(0, QStringLiteral("A100001"), QStringLiteral("1"));
        std::vector<DeviceReading> r{table1Reading(1000, {100, 200, 300, 400, 500})};
        findInstallationRows(r);
        Journal j = openJournal(QStringLiteral("x @ y"), true, false, r);
        markClearing(j.devices[0], allBits(kTableCounters));
        // The timer misses the journal's read-back, then answers the new cash-up's reads.
        int acuReads = 0;
        line.beforeRead = [&](const QString&, int reg) {
            if (reg == 32) line.mute = ++acuReads == 1 ? std::set<int>{32} : std::set<int>{};
        };
        CashUp run(s, line, host, CashUpTiming{0, 3, 3, 0, 0});
        QVERIFY(QCoro::waitFor(run.run()));
        QCOMPARE(line.writes, 0);
        QVERIFY(told.join(QLatin1Char('\n')).contains(QStringLiteral("Mesa 1 (A100001) não foi apagado")));
        QCOMPARE(value(QStringLiteral("SELECT incertos FROM TbFechoLeituras WHERE jornal=%1").arg(j.id)), qint64(allBits(kTableCounters)));
    }

    void oneDeviceOneBookingAndRowsByKey()
    {
        // Two records of one timer, and a second installation row whose serial gives the same address.
        table(0, QStringLiteral("A100001"), QStringLiteral("1"));
        s.mesas[1] = s.mesas[0];
        s.mesas[1].numero = QStringLiteral("2");
        db::Db d(QString::fromLatin1(db::kComunicacao));
        d.exec(QStringLiteral("INSERT INTO TbContadores (sn, NMESA, activo) VALUES ('A100001', '2', 1)"));
        // Counts beyond 32 bits add exactly.
        d.exec(QStringLiteral("UPDATE TbContadores SET total_00=? WHERE id=1"), {qint64(1) << 33});
        CashUp run(s, line, host, CashUpTiming{0, 3, 3, 0, 0});
        QVERIFY(QCoro::waitFor(run.run()));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM TBValoresDiarios")), qint64(1));
        QCOMPARE(value(QStringLiteral("SELECT total_00 FROM TbContadores WHERE id=1")), (qint64(1) << 33) + 100);
        QCOMPARE(value(QStringLiteral("SELECT total_00 FROM TbContadores WHERE id=2")), qint64(0));
    }

    void rowGoneStillGetsItsDayRow()
    {
        table(0, QStringLiteral("A100001"), QStringLiteral("1"));
        std::vector<DeviceReading> r{table1Reading(0, {5, 0, 0, 0, 0})};
        findInstallationRows(r);
        QCOMPARE(r[0].linha, qint64(1));
        Journal j = openJournal(QStringLiteral("x @ y"), true, false, r);
        markCleared(j.devices[0], allBits(kTableCounters), 0);
        db::Db(QString::fromLatin1(db::kComunicacao)).exec(QStringLiteral("DELETE FROM TbContadores"));
        const Booking b = book(j, 0);
        QCOMPARE(value(QStringLiteral("SELECT total_00 FROM TBValoresDiarios WHERE sn='A100001'")), qint64(5));
        QVERIFY(b.problems.join(QLatin1Char(' ')).contains(QStringLiteral("Mesa 1 (A100001)")));
        QVERIFY(b.closed);
        // Booked once: a second booking of the same journal adds nothing.
        book(j, 0);
        QCOMPARE(value(QStringLiteral("SELECT sum(total_00) FROM TBValoresDiarios")), qint64(5));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM TBDatas")), qint64(1));
    }

    void emptyHallStillClosesTheDay()
    {
        db::Db(QString::fromLatin1(db::kComunicacao)).exec(QStringLiteral("UPDATE Tbrecebido SET valor=250"));
        s.total_recebido = 250;
        CashUp run(s, line, host, CashUpTiming{0, 3, 3, 0, 0});
        QVERIFY(QCoro::waitFor(run.run()));
        QCOMPARE(line.writes, 0);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM TBDatas WHERE CONTADOR=0 AND MAQUINA=0 AND recebido=250")), qint64(1));
        QCOMPARE(value(QStringLiteral("SELECT valor FROM Tbrecebido")), qint64(0));
        QCOMPARE(s.total_recebido, 0);
    }

    // Money counted while it could not be stored belongs to the day the cash-up closes, not the
    // next: the journal's amount goes into the row and leaves the journal with it, its receipt
    // waiting for a number. An amount still kept only by its owed row is stored later.
    void moneyCountedButNotStoredGoesIntoTheDay()
    {
        db::Db(QString::fromLatin1(db::kComunicacao)).exec(QStringLiteral("UPDATE Tbrecebido SET valor=250"));
        db::Db(QString::fromLatin1(db::kComunicacao)).exec(QStringLiteral("INSERT INTO MesasEmDivida (mesa, valor) VALUES (1, 120)"));
        keepUnsaved(1, {{120, true, true}});
        s.recebido_a_parte = 120;
        s.recebido_por_guardar = 120 + 30;
        s.total_recebido = 400;
        CashUp run(s, line, host, CashUpTiming{0, 3, 3, 0, 0});
        QVERIFY(QCoro::waitFor(run.run()));
        QCOMPARE(value(QStringLiteral("SELECT recebido FROM TBDatas")), qint64(370));
        QCOMPARE(value(QStringLiteral("SELECT valor FROM Tbrecebido")), qint64(0));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM RecebidoPorGuardar")), qint64(0));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM MesasEmDivida")), qint64(0));
        QCOMPARE(value(QStringLiteral("SELECT group_concat(valor) FROM TaloesPorNumerar")), qint64(120));
        QCOMPARE(s.recebido_a_parte, 0);
        QCOMPARE(s.recebido_por_guardar, 30);
        QCOMPARE(s.total_recebido, 30);
    }

    // A booking the database refused is done later, after more money came in: the money counted
    // but not stored at the cash-up is its own, whether the polling stored it meanwhile or not;
    // what came later stays for the next cash-up. A journal from before the cash-up kept its
    // money takes all there is, as it always did.
    void lateBookingTakesTheMoneyOfItsTime_data()
    {
        QTest::addColumn<bool>("storedMeanwhile");   // the unsaved amount reached Tbrecebido before the booking
        QTest::addColumn<bool>("oldJournal");
        QTest::addColumn<qint64>("booked");          // the cash-up's money received
        QTest::addColumn<qint64>("left");            // what the next cash-up finds
        QTest::newRow("unsaved still unsaved") << false << false << qint64(250 + 120) << qint64(100 + 60);
        QTest::newRow("unsaved stored meanwhile") << true << false << qint64(250 + 120) << qint64(100 + 60);
        QTest::newRow("journal from before the amount was kept") << false << true << qint64(250 + 120 + 100 + 60) << qint64(0);
    }
    void lateBookingTakesTheMoneyOfItsTime()
    {
        QFETCH(bool, storedMeanwhile);
        QFETCH(bool, oldJournal);
        QFETCH(qint64, booked);
        QFETCH(qint64, left);
        table(0, QStringLiteral("A100001"), QStringLiteral("1"));
        db::Db d(QString::fromLatin1(db::kComunicacao));
        d.exec(QStringLiteral("UPDATE Tbrecebido SET valor=250"));
        keepUnsaved(1, {{120, true, true}});
        s.total_recebido = 370;
        s.recebido_por_guardar = s.recebido_a_parte = 120;
        d.exec(QStringLiteral("CREATE TRIGGER refuse_datas BEFORE INSERT ON TBDatas BEGIN "
                              "SELECT RAISE(ABORT, 'attempt to write a readonly database'); END"));
        CashUp first(s, line, host, CashUpTiming{0, 3, 3, 0, 0});
        QVERIFY(QCoro::waitFor(first.run()));
        QCOMPARE(int(first.ending()), int(Ending::DatabaseFailed));
        d.exec(QStringLiteral("DROP TRIGGER refuse_datas"));
        if (oldJournal) {
            // The journal as an older version left it: the start gives the table its new column.
            d.exec(QStringLiteral("ALTER TABLE TbFechoJornal DROP COLUMN recebido"));
            QCOMPARE(prepareDatabases(), QString());
        }
        if (storedMeanwhile) {
            qint64 stored = 0;
            s.total_recebido = storeUnsaved(&stored);
            QCOMPARE(stored, qint64(120));
            s.recebido_por_guardar = s.recebido_a_parte = 0;
        }
        // After the cash-up: a payment stored, and one counted while the disk refused it.
        s.total_recebido = addReceived(100) + s.recebido_por_guardar;
        keepUnsaved(1, {{60, false, true}});
        s.recebido_por_guardar += 60;
        s.recebido_a_parte += 60;
        s.total_recebido += 60;

        CashUp late(s, line, host, CashUpTiming{0, 3, 3, 0, 0});
        QCoro::waitFor(late.recover());
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM TbFechoJornal WHERE aberto<>0")), qint64(0));
        QCOMPARE(value(QStringLiteral("SELECT group_concat(recebido) FROM TBDatas")), booked);
        QCOMPARE(value(QStringLiteral("SELECT valor FROM Tbrecebido")), left);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM RecebidoPorGuardar")), qint64(0));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM TaloesPorNumerar")), qint64(1));
        QCOMPARE(qint64(s.total_recebido), left);
        QCOMPARE(s.recebido_por_guardar, 0);
        QCOMPARE(s.recebido_a_parte, 0);
    }

    void workbookThatCannotBeWrittenLeavesTheBooking()
    {
        table(0, QStringLiteral("A100001"), QStringLiteral("1"));
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("ValoresDiarios.xlsx")));
        WorkbookWriter writer;
        host.workbook = &writer;
        QSignalSpy written(&writer, &WorkbookWriter::written);
        CashUp run(s, line, host, CashUpTiming{0, 3, 3, 0, 0});
        QVERIFY(QCoro::waitFor(run.run()));
        QCOMPARE(int(run.ending()), int(Ending::Booked));
        QCOMPARE(value(QStringLiteral("SELECT total_00 FROM TbContadores")), qint64(100));
        QVERIFY(written.count() == 1 || written.wait(30000));
        QVERIFY(written.at(0).at(0).toString().contains(QStringLiteral("livro dos valores diários")));
        QVERIFY(!QFile::exists(QDir(dir->path()).filePath(QStringLiteral("ValoresDiarios.xlsx.tmp"))));
    }

    // The program's end stops a write: the workbook before it stays whole, with no temporary file.
    void stoppedWriteLeavesTheOldWorkbook()
    {
        const QString book = QDir(dir->path()).filePath(QString::fromLatin1(kWorkbook));
        QCOMPARE(writeWorkbook(dir->path()), QString());
        QFile f(book);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        db::Db(QString::fromLatin1(db::kComunicacao))
            .exec(QStringLiteral("INSERT INTO TBValoresDiarios (sn, Data, Mesa) VALUES ('A100001', '17/12/2026 @ 23:30:05', '1')"));
        const std::atomic<bool> stop{true};
        QVERIFY(!writeWorkbook(dir->path(), &stop).isEmpty());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QVERIFY(!QFile::exists(book + QStringLiteral(".tmp")));
        // A writer that goes while it writes leaves no temporary file behind either.
        {
            WorkbookWriter writer;
            writer.request(dir->path(), 0);
        }
        QVERIFY(!QFile::exists(book + QStringLiteral(".tmp")));
    }

    // The workbook's date-time cell comes from the stamp text, whichever language wrote it.
    void stampAsDateTime_data()
    {
        QTest::addColumn<QString>("carimbo");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime t(QDate(2026, 12, 17), QTime(23, 30, 5));
        QTest::newRow("pt") << "17/12/2026 @ 23:30:05" << t;
        QTest::newRow("es, two-digit year") << "17/12/26 @ 23:30:05" << t;
        QTest::newRow("no locale") << QLocale::c().toString(t.date(), QLocale::ShortFormat) + " @ 23:30:05" << t;
        QTest::newRow("this machine's") << QLocale().toString(t.date(), QLocale::ShortFormat) + " @ 23:30:05" << t;
        QTest::newRow("no time") << "17/12/2026" << QDateTime();
        QTest::newRow("not a date") << "ontem @ 23:30:05" << QDateTime();
    }
    void stampAsDateTime()
    {
        QFETCH(QString, carimbo);
        QFETCH(QDateTime, expected);
        QCOMPARE(stampDateTime(carimbo), expected);
    }

    void moneyReceivedThatCannotBeZeroedBooksNothing()
    {
        table(0, QStringLiteral("A100001"), QStringLiteral("1"));
        db::Db(QString::fromLatin1(db::kComunicacao)).exec(QStringLiteral("DELETE FROM Tbrecebido"));
        CashUp run(s, line, host, CashUpTiming{0, 3, 3, 0, 0});
        QVERIFY(QCoro::waitFor(run.run()));
        QCOMPARE(int(run.ending()), int(Ending::DatabaseFailed));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM TBValoresDiarios")), qint64(0));
        QCOMPARE(value(QStringLiteral("SELECT total_00 FROM TbContadores")), qint64(0));
        // The cleared counts wait in the journal for the next start.
        QCOMPARE(value(QStringLiteral("SELECT limpos FROM TbFechoLeituras")), qint64(allBits(kTableCounters)));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM TbFechoJornal WHERE aberto<>0")), qint64(1));
        QVERIFY(told.join(QLatin1Char(' ')).contains(QStringLiteral("próximo arranque")));
    }

    // A game that starts and ends while the cash-up reads: what the hand-over looks at (state,
    // amount, paid flag) decides, right before the clears.
    void gameStartedAndStoppedDuringTheReads_data()
    {
        QTest::addColumn<quint64>("estado");
        QTest::addColumn<quint64>("pago");
        QTest::addColumn<bool>("refused");
        QTest::newRow("stopped, owed: refused") << quint64(0) << quint64(0) << true;
        QTest::newRow("still in play: refused") << quint64(1) << quint64(0) << true;
        QTest::newRow("stopped and paid: cleared") << quint64(0) << quint64(1) << false;
    }
    void gameStartedAndStoppedDuringTheReads()
    {
        QFETCH(quint64, estado);
        QFETCH(quint64, pago);
        QFETCH(bool, refused);
        table(0, QStringLiteral("A100001"), QStringLiteral("1"));
        const QString a = addr(QStringLiteral("A100001"));
        line.beforeRead = [&](const QString& e, int reg) {
            if (e != a || reg != 72) return;
            line.regs[a][35] = (estado << 8) | (quint64(250) << 16);
            line.regs[a][185] = pago;
        };
        CashUp run(s, line, host, CashUpTiming{0, 3, 3, 0, 0});
        QVERIFY(QCoro::waitFor(run.run()));
        QCOMPARE(int(run.ending()), int(refused ? Ending::GameStarted : Ending::Booked));
        QCOMPARE(line.writes == 0, refused);
        QCOMPARE(told.join(QLatin1Char('\n')).contains(QStringLiteral("Não pode fazer o fecho!")), refused);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM TBValoresDiarios")), qint64(refused ? 0 : 1));
    }

    // Each timer is looked at again right before its own clear: one whose game started and
    // ended while another was cleared keeps its counters and its amount.
    void gameEndedWhileAnotherTimerIsCleared()
    {
        table(0, QStringLiteral("A100001"), QStringLiteral("1"));
        table(1, QStringLiteral("A100002"), QStringLiteral("2"));
        const QString a1 = addr(QStringLiteral("A100001"));
        const QString a2 = addr(QStringLiteral("A100002"));
        line.beforeWrite = [&](const QString& e, int reg) {
            if (e == a1 && reg == 186) line.regs[a2][35] = quint64(180) << 16;
        };
        CashUp run(s, line, host, CashUpTiming{0, 3, 3, 0, 0});
        QVERIFY(QCoro::waitFor(run.run()));
        QCOMPARE(line.regs[a1][55], quint64(0));
        QCOMPARE(line.regs[a2][55], quint64(100));
        QCOMPARE(line.regs[a2][35] >> 16, quint64(180));
        QCOMPARE(value(QStringLiteral("SELECT total_00 FROM TbContadores WHERE NMESA='1'")), qint64(100));
        QCOMPARE(value(QStringLiteral("SELECT total_00 FROM TbContadores WHERE NMESA='2'")), qint64(0));
        const QString shown = told.join(QLatin1Char('\n'));
        QVERIFY2(shown.contains(QStringLiteral("Não pode fazer o fecho!")) && shown.contains(QStringLiteral("Mesa 2 (A100002)")),
                 qPrintable(shown));
    }

    // One form for the stamps of a machine, whatever the program's language (on a C system the
    // Portuguese one); the workbook reads the stamps of both forms already stored.
    void stampFormIgnoresTheLanguage_data()
    {
        QTest::addColumn<int>("idioma");
        for (int i = 0; i < 4; ++i) QTest::newRow(qPrintable(codeFromIdioma(i))) << i;
    }
    void stampFormIgnoresTheLanguage()
    {
        QFETCH(int, idioma);
        const QDate day(2026, 12, 17);
        const QLocale system = QLocale::system();
        const QString expected = (system.language() == QLocale::C ? QStringLiteral("17/12/26")
                                                                  : system.toString(day, QLocale::ShortFormat))
                                 + QStringLiteral(" @ 20:05:31");
        table(0, QStringLiteral("A100001"), QStringLiteral("1"));
        host.clock = [day] { return QDateTime(day, QTime(20, 5, 31)); };
        followIdioma(idioma);
        CashUp run(s, line, host, CashUpTiming{0, 3, 3, 0, 0});
        const bool ran = QCoro::waitFor(run.run());
        const QDateTime shortYear = stampDateTime(QStringLiteral("17/12/26 @ 20:05:31"));
        const QDateTime longYear = stampDateTime(QStringLiteral("17/12/2026 @ 20:15:48"));
        followIdioma(0);
        QVERIFY(ran);
        QCOMPARE(int(run.ending()), int(Ending::Booked));
        db::Db d(QString::fromLatin1(db::kComunicacao));
        QCOMPARE(d.scalar(QStringLiteral("SELECT group_concat(DISTINCT Data) FROM TBDatas")).toString(), expected);
        QCOMPARE(d.scalar(QStringLiteral("SELECT group_concat(DISTINCT Data) FROM TBValoresDiarios")).toString(), expected);
        QCOMPARE(shortYear, QDateTime(day, QTime(20, 5, 31)));
        QCOMPARE(longYear, QDateTime(day, QTime(20, 15, 48)));
    }

    // The refusal keeps its words and names, on a line of its own, every table that holds it.
    void refusalNamesTheTables_data()
    {
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QString>("message");
        QTest::newRow("pt") << 0 << "Existem contadores em jogo ou por pagar! Não pode fazer o fecho!\nMesa 2, Mesa 4, Mesa 5";
        QTest::newRow("fr") << 3 << "Il existe comptoir en comptent ou en paiement! Ne peut pas cash-up!\nBillard 2, Billard 4, Billard 5";
    }
    void refusalNamesTheTables()
    {
        QFETCH(int, idioma);
        QFETCH(QString, message);
        table(0, QStringLiteral("A100001"), QStringLiteral("1")); // idle and paid: not named
        table(1, QStringLiteral("A100002"), QStringLiteral("2"));
        s.mesas[1].estado_jogo = 1; // in play
        table(2, QStringLiteral("A100004"), QStringLiteral("4"));
        s.mesas[2].jogo_pago = false; // owes
        table(3, QStringLiteral("A100005"), QStringLiteral("5"));
        s.pagamento_enviado[4] = false; // paid, on its way to the timer
        host.idioma = idioma;
        CashUp run(s, line, host, CashUpTiming{0, 3, 3, 0, 0});
        QVERIFY(!QCoro::waitFor(run.run()));
        QCOMPARE(int(run.ending()), int(Ending::Refused));
        QCOMPARE(told, QStringList{message});
    }

    // A table in free mode shows no amount: the refusal names it, in the tiles' word, and says
    // to take the payment first.
    void freeModeOwedGameNamesTheWayOut_data()
    {
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QString>("says");
        QTest::newRow("pt") << 0 << "Mesa 3 tem um jogo por pagar em Modo Grátis: receba primeiro o pagamento";
        QTest::newRow("en") << 1 << "Billiard 3 has a game to pay in free mode: take the payment first";
        QTest::newRow("es") << 2 << "Billar 3 tiene un juego por pagar en modo libre: cobre primero el pago";
        QTest::newRow("fr") << 3 << "Billard 3 a une partie à payer en mode libre : encaissez d'abord le paiement";
    }
    void freeModeOwedGameNamesTheWayOut()
    {
        QFETCH(int, idioma);
        QFETCH(QString, says);
        table(0, QStringLiteral("A100003"), QStringLiteral("3"));
        s.mesas[0].jogo_pago = false;
        s.mesas[0].estado_jogo = 6;
        host.idioma = idioma;
        CashUp run(s, line, host, CashUpTiming{0, 3, 3, 0, 0});
        QVERIFY(!QCoro::waitFor(run.run()));
        QCOMPARE(int(run.ending()), int(Ending::Refused));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.value(0).contains(says), qPrintable(told.value(0)));
        // Found on the timer after the reads: the same words.
        told.clear();
        s.mesas[0].jogo_pago = true;
        const QString a = addr(QStringLiteral("A100003"));
        line.regs[a][35] = quint64(90) << 16;
        CashUp again(s, line, host, CashUpTiming{0, 3, 3, 0, 0});
        QVERIFY(QCoro::waitFor(again.run()));
        QCOMPARE(int(again.ending()), int(Ending::GameStarted));
        QVERIFY2(told.join(QLatin1Char('\n')).contains(says), qPrintable(told.join(QLatin1Char('\n'))));
    }

    // The first attempt given up already names the devices that did not answer.
    void firstFailureNamesTheSilentDevice()
    {
        table(0, QStringLiteral("A100001"), QStringLiteral("1"));
        line.mute = {58};
        int shows = 0;
        QStringList toldAtRestart;
        host.showConfirmation = [&] {
            if (++shows == 2) toldAtRestart = told;
        };
        CashUp run(s, line, host, CashUpTiming{0, 3, 3, 0, 0});
        QVERIFY(QCoro::waitFor(run.run()));
        QCOMPARE(int(run.ending()), int(Ending::ReadsFailed));
        QVERIFY2(toldAtRestart.join(QLatin1Char('\n')).contains(QStringLiteral("Mesa 1 (A100001)")), qPrintable(toldAtRestart.join(QLatin1Char('\n'))));
        QVERIFY(told.last().contains(QStringLiteral("Nada foi apagado")));
    }
};

QTEST_MAIN(TestCashUpBooking)
#include "test_cashup_booking.moc"
