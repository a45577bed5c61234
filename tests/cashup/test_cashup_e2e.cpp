// The whole daily cash-up on the real program against the simulated hall: refusal, reads,
// clearing writes, booking, workbook and tickets, and the faults that must not lose money.
#include "cashup_hall.h"
#include "cashup/form_fecho.h"
#include "cashup/workbook.h"

#include <QDir>

using namespace zozi;
using namespace zozi::testing;

namespace {

const TimerCounters kTable1{500000, {1234, 0, 250, 5, 16777215}, 7};
const TimerCounters kTable2{90000, {100, 200, 300, 400, 500}, 3};
const TimerCounters kTable3{11111, {9, 9, 9, 9, 9}, 9};
const MachineCounters kMachine1{6000, {7, 20, 0, 4, 1}, 32};
const MachineCounters kMachine2{300, {5, 5, 5, 5, 5}, 25};

} // namespace

class TestCashUpE2e : public QObject {
    Q_OBJECT

    void loadCounters(CashUpHall& h)
    {
        CHECKED(h.setTimer(1, kTable1));
        CHECKED(h.setTimer(2, kTable2));
        CHECKED(h.setTimer(3, kTable3));
        CHECKED(h.setMachine(1, kMachine1));
        CHECKED(h.setMachine(2, kMachine2));
    }

    // A game of `minutes` on table n, stopped and paid at its tile; returns its amount once the
    // money received holds it.
    qint64 playAndPay(CashUpHall& h, int n, int minutes)
    {
        const QString timer = CashUpHall::timer(n);
        const auto received = [&] { return h.scalar(QStringLiteral("SELECT valor FROM Tbrecebido")).toLongLong(); };
        const qint64 before = received();
        if (!h.sim().startGame(timer)) return -1;
        if (!QTest::qWaitFor([&] { return h.state().mesas[n - 1].estado_jogo == 1; }, 10000)) return -1;
        h.sim().advance(qint64(minutes) * 60'000);
        if (!h.sim().stopGame(timer)) return -1;
        const auto amount = qint64(h.memory(timer, sim::timer_reg::kAmount, 3));
        auto* pay = h.main().Mesa(n - 1)->findChild<QPushButton*>(QStringLiteral("Command_pagar"));
        if (!QTest::qWaitFor([&] { return !pay->isHidden() && pay->isEnabled(); }, 10000)) return -1;
        QTest::mouseClick(pay, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return received() == before + amount && h.state().pagamento_enviado[n - 1]; }, 10000)) return -1;
        return amount;
    }

private slots:
    void wholeCashUpBooksClearsPrintsAndAppends()
    {
        CashUpHall h;
        QVERIFY(h.start());
        CHECKED(loadCounters(h));
        db::Db(QString::fromLatin1(db::kComunicacao)).exec(QStringLiteral("UPDATE Tbrecebido SET valor=4550"));
        h.state().total_recebido = 4550;
        h.sim().clearLog();
        QVERIFY(h.cashUp());
        QCOMPARE(h.main().Label6->text(), QStringLiteral("15,00 €")); // the last table's day sum
        QVERIFY(h.main().Command1->isEnabled() && h.main().Command_consulta->isEnabled());

        // The line: every read before the first write, the exact clearing writes, none to the
        // accumulated totals, nothing to the inactive devices.
        const QStringList traffic = h.run.traffic();
        const qsizetype firstWrite = traffic.indexOf(QRegularExpression(QStringLiteral("[AB]:2/\\d+")));
        QVERIFY(firstWrite > 0);
        QCOMPARE(traffic.lastIndexOf(QRegularExpression(QStringLiteral("[AB]:1/(32|55|58|61|64|67|72|88|9\\d)"))) < firstWrite, true);
        const QStringList table = {"A:2/186", "A:2/55", "A:2/58", "A:2/61", "A:2/64", "A:2/67", "A:2/72", "A:2/40", "A:2/37", "A:2/186"};
        const QStringList mach = {"B:2/190", "B:2/90", "B:2/92", "B:2/94", "B:2/96", "B:2/98", "B:2/61", "B:2/190"};
        QCOMPARE(h.writes(), table + table + mach);
        for (int n : {1, 2}) {
            QCOMPARE(h.memory(CashUpHall::timer(n), 55, 15), 0ull);
            QCOMPARE(h.memory(CashUpHall::timer(n), 72, 2), 0ull);
            QCOMPARE(h.memory(CashUpHall::timer(n), 40, 3), 0ull);
            QCOMPARE(h.memory(CashUpHall::timer(n), 186, 1), 0ull);
        }
        QCOMPARE(h.memory(CashUpHall::timer(1), 32, 3), quint64(kTable1.acu));
        QCOMPARE(h.memory(CashUpHall::timer(3), 55, 3), quint64(9));
        QCOMPARE(h.memory(CashUpHall::machine(1), 90, 10), 0ull);
        QCOMPARE(h.memory(CashUpHall::machine(1), 61, 2), 0ull);
        QCOMPARE(h.memory(CashUpHall::machine(1), 88, 2), quint64(kMachine1.acu));
        QCOMPARE(h.memory(CashUpHall::machine(2), 90, 2), quint64(5));

        // The rows: one stamp for all of them.
        const QString stamp = h.scalar(QStringLiteral("SELECT Data FROM TBDatas")).toString();
        QVERIFY(stamp.endsWith(QLatin1String(" @ 23:30:05")));
        QCOMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM TBDatas WHERE CONTADOR=1 AND MAQUINA=1 AND recebido=4550")).toInt(), 1);
        QCOMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM TBValoresDiarios WHERE Data=?"), {stamp}).toInt(), 2);
        QCOMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM TBValoresDiariosMaq WHERE Data=?"), {stamp}).toInt(), 1);
        QCOMPARE(h.scalar(QStringLiteral("SELECT total_00||'/'||total_20||'/'||N_jogos||'/'||valor||'/'||total_acu||'/'||sn "
                                         "FROM TBValoresDiarios WHERE Mesa='1'")).toString(),
                 QStringLiteral("1234/16777215/7/7/500000/A100001"));
        QCOMPARE(h.scalar(QStringLiteral("SELECT total_00||'/'||total_08||'/'||Ultima_act FROM TbContadores WHERE NMESA='2'")).toString(),
                 QStringLiteral("100/200/") + stamp);
        QCOMPARE(h.scalar(QStringLiteral("SELECT Ultima_act FROM TbContadores WHERE NMESA='3'")).toString(), QString());
        QCOMPARE(h.scalar(QStringLiteral("SELECT total_00||'/'||total_08||'/'||descricao||'/'||Maq FROM TBValoresDiariosMaq")).toString(),
                 QStringLiteral("7/20/Máquina 1/1"));
        QCOMPARE(h.scalar(QStringLiteral("SELECT total_acu||'/'||total_08 FROM TbMaquinas WHERE NMaq='1'")).toString(), QStringLiteral("6000/20"));
        QCOMPARE(h.scalar(QStringLiteral("SELECT valor FROM Tbrecebido")).toInt(), 0);
        QCOMPARE(h.state().total_recebido, 0);
        QCOMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM TbFechoJornal WHERE aberto<>0")).toInt(), 0);

        // The workbook, cell by cell, once written behind the cash-up.
        QVERIFY(h.workbookWritten());
        const QString book = QDir(h.run.data.path()).filePath(QString::fromLatin1(cashup::kWorkbook));
        const QList<QStringList> tables = sheetRows(book, QStringLiteral("Contadores"));
        QCOMPARE(tables.size(), 3);
        // Amounts are numbers in euros with two decimals and the stamp is also a date-time, so
        // that the sheet can be summed and sorted.
        QCOMPARE(tables[0].join(QLatin1Char(',')),
                 QStringLiteral("sn,Data,Mesa,total_acu,total_00,total_08,total_12,total_15,total_20,N_jogos,Data_hora"));
        QCOMPARE(tables[1], (QStringList{"A100001", stamp, "1", "n:5000/0.00", "n:12.34/0.00", "n:0/0.00", "n:2.5/0.00",
                                         "n:0.05/0.00", "n:167772.15/0.00", "n:7/General", "d:2026-12-17T23:30:05"}));
        const QList<QStringList> machines = sheetRows(book, QStringLiteral("Máquinas"));
        QCOMPARE(machines.size(), 2);
        QCOMPARE(machines[0].join(QLatin1Char(',')),
                 QStringLiteral("sn,Data,Maq,descricao,total_acu,total_00,total_08,total_12,total_15,total_20,Data_hora"));
        QCOMPARE(machines[1], (QStringList{"B400001", stamp, "1", "Máquina 1", "n:3000/0.00", "n:3.5/0.00", "n:10/0.00",
                                           "n:0/0.00", "n:2/0.00", "n:0.5/0.00", "d:2026-12-17T23:30:05"}));

        // One ticket per booked table, with the day sum.
        const QStringList t1 = pdfLines(QDir(h.pdfs.path()).filePath(QStringLiteral("fecho-mesa-1.pdf")));
        QCOMPARE(t1.value(0), QStringLiteral("Bilhar............................. 167787,04 €"));
        QVERIFY(t1.value(1).endsWith(QLatin1String("23:30:05")));
        QCOMPARE(t1.value(2), QString(50, QLatin1Char('-')));
        QCOMPARE(pdfLines(QDir(h.pdfs.path()).filePath(QStringLiteral("fecho-mesa-2.pdf"))).value(0),
                 QStringLiteral("Bilhar............................. 15,00 €"));
        QVERIFY(!QFile::exists(QDir(h.pdfs.path()).filePath(QStringLiteral("fecho-mesa-3.pdf"))));

        // The hall runs again and a second cash-up adds to the first.
        QVERIFY(h.main().poller().running());
        QVERIFY(!h.run.program->screens().isLoaded(QStringLiteral("Form_fecho")));
        CHECKED(h.setTimer(2, {90500, {1, 2, 3, 4, 5}, 1}));
        QVERIFY(h.cashUp());
        QCOMPARE(h.scalar(QStringLiteral("SELECT total_00||'/'||total_20||'/'||N_jogos||'/'||total_acu FROM TbContadores WHERE NMESA='2'")).toString(),
                 QStringLiteral("101/505/4/90500"));
        QCOMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM TBDatas ORDER BY id")).toInt(), 2);
        QVERIFY(h.workbookWritten());
        QCOMPARE(sheetRows(book, QStringLiteral("Contadores")).size(), 5);
    }

    void crashAfterSomeClearsIsRecoveredAtStartOnce_data()
    {
        QTest::addColumn<quint32>("playedWhileDown"); // cents played in band 00 of table 2 before the restart
        QTest::newRow("nothing played") << 0u;
        // More than the band held when it was cleared: only the accumulated register tells.
        QTest::newRow("played while down") << 250u;
    }
    void crashAfterSomeClearsIsRecoveredAtStartOnce()
    {
        QFETCH(quint32, playedWhileDown);
        CashUpHall h;
        QVERIFY(h.start());
        CHECKED(loadCounters(h));
        db::Db(QString::fromLatin1(db::kComunicacao)).exec(QStringLiteral("UPDATE Tbrecebido SET valor=900"));
        h.run.program.reset();

        // What a cash-up killed in the middle of table 2's clearing writes leaves behind: the
        // journal of everything read, table 1 acknowledged, table 2 under way with its first two
        // bands already cleared in the timer, the machine not yet started.
        auto reading = [](cashup::Kind k, int indice, const QString& serial, const auto& c, qint64 games) {
            cashup::DeviceReading r;
            r.kind = k;
            r.indice = indice;
            r.endereco = addressOf(serial);
            r.numero = QString::number(indice + 1);
            r.total_acu = c.acu;
            for (int b = 0; b < 5; ++b) r.bandas[std::size_t(b)] = c.bands[std::size_t(b)];
            r.N_jogos = games;
            return r;
        };
        std::vector<cashup::DeviceReading> read{reading(cashup::Kind::Table, 0, CashUpHall::timer(1), kTable1, kTable1.games),
                                                reading(cashup::Kind::Table, 1, CashUpHall::timer(2), kTable2, kTable2.games),
                                                reading(cashup::Kind::Machine, 0, CashUpHall::machine(1), kMachine1, 0)};
        read[2].descricao = QStringLiteral("Máquina 1");
        cashup::findInstallationRows(read);
        cashup::Journal j = cashup::openJournal(QStringLiteral("17/12/2026 @ 23:00:00"), true, true, read);
        cashup::markCleared(j.devices[0], cashup::allBits(6), 0);
        cashup::markClearing(j.devices[1], cashup::allBits(6));
        CHECKED(h.setTimer(1, {kTable1.acu, {0, 0, 0, 0, 0}, 0}));
        CHECKED(h.setMemory(CashUpHall::timer(2), 55, 0, 6));
        CHECKED(h.setMemory(CashUpHall::timer(2), 55, playedWhileDown, 3));
        CHECKED(h.setMemory(CashUpHall::timer(2), 32, kTable2.acu + playedWhileDown, 3));

        h.sim().clearLog();
        QVERIFY(h.restart());
        // Nothing more was cleared by the recovery.
        QVERIFY(h.writes().isEmpty());
        QVERIFY(h.run.main().shownMessages.join(QLatin1Char('\n')).contains(QStringLiteral("recuperado")));
        QCOMPARE(h.scalar(QStringLiteral("SELECT total_00||'/'||total_20||'/'||N_jogos FROM TbContadores WHERE NMESA='1'")).toString(),
                 QStringLiteral("1234/16777215/7"));
        QCOMPARE(h.scalar(QStringLiteral("SELECT total_00||'/'||total_08||'/'||total_12||'/'||N_jogos FROM TbContadores WHERE NMESA='2'")).toString(),
                 QStringLiteral("100/200/0/0"));
        QCOMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM TBDatas WHERE Data='17/12/2026 @ 23:00:00' AND recebido=900")).toInt(), 1);
        QCOMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM TBValoresDiariosMaq")).toInt(), 0);
        QCOMPARE(h.scalar(QStringLiteral("SELECT valor FROM Tbrecebido")).toInt(), 0);
        QCOMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM TbFechoJornal WHERE aberto<>0")).toInt(), 0);

        // The next cash-up books what stayed in the devices: every value once over the two.
        QVERIFY(h.cashUp());
        QCOMPARE(h.scalar(QStringLiteral("SELECT total_00||'/'||total_08||'/'||total_12||'/'||total_15||'/'||total_20||'/'||N_jogos "
                                         "FROM TbContadores WHERE NMESA='2'")).toString(),
                 QStringLiteral("%1/200/300/400/500/3").arg(100 + playedWhileDown));
        QCOMPARE(h.scalar(QStringLiteral("SELECT total_00||'/'||total_20||'/'||N_jogos FROM TbContadores WHERE NMESA='1'")).toString(),
                 QStringLiteral("1234/16777215/7"));
        QCOMPARE(h.scalar(QStringLiteral("SELECT total_00||'/'||total_08 FROM TbMaquinas WHERE NMaq='1'")).toString(), QStringLiteral("7/20"));
        QCOMPARE(h.scalar(QStringLiteral("SELECT sum(total_12) FROM TBValoresDiarios WHERE Mesa='2'")).toInt(), 300);
    }

    // A cash-up whose booking the database refused is booked later, at the next start or at the
    // next cash-up, after more games were paid: each cash-up takes the money received in its own
    // time, against the counters it cleared, and the later payments go into the later one.
    void lateBookingTakesOnlyItsOwnMoney_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::newRow("late booking at the next start") << true;
        QTest::newRow("late booking at the next cash-up") << false;
    }
    void lateBookingTakesOnlyItsOwnMoney()
    {
        QFETCH(bool, atStart);
        CashUpHall h;
        QVERIFY(h.start(false));
        CHECKED(h.setTimer(1, {0, {0, 0, 0, 0, 0}, 0}));
        CHECKED(h.setTimer(2, {0, {0, 0, 0, 0, 0}, 0}));
        CHECKED(h.setMachine(1, {0, {0, 0, 0, 0, 0}, 0}));
        const qint64 first = playAndPay(h, 1, 45);
        QVERIFY(first > 0);

        db::Db(QString::fromLatin1(db::kComunicacao))
            .exec(QStringLiteral("CREATE TRIGGER refuse_datas BEFORE INSERT ON TBDatas BEGIN "
                                 "SELECT RAISE(ABORT, 'attempt to write a readonly database'); END"));
        QVERIFY(h.cashUp(cashup::Ending::DatabaseFailed));
        QCOMPARE(h.memory(CashUpHall::timer(1), 55, 15), 0ull);
        QCOMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM TbFechoJornal WHERE aberto<>0")).toInt(), 1);
        db::Db(QString::fromLatin1(db::kComunicacao)).exec(QStringLiteral("DROP TRIGGER refuse_datas"));

        // Paid after the cash-up, before its late booking.
        const qint64 second = playAndPay(h, 2, 20);
        QVERIFY(second > 0);
        const QDateTime later = kCashUpClock.addSecs(3600);
        if (atStart) {
            QVERIFY(h.restart());
            QTRY_COMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM TbFechoJornal WHERE aberto<>0")).toInt(), 0);
            QCOMPARE(h.scalar(QStringLiteral("SELECT valor FROM Tbrecebido")).toLongLong(), second);
            QCOMPARE(qint64(h.state().total_recebido), second);
        }
        h.main().cashUpClock = [later] { return later; };
        QVERIFY(h.cashUp());

        // Each cash-up's row: the money received, then the takings its counters booked.
        const QString rows = QStringLiteral(
            "SELECT group_concat(recebido || '/' || (SELECT sum(total_00+total_08+total_12+total_15+total_20) "
            "FROM TBValoresDiarios v WHERE v.Data=d.Data), ' ') FROM (SELECT * FROM TBDatas ORDER BY id) d");
        QCOMPARE(h.scalar(rows).toString(), QStringLiteral("%1/%1 %2/%2").arg(first).arg(second));
        QCOMPARE(h.scalar(QStringLiteral("SELECT valor FROM Tbrecebido")).toInt(), 0);
        QCOMPARE(h.state().total_recebido, 0);
    }

    // Killed after every band of table 2 was cleared, its clears unconfirmed; at the restart a
    // game ends on that timer between the recovery's read of the accumulated register and its
    // reads of the bands. The game's band then holds more than the journaled value and more than
    // "played since" as the first read says: judged on those reads it looks left in the device
    // and its journaled value is never booked. Judged on a quiet pair of reads, every band is
    // booked once, and the game goes into the next cash-up.
    void gameEndingBetweenTheRecoveryReadsIsNotJudgedOnThem()
    {
        CashUpHall h;
        QVERIFY(h.start());
        CHECKED(loadCounters(h));
        h.run.program.reset();

        const TimerCounters journaled{kTable2.acu, {10, 10, 10, 10, 10}, 3};
        cashup::DeviceReading r;
        r.kind = cashup::Kind::Table;
        r.indice = 1;
        r.endereco = addressOf(CashUpHall::timer(2));
        r.numero = QStringLiteral("2");
        r.total_acu = journaled.acu;
        for (int b = 0; b < 5; ++b) r.bandas[std::size_t(b)] = journaled.bands[std::size_t(b)];
        r.N_jogos = journaled.games;
        std::vector<cashup::DeviceReading> read{r};
        cashup::findInstallationRows(read);
        cashup::Journal j = cashup::openJournal(QStringLiteral("17/12/2026 @ 23:00:00"), true, false, read);
        cashup::markClearing(j.devices[0], cashup::allBits(6));
        CHECKED(h.setTimer(2, {journaled.acu, {0, 0, 0, 0, 0}, 0}));
        // A game of more than any band held, ending right after the recovery's first read of 32.
        QVERIFY(h.sim().startGame(CashUpHall::timer(2)));
        h.sim().advance(15 * 60'000);
        const auto amount = h.memory(CashUpHall::timer(2), 37, 3);
        QVERIFY(amount > 10);
        QVERIFY(h.sim().armGame(CashUpHall::timer(2), false, sim::Simulator::At::After, frame::cmd_ler, 32));

        QVERIFY(h.restart());
        QVERIFY(!h.sim().gameArmed(CashUpHall::timer(2)));
        QTRY_COMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM TbFechoJornal WHERE aberto<>0")).toInt(), 0);
        const QString bands = QStringLiteral("SELECT total_00||'/'||total_08||'/'||total_12||'/'||total_15||'/'||total_20 "
                                             "FROM TbContadores WHERE NMESA='2'");
        QCOMPARE(h.scalar(bands).toString(), QStringLiteral("10/10/10/10/10"));
        // The operator is told the counters were cleared and booked, not that they stayed.
        const QString told = h.run.main().shownMessages.join(QLatin1Char('\n'));
        QVERIFY2(!told.contains(QStringLiteral("não apagados")) && !told.contains(QStringLiteral("não foi confirmado")), qPrintable(told));

        // The game is paid, and booked by the next cash-up, once.
        auto* pay = h.main().Mesa(1)->findChild<QPushButton*>(QStringLiteral("Command_pagar"));
        QTRY_VERIFY(!pay->isHidden() && pay->isEnabled());
        QTest::mouseClick(pay, Qt::LeftButton);
        QTRY_VERIFY(h.state().pagamento_enviado[1]);
        QVERIFY(h.cashUp());
        QCOMPARE(h.scalar(QStringLiteral("SELECT total_00+total_08+total_12+total_15+total_20 FROM TbContadores WHERE NMESA='2'")).toLongLong(),
                 qint64(50 + amount));
    }

    void refusedWhileATableIsInPlay_data()
    {
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QString>("message");
        // The refusal as it always read, then the tables it found, in the tiles' word.
        QTest::newRow("portuguese") << 0 << "Existem contadores em jogo ou por pagar! Não pode fazer o fecho!\nMesa 2";
        QTest::newRow("english") << 1 << "There are pool timers counting or in payment! You cannot cash-up!\nBilliard 2";
        QTest::newRow("spanish") << 2 << "Este contador está  funcionando ó en proceso de pago, no puede cobrarlo!\nBillar 2";
        QTest::newRow("no such language: no message") << 7 << QString();
    }
    void refusedWhileATableIsInPlay()
    {
        QFETCH(int, idioma);
        QFETCH(QString, message);
        CashUpHall h;
        QVERIFY(h.start());
        h.run.program->context().idioma = idioma;
        h.main().applyLighting(true);
        QVERIFY(h.state().mesas[0].activo_luz);
        QVERIFY(h.sim().startGame(CashUpHall::timer(2)));
        QTRY_COMPARE(int(h.state().mesas[1].estado_jogo), 1);
        h.main().shownMessages.clear();
        h.sim().clearLog();
        h.main().Command1->click();
        h.run.program->screens().find(QStringLiteral("Form_fecho"))->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
        QVERIFY(!h.main().Command_mesa(0)->isEnabled());
        QVERIFY(h.cashUp(cashup::Ending::Refused));
        QVERIFY(h.writes().isEmpty());
        if (message.isEmpty()) QVERIFY(h.main().shownMessages.isEmpty());
        else QCOMPARE(h.main().shownMessages.value(0), message);
        QCOMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM TBDatas")).toInt(), 0);
        QVERIFY(h.main().poller().running());
        QVERIFY(h.main().Command1->isEnabled() && h.main().Command_menu->isEnabled());
        QVERIFY(h.main().Command_mesa(0)->isEnabled()); // lighting is on and table 1 has its lights
        QVERIFY(h.main().lightingEnabled());
        QTRY_VERIFY(!h.run.program->screens().isLoaded(QStringLiteral("Form_fecho")));
    }

    void silentMachineClearsAndBooksNothing()
    {
        CashUpHall h;
        QVERIFY(h.start());
        CHECKED(loadCounters(h));
        h.shortTimeoutFor(CashUpHall::machine(1), 60);
        h.sim().setFault(CashUpHall::machine(1), {sim::FaultKind::Silent, -1});
        // Table 1 answers late, as on a loaded machine: it is still read, never taken for silent.
        h.sim().setFault(CashUpHall::timer(1), {sim::FaultKind::Delay, -1, 120});
        h.sim().clearLog();
        h.main().shownMessages.clear();
        QVERIFY(h.cashUp(cashup::Ending::ReadsFailed));
        h.sim().clearFaults();
        QVERIFY(h.writes().isEmpty());
        const QString shown = h.main().shownMessages.join(QLatin1Char('\n'));
        QVERIFY(shown.contains(QStringLiteral("Máquina 1 (B400001)")));
        QVERIFY2(!shown.contains(QStringLiteral("Mesa 1 (")), qPrintable(shown));
        QCOMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM TBDatas")).toInt(), 0);
        QCOMPARE(h.memory(CashUpHall::timer(1), 55, 3), quint64(1234));
        // Four attempts of the first machine read, then the end: the hall runs again.
        // The simulator may not have read the last request off the line yet.
        QTRY_COMPARE(h.run.traffic().count(QStringLiteral("B:1/88")), 4);
        QVERIFY(QDir(h.pdfs.path()).isEmpty()); // no ticket from an attempt given up
        QVERIFY(h.main().poller().running());
        QVERIFY(!h.state().maquinas[0].numero.isEmpty() && h.state().maquinas[0].activa);
    }

    void timerLostWhileClearingKeepsItsCountersForTheNextCashUp()
    {
        CashUpHall h;
        QVERIFY(h.start());
        CHECKED(loadCounters(h));
        // Short for table 2 alone: on a busy machine the others may answer late.
        h.shortTimeoutFor(CashUpHall::timer(2), 60);
        // Table 2 stops answering as soon as its band 12-15 is to be cleared.
        const QString t2 = addressOf(CashUpHall::timer(2));
        bool armed = false;
        QObject::connect(&h.run.program->link(), &Link::frameSent, &h.main(), [&](const QByteArray& f) {
            if (!armed && f.contains(t2.toLatin1()) && h.writes().endsWith(QStringLiteral("A:2/58"))) {
                armed = true;
                h.sim().setFault(CashUpHall::timer(2), {sim::FaultKind::Silent, -1});
            }
        });
        h.sim().clearLog();
        QVERIFY(h.cashUp());
        QVERIFY(armed);
        QCOMPARE(h.scalar(QStringLiteral("SELECT total_00||'/'||total_08||'/'||total_12||'/'||N_jogos FROM TBValoresDiarios WHERE Mesa='2'")).toString(),
                 QStringLiteral("100/200/0/0"));
        QCOMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM TBValoresDiariosMaq")).toInt(), 1);
        QVERIFY(h.main().shownMessages.join(QLatin1Char('\n')).contains(QStringLiteral("Mesa 2 (A100002)")));
        QVERIFY(h.main().poller().running());

        // Back on the line: the next cash-up books what stayed in the timer, each value once.
        h.sim().clearFaults();
        h.fullTimeout();
        QTRY_VERIFY(h.state().mesas[1].activo);
        QVERIFY(h.cashUp());
        QCOMPARE(h.scalar(QStringLiteral("SELECT total_00||'/'||total_08||'/'||total_12||'/'||total_15||'/'||total_20||'/'||N_jogos "
                                         "FROM TbContadores WHERE NMESA='2'")).toString(),
                 QStringLiteral("100/200/300/400/500/3"));
        QCOMPARE(h.scalar(QStringLiteral("SELECT total_00 FROM TbContadores WHERE NMESA='1'")).toInt(), 1234);
    }

    // The replies to table 2's clearing writes come back damaged from its band 12-15 on. The
    // clear still lands; the cash-up reads it back before the polling resumes when the timer
    // answers again at once, and when it answers only later, after more play than the band held,
    // the next cash-up tells the landed clear by the growth of the accumulated takings.
    void corruptedClearingReply_data()
    {
        QTest::addColumn<bool>("answersAtOnce");
        QTest::newRow("answers again at once") << true;
        QTest::newRow("answers again after play") << false;
    }
    void corruptedClearingReply()
    {
        QFETCH(bool, answersAtOnce);
        CashUpHall h;
        QVERIFY(h.start());
        CHECKED(loadCounters(h));
        const QString t2 = addressOf(CashUpHall::timer(2));
        const QByteArray m1 = addressOf(CashUpHall::machine(1)).toLatin1();
        bool armed = false;
        bool disarmed = false;
        QObject::connect(&h.run.program->link(), &Link::frameSent, &h.main(), [&](const QByteArray& f) {
            if (!armed && f.contains(t2.toLatin1()) && h.writes().endsWith(QStringLiteral("A:2/58"))) {
                armed = true;
                h.sim().setFault(CashUpHall::timer(2), {sim::FaultKind::CorruptChecksum, -1});
            } else if (armed && answersAtOnce && !disarmed && f.mid(1).startsWith(m1)) {
                disarmed = true; // table 2's clearing is over
                h.sim().clearFaults();
            }
        });
        h.sim().clearLog();
        QVERIFY(h.cashUp());
        QVERIFY(armed);
        QCOMPARE(h.memory(CashUpHall::timer(2), 61, 3), quint64(0)); // the clear landed
        const QString booked = QStringLiteral("SELECT total_00||'/'||total_08||'/'||total_12 FROM TBValoresDiarios WHERE Mesa='2'");
        if (answersAtOnce) {
            QCOMPARE(h.scalar(booked).toString(), QStringLiteral("100/200/300"));
            QCOMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM TbFechoJornal WHERE aberto<>0")).toInt(), 0);
            return;
        }
        QCOMPARE(h.scalar(booked).toString(), QStringLiteral("100/200/0"));
        QVERIFY(h.main().shownMessages.join(QLatin1Char('\n')).contains(QStringLiteral("Mesa 2 (A100002)")));

        h.sim().clearFaults();
        QTRY_VERIFY(h.state().mesas[1].activo);
        // Play after the clear: more in band 12-15 than it held when it was read.
        CHECKED(h.setMemory(CashUpHall::timer(2), 61, 350, 3));
        CHECKED(h.setMemory(CashUpHall::timer(2), 32, kTable2.acu + 350, 3));
        QVERIFY(h.cashUp());
        QCOMPARE(h.scalar(QStringLiteral("SELECT total_00||'/'||total_08||'/'||total_12||'/'||total_15||'/'||total_20 "
                                         "FROM TbContadores WHERE NMESA='2'")).toString(),
                 QStringLiteral("100/200/650/400/500"));
        QCOMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM TbFechoJornal WHERE aberto<>0")).toInt(), 0);
    }

    void gameStartedDuringTheCashUpClearsNothing()
    {
        CashUpHall h;
        QVERIFY(h.start());
        CHECKED(loadCounters(h));
        bool started = false;
        QObject::connect(&h.run.program->link(), &Link::frameSent, &h.main(), [&](const QByteArray&) {
            if (!started && h.run.traffic().contains(QStringLiteral("B:1/98"))) {
                started = true;
                h.sim().startGame(CashUpHall::timer(1));
            }
        });
        h.sim().clearLog();
        QVERIFY(h.cashUp(cashup::Ending::GameStarted));
        QVERIFY(started);
        QVERIFY(h.writes().isEmpty());
        QCOMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM TBDatas")).toInt(), 0);
        QCOMPARE(h.memory(CashUpHall::timer(2), 55, 3), quint64(100));
        QVERIFY(h.main().poller().running());
    }

    // A data folder from before the cash-up tables: the start makes them and says so once, in
    // words, as a notice kept above the start's questions (here a receipt never printed); the
    // cash-up books the day into them.
    void folderFromBeforeTheCashUpTablesCashesUp_data()
    {
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("words");   // what came, and that nothing was lost
        QTest::addColumn<QString>("question");    // the receipts question's text
        QTest::newRow("Portuguese") << QStringLiteral("PT") << QStringLiteral("Dados actualizados")
                                    << QStringList{QStringLiteral("o registo do fecho de caixa"),
                                                   QStringLiteral("Nada do que já tinham se perdeu")}
                                    << QStringLiteral("não chegaram a ser impressos: 7");
        QTest::newRow("English") << QStringLiteral("EN") << QStringLiteral("Data upgraded")
                                 << QStringList{QStringLiteral("the cash-up records"),
                                                QStringLiteral("Nothing it already held was lost")}
                                 << QStringLiteral("never printed: 7");
    }
    void folderFromBeforeTheCashUpTablesCashesUp()
    {
        QFETCH(QString, idioma);
        QFETCH(QString, title);
        QFETCH(QStringList, words);
        QFETCH(QString, question);
        CashUpHall h;
        QVERIFY(h.start(true, idioma, [] {
            db::Db d(QString::fromLatin1(db::kComunicacao));
            for (const char* t : {"TBValoresDiarios", "TBValoresDiariosMaq", "TBDatas", "TbFechoJornal", "TbFechoLeituras"})
                d.exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(t)));
            d.exec(QStringLiteral("INSERT INTO TaloesPorImprimir (numero, valor, Data, impresso) VALUES (7, 1250, ?, 0)"),
                   {QStringLiteral("2026-12-17 20:15:00")});
            d.exec(QStringLiteral("PRAGMA user_version=0"));
        }));
        const QStringList& shown = h.main().shownMessages;
        const QStringList told = shown.filter(words[0]);
        QCOMPARE(told.size(), 1);
        for (const QString& w : words) QVERIFY2(told[0].contains(w), qPrintable(told[0]));
        QVERIFY2(!told[0].contains(QStringLiteral("TbFechoJornal")), qPrintable(told[0]));
        // A notice, not a fault: under its own title, none of a database error.
        QVERIFY2(h.main().shownTitles.contains(title), qPrintable(h.main().shownTitles.join(QLatin1Char('|'))));
        for (const QString& error : {QStringLiteral("Erro na base de dados"), QStringLiteral("Database Error")})
            QVERIFY2(!h.main().shownTitles.contains(error), qPrintable(shown.join(QLatin1Char('\n'))));
        // Opened after the receipts question, so it is in front of it.
        const qsizetype asked = shown.indexOf(shown.filter(question).value(0));
        QVERIFY2(asked >= 0, qPrintable(shown.join(QLatin1Char('\n'))));
        QVERIFY(shown.indexOf(told[0]) > asked);
        CHECKED(loadCounters(h));
        QVERIFY(h.cashUp());
        QCOMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM TBDatas")).toInt(), 1);
        QCOMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM TBValoresDiarios")).toInt(), 2);
        QCOMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM TBValoresDiariosMaq")).toInt(), 1);
        QCOMPARE(h.memory(CashUpHall::timer(1), 55, 3), 0ull);
    }

    // Each time the cash-up is asked for and a database fault stops it, the operator is told why,
    // the file already named before included.
    void databaseFaultIsToldEveryTimeTheCashUpIsAskedFor()
    {
        CashUpHall h;
        QVERIFY(h.start());
        CHECKED(loadCounters(h));
        db::Db(QString::fromLatin1(db::kComunicacao)).exec(QStringLiteral("DROP TABLE TbFechoJornal"));
        h.sim().clearLog();
        for (int asked = 1; asked <= 2; ++asked) {
            QVERIFY(h.cashUp(cashup::Ending::DatabaseFailed));
            const QStringList told = h.main().shownMessages.filter(QStringLiteral("TbFechoJornal"));
            QCOMPARE(told.size(), asked);
            QVERIFY2(told.last().startsWith(QStringLiteral("comunicacao.db: ")), qPrintable(told.last()));
        }
        QVERIFY(h.writes().isEmpty());
        QCOMPARE(h.memory(CashUpHall::timer(1), 55, 3), quint64(1234));
    }
};

QTEST_MAIN(TestCashUpE2e)
#include "test_cashup_e2e.moc"
