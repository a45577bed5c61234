#include <QCoro/QCoroTask>
// The cash-up's money decisions without a serial line: which counters are booked after a
// clearing write that was not acknowledged, and how the booking treats the installation rows.
#include "cashup/cashup.h"
#include "cashup/journal.h"
#include "cashup/workbook.h"
#include "common/db.h"
#include "link/frame.h"
#include "link/state.h"
#include "program/startup.h"

#include <QTemporaryDir>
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

    QCoro::Task<std::optional<quint64>> read(Kind, int, QString e, std::uint8_t reg, int) override
    {
        if (mute.count(reg)) co_return std::nullopt;
        co_return regs[e][reg];
    }
    QCoro::Task<bool> write(Kind, int, QString e, std::uint8_t reg, int, quint64 value) override
    {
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
        std::vector<DeviceReading> r(1);
        r[0].kind = Kind::Table;
        r[0].endereco = addr(QStringLiteral("A100001"));
        r[0].numero = QStringLiteral("1");
        r[0].bandas = {5, 0, 0, 0, 0};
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

    void workbookThatCannotBeWrittenLeavesTheBooking()
    {
        table(0, QStringLiteral("A100001"), QStringLiteral("1"));
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("ValoresDiarios.xlsx")));
        CashUp run(s, line, host, CashUpTiming{0, 3, 3, 0, 0});
        QVERIFY(QCoro::waitFor(run.run()));
        QCOMPARE(int(run.ending()), int(Ending::Booked));
        QCOMPARE(value(QStringLiteral("SELECT total_00 FROM TbContadores")), qint64(100));
        QVERIFY(told.join(QLatin1Char(' ')).contains(QStringLiteral("livro dos valores diários")));
        QVERIFY(!QFile::exists(QDir(dir->path()).filePath(QStringLiteral("ValoresDiarios.xlsx.tmp"))));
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
};

QTEST_MAIN(TestCashUpBooking)
#include "test_cashup_booking.moc"
