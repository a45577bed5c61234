// Money under faults, on the real program against the simulated hall: every game charged
// once, every payment kept, whatever the timer, the line or the database does meanwhile.
#include "support/checked.h"
#include "link/frame.h"
#include "link/owed.h"
#include "main/form_aviso.h"
#include "main/receipt.h"
#include "program/startup.h"
#include "main/tile_fixture.h"
#include "main/usercontrol1.h"
#include "sim/table_timer.h"
#include "support/program_fixture.h"

#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStorageInfo>
#include <numeric>
#include <optional>

using namespace zozi;
using namespace zozi::testing;

namespace {

const QDateTime kClock(QDate(2026, 12, 17), QTime(21, 0));


class Hall {
public:
    QTemporaryDir pdfs;
    ProgramRun run{{1}, {}};
    const QString timer = sim::Simulator::tableTimerSerial(1);

    // before runs on the fresh databases, before the program starts.
    bool start(bool printer = false, const std::function<void()>& before = {}, const QString& port = {})
    {
        QDir::setCurrent(run.data.path());
        if (!prepareDatabases().isEmpty()) return false;
        db::Db(QString::fromLatin1(db::kConfig)).exec(QStringLiteral("UPDATE user1 SET epsontm220=?"), {int(printer)});
        seedDemoInstallation(1, 0);
        if (before) before();
        sim().freezeClock(true);
        if (!run.start(0, 0, [](Program& p) { p.mainScreen()->poller().setClock([] { return kClock; }); }, port))
            return false;
        run.program->link().timing().afterWaitMs = 0;
        run.main().receiptPrinter().usePdfFolder(pdfs.path());
        return port.isEmpty() ? run.ticks(2) : true;
    }

    // The program again on the same data folder and hall (the one before is gone).
    bool restart()
    {
        run.program.reset();
        if (!run.start(0, 0, [](Program& p) { p.mainScreen()->poller().setClock([] { return kClock; }); })) return false;
        run.program->link().timing().afterWaitMs = 0;
        run.main().receiptPrinter().usePdfFolder(pdfs.path());
        return true;
    }

    sim::Simulator& sim() { return run.hall.sim; }
    SharedState& state() { return run.state(); }
    UserControl1& tile() { return *run.main().Mesa(0); }
    QPushButton* pay() { return tile().findChild<QPushButton*>(QStringLiteral("Command_pagar")); }
    int reg(int first, int count = 1)
    {
        const auto b = sim().readMemory(timer, sim::MemorySpace::Registers, first, count).value_or(std::vector<std::uint8_t>{});
        int v = 0;
        for (int i = int(b.size()) - 1; i >= 0; --i) v = v << 8 | b[std::size_t(i)];
        return v;
    }
    int received() { return scalar(db::kComunicacao, QStringLiteral("SELECT valor FROM Tbrecebido")).toInt(); }
    int pendingRows() { return scalar(db::kComunicacao, QStringLiteral("SELECT count(*) FROM PagamentosPendentes")).toInt(); }
    QString shown() { return run.main().shownMessages.join(QLatin1Char('\n')); }
    QStringList paidFlagWrites()
    {
        return run.traffic().filter(QStringLiteral("A:2/185"));
    }

    // A game of `minutes` on table 1; returns its amount.
    qint32 play(int minutes, bool andStop = true)
    {
        if (!sim().startGame(timer)) return -1;
        if (!QTest::qWaitFor([&] { return state().mesas[0].estado_jogo == 1; }, 10000)) return -1;
        sim().advance(qint64(minutes) * 60'000);
        const qint32 cents = reg(sim::timer_reg::kAmount, 3);
        if (!QTest::qWaitFor([&] { return tile().valor_ant == cents; }, 10000)) return -1;
        if (andStop) {
            sim().stopGame(timer);
            if (!QTest::qWaitFor([&] { return !pay()->isHidden() && pay()->isEnabled(); }, 10000)) return -1;
        }
        return cents;
    }
};

void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

// After a restart: the money of the games before is booked, the game the timer shows is asked
// for and paid once, and nothing is left owed or unsaved.
void bookedThenLastPaid(Hall& h, qint32 before, qint32 last)
{
    QTRY_COMPARE(h.received(), before);
    QTRY_VERIFY(!h.pay()->isHidden() && h.pay()->isEnabled());
    QCOMPARE(h.tile().valor_ant, last);
    click(h.pay());
    QTRY_COMPARE(h.received(), before + last);
    QTRY_VERIFY(h.state().pagamento_enviado[0]);
    QVERIFY(h.run.ticks(2));
    QCOMPARE(h.received(), before + last);
    QCOMPARE(h.state().total_recebido, before + last);
    for (const char* t : {"MesasEmDivida", "RecebidoPorGuardar"})
        QVERIFY2(scalar(db::kComunicacao, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t))).toInt() == 0, t);
}

// A small disk of its own over a folder, for as long as the object lives.
class SmallDisk {
public:
    explicit SmallDisk(const QString& folder) : folder_(folder)
    {
        mounted_ = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                             QStringLiteral("size=64m"), QStringLiteral("tmpfs"), folder_}) == 0;
    }
    ~SmallDisk()
    {
        if (mounted_) QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), folder_});
    }
    bool mounted() const { return mounted_; }
    // Writes a file until the disk has no room left.
    bool fill()
    {
        QFile f(QDir(folder_).filePath(QStringLiteral("filler")));
        if (!f.open(QIODevice::WriteOnly)) return false;
        const QByteArray block(64 * 1024, 'x');
        while (f.write(block) == block.size() && f.flush()) {
        }
        // The last bytes a block could not take.
        while (f.write("x", 1) == 1 && f.flush()) {
        }
        return QStorageInfo(folder_).bytesAvailable() < 4096;
    }
    void free() { QFile::remove(QDir(folder_).filePath(QStringLiteral("filler"))); }

private:
    QString folder_;
    bool mounted_ = false;
};

// Makes every write of a table fail as a read-only file or a full disk does.
void refuseWrites(const char* table, bool on)
{
    const QString t = QString::fromLatin1(table);
    if (on) {
        for (const char* op : {"INSERT", "UPDATE"})
            execSql(db::kComunicacao, QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %2 ON %1 BEGIN "
                                                     "SELECT RAISE(ABORT, 'attempt to write a readonly database'); END")
                                          .arg(t, QString::fromLatin1(op)));
    } else {
        for (const char* op : {"INSERT", "UPDATE"})
            execSql(db::kComunicacao, QStringLiteral("DROP TRIGGER refuse_%1_%2").arg(t, QString::fromLatin1(op)));
    }
}

} // namespace

class TestMoneyE2e : public QObject {
    Q_OBJECT
private slots:
    // The players start the next game after paying, before the hand-over reached the timer:
    // the payment is booked, the new game keeps its amount and is not shown as paid.
    void handOverLandsOnlyInThePaidGame_data()
    {
        QTest::addColumn<bool>("nextGameEnded");
        QTest::newRow("next game still playing") << false;
        QTest::newRow("next game already ended") << true;
    }
    void handOverLandsOnlyInThePaidGame()
    {
        QFETCH(bool, nextGameEnded);
        Hall h;
        QVERIFY(h.start());
        const qint32 paid = h.play(37);
        QVERIFY(paid > 0);
        h.run.program->link().timing().replyTimeoutMs = 30;
        QVERIFY(h.sim().setFault(h.timer, {sim::FaultKind::Silent}));
        click(h.pay());
        QVERIFY(h.run.ticks(1));
        QVERIFY(!h.state().pagamento_enviado[0]);

        // The next game, played while the hand-over could not reach the timer.
        QVERIFY(h.sim().startGame(h.timer));
        h.sim().advance(20 * 60'000);
        if (nextGameEnded) QVERIFY(h.sim().stopGame(h.timer));
        const int nextAmount = h.reg(sim::timer_reg::kAmount, 3);
        QVERIFY(nextAmount > 0);
        h.sim().clearLog();
        QVERIFY(h.sim().clearFaults(h.timer));
        h.run.program->link().timing().replyTimeoutMs = 1000;

        QTRY_VERIFY(h.state().pagamento_enviado[0]);
        QVERIFY(h.run.ticks(2));
        QCOMPARE(h.received(), paid);
        QCOMPARE(h.pendingRows(), 0);
        QVERIFY(h.paidFlagWrites().isEmpty());
        QCOMPARE(h.reg(sim::timer_reg::kPaid), 0);
        QCOMPARE(h.reg(sim::timer_reg::kAmount, 3), nextAmount);
        if (nextGameEnded) {
            // The game after the paid one is asked for, with its own amount.
            QTRY_VERIFY(!h.pay()->isHidden());
            QCOMPARE(h.tile().valor_ant, nextAmount);
            click(h.pay());
            QTRY_COMPARE(h.received(), paid + nextAmount);
            QTRY_COMPARE(h.reg(sim::timer_reg::kPaid), 1);
        } else {
            QVERIFY(!h.state().mesas[0].jogo_pago);
        }
    }

    // The hand-over of a payment whose game stopped in sight: the games count is read once, before
    // the paid flag is written, and each later look before a write reads the game alone.
    void handOverCostsEightFrames()
    {
        Hall h;
        QVERIFY(h.start());
        const qint32 paid = h.play(37);
        QVERIFY(paid > 0);
        const std::string timer = frame::sn_para_endereco(h.timer.toStdString());
        bool clicked = false;
        std::vector<frame::Request> tick, handOver; // the timer's frames in a tick; in the hand-over's
        QObject::connect(&h.run.program->link(), &Link::frameSent, &h.run.main(), [&](const QByteArray& f) {
            const auto r = frame::parseRequest(f.toStdString());
            if (r && r->address == timer) tick.push_back(*r);
        });
        QObject::connect(&h.run.main().poller(), &Poller::tickFinished, &h.run.main(), [&] {
            const bool flagged = std::any_of(tick.begin(), tick.end(), [](const frame::Request& r) {
                return r.command == frame::cmd_escrever && r.p2 == sim::timer_reg::kPaid;
            });
            if (clicked && flagged && handOver.empty()) handOver = tick;
            tick.clear();
            if (!clicked) {
                clicked = true; // between two ticks: the next one hands it over whole
                h.pay()->click();
            }
        });
        QTRY_VERIFY(!handOver.empty());
        QString frames;
        for (const frame::Request& r : handOver) frames += QStringLiteral(" %1/%2").arg(r.command).arg(r.p2);
        // Free mode and the main read come with every tick.
        QVERIFY2(handOver.size() - 2 <= 8, qPrintable(frames));
        QTRY_COMPARE(h.received(), paid);
        QCOMPARE(h.reg(sim::timer_reg::kPaid), 1);
        QCOMPARE(h.reg(sim::timer_reg::kAmount, 3), 0);
        QVERIFY(h.run.ticks(2));
        QVERIFY(h.pay()->isHidden());
        QCOMPARE(h.received(), paid);
    }

    // The next game starts within the hand-over, after its first look at the timer: it gets
    // neither the paid flag nor the clear, and is asked for once it ends.
    void gameStartedWithinTheHandOverIsNotMarkedPaid_data()
    {
        QTest::addColumn<int>("startAtWriteOf"); // the hand-over's write at which the game starts
        QTest::newRow("after the first look") << 186;
        QTest::newRow("at the paid flag's write") << 185;
    }
    void gameStartedWithinTheHandOverIsNotMarkedPaid()
    {
        QFETCH(int, startAtWriteOf);
        Hall h;
        QVERIFY(h.start());
        const qint32 paid = h.play(37);
        QVERIFY(paid > 0);
        int before = -1; // what the next game has counted when the hand-over goes on
        QObject::connect(&h.run.program->link(), &Link::frameSent, &h.run.main(), [&](const QByteArray& fr) {
            const auto r = frame::parseRequest(fr.toStdString());
            if (before >= 0 || !r || r->command != 2 || r->p2 != startAtWriteOf) return;
            if (!h.sim().startGame(h.timer)) return;
            h.sim().advance(10 * 60'000);
            before = h.reg(sim::timer_reg::kAmount, 3);
        });
        click(h.pay());
        QTRY_VERIFY(h.state().pagamento_enviado[0]);
        QVERIFY(before > 0);
        QVERIFY(h.run.ticks(2));
        QCOMPARE(h.received(), paid);
        QCOMPARE(h.reg(sim::timer_reg::kPaid), 0);
        QCOMPARE(h.state().mesas[0].estado_jogo, 1);

        h.sim().advance(5 * 60'000);
        QVERIFY(h.sim().stopGame(h.timer));
        const int next = h.reg(sim::timer_reg::kAmount, 3);
        QVERIFY(next > before); // nothing it counted was cleared
        QTRY_VERIFY(!h.pay()->isHidden() && h.pay()->isEnabled());
        QCOMPARE(h.tile().valor_ant, next);
        QCOMPARE(h.reg(sim::timer_reg::kPaid), 0);
        click(h.pay());
        QTRY_COMPARE(h.received(), paid + next);
        QTRY_COMPARE(h.reg(sim::timer_reg::kPaid), 1);
    }

    // A whole game starts and ends while the program cannot see the timer; it is still asked for.
    void gameEndedUnseenIsAskedFor_data()
    {
        QTest::addColumn<bool>("silentTimer");
        QTest::newRow("timer silent") << true;
        QTest::newRow("polling held") << false;
    }
    void gameEndedUnseenIsAskedFor()
    {
        QFETCH(bool, silentTimer);
        Hall h;
        QVERIFY(h.start());
        h.run.program->link().timing().replyTimeoutMs = 30;
        if (silentTimer) QVERIFY(h.sim().setFault(h.timer, {sim::FaultKind::Silent}));
        else h.run.main().poller().hold(QStringLiteral("test"));
        QVERIFY(h.sim().startGame(h.timer));
        h.sim().advance(25 * 60'000);
        QVERIFY(h.sim().stopGame(h.timer));
        const int amount = h.reg(sim::timer_reg::kAmount, 3);
        QVERIFY(amount > 0);
        QVERIFY(h.pay()->isHidden());
        if (silentTimer) QVERIFY(h.sim().clearFaults(h.timer));
        else h.run.main().poller().release(QStringLiteral("test"));
        h.run.program->link().timing().replyTimeoutMs = 1000;

        QTRY_VERIFY(!h.pay()->isHidden());
        QCOMPARE(h.tile().valor_ant, amount);
        click(h.pay());
        QTRY_COMPARE(h.received(), amount);
        QTRY_COMPARE(h.reg(sim::timer_reg::kPaid), 1);
        QVERIFY(h.run.ticks(3));
        QVERIFY(h.pay()->isHidden()); // paid once, not asked for again
        QCOMPARE(h.received(), amount);
    }

    // The pay prompt is up when the next game runs from start to end unseen, costing the same:
    // the game asked for is counted as received with the unpaid-game notice, the next one asked for.
    void nextGameEndedUnseenUnderThePromptIsAnotherGame_data()
    {
        QTest::addColumn<QString>("unseen");
        QTest::newRow("timer silent") << "silent";
        // The timer is silent and back within one turn of the event loop: the next game is played
        // wholly between two looks, at the same amount.
        QTest::newRow("between two looks") << "between looks";
        QTest::newRow("polling held") << "held";
    }
    void nextGameEndedUnseenUnderThePromptIsAnotherGame()
    {
        QFETCH(QString, unseen);
        Hall h;
        QVERIFY(h.start());
        const qint32 first = h.play(30);
        QVERIFY(first > 0);
        h.run.program->link().timing().replyTimeoutMs = 30;
        if (unseen == QLatin1String("silent")) {
            QVERIFY(h.sim().setFault(h.timer, {sim::FaultKind::Silent}));
            // The program finds the timer silent before the next game is played.
            const int timeouts = h.run.program->link().contador_tout();
            QTRY_VERIFY(h.run.program->link().contador_tout() != timeouts);
        } else if (unseen == QLatin1String("between looks")) {
            QVERIFY(h.sim().setFault(h.timer, {sim::FaultKind::Silent}));
        } else {
            h.run.main().poller().hold(QStringLiteral("test"));
        }
        QVERIFY(h.sim().startGame(h.timer));
        h.sim().advance(30 * 60'000);
        QVERIFY(h.sim().stopGame(h.timer));
        QVERIFY(h.sim().setAmount(h.timer, quint32(first)));
        if (unseen == QLatin1String("held")) h.run.main().poller().release(QStringLiteral("test"));
        else QVERIFY(h.sim().clearFaults(h.timer));
        h.run.program->link().timing().replyTimeoutMs = 1000;

        if (unseen == QLatin1String("between looks")) {
            // Nothing shows the next game before the payment: the hand-over reads the games count
            // before it writes the paid flag, books the payment for the game asked for, and the
            // next one is asked for.
            QVERIFY(!h.pay()->isHidden() && h.pay()->isEnabled());
            click(h.pay());
            QTRY_COMPARE(h.received(), first);
            QCOMPARE(h.reg(sim::timer_reg::kPaid), 0);
            QVERIFY(!h.run.main().findChild<Form_aviso*>());
        } else {
            QTRY_COMPARE(h.received(), first);
            auto* aviso = h.run.main().findChild<Form_aviso*>();
            QVERIFY(aviso && aviso->Label_aviso->text().contains(QStringLiteral("tem %1€ por pagar!").arg(receiptAmount(first))));
        }
        QTRY_VERIFY(!h.pay()->isHidden() && h.pay()->isEnabled());
        click(h.pay());
        QTRY_COMPARE(h.received(), 2 * first);
        QTRY_COMPARE(h.reg(sim::timer_reg::kPaid), 1);
        QVERIFY(h.run.ticks(3));
        QCOMPARE(h.received(), 2 * first);
    }

    // A payment whose row cannot be stored is not handed over: a restart would lose it.
    void paymentThatCannotBeStoredIsNotHandedOver()
    {
        Hall h;
        QVERIFY(h.start(true));
        const qint32 cents = h.play(30);
        QVERIFY(cents > 0);
        refuseWrites("PagamentosPendentes", true);
        h.sim().clearLog();
        click(h.pay());
        QVERIFY(h.run.ticks(3));
        QVERIFY(h.paidFlagWrites().isEmpty());
        QCOMPARE(h.reg(sim::timer_reg::kPaid), 0);
        QVERIFY(h.state().pagamento_enviado[0]);
        QVERIFY(!h.pay()->isHidden());
        QVERIFY(h.pay()->isEnabled());
        QVERIFY2(h.shown().contains(QStringLiteral("não ficou guardado")), qPrintable(h.shown()));
        QVERIFY(!h.shown().contains(QStringLiteral("INSERT"))); // the operator's words, not SQL
        QCOMPARE(scalar(db::kTaloes, QStringLiteral("SELECT count(*) FROM historico")).toInt(), 0);

        refuseWrites("PagamentosPendentes", false);
        click(h.pay());
        QTRY_COMPARE(h.received(), cents);
        QCOMPARE(h.reg(sim::timer_reg::kPaid), 1);
    }

    // Tbrecebido that cannot be written: the hand-over books nothing and keeps the payment
    // waiting, said once; once it can be written the payment is booked once.
    void bookingThatFailsKeepsThePaymentWaiting()
    {
        Hall h;
        QVERIFY(h.start());
        const qint32 cents = h.play(30);
        QVERIFY(cents > 0);
        refuseWrites("Tbrecebido", true);
        click(h.pay());
        QVERIFY(h.run.ticks(4));
        QCOMPARE(h.pendingRows(), 1);
        QVERIFY(!h.state().pagamento_enviado[0]);
        QCOMPARE(h.run.main().shownMessages.filter(QStringLiteral("comunicacao.db")).size(), 1);
        refuseWrites("Tbrecebido", false);
        QTRY_VERIFY(h.state().pagamento_enviado[0]);
        QVERIFY(h.run.ticks(2));
        QCOMPARE(h.received(), cents);
        QCOMPARE(h.state().total_recebido, cents);
        QCOMPARE(h.pendingRows(), 0);
        QCOMPARE(h.reg(sim::timer_reg::kAmount, 3), 0);
    }

    // A data folder from before the games count was kept: its tables gain the column, and the
    // owed game stored without it is known by its amount, as it was: asked for once, paid once.
    void owedRowWithoutTheGamesCountIsKnownByItsAmount()
    {
        Hall h;
        QVERIFY(h.sim().startGame(h.timer));
        h.sim().advance(30 * 60'000);
        QVERIFY(h.sim().stopGame(h.timer));
        const qint32 owed = h.reg(sim::timer_reg::kAmount, 3);
        QVERIFY(h.start(false, [&] {
            for (const char* t : {"MesasEmDivida", "PagamentosPendentes"})
                execSql(db::kComunicacao, QStringLiteral("DROP TABLE %1").arg(QLatin1String(t)));
            execSql(db::kComunicacao, QStringLiteral("CREATE TABLE MesasEmDivida (id INTEGER PRIMARY KEY, mesa INTEGER UNIQUE NOT NULL, "
                                                     "valor INTEGER NOT NULL, Data TEXT)"));
            execSql(db::kComunicacao, QStringLiteral("CREATE TABLE PagamentosPendentes (id INTEGER PRIMARY KEY, mesa INTEGER UNIQUE "
                                                     "NOT NULL, estado INTEGER NOT NULL, valor INTEGER NOT NULL, jogo INTEGER NOT NULL DEFAULT 0)"));
            execSql(db::kComunicacao, QStringLiteral("INSERT INTO MesasEmDivida (mesa, valor) VALUES (1, ?)"), {owed});
        }));
        QVERIFY2(!h.shown().contains(QStringLiteral("danificada")), qPrintable(h.shown()));
        for (const char* t : {"MesasEmDivida", "PagamentosPendentes"})
            QCOMPARE(scalar(db::kComunicacao, QStringLiteral("SELECT count(*) FROM pragma_table_info('%1') WHERE name='jogos'")
                                                  .arg(QLatin1String(t))).toInt(), 1);
        QTRY_VERIFY(!h.pay()->isHidden() && h.pay()->isEnabled());
        QVERIFY(h.run.ticks(2));
        QCOMPARE(h.received(), 0);
        click(h.pay());
        QTRY_COMPARE(h.received(), owed);
        QTRY_COMPARE(h.reg(sim::timer_reg::kPaid), 1);
        QCOMPARE(scalar(db::kComunicacao, QStringLiteral("SELECT count(*) FROM MesasEmDivida")).toInt(), 0);
    }

    // The next game starts right before the clear of the paid game's amount: the clear lands in
    // it, and the operator is told which table and what it shows; the game is asked for once it ends.
    void clearThatLandsInAGameInPlayIsTold()
    {
        Hall h;
        QVERIFY(h.start());
        const qint32 paid = h.play(37);
        QVERIFY(paid > 0);
        QVERIFY(h.sim().armGame(h.timer, true, sim::Simulator::At::Before, frame::cmd_escrever, sim::timer_reg::kAmount));
        click(h.pay());
        QTRY_VERIFY(h.state().pagamento_enviado[0]);
        QTRY_VERIFY(h.shown().contains(QStringLiteral("A mesa 1 começou um jogo")));
        QVERIFY(!h.sim().gameArmed(h.timer));
        QVERIFY2(h.shown().contains(QStringLiteral("(mostra agora 0,00 €)")), qPrintable(h.shown()));
        QCOMPARE(h.received(), paid);

        h.sim().advance(9 * 60'000);
        const qint32 next = h.reg(sim::timer_reg::kAmount, 3);
        QVERIFY(next > 0);
        QVERIFY(h.sim().stopGame(h.timer));
        QTRY_VERIFY(!h.pay()->isHidden() && h.pay()->isEnabled());
        QCOMPARE(h.tile().valor_ant, next);
    }

    // A game over an unpaid one counted while the money could not be stored, then the program
    // ends before it is: the restart counts the stored debt again, and the game has one receipt.
    void unpaidGameNotStoredHasOneReceiptAcrossARestart()
    {
        Hall h;
        QVERIFY(h.start(true));
        const qint32 first = h.play(30);
        QVERIFY(first > 0);
        QTRY_COMPARE(owedBy(1).value_or(-1), first);
        refuseWrites("Tbrecebido", true);
        QVERIFY(h.sim().startGame(h.timer));
        QTRY_COMPARE(h.state().recebido_por_guardar, first);

        h.run.program.reset();
        refuseWrites("Tbrecebido", false);
        QVERIFY(h.restart());
        QTRY_COMPARE(h.received(), first);
        QTRY_VERIFY(QFile::exists(h.pdfs.filePath(QStringLiteral("talao-1.pdf"))));
        QVERIFY(h.run.ticks(3));
        QCOMPARE(scalar(db::kTaloes, QStringLiteral("SELECT group_concat(numero || ':' || total) FROM historico")).toString(),
                 QStringLiteral("1:") + receiptAmount(first));
    }

    // A game started over an unpaid one is counted as received; when that cannot be stored it
    // stays counted and is stored later, and a later booking does not overwrite it.
    void unpaidGameBookingIsKeptUntilStored()
    {
        Hall h;
        QVERIFY(h.start());
        const qint32 first = h.play(30);
        QVERIFY(first > 0);
        refuseWrites("Tbrecebido", true);
        QVERIFY(h.sim().startGame(h.timer));
        QTRY_COMPARE(h.state().recebido_por_guardar, first);
        QCOMPARE(h.received(), 0);
        refuseWrites("Tbrecebido", false);
        QTRY_COMPARE(h.received(), first);
        QCOMPARE(h.state().recebido_por_guardar, 0);
        h.sim().advance(10 * 60'000);
        const qint32 second = h.reg(sim::timer_reg::kAmount, 3);
        QTRY_COMPARE(h.tile().valor_ant, second);
        QVERIFY(h.sim().stopGame(h.timer));
        QTRY_VERIFY(!h.pay()->isHidden());
        click(h.pay());
        QTRY_COMPARE(h.received(), first + second);
        QCOMPARE(h.state().total_recebido, first + second);
    }

    // The game after an unpaid one ends while the amount counted for that one is still unsaved,
    // and the program is killed: the restart charges both, each once. When the table of
    // unsaved money refuses it too, as a full disk would, its owed row keeps it, and a payment
    // that would settle that row is refused until it is there.
    void nextGameWhileTheStoreFails_data()
    {
        QTest::addColumn<bool>("unsavedRefused");
        QTest::addColumn<bool>("payNext");
        QTest::newRow("kept unsaved") << false << false;
        QTest::newRow("unsaved refused too") << true << false;
        QTest::newRow("unsaved refused too, the next game paid") << true << true;
    }
    void nextGameWhileTheStoreFails()
    {
        QFETCH(bool, unsavedRefused);
        QFETCH(bool, payNext);
        Hall h;
        QVERIFY(h.start());
        const qint32 first = h.play(30);
        QVERIFY(first > 0);
        QTRY_COMPARE(owedBy(1).value_or(-1), first);
        refuseWrites("Tbrecebido", true);
        if (unsavedRefused) refuseWrites("RecebidoPorGuardar", true);
        const qint32 second = h.play(20); // starts over the first, which is counted but not stored
        QVERIFY(second > 0);
        QCOMPARE(h.state().recebido_por_guardar, first);
        QCOMPARE(h.received(), 0);
        if (payNext) {
            click(h.pay());
            QTRY_VERIFY2(h.shown().contains(QStringLiteral("não ficou guardado")), qPrintable(h.shown()));
            QVERIFY(!h.pay()->isHidden() && h.pay()->isEnabled());
            QCOMPARE(h.pendingRows(), 0);
        }

        h.run.program.reset();
        refuseWrites("Tbrecebido", false);
        if (unsavedRefused) refuseWrites("RecebidoPorGuardar", false);
        QVERIFY(h.restart());
        CHECKED(bookedThenLastPaid(h, first, second));
    }

    // Money the disk refused for a while is stored at a later look once it takes writes again,
    // each amount in a place of its own: the program ended then, with the next game played over
    // the last one asked while it is down, every game is charged once.
    void heldMoneyReachesTheDiskOnceItTakesWrites_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::newRow("asked row refused") << QStringLiteral("asked");
        QTest::newRow("unsaved refused, the next game's row beside") << QStringLiteral("unsaved");
        QTest::newRow("full disk") << QStringLiteral("disk");
    }
    void heldMoneyReachesTheDiskOnceItTakesWrites()
    {
        QFETCH(QString, refused);
        Hall h;
        std::optional<SmallDisk> disk;
        if (refused == QLatin1String("disk")) {
            disk.emplace(h.run.data.path());
            if (!disk->mounted()) QSKIP("a small disk of its own cannot be mounted here (needs tmpfs and the right to mount)");
        }
        QVERIFY(h.start());
        QList<qint32> games;
        if (refused == QLatin1String("asked")) {
            refuseWrites("MesasEmDivida", true);
            games << h.play(30);
            QVERIFY(h.run.ticks(2));
            QVERIFY(!owedBy(1));
            refuseWrites("MesasEmDivida", false);
            QTRY_COMPARE(owedBy(1).value_or(-1), games.last());
        } else {
            games << h.play(30);
            QTRY_COMPARE(owedBy(1).value_or(-1), games.last());
            if (disk) {
                QVERIFY(disk->fill());
            } else {
                refuseWrites("Tbrecebido", true);
                refuseWrites("RecebidoPorGuardar", true);
            }
            // The next game starts over the first, which is counted and cannot be stored.
            games << h.play(20);
            QCOMPARE(h.state().recebido_por_guardar, games.first());
            if (disk) {
                QVERIFY(h.run.ticks(2));
                QCOMPARE(owedBy(1).value_or(-1), games.first());
                disk->free();
            }
            QTRY_COMPARE(owedBy(1).value_or(-1), games.last());
            if (disk) QTRY_COMPARE(h.received(), games.first());
        }

        h.run.program.reset();
        if (refused == QLatin1String("unsaved")) {
            refuseWrites("Tbrecebido", false);
            refuseWrites("RecebidoPorGuardar", false);
        }
        QVERIFY(h.sim().startGame(h.timer));
        h.sim().advance(13 * 60'000);
        QVERIFY(h.sim().stopGame(h.timer));
        const qint32 last = h.reg(sim::timer_reg::kAmount, 3);
        QVERIFY(h.restart());
        CHECKED(bookedThenLastPaid(h, std::accumulate(games.begin(), games.end(), 0), last));
        h.run.program.reset();
    }

    // Unsound pending rows are named and set aside, never handed over or booked.
    void damagedPendingRowsAreSetAside_data()
    {
        QTest::addColumn<QVariant>("mesa");
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("named");
        QTest::newRow("table not installed") << QVariant(9) << QVariant(500) << "\"9\"";
        QTest::newRow("negative amount") << QVariant(1) << QVariant(-700) << "\"-700\"";
        QTest::newRow("text amount") << QVariant(1) << QVariant(QStringLiteral("doze")) << "\"doze\"";
        QTest::newRow("fraction of a cent") << QVariant(1) << QVariant(12.5) << "\"12.5\"";
    }
    void damagedPendingRowsAreSetAside()
    {
        QFETCH(QVariant, mesa);
        QFETCH(QVariant, valor);
        QFETCH(QString, named);
        Hall h;
        QVERIFY(h.start(false, [&] {
            execSql(db::kComunicacao, QStringLiteral("INSERT INTO PagamentosPendentes (mesa, estado, valor) VALUES (?, 1, ?)"),
                    {mesa, valor});
        }));
        QVERIFY(h.run.ticks(2));
        QVERIFY(h.paidFlagWrites().isEmpty());
        QCOMPARE(h.received(), 0);
        QCOMPARE(h.pendingRows(), 0);
        QCOMPARE(scalar(db::kComunicacao, QStringLiteral("SELECT count(*) FROM PagamentosRetidos")).toInt(), 1);
        QVERIFY2(h.shown().contains(named) && h.shown().contains(QStringLiteral("PagamentosRetidos")), qPrintable(h.shown()));
        QVERIFY(h.state().pagamento_enviado[0]);
    }

    // Money stored as something else than whole cents is reported, never read as 0.
    void receivedThatIsNotCentsIsReported()
    {
        Hall h;
        QVERIFY(h.start(false, [] { execSql(db::kComunicacao, QStringLiteral("UPDATE Tbrecebido SET valor='muito'")); }));
        QVERIFY2(h.shown().contains(QStringLiteral("Tbrecebido")), qPrintable(h.shown()));
        const qint32 cents = h.play(20);
        click(h.pay());
        QVERIFY(h.run.ticks(3));
        // Not booked over the bad value: the payment waits.
        QCOMPARE(scalar(db::kComunicacao, QStringLiteral("SELECT valor FROM Tbrecebido")).toString(), QStringLiteral("muito"));
        QCOMPARE(h.pendingRows(), 1);
        QVERIFY(cents > 0);
    }

    // Receipts numbered with a payment but never seen printed are offered at the next start.
    void receiptsNotPrintedAreOfferedAtStart()
    {
        Hall h;
        QVERIFY(h.start(true, [] {
            db::Db d(QString::fromLatin1(db::kComunicacao));
            NumberedReceipt r{7, 1250, QDateTime(QDate(2026, 12, 17), QTime(20, 15)), false};
            storePendingHandover(d, {1, 1, 1250, 0}, &r);
        }));
        QCOMPARE(h.run.main().waitingReceipts.size(), std::size_t(1));
        QVERIFY2(h.shown().contains(QStringLiteral("numerados mas não chegaram a ser impressos: 7")), qPrintable(h.shown()));
        // Its history row is written at start-up.
        QCOMPARE(scalar(db::kTaloes, QStringLiteral("SELECT total FROM historico WHERE numero=7")).toString(),
                 QStringLiteral("12,50"));
        h.run.main().printWaitingReceipts();
        QTRY_COMPARE(scalar(db::kComunicacao, QStringLiteral("SELECT count(*) FROM TaloesPorImprimir")).toInt(), 0);
        QVERIFY(!pdfLines(h.pdfs.filePath(QStringLiteral("talao-7.pdf"))).filter(QStringLiteral("Talão Nº 7")).isEmpty());
        QCOMPARE(pdfTitle(h.pdfs.filePath(QStringLiteral("talao-7.pdf"))), QStringLiteral("talao-7"));
        // The next payment's receipt follows it.
        const qint32 cents = h.play(15);
        click(h.pay());
        QTRY_COMPARE(scalar(db::kTaloes, QStringLiteral("SELECT max(numero) FROM historico")).toInt(), 8);
        QVERIFY(cents > 0);
    }

    // Waiting receipts that will not print are told in one message that lists them, whatever the
    // reason; they wait for the next start.
    void waitingReceiptsThatDoNotPrintAreToldOnce_data()
    {
        QTest::addColumn<bool>("absent");
        QTest::newRow("no printer") << true;
        QTest::newRow("failing printer") << false;
    }
    void waitingReceiptsThatDoNotPrintAreToldOnce()
    {
        QFETCH(bool, absent);
        Hall h;
        QVERIFY(h.start(true, [] {
            db::Db d(QString::fromLatin1(db::kComunicacao));
            for (int k = 0; k < 3; ++k) {
                NumberedReceipt r{7 + k, 1250, QDateTime(QDate(2026, 12, 17), QTime(20, 15 + k)), false};
                storePendingHandover(d, {1, 1, 1250, 0}, &r);
            }
        }));
        QCOMPARE(h.run.main().waitingReceipts.size(), std::size_t(3));
        if (absent) h.run.main().receiptPrinter().useSystemPrinter(QStringLiteral("zozi-no-such-printer"));
        else h.run.main().receiptPrinter().usePdfFolder(h.pdfs.filePath(QStringLiteral("missing/folder")));
        h.run.main().shownMessages.clear();
        h.run.main().printWaitingReceipts();
        // Told once the last job has ended.
        QTRY_VERIFY2(h.shown().contains(QStringLiteral("Nº 7, 8, 9 (")), qPrintable(h.shown()));
        QCOMPARE(h.run.main().shownMessages.size(), 1);
        QCOMPARE(scalar(db::kComunicacao, QStringLiteral("SELECT count(*) FROM TaloesPorImprimir")).toInt(), 3);
    }

    // A receipt file that cannot be used never stops a payment: the money is booked and handed
    // over, the receipt waits for its number, and the operator is told once. Once the file is
    // sound, the waiting receipts are numbered in payment order and offered for printing.
    void unusableReceiptFileNeverStopsPayments_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("emptied") << "empty";
        QTest::newRow("cut short") << "cut";
        QTest::newRow("historico dropped") << "drop";
    }
    void unusableReceiptFileNeverStopsPayments()
    {
        QFETCH(QString, damage);
        Hall h;
        const QString taloes = QString::fromLatin1(db::kTaloes);
        QVERIFY(h.start(true, [&] {
            QVERIFY(QFile::copy(taloes, QStringLiteral("taloes.sound")));
            if (damage == QLatin1String("drop")) {
                execSql(db::kTaloes, QStringLiteral("DROP TABLE historico"));
                return;
            }
            QFile f(taloes);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(damage == QLatin1String("cut") ? 1024 : 0));
        }));
        std::vector<qint32> paid;
        for (int minutes : {30, 12}) {
            paid.push_back(h.play(minutes));
            QVERIFY(paid.back() > 0);
            click(h.pay());
            QTRY_COMPARE(h.received(), std::accumulate(paid.begin(), paid.end(), 0));
            QTRY_COMPARE(h.reg(sim::timer_reg::kPaid), 1);
            QVERIFY(h.pay()->isHidden());
        }
        QCOMPARE(scalar(db::kComunicacao, QStringLiteral("SELECT count(*) FROM TaloesPorNumerar")).toInt(), 2);
        QCOMPARE(h.run.main().shownMessages.filter(QStringLiteral("talões ficam à espera de número")).size(), 1);
        QVERIFY(QDir(h.pdfs.path()).isEmpty());

        // The file is mended: the next payment numbers the waiting receipts first.
        for (const QString& f : {taloes, taloes + QStringLiteral("-wal"), taloes + QStringLiteral("-shm")}) QFile::remove(f);
        QVERIFY(QFile::copy(QStringLiteral("taloes.sound"), taloes));
        paid.push_back(h.play(20));
        QVERIFY(paid.back() > 0);
        click(h.pay());
        QTRY_COMPARE(h.received(), std::accumulate(paid.begin(), paid.end(), 0));
        QCOMPARE(scalar(db::kComunicacao, QStringLiteral("SELECT count(*) FROM TaloesPorNumerar")).toInt(), 0);
        QStringList numbered;
        for (int n = 1; n <= 3; ++n)
            numbered << scalar(db::kTaloes, QStringLiteral("SELECT total FROM historico WHERE numero=?"), {n}).toString();
        QCOMPARE(numbered, (QStringList{receiptAmount(paid[0]), receiptAmount(paid[1]), receiptAmount(paid[2])}));
        QVERIFY2(h.shown().contains(QStringLiteral("numerados mas não chegaram a ser impressos: 1, 2")), qPrintable(h.shown()));
        QTRY_VERIFY(QFile::exists(h.pdfs.filePath(QStringLiteral("talao-3.pdf"))));
        h.run.main().printWaitingReceipts();
        QTRY_COMPARE(scalar(db::kComunicacao, QStringLiteral("SELECT count(*) FROM TaloesPorImprimir")).toInt(), 0);
        QVERIFY(!pdfLines(h.pdfs.filePath(QStringLiteral("talao-2.pdf"))).filter(QStringLiteral("Talão Nº 2")).isEmpty());
        QVERIFY(!pdfLines(h.pdfs.filePath(QStringLiteral("talao-1.pdf"))).filter(QStringLiteral("Talão Nº 1")).isEmpty());
        QCOMPARE(h.run.main().shownMessages.filter(QStringLiteral("talões ficam à espera de número")).size(), 1);
    }

    // The amount of an unpaid game outlives the program: a game started over it while the
    // program was down is told and counted as received, as a running program counts it.
    void owedAmountSurvivesARestart_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("counted");
        QTest::newRow("next game playing") << "start" << true;
        QTest::newRow("next game played and stopped") << "start stop" << true;
        QTest::newRow("same game still owed") << "" << false;
        // Two games of one length cost the same: the games count tells them apart.
        QTest::newRow("next game of the same amount played and stopped") << "start stop same" << true;
    }
    void owedAmountSurvivesARestart()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, counted);
        Hall h;
        QVERIFY(h.start());
        const qint32 owed = h.play(30);
        QVERIFY(owed > 0);
        QTRY_COMPARE(owedBy(1).value_or(-1), owed);

        h.run.program.reset();
        if (meanwhile.contains(QLatin1String("start"))) {
            QVERIFY(h.sim().startGame(h.timer));
            h.sim().advance(7 * 60'000);
        }
        if (meanwhile.contains(QLatin1String("stop"))) QVERIFY(h.sim().stopGame(h.timer));
        if (meanwhile.contains(QLatin1String("same"))) QVERIFY(h.sim().setAmount(h.timer, quint32(owed)));
        const qint32 shownNow = h.reg(sim::timer_reg::kAmount, 3);

        QVERIFY(h.restart());
        QVERIFY(h.run.ticks(3));
        QCOMPARE(h.received(), counted ? owed : 0);
        QCOMPARE(h.state().total_recebido, counted ? owed : 0);
        auto* aviso = h.run.main().findChild<Form_aviso*>();
        const QString notice = aviso ? aviso->Label_aviso->text() : QString();
        QCOMPARE(notice.contains(QStringLiteral("tem %1€ por pagar!").arg(receiptAmount(owed))), counted);
        // What is owed now: nothing, the game that ended meanwhile, or the same game.
        if (meanwhile == QLatin1String("start")) QCOMPARE(owedBy(1).value_or(-1), -1);
        else QTRY_COMPARE(owedBy(1).value_or(-1), counted ? shownNow : owed);

        // Counted once: another restart finds nothing to count.
        QVERIFY(h.restart());
        QVERIFY(h.run.ticks(3));
        QCOMPARE(h.received(), counted ? owed : 0);
        if (!counted) {
            // Still asked for, and paid once.
            QTRY_VERIFY(!h.pay()->isHidden() && h.pay()->isEnabled());
            QCOMPARE(h.tile().valor_ant, shownNow);
            click(h.pay());
            QTRY_COMPARE(h.received(), owed);
            QCOMPARE(owedBy(1).has_value(), false);
        }
    }

    // The disk is full when the program starts: it says so once, naming the file, and the hall
    // runs; money counted meanwhile is kept and booked once there is room again.
    void diskFullAtStartDoesNotStopTheHall()
    {
        Hall h;
        SmallDisk disk(h.run.data.path());
        if (!disk.mounted()) QSKIP("a small disk of its own cannot be mounted here (needs tmpfs and the right to mount)");
        QVERIFY(h.start());
        const qint32 first = h.play(30);
        QVERIFY(first > 0);
        QTRY_COMPARE(owedBy(1).value_or(-1), first);

        h.run.program.reset();
        QVERIFY(disk.fill());
        QVERIFY(h.restart());
        QVERIFY(h.run.ticks(2));
        QVERIFY(h.run.program->loadReport().databasesOk);
        QVERIFY(h.run.main().poller().running());
        QCOMPARE(h.tile().Mesa(), QStringLiteral("Mesa 1"));
        auto diskFullSaid = [&] {
            int n = 0;
            for (const QString& m : h.run.main().shownMessages)
                n += m.startsWith(QStringLiteral("comunicacao.db: ")) && m.contains(QStringLiteral("disco está cheio"));
            return n;
        };
        QVERIFY2(diskFullSaid() == 1, qPrintable(h.shown()));
        QVERIFY2(!h.shown().contains(QStringLiteral("disk I/O")), qPrintable(h.shown()));
        // The game that ended before is still asked for.
        QTRY_VERIFY(!h.pay()->isHidden());

        // The next game starts over it: counted, kept, and booked once there is room.
        QVERIFY(h.sim().startGame(h.timer));
        QTRY_COMPARE(h.state().recebido_por_guardar, first);
        QCOMPARE(h.received(), 0);
        disk.free();
        QTRY_COMPARE(h.received(), first);
        QCOMPARE(h.state().recebido_por_guardar, 0);
        QCOMPARE(h.state().total_recebido, first);
        QCOMPARE(diskFullSaid(), 1);
        h.run.program.reset();
    }

    // A click that comes while an exchange waits for its reply returns at once: the receipt's
    // wait and the pause after the payment run on their own, and the polling goes on meanwhile.
    void paymentDoesNotHoldThePolling()
    {
        Hall h;
        QVERIFY(h.start(true));
        const qint32 cents = h.play(30);
        QVERIFY(cents > 0);
        h.tile().setPaymentWaits(3000, 3000);
        bool clicked = false;
        bool returned = false;
        QMetaObject::Connection c = QObject::connect(&h.run.program->link(), &Link::frameSent, &h.run.main(), [&] {
            if (clicked) return;
            clicked = true;
            QTimer::singleShot(0, &h.run.main(), [&] {
                h.pay()->click();
                returned = true;
            });
        });
        QTRY_VERIFY(returned);
        QObject::disconnect(c);
        QSignalSpy ticks(&h.run.main().poller(), &Poller::tickFinished);
        QTRY_VERIFY(ticks.count() >= 3);
        // The receipt's job is still held open, and the hand-over is done meanwhile.
        QCOMPARE(scalar(db::kComunicacao, QStringLiteral("SELECT count(*) FROM TaloesPorImprimir")).toInt(), 1);
        QTRY_COMPARE(h.received(), cents);
        QTRY_COMPARE(scalar(db::kComunicacao, QStringLiteral("SELECT count(*) FROM TaloesPorImprimir")).toInt(), 0);
    }

    // The line down is shown on the main screen, without a box, until the port is back.
    void lineDownIsShownOnTheMainScreen()
    {
        Hall h;
        const QString slave = QFile::symLinkTarget(h.run.hall.link);
        QVERIFY(QFile::remove(h.run.hall.link));
        QVERIFY(h.start(false, {}, h.run.hall.link));
        h.run.program->link().timing().reopenEveryMs = 100;
        QLabel* panel = h.run.main().StatusBar1[0];
        QVERIFY2(panel->text().startsWith(QStringLiteral("Linha em baixo desde ")), qPrintable(panel->text()));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        // With the statistics off the status bar is hidden: the message line says it.
        QVERIFY(!h.state().mostra_estatistica);
        QVERIFY(!panel->isVisible());
        auto* notice = h.run.main().Text1->findChild<QLabel*>(QStringLiteral("Label_linha"));
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), panel->text());
        QVERIFY(QFile::link(slave, h.run.hall.link));
        QTRY_VERIFY_WITH_TIMEOUT(panel->text().isEmpty(), 8000);
        QVERIFY(!notice->isVisible());
        QVERIFY(h.run.ticks(2));
        QTRY_COMPARE(h.state().mesas[0].timeouts_contador, qint16(0));
    }
};

QTEST_MAIN(TestMoneyE2e)
#include "test_money_e2e.moc"
