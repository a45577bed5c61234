// Unpaid games as the operator meets them on the real program against the simulated hall: free
// mode switched on during a game, games of nothing, and the notice of amounts counted as received.
#include "support/checked.h"
#include "cashup/cashup.h"
#include "link/owed.h"
#include "main/form_aviso.h"
#include "main/tile_fixture.h"
#include "sim/table_timer.h"
#include "support/program_fixture.h"
#include "app/services.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

using namespace zozi;
using namespace zozi::testing;

namespace {

const QDateTime kClock(QDate(2026, 12, 17), QTime(21, 0));
constexpr quint32 kCaptionFree = 0xC00000;
constexpr quint32 kCaptionStopped = 0x00C000;

QString euros(qint32 cents) { return QString::fromStdString(frame::formata_valor(cents)); }

// The notice window, wherever it stands now.
Form_aviso* notice()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = qobject_cast<Form_aviso*>(w)) return a;
    return nullptr;
}
int notices()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += qobject_cast<Form_aviso*>(w) != nullptr;
    return n;
}

class Hall {
public:
    QTemporaryDir pdfs;
    ProgramRun run;
    explicit Hall(const QList<int>& tables = {1}) : run(tables, {}), tables_(int(tables.size())) {}

    bool start(bool printer = false)
    {
        QDir::setCurrent(run.data.path());
        if (!prepareDatabases().isEmpty()) return false;
        db::Db(QString::fromLatin1(db::kConfig)).exec(QStringLiteral("UPDATE user1 SET epsontm220=?"), {int(printer)});
        sim().freezeClock(true);
        return begin() && run.ticks(2);
    }

    // The program again on the same data folder and hall (the one before is gone).
    bool restart()
    {
        run.program.reset();
        return begin();
    }

    sim::Simulator& sim() { return run.hall.sim; }
    SharedState& state() { return run.state(); }
    QString timer(int table) const { return sim::Simulator::tableTimerSerial(table); }
    UserControl1& tile(int table) { return *run.main().Mesa(table - 1); }
    QPushButton* pay(int table) { return tile(table).findChild<QPushButton*>(QStringLiteral("Command_pagar")); }
    bool asked(int table) { return !pay(table)->isHidden() && pay(table)->isEnabled(); }
    bool prompting(int table) { return tile(table).findChild<QTimer*>(QStringLiteral("Timer_euro"))->isActive(); }
    int reg(int table, int first, int count = 1)
    {
        const auto b = sim().readMemory(timer(table), sim::MemorySpace::Registers, first, count).value_or(std::vector<std::uint8_t>{});
        int v = 0;
        for (int i = int(b.size()) - 1; i >= 0; --i) v = v << 8 | b[std::size_t(i)];
        return v;
    }
    bool freeMode(int table, bool on)
    {
        const std::uint8_t v = on ? 1 : 0;
        return sim().writeMemory(timer(table), sim::MemorySpace::Registers, sim::timer_reg::kFreeMode, std::span(&v, 1));
    }
    int received() { return scalar(db::kComunicacao, QStringLiteral("SELECT valor FROM Tbrecebido")).toInt(); }
    int lastReceipt() { return scalar(db::kConfig, QStringLiteral("SELECT num_talao FROM user1")).toInt(); }
    QStringList printed() { return QDir(pdfs.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name); }

private:
    bool begin()
    {
        if (!run.start(tables_, 0, [](Program& p) { p.mainScreen()->poller().setClock([] { return kClock; }); }))
            return false;
        run.program->link().timing().afterWaitMs = 0;
        run.main().receiptPrinter().usePdfFolder(pdfs.path());
        for (int t = 0; t < tables_; ++t) tile(t + 1).setPaymentWaits(1, 1);
        return true;
    }
    int tables_;
};

// A game of `minutes` on the table, seen in play by the tile; *cents is its amount.
void meter(Hall& h, int table, int minutes, qint32* cents)
{
    QVERIFY(h.sim().startGame(h.timer(table)));
    QTRY_COMPARE(int(h.state().mesas[table - 1].estado_jogo), 1);
    h.sim().advance(qint64(minutes) * 60'000);
    *cents = h.reg(table, sim::timer_reg::kAmount, 3);
    QVERIFY(*cents > 0);
    QTRY_COMPARE(h.tile(table).valor_ant, *cents);
}

// A game ended with its amount due: the pay prompt comes up.
void owe(Hall& h, int table, int minutes, qint32* cents)
{
    CHECKED(meter(h, table, minutes, cents));
    QVERIFY(h.sim().stopGame(h.timer(table)));
    QTRY_VERIFY(h.asked(table));
}

void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

// The no-printer alert, when it is up.
QMessageBox* noPrinterAlert()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible() && b->text().startsWith("Não há impressora"))
            return b;
    return nullptr;
}

// Which of the notice and the message boxes was last shown or raised: the one on top.
struct LastRaised : QObject {
    QPointer<QWidget> top;
    LastRaised() { qApp->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if ((e->type() == QEvent::Show || e->type() == QEvent::ZOrderChange)
            && (qobject_cast<Form_aviso*>(o) || qobject_cast<QMessageBox*>(o)))
            top = static_cast<QWidget*>(o);
        return false;
    }
};

} // namespace

class TestUnpaidE2e : public QObject {
    Q_OBJECT
private slots:
    // Free mode switched on during a game hides the game, not what it owes: the game ends asked
    // for, the cash-up's advice can be followed, and a game started over it counts it as received.
    void freeModeSetDuringAGame_data()
    {
        QTest::addColumn<bool>("payIt");
        QTest::newRow("paid with the pay button") << true;
        QTest::newRow("next game over it") << false;
    }
    void freeModeSetDuringAGame()
    {
        QFETCH(bool, payIt);
        Hall h;
        QVERIFY(h.start());
        qint32 cents = 0;
        CHECKED(meter(h, 1, 37, &cents));
        QVERIFY(h.freeMode(1, true));
        QTRY_COMPARE(h.tile(1).Cor().toUInt(), kCaptionFree);
        QVERIFY(h.sim().stopGame(h.timer(1)));
        QCOMPARE(h.reg(1, sim::timer_reg::kAmount, 3), cents);
        QTRY_VERIFY(h.asked(1));
        QCOMPARE(h.tile(1).valor_ant, cents);
        QCOMPARE(h.tile(1).Cor().toUInt(), kCaptionFree);

        // The cash-up is refused, and says where to take the payment: on the button shown.
        h.run.main().shownMessages.clear();
        h.run.main().lastCashUpEnding = cashup::Ending::Booked;
        h.state().pedido_fecho = true;
        QTRY_COMPARE(int(h.run.main().lastCashUpEnding), int(cashup::Ending::Refused));
        QVERIFY2(h.run.main().shownMessages.join('\n').contains(QStringLiteral("Mesa 1 tem")),
                 qPrintable(h.run.main().shownMessages.join('\n')));
        QVERIFY(h.asked(1));

        if (payIt) {
            click(h.pay(1));
            QTRY_COMPARE(h.reg(1, sim::timer_reg::kPaid), 1);
            QTRY_COMPARE(h.received(), cents);
            QVERIFY(h.run.ticks(2));
            QVERIFY(h.pay(1)->isHidden());
            return;
        }
        // Still in free mode, the next game: the amount is counted, and the operator is told.
        QVERIFY(h.sim().startGame(h.timer(1)));
        QTRY_VERIFY(notice() && notice()->isVisible());
        QCOMPARE(notice()->Label_aviso->text(), "A Mesa 1 tem " + euros(cents) + "€ por pagar!");
        QTRY_COMPARE(h.received(), cents);
        QCOMPARE(h.state().total_recebido, cents);
        QVERIFY(h.pay(1)->isHidden());
        // A cash-up now is refused for the game in play, with no button to look for.
        h.run.main().shownMessages.clear();
        h.run.main().lastCashUpEnding = cashup::Ending::Booked;
        h.state().pedido_fecho = true;
        QTRY_COMPARE(int(h.run.main().lastCashUpEnding), int(cashup::Ending::Refused));
        QVERIFY2(h.run.main().shownMessages.join('\n').contains(QStringLiteral("\nMesa 1")),
                 qPrintable(h.run.main().shownMessages.join('\n')));
        QVERIFY2(!h.run.main().shownMessages.join('\n').contains(QStringLiteral("Mesa 1 tem")),
                 qPrintable(h.run.main().shownMessages.join('\n')));
        // A free game ends owing nothing: nothing is asked, and the cash-up is not held back.
        h.sim().advance(20 * 60'000);
        QVERIFY(h.sim().stopGame(h.timer(1)));
        QTRY_VERIFY(h.state().mesas[0].jogo_pago);
        QVERIFY(h.run.ticks(2));
        QVERIFY(!h.prompting(1));
        QVERIFY(h.pay(1)->isHidden());
    }

    // Only a game the tile saw in play outside free mode is payable. On a timer that meters in
    // free mode, a game started under it shows an amount all the same: it is never asked for,
    // stored as owed or counted, neither after a restart nor once free mode is left. A game free
    // mode caught mid-way is asked for, across a restart too, and counted by the next game.
    void onlyAGameSeenOutsideFreeModeIsPayable_data()
    {
        QTest::addColumn<bool>("caught");
        QTest::addColumn<QString>("then");
        QTest::newRow("free: stopped and seen") << false << "";
        QTest::newRow("free: next game over it") << false << "next";
        QTest::newRow("free: restart, next game over it") << false << "restart next";
        QTest::newRow("free: stopped while the program was down") << false << "down next";
        QTest::newRow("free: free mode left") << false << "leave";
        QTest::newRow("free: free mode left during the game") << false << "leave playing";
        QTest::newRow("caught: restart, next game over it") << true << "restart next";
        QTest::newRow("caught: free mode left") << true << "leave";
    }
    void onlyAGameSeenOutsideFreeModeIsPayable()
    {
        QFETCH(bool, caught);
        QFETCH(QString, then);
        Hall h;
        QVERIFY(h.start());
        QVERIFY(h.sim().setMetersInFreeMode(h.timer(1), true));
        auto setFreeMode = [&](bool on) {
            QVERIFY(h.freeMode(1, on));
            QTRY_COMPARE(h.tile(1).Cor().toUInt() == kCaptionFree, on);
        };
        if (!caught) CHECKED(setFreeMode(true));
        QVERIFY(h.sim().startGame(h.timer(1)));
        QTRY_COMPARE(int(h.state().estado_contador[0]), 1);
        if (caught) {
            h.sim().advance(20 * 60'000);
            CHECKED(setFreeMode(true));
        }
        h.sim().advance(37 * 60'000);
        if (then.contains(QLatin1String("playing"))) CHECKED(setFreeMode(false));
        if (then.contains(QLatin1String("down"))) h.run.program.reset();
        QVERIFY(h.sim().stopGame(h.timer(1)));
        const qint32 cents = h.reg(1, sim::timer_reg::kAmount, 3);
        QVERIFY(cents > 0);
        if (then.contains(QLatin1String("down"))) QVERIFY(h.restart());

        // The stopped game as the tile judged it: asked for and kept as owed, or settled as owing
        // nothing (then the prompt never starts, not even for a blink).
        auto judged = [&] {
            QTRY_COMPARE(h.tile(1).valor_ant, cents);
            QTRY_COMPARE(int(h.state().estado_contador[0]), 0);
            if (caught) {
                QTRY_VERIFY(h.asked(1));
                QTRY_COMPARE(owedBy(1).value_or(-1), cents);
                return;
            }
            QVERIFY(h.run.ticks(2));
            QVERIFY(!h.prompting(1));
            QVERIFY(h.pay(1)->isHidden());
            // The cash-up is not held back by it.
            QTRY_VERIFY(h.state().mesas[0].jogo_pago);
            QCOMPARE(owedBy(1).has_value(), false);
            QCOMPARE(h.received(), 0);
        };
        CHECKED(judged());
        if (then.isEmpty()) {
            // Its paid flag is not read again at every tick.
            const qsizetype flagReads = h.run.traffic().count(QStringLiteral("A:1/185"));
            QVERIFY(h.run.ticks(3));
            QCOMPARE(h.run.traffic().count(QStringLiteral("A:1/185")), flagReads);
            // Nor does it hold the cash-up back: it is not waiting for a payment.
            h.run.main().shownMessages.clear();
            h.run.main().cashUpTiming.startPauseMs = 1;
            h.run.main().lastCashUpEnding = cashup::Ending::DatabaseFailed;
            h.state().pedido_fecho = true;
            QTRY_VERIFY(h.run.main().lastCashUpEnding != cashup::Ending::DatabaseFailed);
            QVERIFY2(h.run.main().lastCashUpEnding == cashup::Ending::Booked, qPrintable(h.run.main().shownMessages.join('\n')));
            QCOMPARE(h.received(), 0);
        }
        if (then == QLatin1String("leave")) {
            CHECKED(setFreeMode(false));
            QTRY_COMPARE(h.tile(1).Cor().toUInt(), kCaptionStopped);
            CHECKED(judged());
        }
        if (then.contains(QLatin1String("restart"))) {
            QVERIFY(h.restart());
            CHECKED(judged());
        }
        if (then.contains(QLatin1String("next"))) {
            QVERIFY(h.sim().startGame(h.timer(1)));
            QTRY_COMPARE(int(h.state().estado_contador[0]), 1);
            if (caught) {
                QTRY_VERIFY(notice() && notice()->isVisible());
                QCOMPARE(notice()->Label_aviso->text(), "A Mesa 1 tem " + euros(cents) + "€ por pagar!");
            }
            QTRY_COMPARE(h.received(), caught ? cents : 0);
            QVERIFY(h.run.ticks(2));
            QCOMPARE(h.received(), caught ? cents : 0);
            QCOMPARE(h.state().total_recebido, caught ? cents : 0);
            QCOMPARE(notices(), caught ? 1 : 0);
            QCOMPARE(owedBy(1).has_value(), false);
        }
    }

    // A game of nothing is not asked for and gets no receipt; over an owed game, whether the tile
    // saw it in play or it started and ended between two looks, the owed one is counted, once.
    void gameOfNothing_data()
    {
        QTest::addColumn<bool>("overOwed");
        QTest::addColumn<bool>("seen");
        QTest::addColumn<bool>("whileDown"); // played while the program is down
        QTest::newRow("after a paid game, seen in play") << false << true << false;
        QTest::newRow("over an owed game, seen in play") << true << true << false;
        QTest::newRow("over an owed game, unseen") << true << false << false;
        QTest::newRow("over an owed game, while the program is down") << true << false << true;
    }
    void gameOfNothing()
    {
        QFETCH(bool, overOwed);
        QFETCH(bool, seen);
        QFETCH(bool, whileDown);
        Hall h;
        QVERIFY(h.start(true));
        qint32 cents = 0;
        CHECKED(owe(h, 1, 37, &cents));
        if (!overOwed) {
            click(h.pay(1));
            QTRY_COMPARE(h.reg(1, sim::timer_reg::kPaid), 1);
            QTRY_COMPARE(h.reg(1, sim::timer_reg::kAmount, 3), 0);
        }
        QTRY_COMPARE(h.lastReceipt(), overOwed ? 0 : 1);
        if (whileDown) {
            QTRY_COMPARE(owedBy(1).value_or(-1), cents);
            h.run.program.reset();
        }

        QVERIFY(h.sim().startGame(h.timer(1)));
        if (seen) QTRY_COMPARE(int(h.state().mesas[0].estado_jogo), 1);
        QVERIFY(h.sim().stopGame(h.timer(1)));
        QCOMPARE(h.reg(1, sim::timer_reg::kAmount, 3), 0);
        if (whileDown) QVERIFY(h.restart());
        // Settled as paid when the stop is seen, with the prompt stopped before its first blink.
        QTRY_VERIFY(h.state().mesas[0].jogo_pago);
        QVERIFY(h.run.ticks(2));
        QVERIFY(!h.prompting(1));
        QVERIFY(h.pay(1)->isHidden());
        QCOMPARE(h.received(), cents);
        QCOMPARE(h.lastReceipt(), 1);
        QTRY_COMPARE(h.printed(), QStringList{QStringLiteral("talao-1.pdf")});
        if (overOwed) QVERIFY(notice() && notice()->Label_aviso->text().contains(euros(cents)));
    }

    // Two tables start new games over unpaid ones: both amounts are counted and the one notice
    // names both. It opens over the screen the operator looks at and stays above the screens
    // shown after it, on the counter's monitor, with the players' screen up beside it.
    void noticeNamesEveryTableAboveTheScreens()
    {
        Hall h({1, 2});
        QVERIFY(h.start());
        QTRY_VERIFY(h.run.program->liveScreen() && h.run.program->liveScreen()->isVisible());
        QScreen* counter = h.run.main().screen();
        QVERIFY(counter != h.run.program->liveScreen()->screen());
        qint32 first = 0;
        qint32 second = 0;
        CHECKED(owe(h, 1, 37, &first));
        CHECKED(owe(h, 2, 52, &second));
        Screens& screens = h.run.program->screens();
        QWidget* machines = screens.show(QStringLiteral("Form_maquinas"));
        QVERIFY(machines);
        QTRY_VERIFY(machines->isVisible());

        QVERIFY(h.sim().startGame(h.timer(1)));
        QTRY_VERIFY(notice() && notice()->isVisible());
        const QString line1 = "A Mesa 1 tem " + euros(first) + "€ por pagar!";
        QCOMPARE(notice()->Label_aviso->text(), line1);
        QCOMPARE(notice()->parentWidget(), machines);
        QWidget* menu = screens.show(QStringLiteral("Form_menu1"));
        QVERIFY(menu);
        QTRY_COMPARE(notice()->parentWidget(), menu);
        QVERIFY(notice()->isVisible());

        QVERIFY(h.sim().startGame(h.timer(2)));
        QTRY_COMPARE(h.received(), first + second);
        QTRY_COMPARE(notice()->Label_aviso->text(), line1 + "\nA Mesa 2 tem " + euros(second) + "€ por pagar!");
        QCOMPARE(notices(), 1);
        QVERIFY(notice()->isVisible());
        QCOMPARE(notice()->parentWidget(), menu);
        QCOMPARE(notice()->screen(), counter);
        QVERIFY(counter->geometry().contains(notice()->frameGeometry()));
        // Both lines shown whole, above the line that says they are counted.
        QVERIFY(notice()->Label_aviso->geometry().bottom() < notice()->Label1->geometry().top());
        const QFontMetrics m(notice()->Label_aviso->font());
        QVERIFY(2 * m.height() <= notice()->Label_aviso->height());
        QVERIFY(m.horizontalAdvance(notice()->Label_aviso->text().section('\n', 1)) <= notice()->Label_aviso->width());

        // The menu goes: the notice stays up over the screen the operator is back to.
        menu->close();
        QTRY_COMPARE(notice()->parentWidget(), machines);
        QVERIFY(notice()->isVisible());
        // Read and closed: the next table counted opens a notice of its own.
        notice()->Command_ok->click();
        QTRY_COMPARE(notices(), 0);
    }

    // With receipts on and no printer, the no-printer alert and the notice stay readable together,
    // whichever came first and as the notice grows: the alert stands clear of the notice on the
    // counter's monitor, and nothing is raised over the notice.
    void noPrinterAlertLeavesTheNoticeReadable_data()
    {
        QTest::addColumn<bool>("alertFirst");
        QTest::newRow("alert opened over the notice") << false;
        QTest::newRow("notice opened over the alert") << true;
    }
    void noPrinterAlertLeavesTheNoticeReadable()
    {
        QFETCH(bool, alertFirst);
        Hall h({1, 2, 3});
        QVERIFY(h.start(true));
        QTRY_VERIFY(h.run.program->liveScreen() && h.run.program->liveScreen()->isVisible());
        h.run.main().boxesOffscreen = true;
        h.run.main().receiptPrinter().useSystemPrinter(QStringLiteral("zozi-no-such-printer"));
        const QRect counter = h.run.main().screen()->geometry();
        qint32 first = 0;
        qint32 second = 0;
        CHECKED(owe(h, 1, 37, &first));
        CHECKED(owe(h, 2, 52, &second));
        if (alertFirst) {
            qint32 paid = 0;
            CHECKED(owe(h, 3, 20, &paid));
            click(h.pay(3));
            QTRY_VERIFY(noPrinterAlert());
        }
        LastRaised raised;
        QString lines;
        for (auto [table, cents] : {std::pair{1, first}, std::pair{2, second}}) {
            QVERIFY(h.sim().startGame(h.timer(table)));
            lines += QString(lines.isEmpty() ? "" : "\n") + "A Mesa " + QString::number(table) + " tem " + euros(cents)
                     + "€ por pagar!";
            QTRY_VERIFY(notice() && notice()->isVisible());
            QTRY_COMPARE(notice()->Label_aviso->text(), lines);
            QTRY_VERIFY(noPrinterAlert());
            QMessageBox* alert = noPrinterAlert();
            QTRY_VERIFY2(!alert->frameGeometry().intersects(notice()->frameGeometry()),
                         qPrintable(QStringLiteral("alert %1,%2 %3x%4 over the notice %5,%6 %7x%8")
                                        .arg(alert->x()).arg(alert->y()).arg(alert->width()).arg(alert->height())
                                        .arg(notice()->x()).arg(notice()->y()).arg(notice()->width())
                                        .arg(notice()->height())));
            QVERIFY(counter.contains(alert->frameGeometry()));
            QVERIFY(counter.contains(notice()->frameGeometry()));
            QTRY_COMPARE(raised.top.data(), static_cast<QWidget*>(notice()));
        }
        QCOMPARE(h.run.main().shownMessages.filter(QStringLiteral("Não há impressora")).size(), 1);
    }
};

QTEST_MAIN(TestUnpaidE2e)
#include "test_unpaid_e2e.moc"
