// The price codec both tariff screens share: text to cents, stored values, wire form, the check.
#include "link/frame.h"
#include "tariffs/form_programa_tarifas.h"
#include "tariffs/prices.h"

#include <QtTest>

using namespace zozi;

// Checks the price codec by value tables: Qt Test runs each slot once for every row its _data twin
// adds, and the slots share no state. Text, stored values and wire bytes are all turned into whole
// cents, with -1 in a row standing for an empty result. The last slots check the screens' ten-box
// validation, which is stricter than the codec, and the way between serial numbers and frame
// addresses.
class TestTariffPrices : public QObject {
    Q_OBJECT
private slots:
    void centsFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cents"); // -1: not a price
        QTest::newRow("zero") << "0,00" << 0;
        QTest::newRow("one decimal") << "1,5" << 150;
        QTest::newRow("two decimals") << "1,50" << 150;
        QTest::newRow("whole euros") << "2" << 200;
        QTest::newRow("blanks around") << " 3,20 " << 320;
        // A tie goes to the even cent: 1,015 is 101.5 cents and becomes 102, while 2,125 is 212.5
        // and becomes 212. The next two rows show that only an exact half is a tie.
        QTest::newRow("half to even, up") << "1,015" << 102;
        QTest::newRow("half to even, down") << "2,125" << 212;
        QTest::newRow("half to even, odd below") << "2,135" << 214;
        QTest::newRow("above a half") << "1,0151" << 102;
        QTest::newRow("below a half") << "1,0149" << 101;
        // Half a cent lies between 0 and 1, and 0 is the even one, so a text that is not zero can
        // still give a zero price.
        QTest::newRow("half of a cent from zero") << "0,005" << 0;
        QTest::newRow("comma first") << ",5" << 50;
        QTest::newRow("wire maximum") << "655,35" << 65535;
        // A price travels in two bytes, so 65535 cents is the largest that fits; 65536 has to be
        // refused and not wrap round to 0.
        QTest::newRow("past the wire") << "655,36" << -1;
        QTest::newRow("very long number") << "99999999999999" << -1;
        QTest::newRow("letters") << "abc" << -1;
        QTest::newRow("number then letters") << "2x" << -1;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("plus sign") << "+1" << -1;
        // The comma is the one decimal separator accepted; a point makes the text invalid and is
        // not skipped, which would turn 1,50 into 150 euros.
        QTest::newRow("decimal point") << "1.50" << -1;
        QTest::newRow("two commas") << "1,2,3" << -1;
        QTest::newRow("comma last") << "1," << -1;
        QTest::newRow("comma alone") << "," << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("blank") << "   " << -1;
    }
    void centsFromText()
    {
        QFETCH(QString, text);
        QFETCH(int, cents);
        // Folding an empty result into -1 loses nothing, because a negative price is itself
        // refused and so -1 can never be a real answer.
        QCOMPARE(prices::centsFromText(text).value_or(-1), cents);
    }

    void stored_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("cents");
        // The type decides the unit: an integer is already cents, so 500 stays 500, while text is
        // read as euros, so "1,50" gives 150.
        QTest::newRow("whole cents") << QVariant(qlonglong(500)) << 500;
        QTest::newRow("older text") << QVariant(QStringLiteral("1,50")) << 150;
        QTest::newRow("older text, half to even") << QVariant(QStringLiteral("1,015")) << 102;
        QTest::newRow("null") << QVariant() << -1;
        QTest::newRow("past the wire") << QVariant(qlonglong(70000)) << -1;
        QTest::newRow("negative") << QVariant(qlonglong(-5)) << -1;
        QTest::newRow("not a price") << QVariant(QStringLiteral("x")) << -1;
    }
    void stored()
    {
        QFETCH(QVariant, value);
        QFETCH(int, cents);
        QCOMPARE(prices::centsFromStored(value).value_or(-1), cents);
        // The automatic programming reads the store the same way.
        QCOMPARE(centsFromStored(value), cents);
    }

    void wire_data()
    {
        QTest::addColumn<int>("cents");
        QTest::addColumn<QString>("payload");
        // The low byte goes first and, within each byte, the low half first. For 25099, 0x0B is
        // written B0 and 0x62 is written 26; the other eight characters stay zero.
        QTest::newRow("150") << 150 << "690000000000";        // 0x0096: 6, 9, 0, 0
        QTest::newRow("500") << 500 << "4F1000000000";        // 0x01F4: 4, F, 1, 0
        QTest::newRow("25099") << 25099 << "B02600000000";    // 0x620B: B, 0, 2, 6
        QTest::newRow("32768") << 32768 << "000800000000";    // high bit: not negative
        QTest::newRow("65535") << 65535 << "FFFF00000000";
    }
    void wire()
    {
        QFETCH(int, cents);
        QFETCH(QString, payload);
        QCOMPARE(QString::fromStdString(prices::payload(cents)), payload);
        // The way back is checked with a reply carrying the same two bytes, low one first, so that
        // 32768 and above must come out positive as well.
        const std::string reply = frame::buildReply("A8322C0", 1, 4, 2, {std::uint8_t(cents & 0xFF), std::uint8_t(cents >> 8)});
        QCOMPARE(prices::centsFromReply(frame::replyData(reply)), cents);
    }

    void text()
    {
        QCOMPARE(prices::textFromCents(0), QStringLiteral("0,00"));
        QCOMPARE(prices::textFromCents(5), QStringLiteral("0,05"));
        QCOMPARE(prices::textFromCents(65535), QStringLiteral("655,35"));
        // Each price takes two registers, so price n starts at 2n + 2 in the timer and at 2n + 233
        // in the display; the first and last price pin both ends.
        QCOMPARE(prices::reg_tarifa(1), std::uint8_t(4));
        QCOMPARE(prices::reg_tarifa(10), std::uint8_t(22));
        QCOMPARE(prices::reg_display_tarifa(1), std::uint8_t(235));
        QCOMPARE(prices::reg_display_tarifa(10), std::uint8_t(253));
        QCOMPARE(prices::field(10, true), QStringLiteral("tarifa_esp10"));
    }

    void check_data()
    {
        QTest::addColumn<QStringList>("texts");
        // The index, from 0, of the first box refused, or -1 when all ten are good.
        QTest::addColumn<int>("firstBad");
        const QStringList good{"5", "6", "7", "8", "9", "6", "7", "8", "9", "10"};
        // Changes a fresh copy of the good list, so no row sees another row's bad boxes.
        auto with = [&](std::initializer_list<std::pair<int, const char*>> changes) {
            QStringList t = good;
            for (const auto& [i, text] : changes) t[i] = QString::fromUtf8(text);
            return t;
        };
        QTest::newRow("all good") << good << -1;
        QTest::newRow("fifty cents is a price") << with({{0, "0,50"}}) << -1;
        QTest::newRow("250 euros is the top") << with({{0, "250"}}) << -1;
        // The check is narrower than the codec: 250,99 is 25099 cents and fits the wire, and 0,00
        // is a valid codec value, yet both are refused here.
        QTest::newRow("above 250 euros") << with({{7, "250,99"}}) << 7;
        QTest::newRow("zero") << with({{2, "0,00"}}) << 2;
        QTest::newRow("letters") << with({{0, "abc"}}) << 0;
        QTest::newRow("negative") << with({{4, "-1"}}) << 4;
        QTest::newRow("too many commas") << with({{9, "1,2,3"}}) << 9;
        QTest::newRow("empty") << with({{5, ""}}) << 5;
        // The changes are listed as 8, 3, 6, but box order decides which is reported, so the
        // answer is 3.
        QTest::newRow("first of several") << with({{8, "x"}, {3, "0"}, {6, ""}}) << 3;
    }
    void check()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, firstBad);
        std::array<QString, prices::kPrices> a;
        for (int i = 0; i < prices::kPrices; ++i) a[std::size_t(i)] = texts[i];
        prices::Set cents{};
        QCOMPARE(prices::firstBad(a, &cents), firstBad);
        // The cents are looked at only after a full pass, since nothing is expected of them when a
        // box is bad.
        if (firstBad < 0) QCOMPARE(cents[0], prices::centsFromText(texts[0]).value());
    }

    void serialFromAddress_data()
    {
        QTest::addColumn<QString>("sn");
        QTest::newRow("timer") << "A100002";
        QTest::newRow("display") << "D123456";
        QTest::newRow("nines") << "B999999";
    }
    void serialFromAddress()
    {
        QFETCH(QString, sn);
        const std::string address = frame::sn_para_endereco(sn.toStdString());
        QCOMPARE(QString::fromStdString(frame::endereco_para_sn(address)), sn);
        // Text that is not an address comes back unchanged, with no error.
        QCOMPARE(QString::fromStdString(frame::endereco_para_sn("short")), QStringLiteral("short"));
    }
};

QTEST_MAIN(TestTariffPrices)
#include "test_tariff_prices.moc"
