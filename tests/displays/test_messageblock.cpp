// The displays' message block: text to 80 bytes in Windows-1252, its 14 frames, and back.
#include "link/displaytext.h"
#include "link/messageblock.h"

#include <QtTest>

using namespace zozi;
using namespace zozi::msgblock;

namespace {
// The size is passed explicitly because a block holds zero bytes, which would otherwise end the
// array early.
QByteArray bytesOf(const Block& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size())); }
std::string repeat(char c, int n) { return std::string(std::size_t(n), c); }
} // namespace

// Qt Test calls a slot once for each row that the function of the same name ending in _data
// supplies. The rows pin down exact bytes, so a change to the layout, padding or code page shows
// up here.
class TestMessageBlock : public QObject {
    Q_OBJECT
private slots:
    void blocks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("characters"); // bytes 1.. up to the first zero
        // Nine spaces follow the text and count towards the length byte: 3 + 9 = 12.
        QTest::newRow("abc: the text and nine spaces") << "abc" << true << 79 << 12 << QByteArray("abc         ");
        QTest::newRow("empty, active: nine spaces") << "" << true << 79 << 9 << QByteArray("         ");
        // Inactive is expressed by a zero length byte alone. The characters stay in the block, so
        // the text can still be read back.
        QTest::newRow("inactive keeps its characters") << "abc" << false << 79 << 0 << QByteArray("abc         ");
        // 70 + 9 would be 79, but the limit of 72 leaves room for two of the spaces.
        QTest::newRow("70 characters for one display: cut to 72")
            << QString(70, QLatin1Char('x')) << true << 72 << 72 << QByteArray(70, 'x') + "  ";
        QTest::newRow("70 characters for all: 79") << QString(70, QLatin1Char('x')) << true << 79 << 79
                                                   << QByteArray(70, 'x') + QByteArray(9, ' ');
        // 75 + 9 = 84 passes the limit of 79, the room beside the length byte, so the padding
        // gives way and the text stays whole.
        QTest::newRow("75 characters of advertising: four spaces left")
            << QString(75, QLatin1Char('p')) << true << 79 << 79 << QByteArray(75, 'p') + QByteArray(4, ' ');
        // The length counts code page bytes: 2 + 9 = 11, although the same text takes five bytes
        // in UTF-8.
        QTest::newRow("euro and c cedilla, one byte each") << QStringLiteral("€ç") << true << 79 << 11
                                                           << QByteArray("\x80\xE7         ");
        QTest::newRow("outside the code page becomes ?") << QStringLiteral("a\u0151中b") << true << 79 << 13
                                                         << QByteArray("a??b         ");
        // The zero character in the middle must not end the text. It becomes a question mark like
        // the tab, which gives 5 + 9 = 14.
        QTest::newRow("control characters become ?") << QStringLiteral("a\tb\u0000c") << true << 79 << 14
                                                     << QByteArray("a?b?c         ");
    }

    void blocks()
    {
        QFETCH(QString, text);
        QFETCH(bool, active);
        QFETCH(int, limit);
        QFETCH(int, length);
        QFETCH(QByteArray, characters);
        const Block b = buildBlock(text.toStdString(), active, limit);
        QCOMPARE(int(b[0]), length);
        const QByteArray all = bytesOf(b);
        QCOMPARE(all.mid(1, characters.size()), characters);
        // Zeros after the text, to the end of the block.
        QCOMPARE(all.mid(1 + characters.size()), QByteArray(kBlockBytes - 1 - characters.size(), '\0'));
    }

    void frames_data()
    {
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("payload");
        // Length 0x0C, then a b c and two spaces, each byte low nibble first.
        QTest::newRow("first frame of abc") << 0 << 0 << 6 << "C01626360202";
        // The nine spaces fill bytes 4 to 12: two go in the first frame, six here and one in the
        // third.
        QTest::newRow("second frame: spaces") << 1 << 6 << 6 << "020202020202";
        QTest::newRow("third frame: the last space, then zeros") << 2 << 12 << 6 << "020000000000";
        // Thirteen frames of six bytes reach 78, which leaves two bytes. The payload is still
        // twelve characters long, filled up with zeros.
        QTest::newRow("the two-byte frame") << 13 << 78 << 2 << "000000000000";
    }

    void frames()
    {
        QFETCH(int, frame);
        QFETCH(int, offset);
        QFETCH(int, count);
        QFETCH(QString, payload);
        const Block b = buildBlock("abc", true);
        QCOMPARE(framePart(frame).offset, offset);
        QCOMPARE(framePart(frame).count, count);
        QCOMPARE(QString::fromStdString(framePayload(b, frame)), payload);
    }

    void cedillaTravelsAsOneByte()
    {
        const Block b = buildBlock("ç", true);
        // Byte 1 is 0xE7: data characters 2 and 3 are its low and high nibbles.
        QCOMPARE(QString::fromStdString(framePayload(b, 0)).mid(2, 2), QStringLiteral("7E"));
    }

    void readingBack_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("first");
        QTest::addColumn<QString>("text");
        // The literal is split because the letters a to e are hex digits and would otherwise be
        // read as part of the \x escape.
        QTest::newRow("first frame skips the length") << QByteArray("\x0C" "abcde", 6) << true << "abcde";
        // The explicit size keeps the bytes after the embedded zero, so the row can show that they
        // are dropped.
        QTest::newRow("a zero ends the frame's share") << QByteArray("ab\0cde", 6) << false << "ab";
        // An inactive block starts with a zero length, and its text must still be readable; the
        // first byte is therefore skipped without being tested.
        QTest::newRow("a zero length is no end") << QByteArray("\0abcde", 6) << true << "abcde";
        QTest::newRow("code page characters") << QByteArray("\x80\xE7", 2) << false << QStringLiteral("€ç");
        QTest::newRow("unassigned code") << QByteArray("\x81", 1) << false << "?";
    }

    void readingBack()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, first);
        QFETCH(QString, text);
        const std::string got = frameText(reinterpret_cast<const std::uint8_t*>(bytes.constData()), int(bytes.size()), first);
        QCOMPARE(QString::fromStdString(got), text);
    }

    void roundTrip()
    {
        // Sent as the operator typed it, read back frame by frame less the trailing spaces.
        const QString typed = QStringLiteral("Promoção: 2 € a hora  ");
        const Block b = buildBlock(typed.toStdString(), true);
        std::string text;
        // Byte 0 of the block is the length, so only the first frame is read with the skip. In a
        // later frame that would lose a character.
        for (int f = 0; f < kFrames; ++f) text += frameText(b.data() + framePart(f).offset, framePart(f).count, f == 0);
        // The block does not record where the text ended and the padding began, so the operator's
        // own two trailing spaces go as well.
        QCOMPARE(QString::fromStdString(stripTrailingSpaces(text)), QStringLiteral("Promoção: 2 € a hora"));
        // An empty active text is sent as nine spaces, and this is how it comes back empty.
        QCOMPARE(stripTrailingSpaces(repeat(' ', 9)), std::string());
    }

    // The settings page fits texts with the same code page the blocks are written in.
    void displayText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("fitted");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("code page") << QStringLiteral("Ação 5€ Ÿ ½") << QStringLiteral("Ação 5€ Ÿ ½")
                                   << QByteArray("A\xe7\xe3o 5\x80 \x9f \xbd");
        QTest::newRow("question mark stays") << QStringLiteral("Já?") << QStringLiteral("Já?") << QByteArray("J\xe1?");
        QTest::newRow("controls") << QStringLiteral("a\tb\u0081c\u007F") << QStringLiteral("a?b?c?") << QByteArray("a?b?c?");
        // The emoji takes two UTF-16 units but must become a single question mark.
        QTest::newRow("lacking and outside the basic plane") << QStringLiteral("→ 🎱 ✓") << QStringLiteral("? ? ?")
                                                             << QByteArray("? ? ?");
        // The surrogate is appended as a QChar because half a pair is not a valid character to
        // write in a literal.
        QTest::newRow("lone surrogate") << (QStringLiteral("x") + QChar(0xD800)) << QStringLiteral("x?") << QByteArray("x?");
    }
    void displayText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, fitted);
        QFETCH(QByteArray, bytes);
        QCOMPARE(fitDisplayText(typed), fitted);
        QCOMPARE(displayBytes(fitted), bytes);
        // Fitting must leave nothing that the display cannot show, question marks included.
        for (const QChar c : fitted) QVERIFY(displayCanShow(c));
        QVERIFY(!displayCanShow(QChar(0x0081)));
        QVERIFY(!displayCanShow(QChar(0xD800)));
        // The cut counts characters: 80 euro signs are shortened to kDisplayTextMax of them,
        // although each takes three bytes in UTF-8.
        QCOMPARE(fitDisplayText(QString(80, QChar(0x20AC))), QString(kDisplayTextMax, QChar(0x20AC)));
    }
};

QTEST_MAIN(TestMessageBlock)
#include "test_messageblock.moc"
