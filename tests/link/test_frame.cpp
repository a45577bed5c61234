/*
 * Checks the functions that turn device serials, requests, replies and amounts into text and back,
 * with no port or simulator involved. One exchange runs through the tests: a read of 5 bytes from
 * register 35 of timer A123456, whose request and reply are written out in full. The same two
 * texts are used for building, validating, decoding and the device's side, so these tests must
 * agree on one layout. Bytes are written as two hex digits with the low one first, which explains
 * why the texts look reversed.
 */
#include "link/frame.h"

#include <QtTest>

using namespace zozi::frame;

// Holds no state, so the tests do not depend on each other or on their order.
class TestFrame : public QObject {
    Q_OBJECT
private slots:
    // The letter stays and the three digit pairs follow from last to first, each as a byte in hex.
    // For A123456: 56 = 0x38 gives "83", 34 = 0x22 gives "22", 12 = 0x0C gives "C0", together
    // A8322C0.
    void addresses_data()
    {
        QTest::addColumn<QString>("sn");
        QTest::addColumn<QString>("address");
        QTest::newRow("timer") << "A123456" << "A8322C0";
        QTest::newRow("display one") << "D000001" << "D100000";
        // pairs 67, 45, 23 -> 0x43, 0x2D, 0x17, low nibble first
        QTest::newRow("lights") << "F234567" << "F34D271";
        // The last pair is "4x": reading stops at the x, which leaves 4 and gives "40".
        QTest::newRow("letters read as leading digits") << "B12344x" << "B4022C0";
        QTest::newRow("no digits in a pair") << "Bxx0000" << "B000000";
        // Pairs missing from a short serial count as 0, so only the 12 appears, as "C0" at the
        // end.
        QTest::newRow("short serial") << "A12" << "A0000C0";
    }
    void addresses()
    {
        QFETCH(QString, sn);
        QFETCH(QString, address);
        QCOMPARE(QString::fromStdString(sn_para_endereco(sn.toStdString())), address);
    }

    // digito_hex gives the character code of the digit as decimal text: 10 is 'A', code 65.
    // valor_digito_hex goes from the character to its value, and gives 0 for an empty text and for
    // '/', the character just before '0'.
    void hexDigits()
    {
        QCOMPARE(digito_hex(0), std::string("48"));
        QCOMPARE(digito_hex(9), std::string("57"));
        QCOMPARE(digito_hex(10), std::string("65"));
        QCOMPARE(digito_hex(15), std::string("70"));
        QCOMPARE(valor_digito_hex(std::string_view("")), 0);
        QCOMPARE(valor_digito_hex(std::string_view("/")), 0);
        QCOMPARE(valor_digito_hex(std::string_view("F")), 15);
        QCOMPARE(valor_digito_hex(std::string_view("A")), 10);
        QCOMPARE(valor_digito_hex(std::string_view("7")), 7);
    }

    // A frame is 29 characters: start mark, 7 of address, 2 each for command, p2 and p3, 12 of
    // payload, 2 of checksum and the end mark. The checksum adds the values of the hex digits
    // between the start mark and the checksum.
    void requests_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("p2");
        QTest::addColumn<int>("p3");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("frame");
        // Read 5 bytes from register 35 of timer A123456; checksum 48.
        QTest::newRow("worked read") << "A8322C0" << 1 << 35 << 5 << "FFFFFFFFFFFF"
                                     << "/A8322C010325000000000000003%";
        // Display: start mark '*'. Sum: D13+1+0*5 + cmd "10"=1 + "00"+"00" = 15 -> "F0".
        QTest::newRow("display star") << "D100000" << 1 << 0 << 0 << "" << "*D100000100000000000000000F0%";
        // Write carries all twelve payload characters although p3 names one byte: sum 58 -> "A3".
        QTest::newRow("write one byte carries all twelve") << "A8322C0" << 2 << 7 << 1 << "10000000000A"
                                                           << "/A8322C020701010000000000AA3%";
        // Light switch on: command 11 (0x0B -> "B0"), p3 1 ("10"); the payload goes out as zeros.
        // Sum: F100000 = 15+1 = 16, B0 = 11, 00, 10 = 1 -> 28 = 0x1C -> "C1".
        QTest::newRow("light on ignores payload") << "F100000" << 11 << 0 << 1 << "999999999999"
                                                  << "/F100000B00010000000000000C1%";
    }
    void requests()
    {
        QFETCH(QString, address);
        QFETCH(int, command);
        QFETCH(int, p2);
        QFETCH(int, p3);
        QFETCH(QString, payload);
        QFETCH(QString, frame);
        const std::string f = buildRequest(address.toStdString(), std::uint8_t(command), std::uint8_t(p2),
                                           std::uint8_t(p3), payload.toStdString());
        QCOMPARE(int(f.size()), kLength);
        QCOMPARE(QString::fromStdString(f), frame);
    }

    // The good reply's digits add up to 68 = 0x44. Each other row spoils one thing, and the
    // verdict also fixes the order of the checks: changing the echoed 8 to 9 makes the sum wrong
    // too, yet the result is EchoMismatch, not BadChecksum.
    void replies_data()
    {
        const QString request = QStringLiteral("/A8322C010325000000000000003%");
        const QString good = QStringLiteral("!A8322C010325000102D40000044%");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("verdict");
        QTest::newRow("worked reply") << good << int(ReplyVerdict::Ok);
        QTest::newRow("short") << good.left(28) << int(ReplyVerdict::Short);
        QTest::newRow("start mark") << QString(good).replace(0, 1, "#") << int(ReplyVerdict::BadStart);
        QTest::newRow("lower-case hex") << QString(good).replace(20, 1, "d") << int(ReplyVerdict::NonHex);
        QTest::newRow("echo of another timer") << QString(good).replace(2, 1, "9") << int(ReplyVerdict::EchoMismatch);
        // "54" reads as 0x45 = 69, one more than the real sum.
        QTest::newRow("checksum") << QString(good).replace(26, 2, "54") << int(ReplyVerdict::BadChecksum);
        QTest::newRow("end mark") << QString(good).replace(28, 1, "&") << int(ReplyVerdict::BadEnd);
        Q_UNUSED(request);
    }
    void replies()
    {
        QFETCH(QString, reply);
        QFETCH(int, verdict);
        QCOMPARE(int(validateReply(reply.toStdString(), "/A8322C010325000000000000003%")), verdict);
    }

    void replyDataDecoding()
    {
        // Data bytes 00 01 D2 04 00 00, each low nibble first.
        const auto d = replyData("!A8322C010325000102D40000044%");
        QCOMPARE(int(d[1]), 0x01);
        QCOMPARE(int(d[2]), 0xD2);
        // The last two arguments are the first and last byte, both included: 0x01 + 0xD2 * 256 +
        // 0x04 * 65536 = 0x04D201.
        QCOMPARE(littleEndian(d, 1, 3), 0x04D201u);
        QCOMPARE(littleEndian(d, 4, 5), 0u); // bytes past the sixth read as 0
    }

    void deviceSideRoundTrip()
    {
        const auto req = parseRequest("/A8322C010325000000000000003%");
        QVERIFY(req);
        QCOMPARE(QString::fromStdString(req->address), QStringLiteral("A8322C0"));
        QCOMPARE(int(req->command), 1);
        QCOMPARE(int(req->p2), 35);
        QCOMPARE(int(req->p3), 5);
        // A reply repeats the request's address, command, p2 and p3, which is the echo that
        // validateReply compares. The result is the same text that the reply test accepts as good.
        const std::string reply = buildReply(req->address, req->command, req->p2, req->p3, {0x00, 0x01, 0xD2, 0x04, 0, 0});
        QCOMPARE(QString::fromStdString(reply), QStringLiteral("!A8322C010325000102D40000044%"));
        // "04" reads as 0x40 = 64, while the digits add up to 48.
        QVERIFY(!parseRequest("/A8322C010325000000000000004%")); // wrong checksum
        QVERIFY(!parseRequest("/A8322C01032500000000000000%"));   // short
    }

    void money_data()
    {
        QTest::addColumn<qlonglong>("cents");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0LL << "0,00";
        QTest::newRow("five cents") << 5LL << "0,05";
        QTest::newRow("one euro") << 100LL << "1,00";
        QTest::newRow("mixed") << 1234LL << "12,34";
        QTest::newRow("large") << 16777215LL << "167772,15";
        // The whole part is 0 and cannot carry the sign, so the minus has to be written
        // separately.
        QTest::newRow("negative") << -5LL << "-0,05";
        // This value has no positive counterpart in a long long, so simply negating it before
        // formatting would overflow.
        QTest::newRow("most negative") << std::numeric_limits<long long>::min() << "-92233720368547758,08";
    }
    void money()
    {
        QFETCH(qlonglong, cents);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(formata_valor(cents)), text);
    }
};

// No application object is created: nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestFrame)
#include "test_frame.moc"
