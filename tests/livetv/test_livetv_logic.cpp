// The live screen's pieces without the screen: the random pick, the table rotation and its
// state texts, the ticker, the picture loader and the cross-fade.
#include "livetv/pick.h"
#include "livetv/rotation.h"
#include "livetv/slideshow.h"
#include "livetv/ticker.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <set>

using namespace zozi::livetv;
using zozi::Fit;

// Fit travels as a column of a test table, and QTest keeps column values in QVariant, so the type
// has to be registered before addColumn<Fit> and QFETCH can use it.
Q_DECLARE_METATYPE(zozi::Fit)

class TestLivetvLogic : public QObject {
    Q_OBJECT

private slots:
    // ---- sorteia_indice
    void pickNeverHangsOnShortLists_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("mustDiffer");
        QTest::addColumn<int>("expected"); // -1: nothing picked
        QTest::newRow("empty list") << 0 << false << -1;
        QTest::newRow("empty list, must differ") << 0 << true << -1;
        QTest::newRow("one entry") << 1 << false << 0;
        QTest::newRow("one entry, must differ") << 1 << true << 0;
    }
    // Three rounds run on the same current and last, because the hard case comes only after a
    // first pick: with one entry and mustDiffer set there is no other index to move to, and the
    // call must still return 0 rather than search on. An empty list returns -1 each time and
    // leaves current at kNoEntry.
    void pickNeverHangsOnShortLists()
    {
        QFETCH(int, count);
        QFETCH(bool, mustDiffer);
        QFETCH(int, expected);
        RandomPick pick(7);
        int current = kNoEntry, last = 0;
        for (int round = 0; round < 3; ++round) {
            QCOMPARE(pick.sorteia_indice(count, current, last, mustDiffer), expected);
            QCOMPARE(current, expected < 0 ? kNoEntry : expected);
        }
    }

    void pickThatMustDifferNeverRepeats()
    {
        RandomPick pick(11);
        for (int count : {2, 3, 5}) {
            int current = kNoEntry, last = 0;
            // At load the last index is 0: with two entries the first pick is the second.
            if (count == 2) {
                QCOMPARE(pick.sorteia_indice(count, current, last, true), 1);
            }
            // For two entries this is the 1 just picked. For three and five it is still kNoEntry,
            // so the first pick of the loop has no earlier index to differ from.
            int previous = current;
            for (int i = 0; i < 300; ++i) {
                const int got = pick.sorteia_indice(count, current, last, true);
                QVERIFY(got >= 0 && got < count);
                QVERIFY2(got != previous, qPrintable(QStringLiteral("%1 twice with %2 entries").arg(got).arg(count)));
                // The pick writes its result back through last. The next call depends on that to
                // know which index to avoid, so the same two variables must be passed every time.
                QCOMPARE(last, got);
                previous = got;
            }
        }
    }

    void pickReachesEveryEntryOfALongList()
    {
        RandomPick pick(3);
        int current = kNoEntry, last = 0;
        std::set<int> seen;
        // 6000 draws over 150 entries average 40 per entry, so an entry that never turns up means
        // the index cannot be reached, not bad luck. Together with the smallest and largest value
        // below, 150 distinct results prove the range is exactly 0 to 149.
        for (int i = 0; i < 6000; ++i) seen.insert(pick.sorteia_indice(150, current, last, true));
        QCOMPARE(int(seen.size()), 150);
        QCOMPARE(*seen.begin(), 0);
        QCOMPARE(*seen.rbegin(), 149);
    }

    void pickAfterAShorterRefillStaysInTheList()
    {
        RandomPick pick(5);
        // Both indexes now lie past the end of the three-entry list. The pick has to bound its
        // result by count and may not derive it from the stale values unchecked.
        int current = 7, last = 7; // the list had 8 entries
        for (int i = 0; i < 50; ++i) {
            const int got = pick.sorteia_indice(3, current, last, true);
            QVERIFY(got >= 0 && got < 3);
        }
    }

    // ---- table states
    void tableStates_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("text");
        // Number of the shipped ball picture. Owing tables 1 to 15 use their own number (index 2
        // gives 3), free ones 16 + index (index 14 gives 30), and 0 means there is no picture and
        // the ball is drawn.
        QTest::addColumn<int>("ball");
        QTest::newRow("stopped") << 0 << "0" << "Livre" << 16;
        QTest::newRow("before the first update") << 1 << "" << "Livre" << 17;
        QTest::newRow("not a number") << 2 << "abc" << "Livre" << 18;
        // The amount 9999 is a marker, not a debt: it changes the text but keeps the ball of a
        // free table, 16 + 3 = 19.
        QTest::newRow("free mode") << 3 << "9999" << "Torneio" << 19;
        QTest::newRow("owing, decimal comma") << 2 << "7,5" << "7,50" << 3;
        QTest::newRow("owing, decimal point") << 2 << "7.5" << "7,50" << 3;
        QTest::newRow("game just started") << 14 << "0,05" << "0,05" << 15;
        QTest::newRow("whole euros") << 0 << "12" << "12,00" << 1;
        QTest::newRow("free table 15") << 14 << "0" << "Livre" << 30;
        QTest::newRow("table 16 owing: drawn ball") << 15 << "3,2" << "3,20" << 0;
        QTest::newRow("table 48 free: drawn ball") << 47 << "0" << "Livre" << 0;
    }
    void tableStates()
    {
        QFETCH(int, index);
        QFETCH(QString, amount);
        QFETCH(QString, text);
        QFETCH(int, ball);
        const TableShown t = tableShown(index, amount);
        QCOMPARE(t.table, index + 1);
        QCOMPARE(t.text, text);
        QCOMPARE(t.ballPicture(), ball);
        // Holds for the rows with ball 0 as well, where the banner cannot come from a picture.
        QVERIFY(!ballBanner(t).isNull());
    }

    void ballsOfLaterTablesDifferFromEachOther()
    {
        // Tables past the shipped pictures still get a banner of their own number.
        QImage a = ballBanner({16, QString(), true}).toImage();
        QImage b = ballBanner({31, QString(), true}).toImage();
        QImage c = ballBanner({16, QString(), false}).toImage();
        QCOMPARE(a.size(), QSize(563, 140));
        QVERIFY(a != b);
        QVERIFY(a != c);
    }

    // ---- rotation
    void rotationWindows_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QStringList>("steps"); // tables in slots 1 to 4 after each step; "-" keeps
        // The first step already moves the window, so it shows 2345 and not 1234. Each step shifts
        // by one and wraps: the third gives 4561, the sixth 1234, and the seventh repeats the
        // first.
        QTest::newRow("six tables")
            << 6 << QStringList{"2345", "3456", "4561", "5612", "6123", "1234", "2345"};
        QTest::newRow("five tables wrap") << 5 << QStringList{"2345", "3451", "4512", "5123", "1234"};
        // With four tables or fewer everything fits, so the window stands still. Slots without a
        // table get a negative index, written as "-".
        QTest::newRow("four tables stand") << 4 << QStringList{"1234", "1234"};
        QTest::newRow("three tables") << 3 << QStringList{"123-", "123-"};
        QTest::newRow("no tables") << 0 << QStringList{"----"};
    }
    void rotationWindows()
    {
        QFETCH(int, n);
        QFETCH(QStringList, steps);
        Rotation r;
        for (const QString& expected : steps) {
            QString got;
            // step() gives indexes from 0, the expected strings table numbers from 1. One
            // character stands for one slot, so this notation works only for halls of up to nine
            // tables.
            for (int i : r.step(n)) got += i < 0 ? QStringLiteral("-") : QString::number(i + 1);
            QCOMPARE(got, expected);
        }
    }

    void rotationOverFortyEightTables()
    {
        Rotation r;
        for (int step = 1; step <= 48; ++step) {
            const auto s = r.step(48);
            QCOMPARE(s[0], step % 48);           // top slot: table step + 1, back to table 1 at the end
            // The bottom slot wraps before the top one: at step 45 it is (45 + 3) % 48 = 0, table
            // 1, while the top slot still shows table 46.
            QCOMPARE(s[3], (step + 3) % 48);
        }
        // windowStart() counts tables from 1, unlike the indexes from step(), so the 1 here is
        // table 1 and the 1 on the next line is table 2.
        QCOMPARE(r.windowStart(), 1); // round the whole hall and back to table 1 on top
        QCOMPARE(r.step(48)[0], 1);
    }

    // ---- ticker
    void tickerScrollsAndWraps()
    {
        // Ten pixels per character in place of real font metrics, so the positions can be worked
        // out by hand: "abc" is 30 wide and "de" 20.
        const auto width = [](const QString& s) { return int(s.size()) * 10; };
        TickerState t;
        t.start({QStringLiteral("abc"), QStringLiteral("de")}, 100);
        QCOMPARE(t.x(), 100);
        QCOMPARE(t.current(), QStringLiteral("abc"));
        t.step(1, width);
        QCOMPARE(t.x(), 99);
        t.step(129, width); // down to -30: still on the strip's left edge
        QCOMPARE(t.x(), -30);
        QCOMPARE(t.current(), QStringLiteral("abc"));
        t.step(1, width); // gone: the next enters at the right edge
        QCOMPARE(t.current(), QStringLiteral("de"));
        QCOMPARE(t.x(), 100);
        // 100 - 120 = -20, exactly the width of "de", which still counts as on the strip. Only the
        // further pixel brings the next message.
        t.step(120, width);
        t.step(1, width);
        QCOMPARE(t.current(), QStringLiteral("abc")); // after the last, the first again
    }

    void tickerWideMessagePassesFully()
    {
        const auto width = [](const QString& s) { return int(s.size()) * 10; };
        TickerState t;
        t.start({QString(30, QLatin1Char('w')), QStringLiteral("x")}, 100);
        t.step(399, width); // 100 -> -299: the 300-pixel message is still partly on the strip
        QCOMPARE(t.current().size(), 30);
        // -299 - 2 = -301, past the width of 300. A single pixel would stop at -300 and keep the
        // wide message.
        t.step(2, width);
        QCOMPARE(t.current(), QStringLiteral("x"));
    }

    void tickerWithoutMessagesAndAfterARefill()
    {
        const auto width = [](const QString& s) { return int(s.size()) * 10; };
        TickerState t;
        // An empty list acts as one message of width 0: it is still current at x = 0, and the step
        // to -1 sends it back to the edge at 50.
        t.start({}, 50);
        QCOMPARE(t.current(), QString());
        t.step(50, width);
        QCOMPARE(t.x(), 0);
        t.step(1, width);
        QCOMPARE(t.x(), 50); // starts again from the edge
        t.start({QStringLiteral("a"), QStringLiteral("b")}, 50);
        t.setMessages({QStringLiteral("novo"), QStringLiteral("outro")});
        QCOMPARE(t.current(), QStringLiteral("a")); // the message on the strip finishes its pass
        // 50 - 61 = -11 is past the 10 pixels of "a". The refilled list is then taken from its
        // first entry, so "novo" follows and not "outro".
        t.step(61, width);
        QCOMPARE(t.current(), QStringLiteral("novo"));
    }

    // ---- picture loader and cross-fade
    void loaderStretchesToTheBox_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024 x 768") << QSize(1024, 768);
        QTest::newRow("300 x 300") << QSize(300, 300);
        QTest::newRow("tall 40 x 900") << QSize(40, 900);
    }
    void loaderStretchesToTheBox()
    {
        QFETCH(QSize, size);
        QTemporaryDir dir;
        QImage src(size, QImage::Format_RGB32);
        src.fill(QColor(200, 20, 20));
        const QString path = dir.filePath(QStringLiteral("p.png"));
        QVERIFY(src.save(path));
        // Starts as the opposite of what is expected, as in the unreadable-file test, where it
        // starts true. A loader that never wrote the flag would fail one of the two.
        bool ok = false;
        const QImage got = carrega_imagem(path, kPictureSize, &ok);
        QVERIFY(ok);
        QCOMPARE(got.size(), QSize(600, 450));
        // Filled to every corner: stretched, not letter-boxed.
        for (QPoint p : {QPoint(0, 0), QPoint(599, 0), QPoint(0, 449), QPoint(599, 449)})
            QCOMPARE(QColor(got.pixel(p)), QColor(200, 20, 20));
    }

    // The side limit holds for every use, told from the file's header before anything is decoded.
    void picturesBeyondTheSideLimitAreRefused_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Fit>("fit");
        QTest::addColumn<bool>("read");
        const std::pair<const char*, Fit> fits[] = {{"kept whole", Fit::Keep}, {"stretched", Fit::Stretch}, {"corner", Fit::Corner}};
        for (const auto& [name, fit] : fits) {
            // The other side is only 2 pixels, so the picture is small in area and nothing but the
            // length of one side can get it refused. The limit itself, 20000, is still accepted.
            QTest::addRow("20001 wide, %s", name) << QSize(20001, 2) << fit << false;
            QTest::addRow("20001 high, %s", name) << QSize(2, 20001) << fit << false;
            QTest::addRow("20000 wide, %s", name) << QSize(20000, 2) << fit << true;
        }
    }
    void picturesBeyondTheSideLimitAreRefused()
    {
        QFETCH(QSize, size);
        QFETCH(Fit, fit);
        QFETCH(bool, read);
        QTemporaryDir dir;
        // One bit per pixel keeps these very long pictures cheap to create and save.
        QImage img(size, QImage::Format_Mono);
        img.fill(1);
        const QString path = dir.filePath(QStringLiteral("long.png"));
        QVERIFY(img.save(path));
        QCOMPARE(!zozi::decodePicture(path, QSize(600, 453), fit).isNull(), read);
    }

    void loaderGivesBlackForAnUnreadableFile()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("bad.jpg")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        // Closing flushes the text to disk, so the loader meets a file that exists but is no
        // picture. The second path covers a file that does not exist.
        f.close();
        for (const QString& path : {f.fileName(), dir.filePath(QStringLiteral("none.png"))}) {
            bool ok = true;
            const QImage got = carrega_imagem(path, kPictureSize, &ok);
            QVERIFY(!ok);
            // On failure the caller still gets an image of the full box size, so it can be drawn
            // like any other.
            QCOMPARE(got.size(), QSize(600, 450));
            QCOMPARE(QColor(got.pixel(300, 200)), QColor(Qt::black));
        }
    }

    // A sponsor picture shows at its own scale from the top-left corner, cut at the box.
    void sponsorReadAsFarAsItsBoxShows_data()
    {
        // The expected size is the smaller of picture and box on each axis separately: 2000 x 100
        // in a 600 x 453 box gives 600 x 100, with no padding below.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("larger than the box") << QSize(1600, 1200) << QSize(600, 453);
        QTest::newRow("smaller") << QSize(300, 200) << QSize(300, 200);
        QTest::newRow("wide and low") << QSize(2000, 100) << QSize(600, 100);
    }
    void sponsorReadAsFarAsItsBoxShows()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, expected);
        QTemporaryDir dir;
        QImage src(size, QImage::Format_RGB32);
        src.fill(QColor(20, 20, 200));
        // The yellow square covers pixels 0 to 9, so (10, 10) is the first one outside it on the
        // diagonal. Were the 300-wide picture enlarged to 600, the square would reach 19 and that
        // pixel would be yellow. The temporary painter ends with the statement, before the picture
        // is saved.
        QPainter(&src).fillRect(QRect(0, 0, 10, 10), QColor(250, 250, 0));
        const QString path = dir.filePath(QStringLiteral("s.png"));
        QVERIFY(src.save(path));
        const QImage got = readCorner(path, QSize(600, 453));
        QCOMPARE(got.size(), expected);
        QCOMPARE(QColor(got.pixel(0, 0)), QColor(250, 250, 0)); // not scaled: the corner as it is
        QCOMPARE(QColor(got.pixel(10, 10)), QColor(20, 20, 200));
        // Unlike carrega_imagem, which gives a black picture, this one returns a null image for a
        // missing file.
        QVERIFY(readCorner(dir.filePath(QStringLiteral("none.png")), QSize(600, 453)).isNull());
    }

    void crossFadeStartsOnTheOldAndEndsOnTheNewPicture()
    {
        QImage from(QSize(60, 45), QImage::Format_RGB32), to(from.size(), QImage::Format_RGB32);
        from.fill(QColor(0, 0, 255));
        // A new QImage has undefined contents, so the whole area is painted before the corner
        // patch. The patch makes the target uneven, so a fade that blended towards one flat colour
        // would not match it.
        QPainter(&to).fillRect(to.rect(), QColor(250, 120, 0));
        QPainter(&to).fillRect(QRect(0, 0, 10, 10), QColor(10, 200, 30));
        CrossFade f;
        f.begin(from, to);
        QVERIFY(f.running());
        QVERIFY(!f.advance(1)); // alpha 0
        QCOMPARE(f.image(), from);
        QVERIFY(!f.advance(100));
        QVERIFY(f.image() != from);
        QVERIFY(f.image() != to);
        // Counts the calls that do not finish the fade. advance() returns true only on the call
        // that completes it.
        int extra = 0;
        while (!f.advance(7)) ++extra;
        QVERIFY(extra < 30);
        QCOMPARE(f.nextAlpha(), CrossFade::kSteps);
        // The end must equal the new picture pixel for pixel, with no trace of the old one left by
        // rounding in the blend.
        QCOMPARE(f.image(), to.convertToFormat(QImage::Format_RGB32));
        QVERIFY(!f.running());
    }
};

// Supplies main() with a Qt application object and runs each private slot as a test, once per row
// where a slot of the same name plus _data exists. The .moc include is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TestLivetvLogic)
#include "test_livetv_logic.moc"
