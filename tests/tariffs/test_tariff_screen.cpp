// The tariff screen against the simulated hall: reading a timer's prices, programming one
// timer or all, the special set, and the refusals that must send nothing.
#include "support/checked.h"
#include "main/tile_fixture.h"
#include "sim/table_display.h"
#include "sim/table_timer.h"
#include "support/operator_messages.h"
#include "support/program_fixture.h"
#include "tariffs/form_prog_contadores.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

using namespace zozi;
using namespace zozi::testing;

namespace {


// Ten different prices, so that a swapped box, register or column shows up. The fifth, 4,125, is a
// tie at 412.5 cents and must be kept as 412, the even one.
const QStringList kTyped{"1,50", "2", "2,5", "3,05", "4,125", "5", "6", "7,5", "8", "9,99"};
// The same prices in cents, index for index with kTyped; change both together.
const QList<int> kTypedCents{150, 200, 250, 305, 412, 500, 600, 750, 800, 999};

// Builds the exact frame expected in the simulator's log, so that tests compare whole frames. The
// numbers are narrowed to one byte each; the largest register used here, 253, still fits.
QString request(const QString& sn, int command, int p2, int p3, const std::string& payload = std::string(12, '0'))
{
    return QString::fromStdString(
        frame::buildRequest(addressOf(sn).toStdString(), std::uint8_t(command), std::uint8_t(p2), std::uint8_t(p3), payload));
}

// Worked out here and not taken from prices::payload, so that a mistake there cannot hide in the
// expectation. 412 is split into low byte 156 and high byte 1, followed by eight zeros to fill the
// twelve characters.
std::string pricePayload(int cents)
{
    return frame::encodeByte(std::uint8_t(cents & 0xFF)) + frame::encodeByte(std::uint8_t(cents >> 8)) + std::string(8, '0');
}

// The exchanges of one table, in order, after its game-state read.
QStringList programmingFrames(int table, const QList<int>& cents, bool display)
{
    const QString t = sim::Simulator::tableTimerSerial(table);
    const QString d = sim::Simulator::tableDisplaySerial(table);
    // Programming mode is turned on first and off last, with every price in between. That makes 12
    // frames for a timer alone, and 24 with a display: ten more prices plus its opening and
    // closing.
    QStringList out{request(t, 2, 186, 1, "100000000000")};
    for (int n = 1; n <= 10; ++n) {
        out << request(t, 2, 2 * n + 2, 2, pricePayload(cents[n - 1]));
        if (!display) continue;
        // The display is opened once, after the timer has its first price and before the display
        // gets its own. From then on each price goes to the timer and then to the display.
        if (n == 1) out << request(d, 15, 0, 0);
        out << request(d, 2, 2 * n + 233, 2, pricePayload(cents[n - 1]));
    }
    if (display) out << request(d, 16, 0, 0);
    // Characters 2 and 3 still hold the high byte of price 10.
    std::string off = pricePayload(cents[9]);
    // Only the low byte's two characters are cleared. With a last price of 999, which is 3 * 256 +
    // 231, the 231 is wiped and the 3 is still in the frame.
    off[0] = off[1] = '0';
    out << request(t, 2, 186, 1, off);
    return out;
}

// One simulated hall with tables 1 to 3 and no machines, the program running on it, and the tariff
// screen. start() must succeed before any other member is used. The screen belongs to the program:
// once Command2 has unloaded it, tests no longer touch the pointer or the helpers that go through
// it.
struct TariffHall {
    ProgramRun run{{1, 2, 3}, {}};
    Form_prog_contadores* screen = nullptr;

    // Returns false at the first step that fails. The order matters: the double-tariff setting is
    // written before the program starts, the link's timing can be changed only once the program
    // exists, and the screen is opened after two whole polling ticks.
    bool start(bool doubleTariff = false)
    {
        QDir::setCurrent(run.data.path());
        if (!prepareDatabases().isEmpty()) return false;
        execSql(db::kConfig, QStringLiteral("UPDATE user1 SET dupla_tarifa=?"), {int(doubleTariff)});
        if (!run.start(3, 0)) return false;
        run.program->link().timing().afterWaitMs = 0;
        if (!run.ticks(2)) return false;
        screen = qobject_cast<Form_prog_contadores*>(run.program->screens().show(QString::fromLatin1(Form_prog_contadores::kName)));
        return screen != nullptr;
    }
    sim::Simulator& sim() { return run.hall.sim; }
    Poller& poller() { return run.main().poller(); }
    // Both questions are needed: a poller left running but still held by a run has not been given
    // back.
    bool pollingBack() { return poller().running() && !poller().held(); }
    // Use it inside CHECKED: a failing QVERIFY leaves only this helper, and the test would go on
    // with no table chosen.
    void pick(const QString& entry)
    {
        const int i = screen->Combo_contadores->findText(entry);
        QVERIFY(i >= 0);
        screen->Combo_contadores->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        emit screen->Combo_contadores->activated(i);
    }
    void type(const QStringList& texts)
    {
        // Needs ten texts; a shorter list would be read past its end.
        for (int n = 0; n < 10; ++n) screen->boxes[std::size_t(n)]->setText(texts[n]);
    }
    // Returns true at once when no run is going, so call it after the click that starts one.
    // Waiting this way keeps the event loop turning, which the run needs in order to advance.
    bool waitRun(int ms = 60000) { return QTest::qWaitFor([&] { return !screen->runGoing(); }, ms); }
    QStringList boxTexts()
    {
        QStringList out;
        for (QLineEdit* b : screen->boxes) out << b->text();
        return out;
    }
    // Puts the prices straight into the simulated timer's memory, low byte first: 400 is stored as
    // 144 and then 1. Call it inside CHECKED, for its QVERIFY ends only the helper.
    void setTimerPrices(int table, const QList<int>& cents)
    {
        for (int n = 1; n <= 10; ++n) {
            const std::uint8_t b[2] = {std::uint8_t(cents[n - 1] & 0xFF), std::uint8_t(cents[n - 1] >> 8)};
            QVERIFY(sim().writeMemory(sim::Simulator::tableTimerSerial(table), sim::MemorySpace::Registers,
                                      sim::timer_reg::price(n), std::span(b, 2)));
        }
    }
    // reg turns a price number from 1 to 10 into its register, which lets one helper read timers
    // and displays alike.
    QList<int> devicePrices(const QString& sn, int (*reg)(int))
    {
        QList<int> out;
        for (int n = 1; n <= 10; ++n) {
            const auto m = sim().readMemory(sn, sim::MemorySpace::Registers, reg(n), 2);
            // Unreadable memory gives -1, which no price equals, so the comparison fails visibly.
            // Otherwise the bytes are joined low first: 156 and 1 give 156 + 256 = 412.
            out << (m ? (*m)[0] | (*m)[1] << 8 : -1);
        }
        return out;
    }
    // field is the column prefix, "tarifa" or "tarifa_esp", and the price number completes it, as
    // in tarifa_esp10. A column name cannot be bound as a value, so it goes into the SQL text,
    // while the table number is bound.
    QList<int> stored(int table, const char* field)
    {
        QList<int> out;
        for (int n = 1; n <= 10; ++n)
            out << scalar(db::kTarifas, QStringLiteral("SELECT %1%2 FROM lista_contadores WHERE CONTADOR=?")
                                            .arg(QLatin1String(field)).arg(n), {table}).toInt();
        return out;
    }
    // Requests since `from` with command 2 or a price read: the run's own traffic.
    QStringList writesSince(qsizetype from)
    {
        QStringList out;
        // The polling shares the line and its reads use command 1, so a plain count of requests
        // would prove nothing. Commands 2, 15 and 16 are the ones a programming run adds.
        for (const QString& f : run.hall.requests().mid(from))
            if (const auto r = frame::parseRequest(f.toStdString()); r && (r->command == 2 || r->command == 15 || r->command == 16))
                out << f;
        return out;
    }
};

QString acknowledge(QMessageBox::Icon* icon = nullptr)
{
    QMessageBox* box = operatorMessage();
    if (!box) return QStringLiteral("<none>");
    if (icon) *icon = box->icon();
    // Title and text are copied before the click, because the box may be deleted once it is
    // closed.
    const QString seen = box->windowTitle() + QLatin1Char('|') + box->text();
    box->button(QMessageBox::Ok)->click();
    // Carries out the deletions that closing the box may have posted; otherwise they would wait
    // for a later turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return seen;
}

// The first entries of the requests since `from`, from the first one matching `first`.
QStringList from(const QStringList& all, const QString& first, qsizetype count)
{
    // Polling frames before the run are skipped, but the slice itself is unbroken, so a foreign
    // frame in the middle of the run makes the comparison fail. An absent first frame gives an
    // empty list, which fails too.
    const qsizetype i = all.indexOf(first);
    return i < 0 ? QStringList() : all.mid(i, count);
}

} // namespace

// Drives the tariff screen through its own widgets and checks what reaches the simulated devices
// and the database. Each test builds its own TariffHall, so nothing carries over. The usual path
// is to note how many requests are logged, click, wait for the run and acknowledge any message.
// The test then compares the frames logged since, the device memory, the stored prices and the
// state of the polling.
class TestTariffScreen : public QObject {
    Q_OBJECT
private slots:
    void readPrices()
    {
        TariffHall h;
        QVERIFY(h.start());
        QVERIFY(!h.screen->Command_ler->isEnabled());
        // The zero in seventh place is there for the confirming second read, so ten prices make
        // eleven requests.
        const QList<int> cents{150, 200, 250, 300, 350, 400, 0, 500, 550, 600};
        CHECKED(h.setTimerPrices(2, cents));
        CHECKED(h.pick(QStringLiteral("Mesa 2")));
        QVERIFY(h.screen->Command_ler->isEnabled() && h.screen->Command_programar->isEnabled());
        // Taken before the click, so that the polling's earlier frames are left out of the
        // comparison.
        const qsizetype start = h.run.hall.requests().size();
        h.screen->Command_ler->click();
        // Checked before the event loop turns again: the click itself must lock the boxes and the
        // way back, not some later step of the run.
        QVERIFY(!h.screen->boxes[0]->isEnabled() && !h.screen->Command2->isEnabled());
        QVERIFY(h.waitRun());

        // The ten reads in order, the zero price read twice to confirm it, nothing else between.
        const QString sn = sim::Simulator::tableTimerSerial(2);
        QStringList expected;
        for (int n = 1; n <= 10; ++n) {
            expected << request(sn, 1, 2 * n + 2, 2);
            if (cents[n - 1] == 0) expected << request(sn, 1, 2 * n + 2, 2);
        }
        QCOMPARE(from(h.run.hall.requests().mid(start), expected.first(), expected.size()), expected);
        QCOMPARE(h.boxTexts(), (QStringList{"1,50", "2,00", "2,50", "3,00", "3,50", "4,00", "0,00", "5,00", "5,50", "6,00"}));
        QCOMPARE(h.stored(2, "tarifa"), cents);
        QVERIFY(h.screen->Command_ler->isEnabled() && h.screen->Command_programar->isEnabled());
        QVERIFY(h.pollingBack());
        QVERIFY(!h.run.program->context().aguardeVisible);
    }

    void readRefusals_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("message");
        QTest::newRow("game in play") << "Mesa 2" << true
                                      << "Erro|Este contador está em jogo. Não pode ser programado!";
        QTest::newRow("no table") << "" << false << "Erro|Selecione um contador";
        // The list can be typed into, so its text need not be one of its entries; this hall ends
        // at table 3.
        QTest::newRow("typed text of no table") << "Mesa 9" << false << "Erro|Selecione um contador";
    }
    void readRefusals()
    {
        QFETCH(QString, entry);
        QFETCH(bool, playing);
        QFETCH(QString, message);
        TariffHall h;
        QVERIFY(h.start());
        if (playing) {
            QVERIFY(h.sim().startGame(sim::Simulator::tableTimerSerial(2)));
            // The game starts in the simulator and the program learns of it by polling. Clicking
            // earlier would test a table the program still takes for free. Index 1 is table 2.
            QTRY_COMPARE_WITH_TIMEOUT(h.run.state().mesas[1].estado_jogo, std::uint8_t(1), 20000);
        }
        // Sets the text without the activated signal, so the screen holds an entry nobody picked.
        h.screen->Combo_contadores->setEditText(entry);
        h.screen->Check_preco_especial->click();
        h.screen->Check_preco_especial->click(); // cleared: Ler enabled without a pick
        const qsizetype start = h.run.hall.requests().size();
        h.screen->Command_ler->click();
        QCOMPARE(acknowledge(), message);
        for (const QString& f : h.run.hall.requests().mid(start)) {
            const auto r = frame::parseRequest(f.toStdString());
            // Ten prices of two registers each, from 4 on, fill registers 4 to 23. Other reads are
            // allowed, because the polling goes on during the refusal.
            QVERIFY(!(r && r->command == 1 && r->p2 >= 4 && r->p2 <= 23));
        }
        QVERIFY(h.screen->Command_ler->isEnabled());
        QVERIFY(!h.screen->Command_programar->isEnabled());
    }

    void programOneTable_data()
    {
        QTest::addColumn<bool>("display");
        QTest::newRow("timer and display") << true;
        QTest::newRow("timer only") << false;
    }
    void programOneTable()
    {
        QFETCH(bool, display);
        TariffHall h;
        QVERIFY(h.start());
        // The simulated display is there in both rows and only this flag differs, so in the second
        // row its unchanged prices show that the run left it alone.
        h.run.state().mesas[0].activo_disp = display;
        const QList<int> displayBefore = h.devicePrices(sim::Simulator::tableDisplaySerial(1), sim::display_reg::price);
        CHECKED(h.pick(QStringLiteral("Mesa 1")));
        h.type(kTyped);
        const qsizetype start = h.run.hall.requests().size();
        h.screen->Command_programar->click();
        // Read straight after the click, before the event loop can move the run on.
        QVERIFY(h.run.program->context().aguardeVisible);
        QVERIFY(h.waitRun());
        // Waits up to two seconds for a message that must not come, so a passing run spends that
        // time here.
        QCOMPARE(operatorMessage(), nullptr);

        const QStringList all = h.run.hall.requests().mid(start);
        const QString state = request(sim::Simulator::tableTimerSerial(1), 1, 36, 1);
        // The game state is read before programming mode is turned on, which gives 25 frames with
        // a display and 13 without.
        const QStringList expected = QStringList{state} + programmingFrames(1, kTypedCents, display);
        QCOMPARE(from(all, state, expected.size()), expected);
        QCOMPARE(h.devicePrices(sim::Simulator::tableTimerSerial(1), sim::timer_reg::price), kTypedCents);
        QCOMPARE(h.devicePrices(sim::Simulator::tableDisplaySerial(1), sim::display_reg::price),
                 display ? kTypedCents : displayBefore);
        QCOMPARE(h.stored(1, "tarifa"), kTypedCents);
        // Guards against an update that reaches more rows than the chosen table's.
        QVERIFY(h.stored(2, "tarifa") != kTypedCents);
        // Success: the boxes are reset and nothing is chosen.
        QCOMPARE(h.boxTexts(), QStringList(10, QStringLiteral("0,00")));
        QCOMPARE(h.screen->Combo_contadores->currentText(), QString());
        QVERIFY(h.pollingBack());
        QVERIFY(!h.run.program->context().aguardeVisible);
    }

    void badBoxesSendNothing_data()
    {
        QTest::addColumn<bool>("special");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Every box gets its own kind of bad text and its own message, so a message tied to the
        // wrong box is caught. Boxes count from 0.
        const struct {
            int box;
            const char* text;
            const char* message;
        } cases[] = {
            {0, "abc", "Tarifa de Semana 00-08h inválida!"},
            {1, "-1", "Tarifa de Semana 8-12h inválida!"},
            {2, "0,00", "Tarifa de Semana 12h-15h inválida!"},
            {3, "1,2,3", "Tarifa de Semana 15h-20h inválida!"},
            {4, "", "Tarifa de Semana 20-24h inválida!"},
            {5, "250,99", "Tarifa de fim de semana 00-08h inválida!"},
            {6, "1.50", "Tarifa de fim de semana 08-12h inválida!"},
            {7, "x1", "Tarifa de fim de semana 12-15h inválida!"},
            {8, " ", "Tarifa de fim de semana 15-20h inválida!"},
            {9, "999999", "Tarifa de fim de semana 20-24h inválida!"},
        };
        // Both buttons must refuse the same ten cases with the same words, which makes twenty
        // rows.
        for (const bool special : {false, true})
            for (const auto& c : cases)
                QTest::addRow("%s box %d \"%s\"", special ? "special" : "program", c.box, c.text)
                    << special << c.box << QString::fromUtf8(c.text) << QString::fromUtf8(c.message);
    }
    void badBoxesSendNothing()
    {
        QFETCH(bool, special);
        QFETCH(int, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TariffHall h;
        QVERIFY(h.start());
        CHECKED(h.pick(QStringLiteral("Mesa 1")));
        if (special) h.screen->Check_preco_especial->click();
        QStringList texts = kTyped;
        texts[box] = text;
        // A later bad box is not the one reported.
        if (box < 9) texts[9] = QStringLiteral("0");
        h.type(texts);
        const QList<int> before = h.stored(1, special ? "tarifa_esp" : "tarifa");
        const qsizetype start = h.run.hall.requests().size();
        (special ? h.screen->Command_programar_especial : h.screen->Command_programar)->click();
        // Preset to a value that differs from Critical, so a missing message cannot pass the icon
        // check.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QCOMPARE(acknowledge(&icon), QStringLiteral("Erro|") + message);
        QCOMPARE(icon, QMessageBox::Critical);
        // The boxes are judged before any run starts, so there is nothing to wait for.
        QVERIFY(!h.screen->runGoing());
        // A tick's end after the refusal: no run held the line meanwhile.
        QVERIFY(h.run.ticks(1));
        QCOMPARE(h.writesSince(start), QStringList());
        QCOMPARE(h.stored(1, special ? "tarifa_esp" : "tarifa"), before);
    }

    void allTablesRefusedWhenOnePlays()
    {
        TariffHall h;
        QVERIFY(h.start());
        // The playing table is the last one. Tables 1 and 2 are free, so an empty list of writes
        // proves that one game stops the whole job before its first write. The test does not wait
        // for the polling to notice the game.
        QVERIFY(h.sim().startGame(sim::Simulator::tableTimerSerial(3)));
        h.screen->Check_todos->click();
        QVERIFY(h.screen->Command_programar->isEnabled() && !h.screen->Combo_contadores->isEnabled());
        h.type(kTyped);
        const QList<int> before = h.stored(1, "tarifa");
        const qsizetype start = h.run.hall.requests().size();
        h.screen->Command_programar->click();
        QVERIFY(h.waitRun());
        QCOMPARE(acknowledge(), QStringLiteral("Erro|Existem contadores em jogo. Não é possível efectuar a programação.\n"
                                               "Mesa 3 (A100003)"));
        QCOMPARE(h.writesSince(start), QStringList());
        QCOMPARE(h.stored(1, "tarifa"), before);
        // A refusal keeps the choice and the typed prices, so the operator can try again without
        // typing them anew.
        QVERIFY(h.screen->Check_todos->isChecked());
        QCOMPARE(h.boxTexts(), kTyped);
        QVERIFY(h.pollingBack());
    }

    void allTablesGoOnPastASilentTimer()
    {
        TariffHall h;
        QVERIFY(h.start());
        const QString dead = sim::Simulator::tableTimerSerial(2);
        // Only the dead timer gets the short wait; shortening it for the others could make a late
        // answer look like silence.
        h.run.shortTimeoutFor(dead, 150);
        // The fault must outlast every try, unlike the single silent reply of the retry test
        // further down.
        QVERIFY(h.sim().setFault(dead, {sim::FaultKind::Silent, -1}));
        h.screen->Check_todos->click();
        h.type(kTyped);
        const QList<int> before = h.stored(2, "tarifa");
        // The tick runs alongside the test: its own frames to the dead timer come before the run's.
        QVERIFY(QTest::qWaitFor([&] { return !h.run.main().poller().inTick(); }, 20000));
        const qsizetype start = h.run.hall.requests().size();
        // Read as the run ends: the polling's next tick moves it on again.
        int tableAtEnd = -1;
        auto* runs = h.screen->findChild<TariffRuns*>();
        QVERIFY(runs);
        connect(runs, &TariffRuns::programDone, this, [&] { tableAtEnd = h.run.state().mesa_actual; });
        h.screen->Command_programar->click();
        QVERIFY(h.waitRun());
        QCOMPARE(acknowledge(), QStringLiteral("Erro|Erro na programação\nMesa 2 (A100002): estado do jogo não lido"));
        // The dead timer was asked its state a bounded number of times and got nothing written.
        int toDead = 0;
        // The first character of a frame comes before the address, and the address is the next
        // seven.
        for (const QString& f : h.run.hall.requests().mid(start))
            if (f.mid(1, 7) == addressOf(dead)) ++toDead;
        // Equality also shows that nothing but the state read was sent to it: any price or mode
        // frame would raise the count.
        QCOMPARE(toDead, TariffRuns::kTries);
        // One table before the dead one and one after it, so the run must both keep what it has
        // done and carry on.
        for (int t : {1, 3}) {
            QCOMPARE(h.devicePrices(sim::Simulator::tableTimerSerial(t), sim::timer_reg::price), kTypedCents);
            QCOMPARE(h.stored(t, "tarifa"), kTypedCents);
        }
        QCOMPARE(h.stored(2, "tarifa"), before);
        QCOMPARE(tableAtEnd, kMaxTables);
        // All tables are still ticked after the failure, so programming stays open for another
        // try, while reading, which works on one table, stays closed.
        QVERIFY(h.screen->Command_programar->isEnabled() && !h.screen->Command_ler->isEnabled());
        QVERIFY(h.pollingBack());
    }

    // The end asked for in the pause before the display's opening is tried again: the run goes
    // on to its end first, so the timer leaves programming mode with all ten new prices, stored
    // as such, before the port is closed.
    void theEndInARetryPauseLetsTheTimerFinish()
    {
        TariffHall h;
        QVERIFY(h.start());
        // Declared after the hall and therefore destroyed before it, which cuts the connections
        // below while the link still exists.
        QObject context;
        Link& link = h.run.program->link();
        link.timing().replyTimeoutMs = 150;
        h.run.state().mesas[0].activo_disp = true;
        CHECKED(h.pick(QStringLiteral("Mesa 1")));
        h.type(kTyped);
        bool armed = false, ended = false;
        // Silences the display for one reply, as its first opening frame goes out. The armed flag
        // leaves the second opening alone, so the retry can succeed and the run has a pause to be
        // interrupted in.
        connect(&link, &Link::frameSent, &context, [&](const QByteArray& fr) {
            const auto r = frame::parseRequest(fr.toStdString());
            if (armed || !r || r->command != 15) return;
            armed = true;
            h.sim().setFault(sim::Simulator::tableDisplaySerial(1), {sim::FaultKind::Silent, 1});
        });
        // The queued connection runs this from the event loop and not inside the signal, so the
        // end is requested in the pause between tries. The ended flag keeps it to one request.
        connect(&link, &Link::exchangeEnded, &context, [&] {
            if (!armed || ended) return;
            ended = true;
            h.run.main().Label4_Click();
        }, Qt::QueuedConnection);
        h.screen->Command_programar->click();
        QTRY_VERIFY_WITH_TIMEOUT(!h.run.main().isVisible(), 30000);
        QVERIFY(ended);
        QVERIFY(!link.isOpen());
        const QString timer = sim::Simulator::tableTimerSerial(1);
        // Zero in this register means that the timer has left programming mode. If the memory
        // could not be read, value() throws and the test fails.
        QCOMPARE(h.sim().readMemory(timer, sim::MemorySpace::Registers, sim::timer_reg::kProgramming, 1).value(),
                 std::vector<std::uint8_t>{0});
        QCOMPARE(h.devicePrices(timer, sim::timer_reg::price), kTypedCents);
        QCOMPARE(h.devicePrices(sim::Simulator::tableDisplaySerial(1), sim::display_reg::price), kTypedCents);
        QCOMPARE(h.stored(1, "tarifa"), kTypedCents);
    }

    void silentTimerEndsTheOneTableRun()
    {
        TariffHall h;
        QVERIFY(h.start());
        h.run.shortTimeoutFor(sim::Simulator::tableTimerSerial(1), 150);
        CHECKED(h.pick(QStringLiteral("Mesa 1")));
        h.type(kTyped);
        // Answers its state, then goes silent from the programming-mode frame on: the bracket is
        // tried a bounded number of times.
        const QString sn = sim::Simulator::tableTimerSerial(1);
        const qsizetype start = h.run.hall.requests().size();
        // The silence starts with the programming-mode frame, so the state read before it is still
        // answered and the run gets past that step.
        connect(&h.run.program->link(), &Link::frameSent, this, [&](const QByteArray& fr) {
            const auto r = frame::parseRequest(fr.toStdString());
            if (r && r->command == 2 && r->p2 == 186) h.sim().setFault(sn, {sim::FaultKind::Silent, -1});
        });
        const QList<int> before = h.stored(1, "tarifa");
        h.screen->Command_programar->click();
        // Voltar and the window's close wait for the run.
        h.screen->Command2->click();
        h.screen->close();
        QVERIFY(h.run.program->screens().isLoaded(QString::fromLatin1(Form_prog_contadores::kName)));
        QVERIFY(h.waitRun());
        QCOMPARE(acknowledge(), QStringLiteral("Erro|Erro na programação\nMesa 1 (A100001): modo de programação não aceite"));
        // Frames that turn the mode on carry the 1 at the start of the payload, which tells them
        // from the frames that turn it off.
        QCOMPARE(h.run.hall.requests().mid(start).filter(request(sn, 2, 186, 1, "100000000000")).size(), TariffRuns::kTries);
        // No price without programming mode; the mode is still turned off, as far as it can be.
        QCOMPARE(h.writesSince(start).filter(request(sn, 2, 186, 1, "000000000000")).size(), TariffRuns::kTries);
        // The tries to turn the mode on and the tries to turn it off account for every write, so
        // no price frame was sent. With no price sent, the frame that turns it off is all zeros,
        // with no leftover high byte.
        QCOMPARE(h.writesSince(start).size(), 2 * TariffRuns::kTries);
        QCOMPARE(h.stored(1, "tarifa"), before);
        QCOMPARE(h.boxTexts(), kTyped);
        QVERIFY(h.pollingBack());
        QVERIFY(!h.run.program->context().aguardeVisible);
    }

    void readSilentTimerStoresNothing()
    {
        TariffHall h;
        QVERIFY(h.start());
        const QString sn = sim::Simulator::tableTimerSerial(3);
        h.run.shortTimeoutFor(sn, 150);
        QVERIFY(h.sim().setFault(sn, {sim::FaultKind::Silent, -1}));
        const QList<int> before = h.stored(3, "tarifa");
        CHECKED(h.pick(QStringLiteral("Mesa 3")));
        const qsizetype start = h.run.hall.requests().size();
        h.screen->Command_ler->click();
        QVERIFY(h.waitRun());
        QCOMPARE(acknowledge(), QStringLiteral("Erro|Os preços não foram lidos; nada foi guardado.\n"
                                               "Mesa 3 (A100003): tarifa 1 não lida"));
        // The first price starts at register 4. It is asked for up to the limit of tries, and the
        // message names it alone.
        QCOMPARE(h.run.hall.requests().mid(start).filter(request(sn, 1, 4, 2)).size(), TariffRuns::kTries);
        QCOMPARE(h.stored(3, "tarifa"), before);
        // The boxes keep their starting zeros, so a failed read cannot be mistaken for prices that
        // came from the timer.
        QCOMPARE(h.boxTexts(), QStringList(10, QStringLiteral("0,00")));
        QVERIFY(h.pollingBack());
    }

    void specialSetKeptAndUsedByTheTile()
    {
        TariffHall h;
        // Starts with the double tariff switched on in the settings.
        QVERIFY(h.start(true));
        h.screen->Check_preco_especial->click();
        QVERIFY(h.screen->Command_programar_especial->isEnabled() && !h.screen->Command_programar->isEnabled());
        CHECKED(h.pick(QStringLiteral("Mesa 1")));
        h.type(kTyped);
        const qsizetype start = h.run.hall.requests().size();
        h.screen->Command_programar_especial->click();
        // Compared right after the click, with no wait: the special set is stored within the click
        // itself.
        QCOMPARE(h.stored(1, "tarifa_esp"), kTypedCents);
        QVERIFY(h.stored(2, "tarifa_esp") != kTypedCents);
        QCOMPARE(h.writesSince(start), QStringList()); // no device work
        // Emptied first, so that what the boxes show next can only have come from the store. The
        // typed 4,125 returns as 4,12, the rounded value that was kept.
        h.type(QStringList(10, QString()));
        h.screen->Command_ler_Especial->click();
        QCOMPARE(h.boxTexts(), (QStringList{"1,50", "2,00", "2,50", "3,05", "4,12", "5,00", "6,00", "7,50", "8,00", "9,99"}));

        // A table whose timer is switched off just now still has its row: its set is kept too.
        h.run.state().mesas[1].activo = false;
        h.screen->Combo_contadores->setEditText(QStringLiteral("Mesa 2"));
        h.type(kTyped);
        h.screen->Command_programar_especial->click();
        QCOMPARE(h.stored(2, "tarifa_esp"), kTypedCents);
        h.run.state().mesas[1].activo = true;

        // All tables.
        h.screen->Check_todos->click();
        // Overwrites the sets kept above with 300 cents in every place, so old values cannot
        // satisfy the checks that follow.
        h.type(QStringList(10, QStringLiteral("3")));
        h.screen->Command_programar_especial->click();
        for (int t : {1, 2, 3}) QCOMPARE(h.stored(t, "tarifa_esp"), QList<int>(10, 300));

        // The tile's special-price button sends the kept set to the timer.
        h.screen->Command2->click();
        // The tile is counted from 0, while the flag checked below has this same table at index 1.
        auto* button = h.run.main().Mesa(0)->findChild<QPushButton*>(QStringLiteral("Command_preco_esp"));
        // The button is shown some time after the screen closes, so the test waits for it before
        // clicking.
        QTRY_VERIFY_WITH_TIMEOUT(!button->isHidden(), 20000);
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(h.run.state().tarifa_esp_activa_mesa[1], 20000);
        // The device gets its own wait, as the flag alone does not show that all ten prices have
        // arrived.
        QTRY_COMPARE_WITH_TIMEOUT(h.devicePrices(sim::Simulator::tableTimerSerial(1), sim::timer_reg::price),
                                  QList<int>(10, 300), 20000);
    }

    void voltar()
    {
        TariffHall h;
        QVERIFY(h.start());
        // Both states are first set to the opposite of what is expected, so the checks below show
        // that going back really changes them.
        h.run.main().setHeaderButtonsEnabled(false);
        h.run.program->context().destino_prog_contadores = true;
        h.screen->Command2->click();
        QVERIFY(!h.run.program->screens().isLoaded(QString::fromLatin1(Form_prog_contadores::kName)));
        QVERIFY(h.run.main().Command_menu->isEnabled());
        QVERIFY(!h.run.program->context().destino_prog_contadores);
        QVERIFY(h.poller().running());
    }
};

QTEST_MAIN(TestTariffScreen)
#include "test_tariff_screen.moc"
