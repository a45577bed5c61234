// The real program killed at each step of taking a payment, numbering and printing its receipt
// and handing it over, then started again on the same data folder: the game is charged exactly
// once, no receipt number is skipped or repeated, every receipt is printed, and every database
// passes its integrity check.
#include "common/db.h"
#include "program/program.h"
#include "program/startup.h"
#include "link/frame.h"
#include "sim/table_timer.h"
#include "support/checked.h"
#include "support/hall_fixture.h"

#include <QProcess>
#include <functional>
#include <numeric>

using namespace zozi;
using namespace zozi::testing;

namespace {

QVariant scalarIn(const QString& folder, const char* file, const QString& sql)
{
    db::Db d(QDir(folder).filePath(QString::fromLatin1(file)));
    return d.scalar(sql);
}

} // namespace

class TestCrash : public QObject {
    Q_OBJECT

    // Runs the program to its end; false when it did not end in time.
    // whileRunning is called on every turn of the wait.
    bool run(const QString& data, const QString& port, const QString& pdfs, const QString& mode,
             const QString& crashAt, const QString& mark, QProcess::ExitStatus* status, int* code,
             const std::function<void()>& whileRunning = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!crashAt.isEmpty()) {
            // "point#n": the nth time the point is reached.
            env.insert(QStringLiteral("ZOZI_CRASH_AT"), crashAt.section(QLatin1Char('#'), 0, 0));
            if (crashAt.contains(QLatin1Char('#'))) env.insert(QStringLiteral("ZOZI_CRASH_HIT"), crashAt.section(QLatin1Char('#'), 1));
            env.insert(QStringLiteral("ZOZI_CRASH_MARK"), mark);
        }
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(ZOZI_CRASH_CHILD), {data, port, pdfs, mode});
        if (!p.waitForStarted(10000)) return false;
        // The simulator answers from this process's event loop while the program runs.
        if (!QTest::qWaitFor([&] {
                if (whileRunning) whileRunning();
                return p.state() == QProcess::NotRunning;
            }, 60000)) {
            p.kill();
            p.waitForFinished();
            return false;
        }
        *status = p.exitStatus();
        *code = p.exitCode();
        return true;
    }

    // A data folder with one table installed, receipts on or off.
    static bool prepareFolder(const QString& folder, bool receipts)
    {
        const QString here = QDir::currentPath();
        if (!QDir::setCurrent(folder) || !prepareDatabases().isEmpty()) return false;
        seedDemoInstallation(1, 0);
        if (receipts) db::Db(QString::fromLatin1(db::kConfig)).exec(QStringLiteral("UPDATE user1 SET epsontm220=1"));
        return QDir::setCurrent(here);
    }

    // The amount the timer shows now.
    static int amountOn(sim::Simulator& sim, const QString& timer)
    {
        const auto b = sim.readMemory(timer, sim::MemorySpace::Registers, sim::timer_reg::kAmount, 3).value();
        return b[0] | b[1] << 8 | b[2] << 16;
    }
    // A game of `minutes` on the hall's clock, started and stopped; its amount, -1 when the timer refused.
    static int playGame(sim::Simulator& sim, const QString& timer, int minutes)
    {
        if (!sim.startGame(timer)) return -1;
        sim.advance(qint64(minutes) * 60'000);
        return sim.stopGame(timer) ? amountOn(sim, timer) : -1;
    }

    // Every game charged once in Tbrecebido, nothing left waiting, one printed receipt a game,
    // numbered from 1 without a gap (a game stored late may come out of order), sound files.
    static void chargedOnceEach(const QString& data, const QString& pdfs, const QList<int>& games)
    {
        QCOMPARE(scalarIn(data, db::kComunicacao, QStringLiteral("SELECT valor FROM Tbrecebido")).toInt(),
                 std::accumulate(games.begin(), games.end(), 0));
        for (const char* t : {"RecebidoPorGuardar", "MesasEmDivida", "PagamentosPendentes", "TaloesPorImprimir", "TaloesPorNumerar"})
            QVERIFY2(scalarIn(data, db::kComunicacao, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t))).toInt() == 0, t);
        QStringList expected;
        for (int g : games) expected << receiptAmountText(g);
        expected.sort();
        const QStringList numbers = scalarIn(data, db::kTaloes, QStringLiteral("SELECT group_concat(numero) FROM historico"))
                                        .toString().split(QLatin1Char(','));
        QStringList totals = scalarIn(data, db::kTaloes, QStringLiteral("SELECT group_concat(total, '/') FROM historico"))
                                 .toString().split(QLatin1Char('/'));
        totals.sort();
        QCOMPARE(totals, expected);
        for (int i = 0; i < games.size(); ++i) {
            QCOMPARE(numbers.value(i), QString::number(i + 1));
            QVERIFY(QFile::exists(QDir(pdfs).filePath(QStringLiteral("talao-%1.pdf").arg(i + 1))));
        }
        for (const char* f : {db::kConfig, db::kComunicacao, db::kTarifas, db::kTaloes})
            QCOMPARE(scalarIn(data, f, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

private slots:
    void killedAtEachStepAndStartedAgain_data()
    {
        QTest::addColumn<QString>("point");
        QTest::addColumn<bool>("nextGameOverIt"); // the game is not paid: the next one starts over it
        QTest::addColumn<QString>("whileDown");   // "start": the next game starts while the program is down;
                                                  // "same": and ends there, costing the same
                                                  // "end": the game started in the hand-over ends there
        QTest::addColumn<bool>("startAtPaidFlag"); // the next game starts right before the paid flag lands
        for (const char* p : {"payment-before-store", "payment-stored", "receipt-in-history", "receipt-job-open",
                              "receipt-printed", "handover-before-paid-flag", "handover-after-paid-flag",
                              "handover-after-booking", "handover-after-last-look"})
            QTest::newRow(p) << QString::fromLatin1(p) << false << QString() << false;
        for (const char* p : {"unpaid-game-booked", "receipt-in-history", "receipt-job-open", "receipt-printed"})
            QTest::newRow(qPrintable(QStringLiteral("next game: %1").arg(QString::fromLatin1(p))))
                << QString::fromLatin1(p) << true << QString() << false;
        QTest::newRow("next game while down: owed-stored") << QStringLiteral("owed-stored") << true << QStringLiteral("start") << false;
        // Two games of one amount are two games: the one paid or owed before the kill, and the
        // one played while the program was down, which is asked for.
        QTest::newRow("same amount while down: payment-stored") << QStringLiteral("payment-stored") << false << QStringLiteral("same") << false;
        QTest::newRow("same amount while down: owed-stored") << QStringLiteral("owed-stored") << true << QStringLiteral("same") << false;
        // The paid flag landed on the next game; the program dies before it is taken back, and
        // that game ends while it is down: it is asked for all the same.
        for (const char* p : {"handover-after-booking", "handover-before-repair"})
            QTest::newRow(qPrintable(QStringLiteral("paid flag on the next game: %1").arg(QString::fromLatin1(p))))
                << QString::fromLatin1(p) << false << QStringLiteral("end") << true;
    }
    void killedAtEachStepAndStartedAgain()
    {
        QFETCH(QString, point);
        QFETCH(bool, nextGameOverIt);
        QFETCH(QString, whileDown);
        QFETCH(bool, startAtPaidFlag);
        SimHall hall({1}, {});
        QTemporaryDir data;
        QTemporaryDir pdfs;
        const QString timer = sim::Simulator::tableTimerSerial(1);
        QVERIFY(prepareFolder(data.path(), true));
        // A game has ended at table 1 and waits for its payment.
        hall.sim.freezeClock(true);
        auto amount = [&] { return amountOn(hall.sim, timer); };
        const int metered = playGame(hall.sim, timer, 47);
        QVERIFY(metered > 0);
        if (startAtPaidFlag) QVERIFY(hall.sim.armGame(timer, true, sim::Simulator::At::Before, frame::cmd_escrever, sim::timer_reg::kPaid));

        const QString mark = data.filePath(QStringLiteral("crashed"));
        QProcess::ExitStatus status{};
        int code = 0;
        const QString owed = data.filePath(QStringLiteral("owed"));
        bool started = false;
        QVERIFY(run(data.path(), hall.link, pdfs.path(), nextGameOverIt ? QStringLiteral("wait") : QStringLiteral("pay"),
                    point, mark, &status, &code, [&] {
                        if (nextGameOverIt && whileDown.isEmpty() && !started && QFile::exists(owed))
                            started = hall.sim.startGame(timer);
                    }));
        QVERIFY2(QFile::exists(mark), qPrintable(QStringLiteral("the crash point was not reached (status %1, code %2)").arg(int(status)).arg(code)));
        QCOMPARE(status, QProcess::CrashExit);
        if (startAtPaidFlag) QVERIFY(!hall.sim.gameArmed(timer));
        // Games charged in all: the first, and one ended while the program was down.
        QList<int> games{metered};
        if (whileDown == QLatin1String("start") || whileDown == QLatin1String("same")) QVERIFY(hall.sim.startGame(timer));
        if (whileDown == QLatin1String("same") || whileDown == QLatin1String("end")) {
            hall.sim.advance(whileDown == QLatin1String("same") ? 47 * 60'000 : 11 * 60'000);
            QVERIFY(hall.sim.stopGame(timer));
            if (whileDown == QLatin1String("same")) QVERIFY(hall.sim.setAmount(timer, quint32(metered)));
            games << amount();
            QVERIFY(games.last() > 0);
        }

        QVERIFY(run(data.path(), hall.link, pdfs.path(), QStringLiteral("settle"), {}, {}, &status, &code));
        QCOMPARE(status, QProcess::NormalExit);
        QCOMPARE(code, 0);

        // Charged exactly once each: received plus pending is what they metered, and the timer knows.
        const int received = scalarIn(data.path(), db::kComunicacao, QStringLiteral("SELECT valor FROM Tbrecebido")).toInt();
        const int pending =
            scalarIn(data.path(), db::kComunicacao, QStringLiteral("SELECT coalesce(sum(valor), 0) FROM PagamentosPendentes")).toInt();
        QCOMPARE(received + pending, std::accumulate(games.begin(), games.end(), 0));
        QCOMPARE(pending, 0);
        // The timer is told only of a paid game; the next game over an unpaid one is its own.
        const auto paid = hall.sim.readMemory(timer, sim::MemorySpace::Registers, sim::timer_reg::kPaid, 1).value();
        QCOMPARE(int(paid[0]), nextGameOverIt && games.size() == 1 ? 0 : 1);

        // One receipt a game: numbered from 1 without a gap, for its amount, printed.
        QStringList expected;
        for (int i = 0; i < games.size(); ++i) expected << QStringLiteral("%1:%2").arg(i + 1).arg(receiptAmountText(games[i]));
        const QString numbers =
            scalarIn(data.path(), db::kTaloes, QStringLiteral("SELECT group_concat(numero || ':' || total) FROM historico")).toString();
        QCOMPARE(numbers, expected.join(QLatin1Char(',')));
        for (int i = 0; i < games.size(); ++i) QVERIFY(QFile::exists(pdfs.filePath(QStringLiteral("talao-%1.pdf").arg(i + 1))));
        QCOMPARE(scalarIn(data.path(), db::kComunicacao, QStringLiteral("SELECT count(*) FROM TaloesPorImprimir")).toInt(), 0);
        // No check of a paid flag is left behind.
        QCOMPARE(scalarIn(data.path(), db::kComunicacao, QStringLiteral("SELECT count(*) FROM PagosPorConferir")).toInt(), 0);

        for (const char* f : {db::kConfig, db::kComunicacao, db::kTarifas, db::kTaloes})
            QCOMPARE(scalarIn(data.path(), f, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // The next game starts over an unpaid one while the money received cannot be stored (a
    // trigger refuses it, as a full disk would). Killed at each step of keeping and storing that
    // amount, or when the game after it ends while it is still unsaved, then started again with
    // the disk back: every game is charged once, with one receipt.
    void killedWhileTheStoreFails_data()
    {
        QTest::addColumn<QString>("point");
        QTest::addColumn<bool>("diskBack");   // the store works again once the amount is kept
        QTest::addColumn<bool>("gameAfter");  // the game after it ends while it is unsaved
        QTest::newRow("unsaved-kept") << QStringLiteral("unsaved-kept") << false << false;
        for (const char* p : {"unsaved-stored", "receipt-job-open", "receipt-printed"})
            QTest::newRow(p) << QString::fromLatin1(p) << true << false;
        // Its first time is the unpaid game's owed row, before the program was killed.
        QTest::newRow("game after it: owed-stored") << QStringLiteral("owed-stored#2") << false << true;
    }
    void killedWhileTheStoreFails()
    {
        QFETCH(QString, point);
        QFETCH(bool, diskBack);
        QFETCH(bool, gameAfter);
        SimHall hall({1}, {});
        QTemporaryDir data;
        QTemporaryDir pdfs;
        const QString timer = sim::Simulator::tableTimerSerial(1);
        QVERIFY(prepareFolder(data.path(), true));
        const QString money = data.filePath(QString::fromLatin1(db::kComunicacao));
        db::Db(money).exec(QStringLiteral("CREATE TRIGGER refuse_received BEFORE UPDATE ON Tbrecebido BEGIN "
                                          "SELECT RAISE(ABORT, 'database or disk is full'); END"));
        hall.sim.freezeClock(true);
        auto amount = [&] { return amountOn(hall.sim, timer); };
        QList<int> games{playGame(hall.sim, timer, 47)};
        QVERIFY(games.last() > 0);

        const QString mark = data.filePath(QStringLiteral("crashed"));
        const QString owed = data.filePath(QStringLiteral("owed"));
        QProcess::ExitStatus status{};
        int code = 0;
        bool started = false;
        bool kept = false;
        QVERIFY(run(data.path(), hall.link, pdfs.path(), QStringLiteral("wait"), point, mark, &status, &code, [&] {
            if (!started && QFile::exists(owed)) started = hall.sim.startGame(timer);
            if (!started || kept || scalarIn(data.path(), db::kComunicacao, QStringLiteral("SELECT count(*) FROM RecebidoPorGuardar")).toInt() == 0)
                return;
            kept = true;
            if (diskBack) db::Db(money).exec(QStringLiteral("DROP TRIGGER refuse_received"));
            if (gameAfter) {
                hall.sim.advance(9 * 60'000);
                QVERIFY(hall.sim.stopGame(timer));
                games << amount();
            }
        }));
        QVERIFY2(QFile::exists(mark), qPrintable(QStringLiteral("the crash point was not reached (status %1, code %2)").arg(int(status)).arg(code)));
        QCOMPARE(status, QProcess::CrashExit);

        db::Db(money).exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse_received"));
        QVERIFY(run(data.path(), hall.link, pdfs.path(), QStringLiteral("settle"), {}, {}, &status, &code));
        QCOMPARE(status, QProcess::NormalExit);
        QCOMPARE(code, 0);

        CHECKED(chargedOnceEach(data.path(), pdfs.path(), games));
    }

    // Money the disk refused for a while (a trigger refuses the writes, as a full disk would): once
    // the disk takes one write again, a kill right after it loses nothing, even with the next
    // game played over the last one asked while the program is down.
    void killedOnceTheDiskTakesWritesAgain_data()
    {
        QTest::addColumn<QString>("point");
        QTest::addColumn<QString>("refused");
        // The first game's asked row, stored at a later look.
        QTest::newRow("asked row refused, stored late") << QStringLiteral("owed-stored") << QStringLiteral("asked");
        // The first game counted while the places of unsaved money refuse it: its asked row keeps it,
        // and the next game's asked row is stored beside it (its first time is the first game's row).
        QTest::newRow("unsaved refused, the next game's row beside") << QStringLiteral("owed-stored#2") << QStringLiteral("unsaved");
        // Every table refuses while the first game is counted and the next one asked: both are
        // kept in the first write that lands.
        QTest::newRow("every table refuses, both kept in one write") << QStringLiteral("unsaved-kept") << QStringLiteral("all");
    }
    void killedOnceTheDiskTakesWritesAgain()
    {
        QFETCH(QString, point);
        QFETCH(QString, refused);
        SimHall hall({1}, {});
        QTemporaryDir data;
        QTemporaryDir pdfs;
        const QString timer = sim::Simulator::tableTimerSerial(1);
        QVERIFY(prepareFolder(data.path(), true));
        const QString money = data.filePath(QString::fromLatin1(db::kComunicacao));
        auto refuse = [&](const char* table, bool on) {
            for (const char* op : {"INSERT", "UPDATE"}) {
                const QString trigger = QStringLiteral("refuse_%1_%2").arg(QLatin1String(table), QLatin1String(op));
                db::Db(money).exec(on ? QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE %2 ON %3 BEGIN "
                                                       "SELECT RAISE(ABORT, 'database or disk is full'); END")
                                            .arg(trigger, QLatin1String(op), QLatin1String(table))
                                      : QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(trigger));
            }
        };
        auto marked = [&](const char* name) { return QFile::exists(data.filePath(QString::fromLatin1(name))); };
        hall.sim.freezeClock(true);
        auto amount = [&] { return amountOn(hall.sim, timer); };
        QList<int> games{playGame(hall.sim, timer, 47)};
        QVERIFY(games.last() > 0);
        if (refused == QLatin1String("asked")) refuse("MesasEmDivida", true);
        if (refused == QLatin1String("unsaved")) {
            refuse("Tbrecebido", true);
            refuse("RecebidoPorGuardar", true);
        }

        const QString mark = data.filePath(QStringLiteral("crashed"));
        QProcess::ExitStatus status{};
        int code = 0;
        bool back = false;
        bool started = false;
        bool stopped = false;
        QVERIFY(run(data.path(), hall.link, pdfs.path(), QStringLiteral("wait"), point, mark, &status, &code, [&] {
            if (!marked("owed")) return;
            if (refused == QLatin1String("asked")) {
                if (!back) refuse("MesasEmDivida", false);
                back = true;
                return;
            }
            if (!started) {
                if (refused == QLatin1String("all"))
                    for (const char* t : {"Tbrecebido", "RecebidoPorGuardar", "MesasEmDivida"}) refuse(t, true);
                started = hall.sim.startGame(timer);
            }
            if (started && !stopped && marked("counted")) {
                hall.sim.advance(9 * 60'000);
                stopped = hall.sim.stopGame(timer);
                games << amount();
            }
            if (refused == QLatin1String("all") && stopped && !back && marked("owed-2")) {
                back = true;
                refuse("RecebidoPorGuardar", false);
                refuse("MesasEmDivida", false);
            }
        }));
        QVERIFY2(QFile::exists(mark), qPrintable(QStringLiteral("the crash point was not reached (status %1, code %2)").arg(int(status)).arg(code)));
        QCOMPARE(status, QProcess::CrashExit);

        for (const char* t : {"Tbrecebido", "RecebidoPorGuardar", "MesasEmDivida"}) refuse(t, false);
        // The next game, over the last one asked for, while the program is down.
        games << playGame(hall.sim, timer, 13);
        QVERIFY(games.last() > 0);
        QVERIFY(run(data.path(), hall.link, pdfs.path(), QStringLiteral("settle"), {}, {}, &status, &code));
        QCOMPARE(status, QProcess::NormalExit);
        QCOMPARE(code, 0);
        CHECKED(chargedOnceEach(data.path(), pdfs.path(), games));
    }

    // Killed in the middle of a cash-up's clears, then play on that timer while the program is
    // down, more than the cleared band held: the restart books the cleared band all the same,
    // and the next cash-up the play, each once.
    void killedInTheMiddleOfTheClearsThenPlay()
    {
        SimHall hall({1}, {});
        QTemporaryDir data;
        QTemporaryDir pdfs;
        const QString timer = sim::Simulator::tableTimerSerial(1);
        QVERIFY(prepareFolder(data.path(), false));
        auto set = [&](int reg, quint32 v, int bytes) {
            std::vector<std::uint8_t> b;
            for (int i = 0; i < bytes; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
            QVERIFY(hall.sim.writeMemory(timer, sim::MemorySpace::Registers, reg, b));
        };
        auto get = [&](int reg) {
            const auto b = hall.sim.readMemory(timer, sim::MemorySpace::Registers, reg, 3).value();
            return quint32(b[0] | b[1] << 8 | b[2] << 16);
        };
        set(sim::timer_reg::kTotal, 5000, 3);
        set(sim::timer_reg::kBandTotal, 100, 3);
        set(sim::timer_reg::kBandTotal + 3, 200, 3);
        set(sim::timer_reg::kGames, 2, 2);

        const QString mark = data.filePath(QStringLiteral("crashed"));
        QProcess::ExitStatus status{};
        int code = 0;
        QVERIFY(run(data.path(), hall.link, pdfs.path(), QStringLiteral("cashup"), QStringLiteral("cashup-after-first-clear"),
                    mark, &status, &code));
        QVERIFY2(QFile::exists(mark), qPrintable(QStringLiteral("the crash point was not reached (status %1, code %2)").arg(int(status)).arg(code)));
        QCOMPARE(get(sim::timer_reg::kBandTotal), 0u);
        QCOMPARE(get(sim::timer_reg::kBandTotal + 3), 200u);
        // Played while down, into the band that was cleared.
        set(sim::timer_reg::kBandTotal, 250, 3);
        set(sim::timer_reg::kTotal, 5250, 3);

        QVERIFY(run(data.path(), hall.link, pdfs.path(), QStringLiteral("settle"), {}, {}, &status, &code));
        QCOMPARE(code, 0);
        const auto booked = [&] {
            return scalarIn(data.path(), db::kComunicacao,
                            QStringLiteral("SELECT sum(total_00)||'/'||sum(total_08) FROM TBValoresDiarios")).toString();
        };
        QCOMPARE(booked(), QStringLiteral("100/0"));
        QCOMPARE(scalarIn(data.path(), db::kComunicacao, QStringLiteral("SELECT count(*) FROM TbFechoJornal WHERE aberto<>0")).toInt(), 0);

        QVERIFY(run(data.path(), hall.link, pdfs.path(), QStringLiteral("cashup"), {}, {}, &status, &code));
        QCOMPARE(code, 0);
        QCOMPARE(booked(), QStringLiteral("350/200"));
        for (const char* f : {db::kConfig, db::kComunicacao, db::kTarifas, db::kTaloes})
            QCOMPARE(scalarIn(data.path(), f, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

private:
    static QString receiptAmountText(int cents)
    {
        return QStringLiteral("%1,%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
    }
};

QTEST_MAIN(TestCrash)
#include "test_crash.moc"
