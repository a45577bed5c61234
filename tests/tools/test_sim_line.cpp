// The simulator on a real pseudo-terminal, with the program's serial port class on the other end.
#include "sim_fixture.h"
#include "sim/pty_line.h"

#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace zozi;
using namespace zozi::sim;
using namespace zozi::sim::testing;

namespace {
const QString kTimerSn = QStringLiteral("A123456");
// Reads five registers from 35. init() fills exactly those, so kReply stays the right answer as
// long as a test does not write to them.
const QByteArray kRead = QByteArrayLiteral("/A8322C010325000000000000003%");
const QByteArray kReply = QByteArrayLiteral("!A8322C010325000102D40000044%");
constexpr int kQuietMs = 300; // long enough for any reply the simulator would have sent at once
} // namespace

// Runs a Simulator and a QSerialPort in one process, joined by a pseudo-terminal that the port
// opens through a link in a temporary directory. Most checks end with another exchange(), because
// a fault or stray bytes must not leave the line out of step for the next request.
class TestSimLine : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Members are destroyed in reverse order: the port closes first, then the simulator goes, and
    // last the directory that holds its link.
    std::unique_ptr<Simulator> sim;
    std::unique_ptr<QSerialPort> port;

    QString link() const { return dir.filePath(QStringLiteral("ttyHALL")); }

    // Assigning a new port destroys the previous one before the link is opened again, so two ports
    // of this test never hold it at once. The rate is set after opening, which applies it to the
    // terminal straight away.
    bool openPort(qint32 baud = 9600)
    {
        port = std::make_unique<QSerialPort>();
        port->setPortName(link());
        return port->open(QIODevice::ReadWrite) && port->setBaudRate(baud);
    }

    // flush() hands the bytes over without waiting for the event loop, so consecutive calls reach
    // the line as separate writes. The tests with split requests rely on that.
    void send(const QByteArray& bytes)
    {
        port->write(bytes);
        port->flush();
    }

    // What arrives: waits (generously) for `expected` characters, then a little longer for
    // anything that should not be there. With nothing expected, waits out the quiet time.
    QByteArray receive(int expected)
    {
        QByteArray got;
        // The wait keeps the event loop running, which the port needs to take in data. Its result
        // is ignored because a timeout shows up as too few bytes in the value returned.
        if (expected > 0)
            (void)QTest::qWaitFor([&] { got += port->readAll(); return got.size() >= expected; }, 3000);
        QTest::qWait(expected > 0 ? 100 : kQuietMs);
        return got + port->readAll();
    }

    // Sends a request the way the program does ('$' on its own, then the frame) and waits
    // for a whole reply.
    QByteArray exchange(const QByteArray& req)
    {
        send("$");
        send(req);
        QByteArray got;
        (void)QTest::qWaitFor([&] { got += port->readAll(); return got.size() >= frame::kLength; }, 3000);
        return got;
    }

private slots:
    void init()
    {
        sim = std::make_unique<Simulator>();
        QVERIFY(sim->addDevice(kTimerSn));
        sim->writeMemory(kTimerSn, MemorySpace::Registers, 35, std::vector<std::uint8_t>{0, 1, 0xD2, 0x04, 0});
        QString error;
        QVERIFY2(sim->openLink(link(), &error), qPrintable(error));
        QVERIFY2(openPort(), qPrintable(port->errorString()));
    }

    // The client closes before the simulator disappears, the usual order on a real line. QtTest
    // calls this after a failed test as well, so the next row starts with a free link.
    void cleanup()
    {
        port.reset();
        sim.reset();
    }

    void workedReadByteForByte()
    {
        QCOMPARE(exchange(kRead), kReply);
        const auto entries = sim->log().entries();
        // One entry for the request and one for the reply, in that order. The '$' sent ahead is
        // not part of the logged frame, which equals kRead exactly.
        QCOMPARE(entries.size(), std::size_t(2));
        QCOMPARE(entries[0].frame, QString::fromLatin1(kRead));
        QCOMPARE(entries[1].frame, QString::fromLatin1(kReply));
        QVERIFY(entries[1].out);
        QCOMPARE(entries[1].address, QStringLiteral("A8322C0"));
    }

    void writeThenRead()
    {
        const std::string write = request("A8322C0", frame::cmd_escrever, 40, 3, {0x39, 0x30, 0x00});
        QVERIFY(accepted(exchange(QByteArray::fromStdString(write)).toStdString(), write));
        // The bytes 39 30 00 are 0x3039, low byte first, which is 12345. The register is checked
        // directly before the read, so an error in writing is told apart from one in reading.
        QCOMPARE(sim->device(kTimerSn)->registers().le(40, 3), 12345u);
        const std::string read = request("A8322C0", frame::cmd_ler, 40, 3);
        const auto data = accepted(exchange(QByteArray::fromStdString(read)).toStdString(), read);
        QVERIFY(data);
        QCOMPARE(frame::littleEndian(*data, 0, 3), 12345u);
    }

    void resynchronises_data()
    {
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<int>("replies");
        // The length is given because the text contains a zero byte, at which a plain literal
        // would be cut off. It also holds a '%' and a '!', marks that must mean nothing before a
        // '$'.
        QTest::newRow("garbage first") << QByteArrayList{QByteArray("xy%!\r\n\0z", 8), "$", kRead} << 1;
        // The second '$' arrives after 11 characters of a frame. It has to discard them and begin
        // anew, otherwise the two pieces would run together and both requests would be lost.
        QTest::newRow("torn request, then a whole one") << QByteArrayList{"$" + kRead.left(11), "$" + kRead} << 1;
        QTest::newRow("two requests in one write") << QByteArrayList{"$" + kRead + "$" + kRead} << 2;
        QTest::newRow("in pieces") << QByteArrayList{"$/A83", "22C0103", "250000000", "00000003%"} << 1;
        QTest::newRow("no start") << QByteArrayList{kRead} << 0;
        // A frame has 29 characters, so 28 leave out the closing '%'. The simulator must keep
        // waiting, and the '$' of the following exchange drops the remainder.
        QTest::newRow("one character short") << QByteArrayList{"$" + kRead.left(28)} << 0;
    }
    void resynchronises()
    {
        QFETCH(QByteArrayList, chunks);
        QFETCH(int, replies);
        for (const auto& c : chunks) send(c);
        // With no reply expected, repeated(0) is empty and receive(0) waits out the quiet time.
        // Otherwise a surplus reply would show as extra bytes.
        QCOMPARE(receive(replies * frame::kLength), kReply.repeated(replies));
        QCOMPARE(exchange(kRead), kReply); // and the line is still in step
    }

    void unansweredRequests_data()
    {
        QTest::addColumn<QByteArray>("req");
        QTest::addColumn<QString>("note");
        QByteArray sum = kRead;
        sum[27] = '4';
        QTest::newRow("bad checksum") << sum << "bad checksum";
        QTest::newRow("unknown address") << QByteArray::fromStdString(request("A8322C1", 1, 35, 5)) << "no such device";
        QByteArray star = kRead;
        star[0] = '*';
        QTest::newRow("start mark of a display") << star << "wrong start mark";
    }
    void unansweredRequests()
    {
        QFETCH(QByteArray, req);
        QFETCH(QString, note);
        send("$" + req);
        QVERIFY(receive(0).isEmpty());
        QCOMPARE(sim->log().entries().back().note, note);
        QCOMPARE(exchange(kRead), kReply);
    }

    void rates_data()
    {
        QTest::addColumn<int>("baud");
        QTest::newRow("9600") << 9600;
        QTest::newRow("19200") << 19200;
        QTest::newRow("28800") << 28800; // no B constant for it: set through the kernel's own rate field
    }
    void rates()
    {
        QFETCH(int, baud);
        port.reset();
        QVERIFY2(openPort(baud), qPrintable(port->errorString()));
        QCOMPARE(port->baudRate(), baud);
        // A pseudo-terminal passes bytes at any setting, so a good exchange alone would not prove
        // the rate. The simulator is asked which rate it sees from its end.
        QCOMPARE(sim->clientBaud(), baud);
        QCOMPARE(exchange(kRead), kReply);
    }

    void portClosedAndReopened()
    {
        QCOMPARE(exchange(kRead), kReply);
        port->close();
        // Taken after the close and compared 300 ms later. Up to two wake-ups are accepted for the
        // hang-up itself; a reader that spins on it would count far more.
        const quint64 before = sim->line()->wakeups();
        QTest::qWait(kQuietMs);
        // With nobody on the slave a hang-up would wake the reader again and again.
        QVERIFY(sim->line()->wakeups() - before <= 2);
        QVERIFY(port->open(QIODevice::ReadWrite));
        QCOMPARE(exchange(kRead), kReply);
    }

    void killedClientLeavesThePortFree()
    {
        port.reset();
        // What a killed program leaves: the exclusive-use flag set, never cleared by a close.
        const QByteArray path = QFile::encodeName(link());
        int fd = ::open(path.constData(), O_RDWR | O_NOCTTY);
        QVERIFY(fd >= 0);
        // TIOCEXCL makes further opens fail for ordinary users. The flag belongs to the terminal
        // and not to this descriptor, so closing does not remove it while the simulator holds the
        // other end.
        QCOMPARE(::ioctl(fd, TIOCEXCL), 0);
        ::close(fd);
        QVERIFY(QTest::qWaitFor([&] {
            // Opening works for root whatever the flag says, so ask the flag itself.
            const int probe = ::open(path.constData(), O_RDWR | O_NOCTTY);
            // Starts as set, so if the open or the query fails the probe counts as still exclusive
            // and the wait goes on.
            int exclusive = 1;
            ::ioctl(probe, TIOCGEXCL, &exclusive);
            ::close(probe);
            return exclusive == 0;
        }, 3000));
        QVERIFY(openPort());
        QCOMPARE(exchange(kRead), kReply);
    }

    void staleLinkIsReplaced()
    {
        port.reset();
        sim->closeLink();
        QVERIFY(!QFile::exists(link()));
        // Puts a link to a missing terminal in place, as an earlier run might leave behind.
        // Creating it works only if the name is free, so this also confirms that closeLink()
        // removed its own.
        QVERIFY(QFile::link(QStringLiteral("/nonexistent/tty"), link()));
        QVERIFY(sim->openLink(link()));
        QVERIFY(openPort());
        QCOMPARE(exchange(kRead), kReply);
    }

    void faults_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("extra"); // delay ms or short length
        QTest::addColumn<QString>("expect");
        QTest::newRow("silent once") << "silent" << 1 << 0 << "none";
        QTest::newRow("silent for two") << "silent" << 2 << 0 << "none";
        QTest::newRow("corrupt checksum") << "corrupt-checksum" << 1 << 0 << "bad checksum";
        QTest::newRow("wrong echo") << "wrong-echo" << 1 << 0 << "wrong echo";
        QTest::newRow("bad start mark") << "bad-start" << 1 << 0 << "bad start mark";
        QTest::newRow("short reply") << "short" << 1 << 20 << "short";
        // 400 ms is longer than the 300 ms quiet time and shorter than the 3 s receive() allows,
        // so the reply is first missing and then arrives whole.
        QTest::newRow("late reply") << "delay" << 1 << 400 << "late";
    }
    void faults()
    {
        QFETCH(QString, kind);
        QFETCH(int, count);
        QFETCH(int, extra);
        QFETCH(QString, expect);
        // The number is passed as both delay and length, and the kind decides which of them
        // counts. The name must be a known one, because the result is dereferenced unchecked.
        Fault f{*faultKindFromName(kind), count, extra, extra};
        QVERIFY(sim->setFault(kTimerSn, f));
        for (int i = 0; i < count; ++i) {
            send("$" + kRead);
            if (expect == QLatin1String("none")) {
                QVERIFY(receive(0).isEmpty());
            } else if (expect == QLatin1String("short")) {
                QCOMPARE(receive(extra), kReply.left(extra));
            } else if (expect == QLatin1String("late")) {
                QVERIFY(receive(0).isEmpty()); // not within the quiet time ...
                QCOMPARE(receive(frame::kLength), kReply); // ... but whole, later
            } else {
                const QByteArray got = receive(frame::kLength);
                // The damaged reply is judged by the program's own validator, so the row shows
                // what the program would conclude, not merely that some byte differs.
                QCOMPARE(QString::fromLatin1(frame::verdictName(frame::validateReply(got.toStdString(), kRead.toStdString()))),
                         expect);
            }
            const auto log = sim->log().entries();
            // Searches from the end for the latest request, since a reply may have been logged
            // after it. The fault is noted on the incoming entry, and its text begins with the
            // kind's name.
            const auto in = std::find_if(log.rbegin(), log.rend(), [](const LogEntry& e) { return !e.out; });
            QVERIFY(in != log.rend() && in->fault.startsWith(kind));
        }
        QCOMPARE(exchange(kRead), kReply); // used up
    }

    void persistentSilenceUntilCleared()
    {
        // Without a count the fault does not wear off, unlike the rows above: three requests go
        // unanswered until clearFaults().
        QVERIFY(sim->setFault(kTimerSn, Fault{FaultKind::Silent}));
        for (int i = 0; i < 3; ++i) {
            send("$" + kRead);
            QVERIFY(receive(0).isEmpty());
        }
        QVERIFY(sim->clearFaults(kTimerSn));
        QCOMPARE(exchange(kRead), kReply);
    }

    void vanishMidExchange()
    {
        QVERIFY(sim->setFault(kTimerSn, Fault{FaultKind::Vanish, 1}));
        const std::string write = request("A8322C0", frame::cmd_escrever, 37, 3, {0, 0, 0});
        send("$" + QByteArray::fromStdString(write));
        QVERIFY(receive(0).isEmpty());
        // The device leaves the hall with the request that triggers the fault, so the lookup gives
        // null and a later read stays unanswered too.
        QVERIFY(!sim->device(kTimerSn));
        QCOMPARE(sim->log().entries().back().note, QStringLiteral("vanished"));
        send("$" + kRead);
        QVERIFY(receive(0).isEmpty());
    }

    void lineRatePacing()
    {
        sim->setLineRate(9600);
        QCOMPARE(sim->effectiveLineRate(), 9600);
        QElapsedTimer t;
        t.start();
        // At ten bits a character, 59 characters take 590 / 9600 s, about 61 ms. The limit of 40
        // leaves room for timer inaccuracy yet fails if the reply is sent without pacing.
        QCOMPARE(exchange(kRead), kReply);
        // 30 characters in and 29 out at 9600 take about 61 ms; the reply cannot be early.
        QVERIFY(t.elapsed() >= 40);

        port.reset();
        QVERIFY(openPort(19200));
        // From here the pace comes from the rate the client has set, 19200, and no longer from the
        // fixed 9600.
        sim->setLineRate(Simulator::kFollowClient);
        QCOMPARE(sim->effectiveLineRate(), 19200);
        QCOMPARE(exchange(kRead), kReply);
    }
};

QTEST_GUILESS_MAIN(TestSimLine)
#include "test_sim_line.moc"
