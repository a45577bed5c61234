// The control socket: JSON lines in, JSON lines out, refused lines change nothing.
#include "sim_fixture.h"
#include "sim/control_server.h"
#include "sim/hall.h"
#include "sim/table_timer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace zozi;
using namespace zozi::sim;
using namespace zozi::sim::testing;

// Drives a live simulator through its local control socket and checks the JSON replies against the
// simulator's own state. Each test gets a fresh simulator with one timer and one display, a
// control server built on it and a connected client, all in one thread, so a reply arrives only
// while the event loop runs. Commands go in through `call`, and some tests also use the simulator
// directly to move its clock, send it frames or read its memory. The clock is frozen, so amounts
// depend only on the time a test advances. The last test instead runs the built program as a
// separate process.
class TestSimControl : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Declared in order of dependence: the server is built on the simulator and the client talks
    // to the server, so teardown has to run the other way round.
    std::unique_ptr<Simulator> sim;
    std::unique_ptr<ControlServer> server;
    std::unique_ptr<QLocalSocket> client;

    // Sends one line and waits for one reply line, so commands and replies stay paired. The wait
    // has to process events because the server answers from this same thread; a plain blocking
    // wait would leave it no chance to run. After three seconds without a line the result is an
    // empty object, in which "ok" reads as false.
    QJsonObject call(const QByteArray& line)
    {
        client->write(line + '\n');
        client->flush();
        if (!QTest::qWaitFor([&] { return client->canReadLine(); }, 3000)) return {};
        return QJsonDocument::fromJson(client->readLine()).object();
    }
    // Compact form is required, since indented JSON contains line breaks and the server would see
    // several broken lines.
    QJsonObject call(const QJsonObject& o) { return call(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

    // Everything a refused line could have touched.
    QByteArray snapshot()
    {
        const QJsonObject list = call(QJsonObject{{"cmd", "list"}});
        const QJsonObject status = call(QJsonObject{{"cmd", "status"}});
        QJsonArray messages;
        // The 256 message bytes are read six at a time; the last round starts at 252 and takes the
        // remaining four.
        for (int a = 0; a < 256; a += 6) {
            const auto m = sim->readMemory(QStringLiteral("D000001"), MemorySpace::Messages, a, std::min(6, 256 - a));
            for (auto b : m.value()) messages.append(b);
        }
        QJsonArray timerRegs;
        // Kept in a named value: a range-for over the contents of a temporary would outlive it.
        const auto regs = sim->readMemory(QStringLiteral("A123456"), MemorySpace::Registers, 0, 256);
        for (auto b : regs.value()) timerRegs.append(b);
        return QJsonDocument(QJsonObject{{"list", list}, {"status", status}, {"messages", messages},
                                         {"timer", timerRegs}})
            .toJson(QJsonDocument::Compact);
    }

private slots:
    // Qt Test runs this before each test function and again for each data row, so no row sees
    // devices, games or faults left by another.
    void init()
    {
        sim = std::make_unique<Simulator>();
        // With the clock frozen, simulated time moves only when a test moves it, which lets the
        // tests expect exact amounts such as 500.
        sim->freezeClock(true);
        sim->setNow(wednesday(10));
        QVERIFY(sim->addDevice(QStringLiteral("A123456")));
        QVERIFY(sim->addDevice(QStringLiteral("D000001")));
        server = std::make_unique<ControlServer>(*sim);
        QString error;
        QVERIFY2(server->listen(dir.filePath(QStringLiteral("control")), &error), qPrintable(error));
        client = std::make_unique<QLocalSocket>();
        client->connectToServer(dir.filePath(QStringLiteral("control")));
        QVERIFY(client->waitForConnected(3000));
    }

    // The client goes first and the simulator last, because the server works on the simulator it
    // was given. Dropping the server here also lets the next test listen on the same socket name.
    void cleanup()
    {
        client.reset();
        server.reset();
        sim.reset();
    }

    void registersAndMessages()
    {
        // 1234 is 0x0004D2, so a width of three puts D2, 04, 00 in registers 37 to 39, low byte
        // first. The "id" comes back unchanged, which lets a client match replies to requests.
        QJsonObject r = call(R"({"cmd":"set","device":"A123456","reg":37,"value":1234,"width":3,"id":7})");
        QCOMPARE(r.value("ok").toBool(), true);
        QCOMPARE(r.value("id").toInt(), 7);
        QCOMPARE(sim->timer(QStringLiteral("A123456"))->amount(), 1234u);

        // By address as well as by serial; a read of the program's main-read span.
        r = call(R"({"cmd":"get","device":"A8322C0","reg":35,"count":5})");
        QCOMPARE(r.value("bytes").toArray(), (QJsonArray{0, 0, 0xD2, 0x04, 0}));

        // The leading 3 is not part of the text: only 65, 66, 67 come back as "ABC".
        QVERIFY(call(R"({"cmd":"set","device":"D000001","memory":"messages","reg":160,"bytes":[3,65,66,67]})")
                    .value("ok").toBool());
        r = call(R"({"cmd":"show","device":"D000001"})");
        QCOMPARE(r.value("device").toObject().value("message3").toObject().value("text").toString(), QStringLiteral("ABC"));
        r = call(R"({"cmd":"get","device":"D000001","memory":"messages","reg":160,"count":2})");
        // Two bytes read together also give a number, low byte first: 0x03 and then 0x41 make
        // 0x4103.
        QCOMPARE(r.value("value").toInt(), 0x4103);
    }

    void gamesAndClock()
    {
        QVERIFY(call(R"({"cmd":"game","device":"A123456","action":"start"})").value("ok").toBool());
        // The advance is in milliseconds, so 3600000 takes the clock from 10:00 to exactly 11:00.
        QCOMPARE(call(R"({"cmd":"clock","advance":3600000})").value("now").toString(),
                 QStringLiteral("2026-03-11T11:00:00.000"));
        QJsonObject r = call(R"({"cmd":"game","device":"A123456","action":"call"})");
        QCOMPARE(r.value("device").toObject().value("call").toInt(), 1);
        // No price is set in this test, so 500 for one hour is what a newly added timer charges.
        QCOMPARE(r.value("device").toObject().value("amount").toInt(), 500);
        r = call(R"({"cmd":"game","device":"A123456","action":"stop"})");
        QCOMPARE(r.value("device").toObject().value("state").toInt(), 0);
        QCOMPARE(r.value("device").toObject().value("subtotal").toInt(), 500);
        r = call(R"({"cmd":"game","device":"A123456","action":"clear"})");
        QCOMPARE(r.value("device").toObject().value("call").toInt(), 0);
    }

    // Free mode stops the metering unless the timer is set to meter there too; the setting is
    // the timer's own and stays until taken back.
    void meteringInFreeMode()
    {
        // Register 191 set to 1 puts the timer in free mode. It is never written again here, so
        // free mode still holds for the second game.
        QVERIFY(call(R"({"cmd":"set","device":"A123456","reg":191,"value":1})").value("ok").toBool());
        QVERIFY(call(R"({"cmd":"game","device":"A123456","action":"start"})").value("ok").toBool());
        sim->advance(30 * 60'000);
        QJsonObject r = call(R"({"cmd":"game","device":"A123456","action":"meter-free"})");
        QCOMPARE(r.value("device").toObject().value("metersFree").toBool(), true);
        // Turning metering on does not charge for the half hour already played.
        QCOMPARE(r.value("device").toObject().value("amount").toInt(), 0);
        sim->advance(60 * 60'000);
        r = call(R"({"cmd":"game","device":"A123456","action":"stop"})");
        // Only the hour after the switch counts, giving 500 and not the 750 that ninety minutes
        // would cost.
        QCOMPARE(r.value("device").toObject().value("amount").toInt(), 500);
        QCOMPARE(r.value("device").toObject().value("subtotal").toInt(), 500);

        r = call(R"({"cmd":"game","device":"A123456","action":"meter-free","on":false})");
        QCOMPARE(r.value("device").toObject().value("metersFree").toBool(), false);
        QVERIFY(call(R"({"cmd":"game","device":"A123456","action":"start"})").value("ok").toBool());
        sim->advance(60 * 60'000);
        // The new game starts from zero and, with metering taken back, a full hour in free mode
        // adds nothing.
        QCOMPARE(call(R"({"cmd":"show","device":"A123456"})").value("device").toObject().value("amount").toInt(), 0);
        QVERIFY(!sim->setMetersInFreeMode(QStringLiteral("D000001"), true));
    }

    // A game armed on a frame starts or stops around that frame only: the read it follows
    // still sees the game before, the next one sees it after.
    void gameArmedOnAFrame()
    {
        QVERIFY(call(R"({"cmd":"game","device":"A123456","action":"start"})").value("ok").toBool());
        sim->advance(3'600'000);
        QJsonObject r = call(R"({"cmd":"game","device":"A123456","action":"stop","at":"after","command":1,"reg":32})");
        QCOMPARE(r.value("armed").toBool(), true);
        // Arming alone changes nothing: the game goes on until the matching frame arrives.
        QCOMPARE(r.value("device").toObject().value("playing").toBool(), true);
        // Reads the three-byte total at register 32. This is also the very frame the stop is armed
        // on, so the first call to it ends the game and the order of the checks below matters.
        auto total = [&] {
            const Outcome o = sim->respond(request("A8322C0", frame::cmd_ler, 32, 3));
            return frame::littleEndian(frame::replyData(o.reply), 0, 3);
        };
        // Another register passes it by.
        sim->respond(request("A8322C0", frame::cmd_ler, 35, 5));
        QVERIFY(sim->timer(QStringLiteral("A123456"))->playing());
        // The reply is built before the stop takes effect, so it still shows 0; the next read
        // shows the 500 for the hour played.
        QCOMPARE(total(), 0u);
        QVERIFY(!sim->timer(QStringLiteral("A123456"))->playing());
        QCOMPARE(total(), 500u);
        // An armed action is used up once it fires, so later reads of the same register leave the
        // timer alone.
        QVERIFY(!sim->gameArmed(QStringLiteral("A123456")));

        // Before a write: the write lands in the game just started.
        QVERIFY(call(R"({"cmd":"game","device":"A123456","action":"start","at":"before","command":2,"reg":185})").value("ok").toBool());
        QVERIFY(sim->gameArmed(QStringLiteral("A123456")));
        sim->respond(request("A8322C0", frame::cmd_escrever, 185, 1, {1}));
        QVERIFY(sim->timer(QStringLiteral("A123456"))->playing());
        QCOMPARE(sim->readMemory(QStringLiteral("A123456"), MemorySpace::Registers, 185, 1).value()[0], 1);
    }

    void hallFaultsAndLog()
    {
        QJsonObject r = call(R"({"cmd":"hall","tables":"1-2","machines":"1","lights":false})");
        QCOMPARE(r.value("tables").toArray().size(), 2);
        QCOMPARE(r.value("tables").toArray()[1].toObject().value("display").toString(), QStringLiteral("D200002"));
        QVERIFY(!r.value("tables").toArray()[1].toObject().contains("light"));
        // A table number stands for that table's timer, here A100002.
        QVERIFY(call(R"({"cmd":"game","table":2,"action":"start"})").value("ok").toBool());
        QVERIFY(sim->timer(QStringLiteral("A100002"))->playing());

        r = call(R"({"cmd":"fault","table":1,"kind":"delay","ms":1500,"count":2})");
        QCOMPARE(r.value("faults").toArray(), (QJsonArray{"delay 1500ms x2"}));
        sim->respond(request("A1000A0", frame::cmd_ler, 35, 5));
        // The newest entry is the outgoing reply, and it carries the fault applied to it, without
        // the repeat count.
        r = call(R"({"cmd":"log","last":1})");
        QCOMPARE(r.value("entries").toArray().size(), 1);
        const QJsonObject out = r.value("entries").toArray()[0].toObject();
        QCOMPARE(out.value("dir").toString(), QStringLiteral("out"));
        QCOMPARE(out.value("fault").toString(), QStringLiteral("delay 1500ms"));
        QVERIFY(QDateTime::fromString(out.value("time").toString(), Qt::ISODateWithMs).isValid());

        // No device is named, yet the fault armed on table 1 has to go too. One frame was sent
        // against a count of two.
        QVERIFY(call(R"({"cmd":"clear-faults"})").value("ok").toBool());
        QVERIFY(sim->device(QStringLiteral("A100001"))->faults().armed().empty());
        QVERIFY(call(R"({"cmd":"clear-log"})").value("ok").toBool());
        QVERIFY(call(R"({"cmd":"log"})").value("entries").toArray().isEmpty());
    }

    // Each row holds a line and a piece of the error text it must produce. Many rows are valid
    // except for one detail, so a server that acted before checking everything would alter the
    // snapshot.
    void refusedLinesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("error");
        QTest::newRow("not json") << QByteArray("set A123456 37 0") << "not JSON";
        QTest::newRow("not an object") << QByteArray(R"(["cmd","list"])") << "one JSON object";
        QTest::newRow("empty") << QByteArray("  ") << "empty line";
        QTest::newRow("no command") << QByteArray(R"({"device":"A123456"})") << "missing \"cmd\"";
        QTest::newRow("unknown command") << QByteArray(R"({"cmd":"reboot"})") << "unknown command";
        QTest::newRow("misspelt field") << QByteArray(R"({"cmd":"set","device":"A123456","reg":37,"bytes":[1],"widht":1})")
                                        << "does not take \"widht\"";
        QTest::newRow("unknown device") << QByteArray(R"({"cmd":"set","device":"A999999","reg":37,"bytes":[1]})") << "no device";
        // Registers 254 and 255 exist but the third byte would land on 256, so the two that fit
        // must not be written either.
        QTest::newRow("register past the end") << QByteArray(R"({"cmd":"set","device":"A123456","reg":254,"bytes":[1,2,3]})")
                                               << "range";
        QTest::newRow("not a byte") << QByteArray(R"({"cmd":"set","device":"A123456","reg":37,"bytes":[1,256]})") << "not a byte";
        // Two bytes hold at most 65535, so 70000 is refused rather than cut down.
        QTest::newRow("value wider than width") << QByteArray(R"({"cmd":"set","device":"A123456","reg":37,"value":70000,"width":2})")
                                                << "\"value\" must be";
        QTest::newRow("bytes and value") << QByteArray(R"({"cmd":"set","device":"A123456","reg":37,"bytes":[1],"value":1})")
                                         << "either";
        QTest::newRow("timer has no messages") << QByteArray(R"({"cmd":"set","device":"A123456","memory":"messages","reg":0,"bytes":[1]})")
                                               << "only a display";
        QTest::newRow("unknown fault") << QByteArray(R"({"cmd":"fault","device":"A123456","kind":"gremlins"})") << "\"kind\"";
        QTest::newRow("delay without ms") << QByteArray(R"({"cmd":"fault","device":"A123456","kind":"delay"})") << "missing \"ms\"";
        QTest::newRow("game on a display") << QByteArray(R"({"cmd":"game","device":"D000001","action":"start"})") << "not a table timer";
        QTest::newRow("stop without a game") << QByteArray(R"({"cmd":"game","device":"A123456","action":"stop"})") << "no game";
        QTest::newRow("armed without its frame") << QByteArray(R"({"cmd":"game","device":"A123456","action":"start","at":"after"})")
                                                 << "missing \"command\"";
        QTest::newRow("armed call") << QByteArray(R"({"cmd":"game","device":"A123456","action":"call","at":"after","command":1,"reg":32})")
                                    << "start or stop";
        QTest::newRow("armed at noon") << QByteArray(R"({"cmd":"game","device":"A123456","action":"stop","at":"noon","command":1,"reg":32})")
                                       << "before or after";
        QTest::newRow("amount without cents") << QByteArray(R"({"cmd":"game","device":"A123456","action":"amount"})") << "\"cents\"";
        // The advance is valid by itself, but the bad date refuses the whole line, so the clock
        // must not move.
        QTest::newRow("clock: good advance, bad date") << QByteArray(R"({"cmd":"clock","advance":60000,"set":"yesterday"})")
                                                       << "\"set\"";
        QTest::newRow("clock set a century away") << QByteArray(R"({"cmd":"clock","set":"2126-03-15T14:07:33"})")
                                                  << "\"set\"";
        QTest::newRow("clock set far back") << QByteArray(R"({"cmd":"clock","set":"1926-03-15T14:07:33"})") << "\"set\"";
        QTest::newRow("short serial") << QByteArray(R"({"cmd":"add","serial":"A12345"})") << "\"serial\"";
        QTest::newRow("serial against type") << QByteArray(R"({"cmd":"add","type":"light","serial":"A123456"})") << "\"serial\"";
        // Type plus bare digits leads to the same device as A123456, which `init` has already
        // added.
        QTest::newRow("same address twice") << QByteArray(R"({"cmd":"add","type":"timer","serial":"123456"})") << "exists";
        QTest::newRow("rate in words") << QByteArray(R"({"cmd":"rate","baud":"fast"})") << "\"baud\"";
        // The table list is valid; the reversed machine list must still stop any table from being
        // added.
        QTest::newRow("bad hall list") << QByteArray(R"({"cmd":"hall","tables":"1-3","machines":"5-2"})") << "\"machines\"";
        QTest::newRow("two devices named") << QByteArray(R"({"cmd":"show","device":"A123456","table":1})") << "name one device";
    }
    void refusedLinesChangeNothing()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, error);
        const QByteArray before = snapshot();
        const QJsonObject r = call(line);
        // The default of true makes a missing "ok", as in the empty object after a timeout, fail
        // the check instead of passing as a refusal.
        QCOMPARE(r.value("ok").toBool(true), false);
        QVERIFY2(r.value("error").toString().contains(error), qPrintable(r.value("error").toString()));
        QCOMPARE(snapshot(), before);
    }

    void rateIsReported()
    {
        QJsonObject r = call(R"({"cmd":"rate","baud":19200})");
        QCOMPARE(r.value("rate").toInt(), 19200);
        QCOMPARE(r.value("effectiveRate").toInt(), 19200);
        QCOMPARE(sim->lineRate(), 19200);
        r = call(R"({"cmd":"rate","baud":"client"})");
        // "rate" is a number for a fixed speed but the text "client" in that mode, so readers must
        // handle both.
        QCOMPARE(r.value("rate").toString(), QStringLiteral("client"));
        r = call(R"({"cmd":"rate","baud":0})");
        QCOMPARE(r.value("effectiveRate").toInt(), 0);
    }

    void quitIsAnsweredThenSignalled()
    {
        // The spy has to exist before the command is sent, or the signal would be missed.
        QSignalSpy quit(sim.get(), &Simulator::quitRequested);
        QVERIFY(call(R"({"cmd":"quit"})").value("ok").toBool());
        QCOMPARE(quit.count(), 1);
    }

    void numberLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("numbers"); // empty: refused
        QTest::newRow("range") << "1-6" << QList<int>{1, 2, 3, 4, 5, 6};
        // The result is sorted and holds each number once, so 7, 1, 2, 2 becomes 1, 2, 7.
        QTest::newRow("mixed, unordered, repeated") << "7,1-2,2" << QList<int>{1, 2, 7};
        QTest::newRow("single") << "48" << QList<int>{48};
        QTest::newRow("reversed range") << "7-3" << QList<int>{};
        QTest::newRow("zero") << "0-2" << QList<int>{};
        QTest::newRow("open range") << "1-" << QList<int>{};
        QTest::newRow("double range") << "1-2-3" << QList<int>{};
        QTest::newRow("words") << "all" << QList<int>{};
        QTest::newRow("nothing") << "" << QList<int>{};
    }
    void numberLists()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, numbers);
        const auto got = parseNumberList(text, 1, 999);
        QCOMPARE(got.value_or(QList<int>{}), numbers);
        // `value_or` makes a refusal look like an empty list, so this second check is what tells a
        // refusal from an accepted list with nothing in it.
        QCOMPARE(got.has_value(), !numbers.isEmpty());
    }

    void programStartsPrintsAndQuits()
    {
        QProcess p;
        const QString link = dir.filePath(QStringLiteral("ttyRUN"));
        const QString control = dir.filePath(QStringLiteral("run.ctl"));
        p.start(QStringLiteral(ZOZI_SIM_EXE), {"--link", link, "--control", control, "--tables", "1-2", "--machines", "3",
                                               "--no-lights"});
        QVERIFY(p.waitForStarted());
        QByteArray out;
        // Each read empties the process's buffer, so the pieces are joined until "ready" shows up.
        // The device lines checked next must be out by then.
        QVERIFY(QTest::qWaitFor([&] { out += p.readAllStandardOutput(); return out.contains("ready"); }, 10000));
        QVERIFY(out.contains("table 2: timer A100002 display D200002\n"));
        QVERIFY(out.contains("machine 3: B400003\n"));
        QVERIFY(QFile::exists(link));

        QLocalSocket c;
        c.connectToServer(control);
        QVERIFY(c.waitForConnected(3000));
        // Both commands go in a single write, so the server must split the lines and still answer
        // the list before it quits.
        c.write(R"({"cmd":"list"})" "\n" R"({"cmd":"quit"})" "\n");
        QVERIFY(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 10000));
        QCOMPARE(p.exitCode(), 0);
        const QList<QByteArray> replies = c.readAll().split('\n');
        // Two tables with a timer and a display each, plus one machine and no lights, make five
        // devices.
        QCOMPARE(QJsonDocument::fromJson(replies.value(0)).object().value("devices").toArray().size(), 5);
        // A normal exit takes the link away again, so nothing stale is left at that path.
        QVERIFY(!QFile::exists(link));
    }
};

// The guiless main still provides the event loop that sockets and processes need, but requires no
// display.
QTEST_GUILESS_MAIN(TestSimControl)
#include "test_sim_control.moc"
