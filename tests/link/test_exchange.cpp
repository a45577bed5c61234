/*
 * Sends requests from a Link to a simulated hall of devices and checks what comes back: the
 * exchange's result, the link's counters, the timeout count charged to each device and the exact
 * frames the simulator received. Before each test, and before each row of a data-driven one, a new
 * hall, shared state and link are built and the port is opened, so counters start fresh. Tests
 * steer the simulator with faults such as silence, delay or a bad checksum, then wait for the
 * exchange with QCoro::waitFor, which runs the event loop. Device state is read straight from the
 * shared state that the link updates.
 */
#include <QCoro/QCoroTask>
#include "link/exchange.h"
#include "support/hall_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>

using namespace zozi;
using namespace zozi::testing;
using sim::FaultKind;

// Qt Test calls init() and cleanup() around each test slot, and a slot named with _data supplies
// the rows for the slot of the same name without it. A failed QVERIFY or QCOMPARE returns from the
// slot at once, so the lines after it may rely on it.
class TestExchange : public QObject {
    Q_OBJECT

    std::unique_ptr<SimHall> hall;
    // The link works on this object by reference: tests change it after the link is made and read
    // the link's changes from it. It has to outlive the link.
    std::unique_ptr<SharedState> s;
    std::unique_ptr<Link> link;
    QString timer1, display1, light1, machine1, timer2;

private slots:
    // Array places count from 0 while the simulator's devices count from 1, so table 1 is mesas[0]
    // and machine 1 is maquinas[0].
    void init()
    {
        hall = std::make_unique<SimHall>();
        s = std::make_unique<SharedState>();
        link = std::make_unique<Link>(*s);
        QVERIFY(link->openPort(hall->link, 19200));
        timer1 = addressOf(sim::Simulator::tableTimerSerial(1));
        display1 = addressOf(sim::Simulator::tableDisplaySerial(1));
        light1 = addressOf(sim::Simulator::tableLightSerial(1));
        machine1 = addressOf(sim::Simulator::machineSerial(1));
        timer2 = addressOf(sim::Simulator::tableTimerSerial(2));
        for (int i : {0, 1}) {
            s->mesas[i].numero = QString::number(i + 1);
            s->mesas[i].activo = s->mesas[i].activo_disp = s->mesas[i].activo_luz = true;
        }
        s->mesas[0].endereco = timer1;
        s->mesas[0].endereco_disp = display1;
        s->mesas[0].endereco_luz = light1;
        // Table 2 gets a timer address only. It serves as the second device on the line, and as
        // the table that must stay uncharged when table 1's timer fails.
        s->mesas[1].endereco = timer2;
        s->maquinas[0] = {QStringLiteral("1"), machine1, 0, true, QStringLiteral("Flippers")};
    }
    void cleanup()
    {
        // The link goes first because it uses both the shared state and the port that the hall
        // provides.
        link.reset();
        s.reset();
        hall.reset();
    }

    void validatedReplyAndTheFrameOnTheLine()
    {
        // Five bytes go to registers 35 to 39, the same range that the request below reads. Bytes
        // 2 and 3 are D2 04, low byte first: 0xD2 + 0x04 * 256 = 210 + 1024 = 1234 = 0x04D2.
        const std::array<std::uint8_t, 6> regs{0, 1, 0xD2, 0x04, 0};
        QVERIFY(hall->sim.writeMemory(sim::Simulator::tableTimerSerial(1), sim::MemorySpace::Registers, 35,
                                      std::span(regs.data(), 5)));
        // Starting from 7 makes the later check for 0 meaningful: a count that was merely left
        // alone would still be 7.
        s->mesas[0].timeouts_contador = 7;
        QSignalSpy led(link.get(), &Link::ledChanged);
        QCOMPARE(QCoro::waitFor(link->ENVIATRAMA(timer1, frame::cmd_ler, 35, 5)), 1);
        const auto d = link->replyData();
        QCOMPARE(frame::littleEndian(d, 2, 3), 0x04D2u);
        QCOMPARE(int(d[1]), 1);
        // Comparing the whole list also proves that one good exchange puts exactly one frame on
        // the line.
        QCOMPARE(hall->requests(), QStringList{QString::fromStdString(frame::buildRequest(timer1.toStdString(), 1, 35, 5, ""))});
        QCOMPARE(link->contador_tramas(), 1.0);
        QCOMPARE(s->mesas[0].timeouts_contador, qint16(0)); // a good reply ends the timer's run
        QCOMPARE(led.count(), 2);
        QCOMPARE(led.at(1).at(0).toBool(), true);
        QVERIFY(link->statisticsText().startsWith(QStringLiteral("N.º Tramas: 1 TOut: 0 BF: 0              !")));
    }

    void displayRequestsStartWithStar()
    {
        QCOMPARE(QCoro::waitFor(link->ENVIATRAMA(display1, frame::cmd_ler, 4, 3)), 1);
        // value(0) gives an empty string when nothing was sent, so the check fails instead of
        // reading past the list.
        QVERIFY(hall->requests().value(0).startsWith(QLatin1Char('*')));
    }

    void silentDeviceEndsAfterTheTimeoutAndIsCharged()
    {
        // No count is given with the fault, so it stays on until it is cleared.
        hall->sim.setFault(sim::Simulator::tableTimerSerial(1), {FaultKind::Silent});
        s->mesa_actual = 1; // the polling may point elsewhere: the addressed timer is charged
        QElapsedTimer t;
        t.start();
        QCOMPARE(QCoro::waitFor(link->ENVIATRAMA(timer1, frame::cmd_ler, 35, 5)), 0);
        // Only the lower bound is checked. A loaded machine can make the wait longer, but the link
        // must not give up early.
        QVERIFY(t.elapsed() >= 950);
        QCOMPARE(link->contador_tout(), 1);
        QCOMPARE(s->mesas[0].timeouts_contador, qint16(1));
        QCOMPARE(s->mesas[1].timeouts_contador, qint16(0));
    }

    // In the first two rows one bad reply is followed by a good one: 2 frames sent, 1 rejected,
    // result 1 and no charge. In the last row, -1 keeps the fault on: 3 frames sent, 3 rejected,
    // result 0, and the timer is charged once for the whole exchange, not once per try.
    void rejectedReplies_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("rejected");
        QTest::addColumn<int>("charged");
        QTest::newRow("checksum once, then good") << int(FaultKind::CorruptChecksum) << 1 << 1 << 2 << 1 << 0;
        QTest::newRow("wrong echo once, then good") << int(FaultKind::WrongEcho) << 1 << 1 << 2 << 1 << 0;
        QTest::newRow("checksum always: three tries") << int(FaultKind::CorruptChecksum) << -1 << 0 << 3 << 3 << 1;
    }
    void rejectedReplies()
    {
        QFETCH(int, kind);
        QFETCH(int, remaining);
        QFETCH(int, result);
        QFETCH(int, sent);
        QFETCH(int, rejected);
        QFETCH(int, charged);
        hall->sim.setFault(sim::Simulator::tableTimerSerial(1), {FaultKind(kind), remaining});
        QCOMPARE(QCoro::waitFor(link->ENVIATRAMA(timer1, frame::cmd_ler, 35, 5)), result);
        QCOMPARE(int(link->contador_tramas()), sent);
        QCOMPARE(int(link->contador_bf()), rejected);
        QCOMPARE(int(s->mesas[0].timeouts_contador), charged);
        const QStringList sentFrames = hall->requests();
        QCOMPARE(sentFrames.size(), sent);
        // A set drops duplicates, so a size of 1 means that the retries repeated the first frame
        // character for character.
        QCOMPARE(QSet<QString>(sentFrames.cbegin(), sentFrames.cend()).size(), 1); // the same frame each time
    }

    // A reply with a wrong start mark is not counted as a rejected one and does not bring a retry.
    // The link goes on waiting until the reply time is over, and the exchange counts as one
    // timeout.
    void replyFailingThePrecheckEndsInTheTimeout()
    {
        link->timing().replyTimeoutMs = 200;
        hall->sim.setFault(sim::Simulator::tableTimerSerial(1), {FaultKind::BadStart});
        QCOMPARE(QCoro::waitFor(link->ENVIATRAMA(timer1, frame::cmd_ler, 35, 5)), 0);
        QCOMPARE(link->contador_bf(), qint64(0));
        QCOMPARE(link->contador_tout(), 1);
    }

    void secondExchangeDuringTheWaitIsRefused()
    {
        // One reply is held back for 300 ms, so the timer at 50 ms fires while the first exchange
        // is still waiting.
        hall->sim.setFault(sim::Simulator::tableTimerSerial(1), {FaultKind::Delay, 1, 300});
        int inner = -1;
        // This runs inside the event loop of the outer waitFor. The start value -1 tells a call
        // that never ran from one that was refused with 0.
        QTimer::singleShot(50, [&] { inner = QCoro::waitFor(link->ENVIATRAMA(timer2, frame::cmd_ler, 35, 5)); });
        QCOMPARE(QCoro::waitFor(link->ENVIATRAMA(timer1, frame::cmd_ler, 35, 5)), 1);
        QCOMPARE(inner, 0);
        QCOMPARE(hall->requests().size(), 1);
        // The refused exchange is not counted either: the counter holds only the frame that was
        // sent.
        QCOMPARE(link->contador_tramas(), 1.0);
    }

    // Runs that take the line get it in the order they asked, and one run's frames never come
    // between another's, whatever their devices' replies take.
    void takersGetTheLineInTurnAndNeverInterleave()
    {
        // The first run's three replies are slow and the second's are not. If the line were given
        // up between exchanges, b's frames would slip in between a's.
        hall->sim.setFault(sim::Simulator::tableTimerSerial(1), {FaultKind::Delay, 3, 100});
        QObject first, second;
        QStringList done;
        // The captures live in the lambda object, not in the coroutine, so run must outlive both
        // tasks. The parameters are taken by value because the coroutine keeps its own copies
        // across its waits.
        auto run = [this, &done](QObject* owner, QString address, QString name) -> QCoro::Task<> {
            // The lease is a local of the coroutine, so the line stays taken over all three
            // exchanges and is given back when the run ends.
            LineLease line = co_await link->acquire(owner);
            for (int i = 0; i < 3; ++i) {
                co_await link->ENVIATRAMA(address, frame::cmd_ler, 35, 5);
                done << name;
            }
        };
        // A QCoro task starts running when it is called, not when it is awaited. By the checks
        // below, a already holds the line and b is queued behind it.
        QCoro::Task<> a = run(&first, timer1, QStringLiteral("a"));
        QCoro::Task<> b = run(&second, timer2, QStringLiteral("b"));
        QVERIFY(link->lineTaken());
        QCOMPARE(link->waitingForLine(), 1);
        // Waiting for b is enough: it cannot have the line before a has finished its three
        // exchanges and released it.
        QCoro::waitFor(std::move(b));
        QCOMPARE(done, (QStringList{"a", "a", "a", "b", "b", "b"}));
        const QStringList sent = hall->requests();
        QCOMPARE(sent.size(), 6);
        // Position 0 is the start mark; the seven characters after it are the device address.
        for (int i = 0; i < 6; ++i) QVERIFY(sent[i].mid(1, 7) == (i < 3 ? timer1 : timer2));
        QVERIFY(!link->lineTaken());
    }

    // A taker that names no owner waits its turn like the others, and gets it.
    void takersWithoutAnOwnerGetTheirTurn()
    {
        QStringList done;
        auto run = [this, &done](QString name) -> QCoro::Task<> {
            LineLease line = co_await link->acquire(nullptr);
            co_await link->ENVIATRAMA(timer1, frame::cmd_ler, 35, 5);
            done << name;
        };
        QCoro::Task<> a = run(QStringLiteral("a"));
        QCoro::Task<> b = run(QStringLiteral("b"));
        QCOMPARE(link->waitingForLine(), 1);
        // Nothing awaits these tasks directly. The macro runs the event loop until both names are
        // in the list, or fails when its time is up.
        QTRY_COMPARE(done, (QStringList{"a", "b"}));
        QVERIFY(!link->lineTaken());
    }

    // A screen closed in the middle of its run: the run is never resumed into the freed screen,
    // its exchange ends, and the line passes on at once; a taker gone before its turn is skipped.
    void ownerGoneMidRunGivesTheLineOn()
    {
        // The delay keeps the exchange open, so the screen is destroyed while its run is waiting
        // for the reply.
        hall->sim.setFault(sim::Simulator::tableTimerSerial(1), {FaultKind::Delay, 1, 300});
        auto screen = std::make_unique<QObject>();
        auto queued = std::make_unique<QObject>();
        bool resumed = false;
        bool queuedRan = false;
        auto closing = [this, &resumed](QObject* owner) -> QCoro::Task<> {
            LineLease line = co_await link->acquire(owner);
            co_await link->ENVIATRAMA(timer1, frame::cmd_ler, 35, 5);
            resumed = true;
        };
        auto skipped = [this, &queuedRan](QObject* owner) -> QCoro::Task<> {
            LineLease line = co_await link->acquire(owner);
            queuedRan = true;
        };
        // Dropping the returned task does not stop the coroutine, which goes on by itself. The
        // first run now waits for a reply and the second waits for the line.
        closing(screen.get());
        skipped(queued.get());
        QVERIFY(link->busy());
        // The queued owner goes first, so when the screen's run gives up the line the only other
        // taker is already gone.
        queued.reset();
        screen.reset();
        // No event loop runs between the reset and these checks, so the exchange must end and the
        // line be freed during the owner's destruction.
        QVERIFY(!link->busy());
        QVERIFY(!link->lineTaken());

        QObject next;
        auto after = [this, &next]() -> QCoro::Task<int> {
            LineLease line = co_await link->acquire(&next);
            co_return co_await link->ENVIATRAMA(timer2, frame::cmd_ler, 35, 5);
        };
        // This wait also runs the event loop, which gives the two abandoned runs a chance to
        // resume wrongly. Their flags are therefore checked after it.
        QCOMPARE(QCoro::waitFor(after()), 1);
        QVERIFY(!resumed);
        QVERIFY(!queuedRan);
        QVERIFY(!link->lineTaken());
    }

    // With the port closed the exchange returns 0 without counting a frame or a timeout, so a
    // closed line is not mistaken for a silent device.
    void closedPortSendsNothing()
    {
        link->closePort();
        QCOMPARE(QCoro::waitFor(link->ENVIATRAMA(timer1, frame::cmd_ler, 35, 5)), 0);
        QCOMPARE(link->contador_tramas(), 0.0);
        QCOMPARE(link->contador_tout(), 0);
        QVERIFY(hall->requests().isEmpty());
    }

    void everyRateOpens_data()
    {
        QTest::addColumn<int>("baud");
        QTest::newRow("9600") << 9600;
        QTest::newRow("19200") << 19200;
        QTest::newRow("28800") << 28800;
    }
    void everyRateOpens()
    {
        QFETCH(int, baud);
        // The port is already open from init(), so this also covers changing the rate on an open
        // link.
        QVERIFY(link->openPort(hall->link, baud));
        QCOMPARE(QCoro::waitFor(link->ENVIATRAMA(timer1, frame::cmd_ler, 35, 5)), 1);
    }

    void vanishedAdapterIsReopened()
    {
        hall->sim.closeLink();
        // The macro repeats the whole expression, so each round makes a new exchange and then
        // looks at isOpen(). It ends once the link has noticed the loss and closed the port.
        QTRY_VERIFY_WITH_TIMEOUT(QCoro::waitFor(link->ENVIATRAMA(timer1, frame::cmd_ler, 35, 5)) == 0 && !link->isOpen(), 5000);
        QVERIFY(hall->sim.openLink(hall->link));
        // The test never calls openPort again: the link has to find the port by its path during
        // these attempts.
        QTRY_VERIFY_WITH_TIMEOUT(QCoro::waitFor(link->ENVIATRAMA(timer1, frame::cmd_ler, 35, 5)) == 1, 8000);
    }

    void missingPortFailsClearly()
    {
        QString error;
        QVERIFY(!link->openPort(hall->dir.filePath(QStringLiteral("nothing-here")), 19200, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!link->isOpen());
    }

    // A port that is missing at start-up, or whose path is gone when it is reopened after a
    // rejected reply, is tried again by its path until it opens; meanwhile the line is down.
    void lineDownIsRetriedUntilThePortIsBack_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::newRow("missing at start-up") << true;
        QTest::newRow("path gone during a reopen") << false;
    }
    void lineDownIsRetriedUntilThePortIsBack()
    {
        QFETCH(bool, atStart);
        link->timing().reopenEveryMs = 100;
        link->timing().afterRejectMs = 0;
        // The port path is a symbolic link. Its target must be read before the link is removed,
        // because the path is put back from it later.
        const QString slave = QFile::symLinkTarget(hall->link);
        QSignalSpy changes(link.get(), &Link::lineStateChanged);
        QVERIFY(QFile::remove(hall->link));
        if (atStart) {
            QVERIFY(!link->openPort(hall->link, 19200));
        } else {
            // Removing the path does not disturb the port that is already open, so this exchange
            // still reaches the timer. The rejected reply makes the link reopen by path, and that
            // is what fails.
            QVERIFY(hall->sim.setFault(sim::Simulator::tableTimerSerial(1), {FaultKind::CorruptChecksum}));
            QCOMPARE(QCoro::waitFor(link->ENVIATRAMA(timer1, frame::cmd_ler, 35, 5)), 0);
            QVERIFY(hall->sim.clearFaults(sim::Simulator::tableTimerSerial(1)));
        }
        QVERIFY(link->lineDown());
        QVERIFY(link->downSince().isValid());
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).at(0).toBool(), false);
        QCOMPARE(QCoro::waitFor(link->ENVIATRAMA(timer1, frame::cmd_ler, 35, 5)), 0); // at once, nothing sent
        // Long enough for about three attempts at 100 ms each. The count of 2 further down, one
        // down and one up, shows that the failed attempts in between signalled nothing.
        QTest::qWait(300);
        QVERIFY(link->lineDown()); // still gone: still down, said once

        QVERIFY(QFile::link(slave, hall->link));
        QTRY_VERIFY_WITH_TIMEOUT(!link->lineDown(), 3000);
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.at(1).at(0).toBool(), true);
        QCOMPARE(QCoro::waitFor(link->ENVIATRAMA(timer1, frame::cmd_ler, 35, 5)), 1);
    }

    void closedOnPurposeIsNotRetried()
    {
        link->timing().reopenEveryMs = 100;
        link->closePort();
        QVERIFY(!link->lineDown());
        // Three retry intervals pass, so a retry left running by closePort would have opened the
        // port again, as its path still exists.
        QTest::qWait(300);
        QVERIFY(!link->isOpen());
    }

    void thresholdsSwitchDevicesOff_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("limit");
        QTest::newRow("table timer") << "A" << kTimerTimeoutLimit;
        QTest::newRow("table display") << "D" << kDisplayTimeoutLimit;
        QTest::newRow("lighting interface") << "F" << kLightTimeoutLimit;
        QTest::newRow("machine interface") << "B" << kMachineTimeoutLimit;
    }
    void thresholdsSwitchDevicesOff()
    {
        QFETCH(QString, device);
        QFETCH(int, limit);
        // The device never answers in this test, so a tiny reply time loses nothing and keeps the
        // many timeouts quick.
        link->timing().replyTimeoutMs = 2;
        link->timing().afterWaitMs = 0;
        const QString address = device == "A" ? timer1 : device == "D" ? display1 : device == "F" ? light1 : machine1;
        const QString serial = device == "A" ? sim::Simulator::tableTimerSerial(1)
                             : device == "D" ? sim::Simulator::tableDisplaySerial(1)
                             : device == "F" ? sim::Simulator::tableLightSerial(1)
                                             : sim::Simulator::machineSerial(1);
        hall->sim.setFault(serial, {FaultKind::Silent});
        s->pedido_luz = device == "F" ? 1 : 0;
        // A lambda, because the flag has to be read afresh before and after the last timeout.
        auto active = [&] {
            return device == "A" ? s->mesas[0].activo
                 : device == "D" ? s->mesas[0].activo_disp
                 : device == "F" ? s->mesas[0].activo_luz
                                 : s->maquinas[0].activa;
        };
        QSignalSpy resume(link.get(), &Link::resumeRequested);
        QSignalSpy machineOff(link.get(), &Link::machineSwitchedOff);
        QSignalSpy lightOff(link.get(), &Link::lightSwitchedOff);
        // Runs limit - 1 times: with a limit of 5, four timeouts leave the device on and the
        // fifth, below, switches it off.
        for (int i = 1; i < limit; ++i) QCoro::waitFor(link->ENVIATRAMA(address, frame::cmd_ler, 0, 1));
        QVERIFY(active());
        QCoro::waitFor(link->ENVIATRAMA(address, frame::cmd_ler, 0, 1));
        QVERIFY(!active());
        // A table device going off asks for a resume; a machine reports its own signal instead.
        // The lighting interface gives both the resume and its own signal.
        QCOMPARE(resume.count(), device == "B" ? 0 : 1);
        QCOMPARE(machineOff.count(), device == "B" ? 1 : 0);
        QCOMPARE(lightOff.count(), device == "F" ? 1 : 0);
        if (device == "F") QCOMPARE(int(s->pedido_luz), 0); // the waiting light command is dropped
    }

    void oneGoodReplyRestartsTheRun()
    {
        const int normalTimeoutMs = link->timing().replyTimeoutMs;
        link->timing().replyTimeoutMs = 2; // short only while the device is silent
        link->timing().afterWaitMs = 0;
        const QString serial = sim::Simulator::tableDisplaySerial(1);
        hall->sim.setFault(serial, {FaultKind::Silent});
        // One timeout short of the limit, both here and after the good reply. With a limit of 10
        // that makes 18 timeouts in all, yet never 10 in a row, so the display stays on.
        for (int i = 1; i < kDisplayTimeoutLimit; ++i) QCoro::waitFor(link->ENVIATRAMA(display1, frame::cmd_ler, 4, 1));
        hall->sim.clearFaults(serial);
        // The good reply gets the usual wait: a busy machine must not turn it into a timeout.
        link->timing().replyTimeoutMs = normalTimeoutMs;
        QCOMPARE(QCoro::waitFor(link->ENVIATRAMA(display1, frame::cmd_ler, 4, 1)), 1);
        link->timing().replyTimeoutMs = 2;
        hall->sim.setFault(serial, {FaultKind::Silent});
        for (int i = 1; i < kDisplayTimeoutLimit; ++i) QCoro::waitFor(link->ENVIATRAMA(display1, frame::cmd_ler, 4, 1));
        QVERIFY(s->mesas[0].activo_disp);
    }

    void cashUpKeepsDevicesOn()
    {
        link->timing().replyTimeoutMs = 2;
        link->timing().afterWaitMs = 0;
        s->fecho_em_curso = true;
        hall->sim.setFault(sim::Simulator::tableDisplaySerial(1), {FaultKind::Silent});
        // Starts at 0, so the full limit is reached. While fecho_em_curso is set the timeouts are
        // not charged at all: the display's count stays 0.
        for (int i = 0; i < kDisplayTimeoutLimit; ++i) QCoro::waitFor(link->ENVIATRAMA(display1, frame::cmd_ler, 4, 1));
        QVERIFY(s->mesas[0].activo_disp);
        QCOMPARE(s->mesas[0].timeouts_disp, qint16(0));
    }

    void timeoutCounterWrapsAtAThousand()
    {
        link->timing().replyTimeoutMs = 1;
        link->timing().afterWaitMs = 0;
        // This address belongs to no table set up in init(), so a thousand timeouts move the
        // link's own counter without switching a device off.
        const QString stranger = QStringLiteral("A999999");
        for (int i = 0; i < 999; ++i) QCoro::waitFor(link->ENVIATRAMA(stranger, frame::cmd_ler, 0, 1));
        QCOMPARE(link->contador_tout(), 999);
        QCoro::waitFor(link->ENVIATRAMA(stranger, frame::cmd_ler, 0, 1));
        QCOMPARE(link->contador_tout(), 0);
    }
};

// Provides a QCoreApplication without a GUI; the timers and waits above need its event loop. The
// moc include below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestExchange)
#include "test_exchange.moc"
