// The simulated devices, driven in-process with the program's frames and a frozen clock.
#include "sim_fixture.h"
#include "sim/light_interface.h"
#include "sim/machine_interface.h"
#include "sim/table_display.h"
#include "sim/table_timer.h"

#include <QtTest>

using namespace zozi;
using namespace zozi::sim;
using namespace zozi::sim::testing;

namespace {
// The same timer under two names: frames on the line carry the address form, while the simulator's
// own calls take the serial. Passing one where the other is expected finds no device.
const std::string kTimer = "A8322C0"; // A123456
const QString kTimerSn = QStringLiteral("A123456");

// Reads the amount as the program does, through a request frame instead of the device object. Five
// registers from kCall are fetched and bytes 2 to 4 are joined low byte first, so D2 04 00 gives
// 1234. A refused or missing reply yields 0xFFFFFFFF, which three bytes can never hold, so it
// cannot pass for an amount.
std::uint32_t mainReadAmount(Simulator& sim)
{
    const std::string req = request(kTimer, frame::cmd_ler, timer_reg::kCall, 5);
    const auto data = accepted(sim.respond(req).reply, req);
    return data ? frame::littleEndian(*data, 2, 3) : 0xFFFFFFFF;
}
} // namespace

// Each test talks to a Simulator by direct calls, with no serial line between them. Requests go in
// through respond() and the reply is checked against its request by accepted(); the register image
// is then compared where the effect is internal. Time moves by advance(), so a game of hours takes
// no real waiting.
class TestSimDevices : public QObject {
    Q_OBJECT

    std::unique_ptr<Simulator> sim;

    // Tariffs depend on weekday and hour, so a test fixes the simulated time before a game starts.
    // Without this the expected amounts would change with the moment the tests are run.
    void startAt(const QDateTime& t)
    {
        sim->freezeClock(true);
        sim->setNow(t);
    }

private slots:
    // QtTest runs this before each test function and each data row, so registers, games and log
    // entries never carry over. Tests that need a display, lamp or machine add it themselves.
    void init()
    {
        sim = std::make_unique<Simulator>();
        QVERIFY(sim->addDevice(kTimerSn));
    }

    void workedReadReply()
    {
        // Call 0, in play, 12,34 €: the reply is byte for byte the one worked out by hand.
        sim->writeMemory(kTimerSn, MemorySpace::Registers, 35, std::vector<std::uint8_t>{0, 1, 0xD2, 0x04, 0});
        // The five bytes written are call 0, state 1 and the amount D2 04 00, which is 0x04D2 or
        // 1234 cents. In the frame each byte has its low digit first, so the amount appears as 2D
        // 40 00, and the unused sixth data byte is zero.
        const Outcome o = sim->respond("/A8322C010325000000000000003%");
        QCOMPARE(QString::fromStdString(o.reply), QStringLiteral("!A8322C010325000102D40000044%"));
    }

    void timerMeters_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<int>("minutes");
        // Zero means the whole duration is passed in a single advance(); any other value splits it
        // into steps of that many seconds.
        QTest::addColumn<int>("stepSeconds");
        QTest::addColumn<int>("freeMode");
        QTest::addColumn<int>("expected");
        QTest::newRow("weekday morning 500/h") << wednesday(10) << 30 << 0 << 0 << 250;
        // Half an hour at 500 gives 250 and half an hour at 600 gives 300, together 550. Charging
        // the whole hour at the starting price would give 500.
        QTest::newRow("across noon 500 then 600") << wednesday(11, 30) << 60 << 0 << 0 << 550;
        QTest::newRow("saturday morning 600/h") << QDateTime(QDate(2026, 3, 14), QTime(10, 0)) << 60 << 0 << 0 << 600;
        // The hour straddles midnight: 30 minutes at 900/h make 450, then 30 minutes at 700/h make
        // 350. Both the hour and the kind of day change inside one advance.
        QTest::newRow("friday night into the weekend") << QDateTime(QDate(2026, 3, 13), QTime(23, 30)) << 60 << 0 << 0
                                                       << 450 + 350;
        // 500/h is a cent every 7.2 s: one-second steps must not lose the fractions.
        QTest::newRow("one-second steps keep fractions") << wednesday(9) << 60 << 1 << 0 << 500;
        QTest::newRow("free mode is not charged") << wednesday(10) << 60 << 0 << 1 << 0;
    }
    void timerMeters()
    {
        QFETCH(QDateTime, start);
        QFETCH(int, minutes);
        QFETCH(int, stepSeconds);
        QFETCH(int, freeMode);
        QFETCH(int, expected);
        startAt(start);
        // Written before the game starts, so the mode holds from its first second. The rows with 0
        // send the same write, which keeps the steps alike in both cases.
        sim->respond(request(kTimer, frame::cmd_escrever, timer_reg::kFreeMode, 1, {std::uint8_t(freeMode)}));
        QVERIFY(sim->startGame(kTimerSn));
        // One long advance has to be divided at the price changes by the device itself; many short
        // ones test that the remainders add up.
        if (stepSeconds == 0) {
            sim->advance(qint64(minutes) * 60'000);
        } else {
            for (int s = 0; s < minutes * 60; s += stepSeconds) sim->advance(qint64(stepSeconds) * 1000);
        }
        QCOMPARE(mainReadAmount(*sim), std::uint32_t(expected));
    }

    void pricesWrittenByTheProgramApply()
    {
        startAt(wednesday(10));
        // Price 2 (weekday 08-12) := 12,00 €/h, as the tariff screen writes it.
        const std::string w = request(kTimer, frame::cmd_escrever, timer_reg::price(2), 2, {0xB0, 0x04});
        QVERIFY(accepted(sim->respond(w).reply, w));
        sim->startGame(kTimerSn);
        sim->advance(15 * 60'000);
        // A quarter of an hour at 1200 is 300. The price bytes B0 04 are 0x04B0, low byte first;
        // had the write been ignored, the 500/h tariff would have given 125.
        QCOMPARE(mainReadAmount(*sim), 300u);
    }

    // Follows the money of one game: owed while playing, added to the totals on stopping, still
    // readable afterwards, and cleared by the program's own writes. The amount and the totals are
    // separate, so clearing the former must come after the program has read it.
    void stoppedGameIsBookedAndHandedOver()
    {
        startAt(wednesday(10));
        // A reference to the device's own registers, so later checks see what the game and the
        // frames have changed in the meantime.
        auto& regs = sim->timer(kTimerSn)->registers();
        // A total that is not zero shows that stopping adds the game to it: 50000 + 1300 = 51300.
        regs.setLe(timer_reg::kTotal, 3, 50'000);
        QCOMPARE(regs.at(timer_reg::kPaid), 1);
        sim->startGame(kTimerSn);
        QCOMPARE(regs.at(timer_reg::kPaid), 0); // owed from the start, also across a restart of the program
        sim->advance(150 * 60'000);             // 2 h at 500 (08-12), 30 min at 600 (12-15)
        QVERIFY(sim->stopGame(kTimerSn));

        const std::string read = request(kTimer, frame::cmd_ler, timer_reg::kCall, 5);
        auto data = accepted(sim->respond(read).reply, read);
        QVERIFY(data);
        QCOMPARE((*data)[1], game_state::kStopped);
        QCOMPARE(frame::littleEndian(*data, 2, 3), 1300u); // the amount stays until the program clears it
        QCOMPARE(regs.le(timer_reg::kTotal, 3), 51'300u);
        QCOMPARE(regs.le(timer_reg::kSubtotal, 3), 1300u);
        // Band totals are three bytes wide, so offset 3 is band 1 (08-12) and offset 6 is band 2
        // (12-15). The 1300 is split by the hour it was played in: two hours at 500 and half an
        // hour at 600.
        QCOMPARE(regs.le(timer_reg::kBandTotal + 3, 3), 1000u);
        QCOMPARE(regs.le(timer_reg::kBandTotal + 6, 3), 300u);
        QCOMPARE(regs.le(timer_reg::kGames, 2), 1u);

        sim->advance(10 * 60'000);
        QCOMPARE(mainReadAmount(*sim), 1300u); // stopped: no longer growing

        // The program's hand-over: programming mode, paid flag, amount cleared.
        const std::initializer_list<std::pair<int, int>> handOver{
            {timer_reg::kProgramming, 1}, {timer_reg::kPaid, 1}, {timer_reg::kAmount, 3}};
        for (const auto& [reg, count] : handOver) {
            // A single register gets the flag value 1, and the three-byte amount gets zeros. The
            // remaining elements of the array are zero-initialised, so just the first byte needs
            // choosing.
            const std::array<std::uint8_t, 6> payload{std::uint8_t(count == 1 ? 1 : 0)};
            const std::string w = request(kTimer, frame::cmd_escrever, reg, count, payload);
            QVERIFY(accepted(sim->respond(w).reply, w));
        }
        QCOMPARE(regs.at(timer_reg::kPaid), 1);
        QCOMPARE(mainReadAmount(*sim), 0u);
    }

    void clockCommandMovesTheDeviceClock()
    {
        startAt(wednesday(10));
        // Saturday 21:00:30 by the program's clock: minute, hour, weekday (1 = Sunday), day, month, year - 2000.
        const std::string set = request(kTimer, frame::cmd_acertar_relogio_contador, 30, 0, {0, 21, 7, 14, 3, 26});
        QVERIFY(accepted(sim->respond(set).reply, set));
        const auto c = sim->device(kTimerSn)->lastClockSetting();
        QVERIFY(c && c->valid);
        QCOMPARE(c->weekday, 7);
        // The seconds travel in the parameter in front of the payload, here 30, which is why the
        // six data bytes begin with the minute. The simulation itself still stands at Wednesday
        // 10:00.
        QCOMPARE(sim->device(kTimerSn)->deviceTime(sim->now()), QDateTime(QDate(2026, 3, 14), QTime(21, 0, 30)));

        sim->startGame(kTimerSn);
        sim->advance(30 * 60'000);
        QCOMPARE(mainReadAmount(*sim), 500u); // weekend 20-24 at 10,00 €/h, whatever the simulation's day

        // A date that does not exist is answered but leaves the clock alone.
        const std::string bad = request(kTimer, frame::cmd_acertar_relogio_contador, 0, 0, {0, 10, 4, 31, 2, 26});
        QVERIFY(accepted(sim->respond(bad).reply, bad));
        QVERIFY(!sim->device(kTimerSn)->lastClockSetting()->valid);
        // The earlier setting plus the 30 minutes played, 21:00:30 to 21:30:30: the refused date
        // neither reset the clock nor stopped it.
        QCOMPARE(sim->device(kTimerSn)->deviceTime(sim->now()), QDateTime(QDate(2026, 3, 14), QTime(21, 30, 30)));
    }

    // The alarm takes the place of the playing state in the register the program reads, while the
    // waiter call has a byte of its own. One confirm must clear both and bring the playing state
    // back without a new start.
    void acknowledgeAnswersCallAndAlarm()
    {
        startAt(wednesday(18));
        sim->startGame(kTimerSn);
        sim->setWaiterCall(kTimerSn, true);
        sim->setAlarm(kTimerSn, true);
        const std::string read = request(kTimer, frame::cmd_ler, timer_reg::kCall, 2);
        auto data = accepted(sim->respond(read).reply, read);
        QCOMPARE((*data)[0], 1);
        QCOMPARE((*data)[1], game_state::kAlarm);

        const std::string ack = request(kTimer, frame::cmd_confirmar, 0, 0);
        QVERIFY(accepted(sim->respond(ack).reply, ack));
        data = accepted(sim->respond(read).reply, read);
        QCOMPARE((*data)[0], 0);
        QCOMPARE((*data)[1], game_state::kPlaying); // the game itself goes on
    }

    void displayMessagesAndProgramming()
    {
        QVERIFY(sim->addDevice(QStringLiteral("D000001")));
        auto* d = dynamic_cast<TableDisplay*>(sim->device(QStringLiteral("D000001")));
        const std::string open = frame::buildRequest("D100000", frame::cmd_abrir_programacao, 0, 0, "");
        // Displays are addressed with '*' where the timer's requests start with '/'.
        // buildRequest() derives the mark from the address, so the rest of the test depends on
        // this.
        QCOMPARE(open.front(), '*');
        QVERIFY(accepted(sim->respond(open).reply, open));
        QVERIFY(d->programming());

        // First frame of message 2, active text "abc": length 12 (nine spaces appended).
        const std::string write = frame::buildRequest("D100000", frame::cmd_escrever_mensagem, 80, 6, "C01626360202");
        QVERIFY(accepted(sim->respond(write).reply, write));
        const std::string read = frame::buildRequest("D100000", frame::cmd_ler_mensagem, 80, 6, "");
        const auto data = accepted(sim->respond(read).reply, read);
        QVERIFY(data);
        // The twelve hex digits written are six bytes with the low digit first: C0 is 0x0C, the
        // length 12, and 16 26 36 are 0x61 to 0x63, the letters abc. Two of the nine padding
        // spaces fit in this first frame.
        QCOMPARE(*data, (std::array<std::uint8_t, 6>{0x0C, 'a', 'b', 'c', ' ', ' '}));
        QCOMPARE(d->registers().at(80), 0); // message memory is not main memory

        // The polling's amount write needs no programming bracket.
        const std::string close = frame::buildRequest("D100000", frame::cmd_fechar_programacao, 0, 0, "");
        QVERIFY(accepted(sim->respond(close).reply, close));
        QVERIFY(!d->programming());
        const std::string amount = frame::buildRequest("D100000", frame::cmd_escrever, 4, 3, "302D40000000");
        QVERIFY(accepted(sim->respond(amount).reply, amount));
        QCOMPARE(d->registers().at(4), 3);
        // The payload 30 2D 40 holds the bytes 03, D2 and 04. Register 4 receives the 3, and
        // registers 5 and 6 together give 0x04D2, or 1234.
        QCOMPARE(d->registers().le(5, 2), 1234u);
    }

    void lampSwitchAndRead()
    {
        QVERIFY(sim->addDevice(QStringLiteral("F000002")));
        const std::string on = request("F200000", frame::cmd_comutar_luz, 0, 1);
        QVERIFY(accepted(sim->respond(on).reply, on));
        // The lamp state is the first data byte, 1 sent as 10 because the low digit goes first.
        // Comparing the whole string also pins the echo and the checksum.
        QCOMPARE(QString::fromStdString(sim->respond(request("F200000", frame::cmd_ler_luz, 0, 1)).reply),
                 QStringLiteral("!F200000C00010100000000000F1%"));
        const std::string off = request("F200000", frame::cmd_comutar_luz, 0, 0);
        QVERIFY(accepted(sim->respond(off).reply, off));
        QVERIFY(!dynamic_cast<LightInterface*>(sim->device(QStringLiteral("F000002")))->lampOn());
    }

    void machineCountsCredits()
    {
        startAt(wednesday(16));
        QVERIFY(sim->addDevice(QStringLiteral("B000003")));
        QVERIFY(sim->addCredits(QStringLiteral("B000003"), 42));
        QCOMPARE(QString::fromStdString(sim->respond(request("B300000", frame::cmd_ler, machine_reg::kCredits, 2)).reply),
                 QStringLiteral("!B30000010D320A20000000000D2%"));
        const auto& regs = sim->device(QStringLiteral("B000003"))->registers();
        QCOMPARE(regs.le(machine_reg::kTotal, 2), 42u);
        // Machine band totals are two bytes wide, unlike the timer's three, so offset 6 is band 3.
        // The 42 credits came at 16:00, which lies in 15-20.
        QCOMPARE(regs.le(machine_reg::kBandTotal + 6, 2), 42u); // 15-20
        // Sets the machine to 09:00 while the simulation stays at 16:00. The next credit must
        // therefore be booked in the morning band, at offset 2.
        const std::string clock = request("B300000", frame::cmd_acertar_relogio, 0, 0, {0, 9, 4, 11, 3, 26});
        QVERIFY(accepted(sim->respond(clock).reply, clock));
        QVERIFY(sim->addCredits(QStringLiteral("B000003"), 1));
        QCOMPARE(regs.le(machine_reg::kBandTotal + 2, 2), 1u); // 08-12 by its own clock now
    }

    void unanswered_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("note");
        // Builds frames with a correct form and checksum, so a row is refused for the one thing it
        // names and not for an accidental second error.
        const auto f = [](const char* a, int c, int p2, int p3) {
            return QString::fromStdString(frame::buildRequest(a, std::uint8_t(c), std::uint8_t(p2), std::uint8_t(p3), ""));
        };
        QTest::newRow("timer takes no display clock") << "A123456" << f("A8322C0", 5, 0, 0) << "command not supported";
        QTest::newRow("timer has no message memory") << "A123456" << f("A8322C0", 14, 0, 6) << "command not supported";
        QTest::newRow("machine has no lamp") << "B000003" << f("B300000", 12, 0, 1) << "command not supported";
        QTest::newRow("more than six bytes") << "A123456" << f("A8322C0", 1, 35, 7) << "command not supported";
        QString slash = f("D100000", 1, 4, 1);
        slash[0] = QLatin1Char('/');
        QTest::newRow("display addressed with /") << "D000001" << slash << "wrong start mark";
        QString sum = f("A8322C0", 1, 35, 5);
        // The correct checksum digits are 03, at positions 26 and 27. Changing the first to 4
        // leaves the length and the hex form intact, so nothing but the sum is wrong.
        sum[26] = QLatin1Char('4');
        QTest::newRow("bad checksum") << "A123456" << sum << "bad checksum";
        QTest::newRow("lower-case hex") << "A123456" << QStringLiteral("/a8322c010325000000000000003%") << "malformed";
        QTest::newRow("nobody there") << "A123456" << f("A8322C1", 1, 35, 5) << "no such device";
    }
    void unanswered()
    {
        QFETCH(QString, serial);
        QFETCH(QString, frame);
        QFETCH(QString, note);
        sim->addDevice(serial);
        // The first six registers are copied before the frame and compared afterwards, since a
        // refused request must leave the device as it was.
        const auto before = sim->device(serial)->registers().read(0, 6);
        const Outcome o = sim->respond(frame.toStdString());
        QVERIFY(o.reply.empty());
        QCOMPARE(o.note, note);
        QCOMPARE(sim->log().entries().back().note, note);
        QCOMPARE(sim->device(serial)->registers().read(0, 6), before);
    }

    void readsPastTheTopAreZero()
    {
        sim->timer(kTimerSn)->registers().set(255, 0x5A);
        const std::string req = request(kTimer, frame::cmd_ler, 253, 6);
        const auto data = accepted(sim->respond(req).reply, req);
        QVERIFY(data);
        // Register 255 is the third byte of a read that starts at 253. The three addresses beyond
        // it give zeros and do not wrap round to register 0.
        QCOMPARE(*data, (std::array<std::uint8_t, 6>{0, 0, 0x5A, 0, 0, 0}));
    }

    void fullHallHasEveryDevice()
    {
        // Some serials read like other devices' addresses (D200041 is D200002's address).
        Simulator h;
        QList<int> tables, machines;
        for (int n = 1; n <= 48; ++n) tables << n;
        for (int n = 1; n <= 102; ++n) machines << n;
        QVERIFY(h.loadHall(tables, machines));
        QCOMPARE(int(h.devices().size()), 48 * 3 + 102);
        // Looking up a serial must return the device that has it, even when the same text is also
        // another device's address. Comparing the serial of the result catches a mix-up that the
        // count of 246 devices would miss.
        QCOMPARE(QString::fromStdString(h.device(Simulator::tableDisplaySerial(41))->serial()),
                 Simulator::tableDisplaySerial(41));
        QCOMPARE(QString::fromStdString(h.device(Simulator::machineSerial(82))->serial()), Simulator::machineSerial(82));
    }

    // Seed, start time, tables and step size are the same for both halls, and the clocks are
    // frozen, so real time cannot enter. The amounts of three tables are noted after each of 180
    // minutes, 540 values a hall.
    void demoIsRepeatable()
    {
        // Two halls on the same seed play the same games.
        std::array<std::unique_ptr<Simulator>, 2> halls{std::make_unique<Simulator>(), std::make_unique<Simulator>()};
        std::array<std::vector<std::uint32_t>, 2> amounts;
        for (std::size_t i = 0; i < halls.size(); ++i) {
            auto& h = *halls[i];
            h.freezeClock(true);
            h.setNow(wednesday(14));
            h.loadHall({1, 2, 3}, {1});
            h.setDemo(true, 7);
            for (int minute = 0; minute < 180; ++minute) {
                h.advance(60'000);
                for (int t = 1; t <= 3; ++t) amounts[i].push_back(h.timer(Simulator::tableTimerSerial(t))->amount());
            }
        }
        QCOMPARE(amounts[0], amounts[1]);
        // Two halls in which nobody played would also be equal, so at least one amount must be
        // above zero and table 1 must have finished a game.
        QVERIFY(std::any_of(amounts[0].begin(), amounts[0].end(), [](auto a) { return a > 0; }));
        QVERIFY(halls[0]->timer(Simulator::tableTimerSerial(1))->registers().le(timer_reg::kGames, 2) > 0);
    }
};

// This main creates an application object without a GUI, so no display is needed. The .moc include
// has to follow because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSimDevices)
#include "test_sim_devices.moc"
