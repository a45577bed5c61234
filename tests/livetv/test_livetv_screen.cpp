// The live screen itself, on a fake main screen and a recording player: layout, display
// modes, rotation, clock, slideshow, sponsors, video chain, TV notice, list hand-over and
// the scoreboard takeover.
#include "livetv/media.h"
#include "livetv/slideshow.h"
#include "common/picturecache.h"
#include "common/media.h"
#include "livetv_fixture.h"

#include <QFile>
#include <QImageWriter>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zozi;
using namespace zozi::testing;
using Medium = Form_livetv::Medium;

// Drives one live screen per test through a LiveRig. A test first writes settings and lists into
// the rig, because the load reads them, then calls make() and works the screen by calling its
// timer slots by hand instead of waiting out their intervals. Tests that must connect a spy or
// swap a part before the load pass false as the last argument of make() and call Form_Load()
// themselves. Pictures are read off the screen thread, so those results are waited for through
// pictureShown, sponsorLoading() or the shared PictureCache. Videos and TV go to the rig's fake
// player, which records what it was given and is told to end or fail.
Q_DECLARE_METATYPE(Form_livetv::Medium)

namespace {
// Looks through the whole tree under the screen and gives null for an unknown name. layoutAtStart
// checks for that; the other callers use the result directly, so a renamed widget shows up there
// first.
QWidget* child(Form_livetv& s, const char* name)
{
    return s.findChild<QWidget*>(QString::fromLatin1(name));
}

// A PNG of one colour, side x side, assembled by hand: every row is compressed on its own
// (a full flush after it), so the bytes of one row serve them all. At 19000 x 19000 it is
// under 2 MB on disk and 1.4 GB decoded, too big to build in memory.
bool writeUniformPng(const QString& path, int side, QColor colour)
{
    QByteArray row(1 + 3 * side, '\0'); // filter byte 0, then RGB
    // Pixel x fills bytes 1+3x to 3+3x behind the filter byte: x = 0 takes 1 to 3, and at side
    // 19000 the last pixel takes 56998 to 57000, the end of the 57001 byte row.
    for (int x = 0; x < side; ++x) {
        row[1 + 3 * x] = char(colour.red());
        row[2 + 3 * x] = char(colour.green());
        row[3 + 3 * x] = char(colour.blue());
    }
    // Zeroed, so the allocator fields are null and zlib uses its own allocation.
    z_stream z{};
    // The negative window size asks for raw deflate data without header or check sum. Those belong
    // once around all the rows and are added by hand below; with them in every copy the stream
    // would not join up.
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    // The 64 bytes on top of the bound leave room for the marker that a flush adds.
    QByteArray rowDeflated(int(deflateBound(&z, uLong(row.size()))) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(row.data());
    z.avail_in = uInt(row.size());
    z.next_out = reinterpret_cast<Bytef*>(rowDeflated.data());
    z.avail_out = uInt(rowDeflated.size());
    // A full flush ends on a byte boundary and forgets the earlier data, so no back reference
    // reaches outside the row. That is what lets the same bytes be appended again and again and
    // still decode.
    const int flushed = deflate(&z, Z_FULL_FLUSH);
    // avail_out counts the bytes left unused, so this keeps exactly what was written.
    rowDeflated.resize(rowDeflated.size() - int(z.avail_out));
    // Freed before the result is judged, so the failing path gives back the zlib state too.
    deflateEnd(&z);
    // Unread input would mean a row cut short, and every copy of it would be wrong in the same
    // way.
    if (flushed != Z_OK || z.avail_in != 0) return false;
    // The inner call with a null buffer gives the Adler-32 starting value.
    const uLong rowAdler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(row.constData()), uInt(row.size()));
    uLong adler = rowAdler;
    // Works out the sum of the joined rows from the sums of the parts and the length of the
    // second. At side 19000 that is 18999 cheap steps instead of a pass over 1,083,019,000 bytes.
    // It starts at 1 because row 0 is already in the starting value.
    for (int y = 1; y < side; ++y) adler = adler32_combine(adler, rowAdler, row.size());

    // PNG numbers are stored high byte first: 19000 is 0x4A38 and becomes 00 00 4A 38.
    auto be32 = [](quint32 v) {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(b, 4);
    };
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Writes length, type, data and check sum. The length counts the data alone while the CRC
    // covers type and data together, so the empty IEND has length 0 but still a CRC over its four
    // letters.
    auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray typed = QByteArray(type) + data;
        f.write(be32(quint32(data.size())) + typed +
                be32(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size())))));
    };
    f.write("\x89PNG\r\n\x1a\n", 8);
    // The header's fixed part must agree with the rows built above: eight bits a sample, RGB. The
    // length 5 is passed because the literal contains zero bytes, at which a plain C string would
    // stop.
    chunk("IHDR", be32(quint32(side)) + be32(quint32(side)) + QByteArray("\x08\x02\x00\x00\x00", 5));
    // zlib header, the rows, an empty last block, the check sum of it all.
    QByteArray idat("\x78\xda", 2);
    // Two bytes of zlib header, the rows, then six bytes: two for the empty last block and four
    // for the check sum. Reserved in one go so that the 19000 appends do not keep moving the
    // buffer.
    idat.reserve(2 + rowDeflated.size() * side + 6);
    for (int y = 0; y < side; ++y) idat += rowDeflated;
    idat += QByteArray("\x03\x00", 2) + be32(quint32(adler));
    chunk("IDAT", idat);
    chunk("IEND", {});
    // The writes inside chunk() are not checked one by one; an error among them is reported here.
    return f.error() == QFile::NoError;
}

// Pictures that cost seconds and hundreds of MB to decode whole: the 19000 x 19000 PNG of
// one colour, the 5600 x 5600 JPEG grey. Written once per run.
QString bigPicture(const QString& kind)
{
    // Static, so the files outlive the single test row and are removed when the program ends. The
    // three PNG rows of the big picture test share one file.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.") + kind);
    if (QFile::exists(path)) return path;
    if (kind == QLatin1String("png")) {
        // A half-written file is removed, so the caller's exists() check fails at once and a later
        // row does not take it for a finished one.
        if (!writeUniformPng(path, 19000, QColor(40, 160, 40))) QFile::remove(path);
    } else {
        // Its top-left corner marked: a copy at its own scale keeps the mark 10 pixels wide.
        QImage img(5600, 5600, QImage::Format_Grayscale8);
        // The greys 200 and 30 lie well clear of the limits the sponsor test uses, above 170 and
        // below 60, which leaves room for the loss of JPEG coding.
        img.fill(200);
        // The painter is a temporary that ends with this statement, so painting is over before the
        // writer reads the image.
        QPainter(&img).fillRect(QRect(0, 0, 10, 10), QColor(30, 30, 30));
        QImageWriter w(path);
        if (!w.write(img)) qWarning() << w.errorString();
    }
    return path;
}
} // namespace

// QTest runs each private slot as a test, and a slot ending in _data supplies the rows for the one
// named before the suffix. Each test builds its own rig, but the picture cache, the decode and
// read counters and the file check bound are shared by the whole process. Tests therefore compare
// counters with a value taken beforehand and put the bound back.
class TestLivetvScreen : public QObject {
    Q_OBJECT

private slots:
    // The screen as a load leaves it with no tables and the shipped settings: positions, texts and
    // which timers run.
    void layoutAtStart()
    {
        LiveRig rig;
        Form_livetv& s = rig.make();
        QCOMPARE(s.size(), QSize(1280, 720));
        // geometry() is measured from the widget's own parent, so the rectangle of a nested widget
        // is not necessarily its place on the screen.
        const QList<std::pair<const char*, QRect>> places{
            {"Label_titulo", {56, 76, 577, 65}},    {"Label_relogio", {1139, 9, 121, 43}},
            {"bola1", {689, 45, 563, 140}},          {"bola4", {689, 483, 563, 140}},
            {"valor1", {853, 83, 244, 65}},          {"valor4", {853, 521, 244, 65}},
            {"picture_mensagem", {8, 656, 721, 65}}, {"wallpaper_comp", {43, 179, 600, 453}},
            {"Label_mesa", {136, 40, 329, 41}},      {"Picture_jogador2", {357, 164, 188, 196}}};
        for (const auto& [name, rect] : places) {
            QWidget* w = child(s, name);
            // Stops with the missing name as the message, before the null pointer is used.
            QVERIFY2(w, name);
            QCOMPARE(w->geometry(), rect);
        }
        QCOMPARE(static_cast<QLabel*>(child(s, "Label_titulo"))->text(), QStringLiteral("Salao de jogos"));
        // No tables: every slot's table is inactive, so free.
        for (int k = 1; k <= 4; ++k) {
            QCOMPARE(s.slotText(k), QStringLiteral("Livre"));
            QVERIFY(s.slotFree(k));
        }
        // This is the text before the first tick, not a reading: clockFor() writes midnight as
        // 0:00, with one digit for the hour.
        QCOMPARE(s.clockText(), QStringLiteral("00:00"));
        // isVisibleTo() asks whether the widget would show if the screen did, so the check holds
        // even when the screen itself is hidden.
        QVERIFY(!s.scoreboard().wallpaper_comp->isVisibleTo(&s));
        QCOMPARE(s.scoreboard().Label_pontos1->text(), QStringLiteral("00"));
        QVERIFY(s.Timer_relogio.isActive());
        QCOMPARE(s.Timer_mensagem.interval(), 10);
        QVERIFY(s.Timer_mensagem.isActive());
        QCOMPARE(s.Timer_roda_bilhares.interval(), 5000);
        QVERIFY(s.Timer_roda_bilhares.isActive());
    }

    void displayModes_data()
    {
        QTest::addColumn<QString>("visualizacao");
        QTest::addColumn<Medium>("medium");
        QTest::newRow("pictures") << "Imagens" << Medium::Pictures;
        QTest::newRow("videos") << "Videos" << Medium::Videos;
        QTest::newRow("tv") << "TV" << Medium::Tv;
        QTest::newRow("lower case: no media") << "imagens" << Medium::None;
        QTest::newRow("trailing space: no media") << "Videos " << Medium::None;
        QTest::newRow("empty: no media") << "" << Medium::None;
    }
    // Both lists are filled in every row, so the setting alone decides the medium. The match is
    // exact: a different case or a trailing space gives no medium at all, not a default one.
    void displayModes()
    {
        QFETCH(QString, visualizacao);
        QFETCH(Medium, medium);
        LiveRig rig;
        rig.set(QStringLiteral("Visualizacao"), visualizacao);
        rig.list(livetv::List::Videos, {rig.videoFile(QStringLiteral("a.mp4"))});
        rig.list(livetv::List::Imagens, {rig.picture(QStringLiteral("a.png"), Qt::red)});
        Form_livetv& s = rig.make();
        QCOMPARE(s.displayMode(), medium);
        QCOMPARE(s.mediumOnShow(), medium);
        QCOMPARE(s.timer_imagens.isActive(), medium == Medium::Pictures);
        QCOMPARE(child(s, "picDisplay")->isVisibleTo(&s), medium == Medium::Pictures);
        // The TV uses the same surface as the videos, so it is visible for both.
        QCOMPARE(s.videoVisible(), medium == Medium::Videos || medium == Medium::Tv);
        // The player may not exist in rows without video, hence the null check first. The TV row
        // plays nothing either, since without an address it shows the notice instead.
        QCOMPARE(rig.fake != nullptr && !rig.fake->played.isEmpty(), medium == Medium::Videos);
        QCOMPARE(s.tvPlaceholderShown(), medium == Medium::Tv); // no address configured
    }

    // An unreadable database costs the settings and lists but not the screen. It must still come
    // up with no medium, a reported problem, the 5000 ms rotation and the sponsors off, and its
    // ticker and rotation must run with nothing to show.
    void aBrokenDatabaseStartsEmpty()
    {
        LiveRig rig;
        QFile f(QString::fromLatin1(livetv::kDbLivetv));
        // Overwritten after the rig has set itself up and before make(), whose load is what has to
        // cope with it.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(2048, '#'));
        f.close();
        Form_livetv& s = rig.make();
        QCOMPARE(s.displayMode(), Medium::None);
        QVERIFY(!s.loadProblems().isEmpty());
        QVERIFY(s.Lista_mensagens().isEmpty());
        QCOMPARE(s.Timer_roda_bilhares.interval(), 5000);
        QVERIFY(!s.Timer_pub.isActive());
        s.tickerStep(800); // an empty ticker keeps running
        s.Timer_roda_bilhares_Timer();
    }

    void rotationPeriod_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("active");
        QTest::newRow("8 s") << QVariant(8) << 8000 << true;
        QTest::newRow("0: stopped") << QVariant(0) << 0 << false;
        QTest::newRow("70 s applied") << QVariant(70) << 70000 << true;
        QTest::newRow("not a number") << QVariant(QStringLiteral("depressa")) << 5000 << true;
    }
    // The stored value is in seconds and the timer in milliseconds, so 8 becomes 8000. 0 stops the
    // rotation, and text that is no number falls back to the 5000 ms of an untouched setting.
    void rotationPeriod()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, interval);
        QFETCH(bool, active);
        LiveRig rig;
        rig.set(QStringLiteral("tempo_rotacao"), stored);
        Form_livetv& s = rig.make();
        QCOMPARE(s.Timer_roda_bilhares.isActive(), active);
        // A stopped timer's interval means nothing here, so the 0 in that row is not compared.
        if (active) QCOMPARE(s.Timer_roda_bilhares.interval(), interval);
    }

    // Slots after a number of steps (0: as the load shows them), as "table:text" top to bottom.
    void rotation_data()
    {
        QTest::addColumn<int>("n");
        // Entry i belongs to table i + 1. The values are what a tile holds: empty before a
        // reading, "0" for no debt, an amount with a decimal comma, or 9999 for a tournament.
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QStringList>("expected");
        // An owing table has its own number as its ball, a free or tournament one its number plus
        // 15: table 2 gives 2 when owing and 17 when free. The high numbers 47 and 48 give 0.
        QTest::addColumn<QList<int>>("balls");
        // Slots name tables 1 to 4 even when none is installed, and steps do not move them.
        QTest::newRow("no tables")
            << 0 << QStringList() << 3 << QStringList{"1:Livre", "2:Livre", "3:Livre", "4:Livre"} << QList<int>{16, 17, 18, 19};
        // One decimal is padded, so 7,5 shows as 7,50. 9999 turns into the word Torneio with the
        // ball of a free table. Slot 4 has no installed table and is free.
        QTest::newRow("three tables")
            << 3 << QStringList{"0", "7,5", "9999"} << 1 << QStringList{"1:Livre", "2:7,50", "3:Torneio", "4:Livre"}
            << QList<int>{16, 2, 18, 19};
        QTest::newRow("three tables at load, no amount read yet")
            << 3 << QStringList{"", "", ""} << 0 << QStringList{"1:Livre", "2:Livre", "3:Livre", "4:Livre"}
            << QList<int>{16, 17, 18, 19};
        QTest::newRow("six tables at load")
            << 6 << QStringList{"1", "0", "3,5", "", "0", "2"} << 0 << QStringList{"1:1,00", "2:Livre", "3:3,50", "4:Livre"}
            << QList<int>{1, 17, 3, 19};
        // Up to four tables fit the four slots, so five steps leave them where they are; only a
        // fifth table sets the rotation moving.
        QTest::newRow("four tables stand")
            << 4 << QStringList{"", "0,05", "0", "12"} << 5 << QStringList{"1:Livre", "2:0,05", "3:Livre", "4:12,00"}
            << QList<int>{16, 2, 18, 4};
        QTest::newRow("six tables, first step")
            << 6 << QStringList{"1", "0", "3,5", "0", "0", "2"} << 1 << QStringList{"2:Livre", "3:3,50", "4:Livre", "5:Livre"}
            << QList<int>{17, 3, 19, 20};
        // Each step moves the slots on by one table. After three steps the top slot holds table 4,
        // and behind table 6 comes table 1 again.
        QTest::newRow("six tables wrap")
            << 6 << QStringList{"1", "0", "3,5", "0", "0", "2"} << 3 << QStringList{"4:Livre", "5:Livre", "6:2,00", "1:1,00"}
            << QList<int>{19, 20, 6, 1};
        // Index 46 is table 47. After 46 steps the top slot holds 1 + 46 = 47, so the two special
        // amounts and the wrap to tables 1 and 2 are all on show together.
        QStringList many(48, QStringLiteral("0"));
        many[46] = QStringLiteral("45,25");
        many[47] = QStringLiteral("9999");
        QTest::newRow("forty-eight tables")
            << 48 << many << 46 << QStringList{"47:45,25", "48:Torneio", "1:Livre", "2:Livre"} << QList<int>{0, 0, 16, 17};
    }
    void rotation()
    {
        QFETCH(int, n);
        QFETCH(QStringList, amounts);
        QFETCH(int, steps);
        QFETCH(QStringList, expected);
        QFETCH(QList<int>, balls);
        LiveRig rig;
        rig.tables = n;
        // Set before make(), so the rows with 0 steps see what the load itself puts in the slots.
        for (int i = 0; i < amounts.size(); ++i) rig.amounts[i] = amounts[i];
        Form_livetv& s = rig.make();
        for (int i = 0; i < steps; ++i) s.Timer_roda_bilhares_Timer();
        for (int k = 1; k <= 4; ++k) {
            const QString want = expected[k - 1];
            // A slot without a table would read as "-", which no row expects, so it fails with a
            // readable difference.
            const QString got = s.slotTable(k) == 0 ? QStringLiteral("-")
                                                    : QStringLiteral("%1:%2").arg(s.slotTable(k)).arg(s.slotText(k));
            QCOMPARE(got, want);
            QCOMPARE(s.slotBall(k), balls[k - 1]);
            // The state text fits its slot.
            auto* l = static_cast<QLabel*>(child(s, QStringLiteral("valor%1").arg(k).toLatin1().constData()));
            // Measured in the label's own font, so a larger font or a longer word that would be
            // cut off fails here.
            QVERIFY(QFontMetrics(l->font()).horizontalAdvance(l->text()) <= l->width());
        }
    }

    // The amounts are changed between steps on a screen that is already running, so each step has
    // to read the tiles afresh and not rely on what the load saw. With at most two tables the
    // slots stand still and slot 2 stays on table 2.
    void rotationFollowsTheTiles()
    {
        LiveRig rig;
        rig.tables = 2;
        Form_livetv& s = rig.make();
        s.Timer_roda_bilhares_Timer();
        QCOMPARE(s.slotText(2), QStringLiteral("Livre"));
        // Index 1 is table 2.
        rig.amounts[1] = QStringLiteral("2,4");
        s.Timer_roda_bilhares_Timer();
        QCOMPARE(s.slotText(2), QStringLiteral("2,40"));
        QCOMPARE(s.slotBall(2), 2);
        QVERIFY(!s.slotFree(2));
        // Table 2 leaves the installation: its slot no longer shows the amount it owed.
        rig.tables = 1;
        // The rig still holds 2,4 for table 2. It is the smaller number of installed tables alone
        // that makes the slot free.
        s.Timer_roda_bilhares_Timer();
        QCOMPARE(s.slotTable(2), 2);
        QCOMPARE(s.slotText(2), QStringLiteral("Livre"));
        QVERIFY(s.slotFree(2));
    }

    // Banners are drawn ahead of the step that shows them: each slot shows its own table's, in
    // its state now, tables changing state between the steps and while on show.
    void everySlotShowsItsOwnTablesBanner()
    {
        LiveRig rig;
        rig.tables = 20;
        for (int i = 0; i < rig.tables; ++i) rig.amounts[i] = QStringLiteral("0");
        Form_livetv& s = rig.make();
        QHash<int, QImage> drawn;
        auto banner = [&drawn](int table, bool free) {
            // One number for table and state: table 3 gives 7 when free and 6 when owing, so no
            // two pairs share a key.
            const int key = table * 2 + (free ? 1 : 0);
            // Each expected banner is drawn once and kept. It goes through a QPixmap and back, as
            // the one in the label does, so that both sides have had the same conversions.
            if (!drawn.contains(key))
                drawn.insert(key, QPixmap::fromImage(media::drawTableBall(table, free)).toImage().convertToFormat(QImage::Format_ARGB32));
            return drawn.value(key);
        };
        auto shows = [&s](int k) {
            // Brought to the same pixel format as the expected image, so that the comparison is
            // about pixels and not about how they are stored.
            return static_cast<QLabel*>(child(s, QStringLiteral("bola%1").arg(k).toLatin1().constData()))
                ->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        };
        // With 20 tables, 24 steps go once round and past the wrap from table 20 to table 1.
        for (int step = 0; step < 24; ++step) {
            // Now and then the table coming in next, or one on show, changes state.
            const int next = (s.slotTable(4) % rig.tables) + 1;
            // In step 1 the slots hold tables 2 to 5, so table 6 is next and is set to 0; in step
            // 4 the one coming in gets 3,50. A banner prepared for its former state is then out of
            // date when the step shows it.
            if (step % 3 == 1) rig.amounts[next - 1] = step % 2 ? QStringLiteral("0") : QStringLiteral("3,50");
            // The table in slot 2 moves up to slot 1 in the coming step, so it changes state while
            // staying on show.
            if (step % 4 == 2) rig.amounts[s.slotTable(2) - 1] = QStringLiteral("1,25");
            // Index next - 3 is table next - 2, the one in slot 3: with tables 4 to 7 on show next
            // is 8 and table 6 changes. Just after the wrap next is 1 or 2, and max() keeps the
            // index at 0.
            if (step % 5 == 3) rig.amounts[std::max(next - 3, 0)] = QStringLiteral("0,50");
            // Waiting here makes sure the step finds the banners drawn ahead, which is the case
            // under test.
            QTRY_VERIFY(!s.bannersLoading());
            s.Timer_roda_bilhares_Timer();
            for (int k = 1; k <= 4; ++k)
                QVERIFY2(shows(k) == banner(s.slotTable(k), s.slotFree(k)),
                         qPrintable(QStringLiteral("step %1, slot %2, table %3").arg(step).arg(k).arg(s.slotTable(k))));
        }
        // Banners drawn since, for the next step, change nothing on show.
        QTRY_VERIFY(!s.bannersLoading());
        for (int k = 1; k <= 4; ++k) QVERIFY(shows(k) == banner(s.slotTable(k), s.slotFree(k)));
    }

    void clock_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("midnight") << QTime(0, 0) << "0:00";
        QTest::newRow("seven past ten") << QTime(10, 7, 59) << "10:07";
        QTest::newRow("morning") << QTime(9, 5) << "9:05";
        QTest::newRow("afternoon") << QTime(14, 30) << "14:30";
    }
    // The format is checked twice: in the plain function, and through a tick of the running
    // screen. Hours have no leading zero, minutes always have two digits, and seconds are dropped,
    // not rounded, so 10:07:59 is 10:07.
    void clock()
    {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        QCOMPARE(Form_livetv::clockFor(time), text);
        LiveRig rig;
        Form_livetv& s = rig.make();
        // Replaces the wall clock, so the tick shows the row's time whenever the test runs.
        s.clockSource = [time] { return time; };
        s.Timer_relogio_Timer();
        QCOMPARE(s.clockText(), text);
    }

    // The screen does not close itself; it passes a request on, which the rig counts. Clicks on
    // the title and on an amount must not count as one.
    void clickOnTheClockAsksForTheOrderlyEnd()
    {
        LiveRig rig;
        Form_livetv& s = rig.make();
        QTest::mouseClick(child(s, "Label_titulo"), Qt::LeftButton);
        QTest::mouseClick(child(s, "valor1"), Qt::LeftButton);
        QCOMPARE(rig.endRequests, 0);
        QTest::mouseClick(child(s, "Label_relogio"), Qt::LeftButton);
        QCOMPARE(rig.endRequests, 1);
    }

    void crossFadeKeepsTheScreenThreadFree()
    {
        LiveRig rig;
        const QString red = rig.picture(QStringLiteral("red.png"), QColor(220, 0, 0));
        const QString blue = rig.picture(QStringLiteral("blue.jpg"), QColor(0, 0, 220), {1024, 768});
        rig.list(livetv::List::Imagens, {red, blue});
        // Form_Load() is left to the test so that the spy is connected before the first picture
        // can arrive.
        Form_livetv& s = rig.make(true, 1, false);
        QSignalSpy shown(&s, &Form_livetv::pictureShown);
        s.Form_Load();
        // The last index starts at 0: the first picture is the second entry, straight in.
        QCOMPARE(s.currentPicture(), 1);
        QVERIFY(shown.wait(5000));
        // Taking the entry out empties the spy, so that the picture after the fade is again the
        // first one in it.
        QCOMPARE(shown.takeFirst().first().toInt(), 1);
        // The expected image comes from the same loader, so this compares every pixel, scaling
        // included.
        QCOMPARE(s.displayedPicture(), livetv::carrega_imagem(blue));
        QCOMPARE(s.timer_imagens.interval(), 5000);
        QVERIFY(s.timer_imagens.isActive());

        int beats = 0;
        QTimer beat;
        // This timer lives on the screen thread. A fade that ran in a loop without returning to
        // the event loop would leave its count near zero; ten beats of 5 ms need about 50 ms of
        // free running.
        beat.setInterval(5);
        connect(&beat, &QTimer::timeout, [&] { ++beats; });
        beat.start();
        s.timer_imagens_Timer();
        QVERIFY(s.crossFadeRunning());
        // The slide timer rests while a step is under way and starts again once the picture is
        // shown, so one fade cannot begin inside another.
        QVERIFY(!s.timer_imagens.isActive());
        QVERIFY(shown.wait(5000));
        QVERIFY2(beats >= 10, qPrintable(QStringLiteral("other timers fired %1 times during the fade").arg(beats)));
        // From entry 1 of two the step wraps to entry 0.
        QCOMPARE(shown.first().first().toInt(), 0);
        QCOMPARE(s.displayedPicture(), livetv::carrega_imagem(red));
        QVERIFY(s.timer_imagens.isActive());
    }

    // A slide on a share that does not answer (a pipe nobody writes to holds its read for ever)
    // is passed over once its bound is out, and not read again while the first read hangs. The
    // log says so once, not at every turn.
    void aSlideThatDoesNotAnswerIsPassedOver()
    {
        // Swallows exactly one such warning and fails the test if none comes. The line below then
        // turns a second one into a failure, so together they mean once and only once.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("partilha\\.png")));
        QTest::failOnWarning(QRegularExpression(QStringLiteral("partilha\\.png")));
        LiveRig rig;
        const QString red = rig.picture(QStringLiteral("red.png"), QColor(220, 0, 0));
        const QString share = rig.dir.filePath(QStringLiteral("partilha.png"));
        // Opening a pipe for reading blocks until someone opens it for writing, which imitates a
        // dead share without a network.
        QCOMPARE(::mkfifo(QFile::encodeName(share).constData(), 0600), 0);
        rig.list(livetv::List::Imagens, {red, share});
        // Shortened so the test need not wait out the normal bound. It applies to the whole
        // process, so the guard below puts it back even when a check fails and returns early.
        setFileCheckBound(300);
        const auto restore = qScopeGuard([&] {
            setFileCheckBound(kFileCheckMs);
            // A writer that comes and goes lets the hung read end.
            const int fd = ::open(QFile::encodeName(share).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        });
        // Other reads may still be running in the process, so only the difference counts.
        const int before = readsRunning();
        Form_livetv& s = rig.make(true, 1, false);
        QSignalSpy shown(&s, &Form_livetv::pictureShown);
        s.Form_Load();
        QCOMPARE(s.currentPicture(), 1); // the pipe first
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 30000);
        // The pipe is entry 1; passing over it brings the show to entry 0.
        QCOMPARE(shown.takeFirst().first().toInt(), 0);
        QCOMPARE(s.displayedPicture(), livetv::carrega_imagem(red));
        QVERIFY(s.timer_imagens.isActive());
        QTRY_COMPARE_WITH_TIMEOUT(readsRunning(), before + 1, 30000); // the pipe's read hangs on

        // Its turn again, and again: passed over without a second read, and the show goes on.
        for (int turn = 0; turn < 2; ++turn) {
            s.timer_imagens_Timer();
            // The step still chooses the pipe's entry first. It is passed over only afterwards,
            // and the picture that arrives is entry 0.
            QCOMPARE(s.currentPicture(), 1);
            QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 30000);
            QCOMPARE(shown.takeFirst().first().toInt(), 0);
            // A second read of the pipe would hang as well and make it two more than before. The
            // wait allows the red picture's own read to finish.
            QTRY_COMPARE_WITH_TIMEOUT(readsRunning(), before + 1, 30000);
        }
    }

    // A hostile or merely big picture never holds the screen thread: it is decoded elsewhere,
    // and only the box's worth of it is kept.
    void bigPicturesStayOffTheScreenThread_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("use");
        QTest::newRow("19000 x 19000 PNG as the first slide") << "png" << "slide";
        QTest::newRow("19000 x 19000 PNG as a sponsor") << "png" << "sponsor";
        QTest::newRow("5600 x 5600 JPEG as a sponsor") << "jpg" << "sponsor";
        QTest::newRow("19000 x 19000 PNG as the hall's ball of table 1") << "png" << "ball";
    }
    // Waits long enough for a busy machine, short enough that a failing one (which then waits
    // twice more to report) ends within the test's time limit.
    void bigPicturesStayOffTheScreenThread()
    {
        QFETCH(QString, kind);
        QFETCH(QString, use);
        const QString big = bigPicture(kind);
        QVERIFY(QFile::exists(big));
        LiveRig rig;
        if (use == QLatin1String("sponsor")) {
            // One sponsor, shown every minute for ten seconds; the test fires the turn itself.
            rig.list(livetv::List::Publicidade, {big});
            rig.set(QStringLiteral("pub_activo"), QStringLiteral("True"));
            rig.set(QStringLiteral("tempo_pub"), QStringLiteral("1"));
            rig.set(QStringLiteral("duracao_pub"), QStringLiteral("10"));
        } else if (use == QLatin1String("slide")) {
            // The first picture shown is the second entry.
            rig.list(livetv::List::Imagens, {rig.picture(QStringLiteral("red.png"), Qt::red), big});
        } else {
            QVERIFY(QDir(rig.dir.path()).mkpath(QStringLiteral("imagens/bolas")));
            // A link, so the hall's picture is the shared big file without another copy on disk.
            QVERIFY(QFile::link(big, rig.dir.filePath(QStringLiteral("imagens/bolas/1.png"))));
            // Four tables do not rotate, so table 1 is still in slot 1 after the step below.
            rig.tables = 4;
            rig.amounts[0] = QStringLiteral("5,00"); // owing: ball 1
        }
        PictureCache& cache = PictureCache::instance();
        // Both counters belong to the process, so they are noted before the screen exists.
        const int decodedHere = screenThreadDecodes();
        const qint64 kept = cache.keptBytes();
        Form_livetv& s = rig.make(true, 1, false);
        QSignalSpy shown(&s, &Form_livetv::pictureShown);
        s.Form_Load();
        QCOMPARE(screenThreadDecodes(), decodedHere); // the load reads no picture itself
        if (use == QLatin1String("slide")) {
            QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 90000);
            QCOMPARE(shown.first().first().toInt(), 1);
            // The slide is kept at the size shown, 600 x 450, and not at the file's 19000 x 19000.
            QCOMPARE(s.displayedPicture().size(), QSize(600, 450));
            QCOMPARE(s.displayedPicture().pixelColor(300, 200), QColor(40, 160, 40));
        } else if (use == QLatin1String("sponsor")) {
            QTRY_VERIFY_WITH_TIMEOUT(cache.idle(), 90000); // decoded ahead of its turn
            s.Timer_pub_Timer();
            QTRY_VERIFY_WITH_TIMEOUT(!s.sponsorLoading(), 90000);
            QVERIFY(s.sponsorShown());
            const QImage onShow = static_cast<QLabel*>(child(s, "Picture_pub"))->pixmap().toImage();
            QVERIFY2(QRect(0, 0, 600, 453).contains(QRect(QPoint(0, 0), onShow.size())),
                     qPrintable(QStringLiteral("%1 x %2 kept").arg(onShow.width()).arg(onShow.height())));
            // Four bytes a pixel for the box make 1,087,200 bytes at most, against 1,444,000,000
            // for the whole PNG.
            QVERIFY(cache.keptBytes() - kept <= qint64(600) * 453 * 4);
            if (kind == QLatin1String("jpg")) {
                // At its own scale from the top-left corner, cut at the box.
                QCOMPARE(onShow.size(), QSize(600, 453));
                // Pixel (4, 4) lies inside the 10 pixel mark and (20, 20) outside it. Had the
                // picture been shrunk from 5600 to fit, the mark would be about one pixel wide and
                // (4, 4) would be light grey.
                QVERIFY(qGray(onShow.pixel(4, 4)) < 60);
                QVERIFY(qGray(onShow.pixel(20, 20)) > 170);
            }
        } else {
            s.Timer_roda_bilhares_Timer();
            QCOMPARE(s.slotTable(1), 1);
            // The drawn banner stands in until the hall's picture is read; then its corner shows.
            auto* slot = static_cast<QLabel*>(child(s, "bola1"));
            // The colour at the corner tells the hall's green picture from the drawn one, so this
            // waits for the replacement and not merely for some banner.
            QTRY_COMPARE_WITH_TIMEOUT(slot->pixmap().toImage().pixelColor(2, 2), QColor(40, 160, 40), 90000);
            QVERIFY(QRect(0, 0, 563, 140).contains(QRect(QPoint(0, 0), slot->pixmap().size())));
        }
        // Checked again at the end, so decoding that the turns or the rotation set off is covered
        // as well as the load.
        QCOMPARE(screenThreadDecodes(), decodedHere);
    }

    // A box of another size (a screen change) has its picture read again for it, off the
    // screen thread, and straight in.
    void aResizedBoxRereadsItsPicture()
    {
        LiveRig rig;
        const QString blue = rig.picture(QStringLiteral("blue.jpg"), QColor(0, 0, 220), {1024, 768});
        rig.list(livetv::List::Imagens, {rig.picture(QStringLiteral("red.png"), Qt::red), blue});
        Form_livetv& s = rig.make(true, 1, false);
        QSignalSpy shown(&s, &Form_livetv::pictureShown);
        s.Form_Load();
        QVERIFY(shown.wait(5000));
        // Qt holds back the resize event of a hidden widget until it is shown. The screen must be
        // up for the resize below to take effect at once, and showing it must not start a reading
        // of its own.
        s.show();
        QVERIFY(!s.crossFadeRunning());
        const int decodedHere = screenThreadDecodes();
        child(s, "picDisplay")->resize(800, 600);
        QVERIFY(s.crossFadeRunning()); // the picture is being read again
        QVERIFY(shown.wait(5000));
        // The same entry as before: a new size is no turn of the show.
        QCOMPARE(shown.last().first().toInt(), 1);
        QCOMPARE(screenThreadDecodes(), decodedHere);
        // Compared with the file loaded for 800 x 600, so stretching the old copy to the new box
        // would not pass.
        QCOMPARE(s.displayedPicture(), livetv::carrega_imagem(blue, {800, 600}));
        QVERIFY(s.timer_imagens.isActive());
    }

    // An empty list must not stop the slide timer, or a list handed over later would have nothing
    // to start it. The new list is taken up at the next tick.
    void slideshowWithoutPicturesWaitsForAList()
    {
        LiveRig rig;
        rig.list(livetv::List::Imagens, {});
        Form_livetv& s = rig.make();
        QCOMPARE(s.displayMode(), Medium::Pictures);
        s.timer_imagens_Timer();
        QVERIFY(!s.crossFadeRunning());
        QVERIFY(s.timer_imagens.isActive());
        const QString green = rig.picture(QStringLiteral("g.png"), QColor(0, 200, 0));
        const QString grey = rig.picture(QStringLiteral("k.png"), QColor(90, 90, 90));
        s.setLista_imagens({green, grey});
        QSignalSpy shown(&s, &Form_livetv::pictureShown);
        s.timer_imagens_Timer();
        QVERIFY(shown.wait(5000));
        // Which of the two pictures comes first is left open; the one shown only has to match the
        // current index.
        QCOMPARE(s.displayedPicture(), livetv::carrega_imagem(s.Lista_imagens().at(s.currentPicture())));
    }

    // Two timers take turns: Timer_pub runs while no sponsor shows and Timer_apaga_pub while one
    // does. The stored minute becomes 60000 ms and the ten seconds 10000 ms.
    void sponsorsTakeTurns()
    {
        LiveRig rig;
        const QStringList sponsors{rig.picture(QStringLiteral("A.png"), Qt::red, {800, 500}),
                                   rig.picture(QStringLiteral("B.png"), Qt::green), rig.picture(QStringLiteral("C.png"), Qt::blue)};
        rig.list(livetv::List::Publicidade, sponsors);
        rig.list(livetv::List::Videos, {rig.videoFile(QStringLiteral("v.mp4"))});
        rig.set(QStringLiteral("Visualizacao"), QStringLiteral("Videos"));
        rig.set(QStringLiteral("pub_activo"), QStringLiteral("True"));
        rig.set(QStringLiteral("tempo_pub"), QStringLiteral("1"));
        rig.set(QStringLiteral("duracao_pub"), QStringLiteral("10"));
        Form_livetv& s = rig.make();
        QCOMPARE(s.Timer_pub.interval(), 60000);
        QVERIFY(s.Timer_pub.isActive());
        QCOMPARE(s.Timer_apaga_pub.interval(), 10000);
        QVERIFY(!s.Timer_apaga_pub.isActive());
        const int played = int(rig.fake->played.size());
        QTRY_VERIFY(PictureCache::instance().idle()); // sponsor pictures decoded ahead of their turns
        // The first sponsor is appended as a fourth turn, to see the list wrap.
        for (const QString& expected : sponsors + QStringList{sponsors.first()}) {
            s.Timer_pub_Timer();
            QTRY_VERIFY(!s.sponsorLoading()); // read off the screen thread
            QVERIFY(s.sponsorShown());
            QCOMPARE(s.sponsorShownPath(), expected);
            QVERIFY(!s.videoVisible());
            QVERIFY(!s.Timer_pub.isActive());
            QVERIFY(s.Timer_apaga_pub.isActive());
            s.Timer_apaga_pub_Timer();
            QVERIFY(!s.sponsorShown());
            QVERIFY(s.videoVisible());
            QVERIFY(s.Timer_pub.isActive());
        }
        // The video went on playing underneath: never closed, never restarted.
        QCOMPARE(rig.fake->closes, 0);
        QCOMPARE(int(rig.fake->played.size()), played);
    }

    // Each sponsor picture is decoded once over many turns, again when its file changes.
    void sponsorPicturesDecodedOnce()
    {
        LiveRig rig;
        const QStringList sponsors{rig.picture(QStringLiteral("d1.png"), Qt::red), rig.picture(QStringLiteral("d2.png"), Qt::green)};
        rig.list(livetv::List::Publicidade, sponsors);
        Form_livetv& s = rig.make();
        PictureCache& cache = PictureCache::instance();
        QTRY_VERIFY(cache.idle());
        // Taken after the pictures have been decoded ahead, so any further decode would come from
        // the turns themselves.
        const int decoded = cache.decodes();
        for (int turn = 0; turn < 6; ++turn) {
            // The sponsors are switched off as shipped, yet the slot shows one when called
            // directly: the switch governs the timer, not the turn.
            s.Timer_pub_Timer();
            // Checked without waiting, because a picture already in the cache goes up at once.
            QVERIFY(s.sponsorShown());
            s.Timer_apaga_pub_Timer();
        }
        QTRY_VERIFY(cache.idle());
        QCOMPARE(cache.decodes(), decoded);
        // The file replaced: decoded again (here at the list's refill), and the new picture shows.
        rig.picture(QStringLiteral("d1.png"), Qt::blue, {320, 240});
        s.reloadPublicidade();
        QTRY_VERIFY(cache.idle());
        // One more and not two: the second sponsor's file is unchanged and its copy is still used.
        QCOMPARE(cache.decodes(), decoded + 1);
        s.Timer_pub_Timer();
        // The refill put the turn back to the first sponsor, which is the replaced file.
        QCOMPARE(s.sponsorShownPath(), sponsors[0]);
        const QImage shown = static_cast<QLabel*>(child(s, "Picture_pub"))->pixmap().toImage();
        QCOMPARE(shown.pixelColor(shown.width() - 1, shown.height() - 1), QColor(Qt::blue));
    }

    // The setters answer whether they took the value. A refused one, such as 5000 minutes or -1
    // seconds, leaves the former setting in force. Interval and switch are independent, and the
    // timer runs only with the sponsors on and an interval above 0.
    void sponsorSettingsFromTheEditor()
    {
        LiveRig rig;
        rig.list(livetv::List::Publicidade, {rig.picture(QStringLiteral("A.png"), Qt::red)});
        Form_livetv& s = rig.make();
        QVERIFY(!s.Timer_pub.isActive()); // shipped off
        QVERIFY(s.setSponsorIntervalMinutes(2));
        QCOMPARE(s.Timer_pub.interval(), 120000); // two minutes and more are applied too
        QVERIFY(!s.Timer_pub.isActive());
        s.setSponsorsEnabled(true);
        QVERIFY(s.Timer_pub.isActive());
        QVERIFY(!s.setSponsorIntervalMinutes(5000));
        QVERIFY(!s.setSponsorDurationSeconds(-1));
        QCOMPARE(s.Timer_pub.interval(), 120000);
        QVERIFY(s.setSponsorDurationSeconds(0));
        QTRY_VERIFY(PictureCache::instance().idle()); // sponsor pictures decoded ahead of their turns
        s.Timer_pub_Timer();
        QTRY_VERIFY(!s.sponsorLoading()); // read off the screen thread
        QVERIFY(s.sponsorShown());
        QVERIFY(!s.Timer_apaga_pub.isActive()); // display time 0: it stays
        QVERIFY(s.setSponsorDurationSeconds(65));
        // A new display time applies to the sponsor already on show: the one that would have
        // stayed now has 65 seconds.
        QVERIFY(s.Timer_apaga_pub.isActive());
        QCOMPARE(s.Timer_apaga_pub.interval(), 65000);
        s.setSponsorsEnabled(false); // switched off while one shows: the turns stay off
        s.Timer_apaga_pub_Timer();
        QVERIFY(!s.sponsorShown());
        QVERIFY(!s.Timer_pub.isActive());
        QVERIFY(s.setSponsorIntervalMinutes(0));
        s.setSponsorsEnabled(true);
        QVERIFY(!s.Timer_pub.isActive()); // 0 minutes: never
    }

    // A turn with nothing to show, from an empty list or an unreadable file, must leave Timer_pub
    // running, or the sponsors would stop for good. The bad entry still uses up its turn, so the
    // next one reaches the good picture.
    void sponsorWithNothingToShow()
    {
        LiveRig rig;
        const QString bad = rig.dir.filePath(QStringLiteral("bad.png"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("garbage");
        f.close();
        Form_livetv& s = rig.make();
        s.setSponsorIntervalMinutes(1);
        s.setSponsorsEnabled(true);
        s.Timer_pub_Timer(); // empty list
        QTRY_VERIFY(!s.sponsorLoading()); // read off the screen thread
        QVERIFY(!s.sponsorShown());
        QVERIFY(s.Timer_pub.isActive());
        const QString good = rig.picture(QStringLiteral("ok.png"), Qt::yellow);
        s.setLista_publicidade({bad, good});
        QTRY_VERIFY(PictureCache::instance().idle()); // sponsor pictures decoded ahead of their turns
        s.Timer_pub_Timer(); // the unreadable one loses its turn
        QTRY_VERIFY(!s.sponsorLoading()); // read off the screen thread
        QVERIFY(!s.sponsorShown());
        QVERIFY(s.Timer_pub.isActive());
        s.Timer_pub_Timer();
        QTRY_VERIFY(!s.sponsorLoading()); // read off the screen thread
        QCOMPARE(s.sponsorShownPath(), good);
    }

    // The end of a video only arms a 100 ms timer, and its slot starts the next one. The order is
    // left open, but with three clips the same one must not come twice running; thirty rounds give
    // a repeat every chance to show.
    void videoChain()
    {
        LiveRig rig;
        QStringList clips;
        for (const char* n : {"a.mp4", "b.mp4", "c.mp4"}) clips << rig.videoFile(QString::fromLatin1(n));
        rig.list(livetv::List::Videos, clips);
        rig.set(QStringLiteral("Visualizacao"), QStringLiteral("Videos"));
        Form_livetv& s = rig.make();
        FakePlayback& p = *rig.fake;
        QCOMPARE(p.played.size(), 1);
        // Guards the start of each video: it runs for ten seconds from when one is asked for.
        QVERIFY(s.watchdog().isActive());
        QCOMPARE(s.watchdog().interval(), 10000);
        for (int i = 0; i < 30; ++i) {
            p.end();
            QVERIFY(s.Timer_videos.isActive());
            QCOMPARE(s.Timer_videos.interval(), 100);
            s.Timer_videos_Timer();
            // One video from the load and one for each round: after round 0 there are two.
            QCOMPARE(p.played.size(), i + 2);
            QVERIFY(p.played.last() != p.played.at(p.played.size() - 2));
            QCOMPARE(p.played.last(), QUrl::fromLocalFile(clips.at(s.currentVideo())).toString());
        }
    }

    void badVideosAreSkipped()
    {
        LiveRig rig;
        const QString good = rig.videoFile(QStringLiteral("good.mp4"));
        const QString broken = rig.videoFile(QStringLiteral("broken.mp4"));
        const QString missing = rig.dir.filePath(QStringLiteral("missing.mp4"));
        rig.list(livetv::List::Videos, {missing, broken, good});
        rig.set(QStringLiteral("Visualizacao"), QStringLiteral("Videos"));
        Form_livetv& s = rig.make();
        FakePlayback& p = *rig.fake;
        const QString goodUrl = QUrl::fromLocalFile(good).toString();
        for (int round = 0; round < 20; ++round) {
            // Whatever plays: the broken one fails; the chain reaches the good one.
            for (int guard = 0; guard < 5 && p.source().toString() != goodUrl; ++guard) {
                // Only the broken file gets as far as the player and has to be failed by hand. The
                // missing one is passed over by the screen itself, and both ways must leave the
                // next step armed.
                if (p.source().toString() == QUrl::fromLocalFile(broken).toString()) p.fail();
                QVERIFY(s.Timer_videos.isActive());
                s.Timer_videos_Timer();
            }
            QCOMPARE(p.source().toString(), goodUrl);
            p.end();
            s.Timer_videos_Timer();
        }
        QVERIFY(!p.played.contains(QUrl::fromLocalFile(missing).toString()));
    }

    // A file on a share that does not answer: the screen is not held, and the watchdog moves
    // on to the next entry as for a video that gives no picture.
    void aFileThatIsNeverFoundIsSkipped()
    {
        // Notes each question and never answers, as a share that has gone away would.
        struct Unanswered : livetv::FileCheck {
            QStringList asked;
            void ask(quint64, const QString& path) override { asked << path; }
        };
        LiveRig rig;
        const QString a = rig.videoFile(QStringLiteral("a.mp4"));
        const QString b = rig.videoFile(QStringLiteral("b.mp4"));
        rig.list(livetv::List::Videos, {a, b});
        rig.set(QStringLiteral("Visualizacao"), QStringLiteral("Videos"));
        // Not loaded yet, since the check must be replaced before the load asks about the first
        // file.
        Form_livetv& s = rig.make(true, 1, false);
        auto check = std::make_unique<Unanswered>();
        Unanswered& asked = *check;
        // The screen takes over the object; the reference taken above still reads its notes
        // afterwards.
        s.setFileCheck(std::move(check));
        s.Form_Load();
        QCOMPARE(asked.asked.size(), 1);
        QVERIFY(rig.fake->played.isEmpty());
        QVERIFY(s.watchdog().isActive());
        // Here the watchdog runs in real time. Its interval is 10 seconds, so the limit is twice
        // that.
        QTRY_VERIFY_WITH_TIMEOUT(s.Timer_videos.isActive(), 20000);
        s.Timer_videos_Timer();
        QCOMPARE(asked.asked.size(), 2);
        QVERIFY(asked.asked.at(0) != asked.asked.at(1));
        QVERIFY(rig.fake->played.isEmpty());
    }

    // Once every entry has failed in turn, going straight on would spin through the list without
    // end. After the second failure of two the quick timer stays off and a later retry is pending
    // instead.
    void aListThatNeverPlaysIsTriedAgainLater()
    {
        LiveRig rig;
        const QString a = rig.videoFile(QStringLiteral("a.mp4"));
        const QString b = rig.videoFile(QStringLiteral("b.mp4"));
        rig.list(livetv::List::Videos, {a, b});
        rig.set(QStringLiteral("Visualizacao"), QStringLiteral("Videos"));
        Form_livetv& s = rig.make();
        FakePlayback& p = *rig.fake;
        p.fail();
        s.Timer_videos_Timer();
        p.fail();
        QVERIFY(!s.Timer_videos.isActive());
        QVERIFY(s.retryPending());
        // Each entry was tried once in the round.
        QCOMPARE(p.played.size(), 2);
        s.retryFailedVideos();
        QCOMPARE(p.played.size(), 3);
        // Having played to its end, the video clears the count of failures, so the next step goes
        // on at once.
        p.end(); // a whole video played: the round starts afresh
        s.Timer_videos_Timer();
        QCOMPARE(p.played.size(), 4);
    }

    void oneVideoLoopsAndAnEmptyListWaits()
    {
        LiveRig rig;
        rig.list(livetv::List::Videos, {});
        rig.set(QStringLiteral("Visualizacao"), QStringLiteral("Videos"));
        Form_livetv& s = rig.make();
        FakePlayback& p = *rig.fake;
        QVERIFY(p.played.isEmpty());
        const QString only = rig.videoFile(QStringLiteral("only.mp4"));
        s.setLista_videos({only}); // the hand-over starts it at once
        QCOMPARE(p.played.size(), 1);
        p.end();
        s.Timer_videos_Timer();
        // With a single entry the rule against playing the same video twice running gives way: it
        // is started again, exactly twice here.
        QCOMPARE(p.played, QStringList(2, QUrl::fromLocalFile(only).toString()));
    }

    // Only the stream addresses reach the player. An address without a scheme, a script, a file
    // that does not exist and an empty one all lead to the notice.
    void tvAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("plays");
        QTest::newRow("http stream") << "http://127.0.0.1:9/live.ts" << true;
        QTest::newRow("rtsp stream") << "rtsp://camera.local/stream" << true;
        QTest::newRow("flash page") << "www.example.tv/player.swf" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("missing file") << "file:///nowhere/tv.ts" << false;
        QTest::newRow("nothing") << "" << false;
    }
    void tvAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, plays);
        LiveRig rig;
        // The channel is found by its name: canal_tv below names this row, and its link becomes
        // the address.
        db::Db(QString::fromLatin1(livetv::kDbLivetv))
            .exec(QStringLiteral("INSERT INTO tv (nome, link, TIPO) VALUES ('Desporto', ?, '1')"), {address});
        rig.set(QStringLiteral("canal_tv"), QStringLiteral("Desporto"));
        rig.set(QStringLiteral("Visualizacao"), QStringLiteral("TV"));
        Form_livetv& s = rig.make();
        QCOMPARE(s.tvAddress(), address);
        QCOMPARE(s.tvPlaceholderShown(), !plays);
        // The null check covers rows in which no player was made. The comparison also requires
        // that the address was played once and unchanged.
        QCOMPARE(rig.fake != nullptr && rig.fake->played == QStringList{address}, plays);
        QVERIFY(s.videoVisible());
        if (!plays) {
            auto* surface = static_cast<livetv::VideoSurface*>(s.videoSurface());
            QCOMPARE(surface->notice(), QStringLiteral("TV indisponível"));
            // What follows needs a player with a running channel.
            return;
        }
        rig.fake->fail(); // a channel that drops shows the notice and is tried again
        QVERIFY(s.tvPlaceholderShown());
        QVERIFY(s.retryPending());
        s.retryFailedVideos();
        QVERIFY(!s.tvPlaceholderShown());
        QCOMPARE(rig.fake->played.size(), 2);
    }

    // The list editors write to the database first and then ask for a reload, and the test keeps
    // to that order.
    void listsHandedOver()
    {
        LiveRig rig;
        Form_livetv& s = rig.make();
        rig.list(livetv::List::Mensagens, {QStringLiteral("novo")});
        s.reloadMensagens();
        QCOMPARE(s.Lista_mensagens(), QStringList{QStringLiteral("novo")});
        s.tickerStep(5000);
        s.tickerStep(5000);
        QCOMPARE(s.ticker().current(), QStringLiteral("novo"));
        const QStringList pubs{rig.picture(QStringLiteral("p1.png"), Qt::red), rig.picture(QStringLiteral("p2.png"), Qt::blue)};
        rig.list(livetv::List::Publicidade, pubs);
        s.reloadPublicidade();
        s.setSponsorIntervalMinutes(1);
        QTRY_VERIFY(PictureCache::instance().idle()); // sponsor pictures decoded ahead of their turns
        s.Timer_pub_Timer();
        QTRY_VERIFY(!s.sponsorLoading()); // read off the screen thread
        s.Timer_apaga_pub_Timer();
        // One turn has passed, so the index stands at the second sponsor; without that the reset
        // below would prove nothing.
        QCOMPARE(s.sponsorIndex(), 1);
        s.reloadPublicidade(); // a refill starts the turn again at the first sponsor
        QCOMPARE(s.sponsorIndex(), 0);
        rig.set(QStringLiteral("pub_activo"), QStringLiteral("True"));
        // Stored as a number here and as text in other tests; both are read as minutes, so 3 gives
        // 180000 ms.
        rig.set(QStringLiteral("tempo_pub"), 3);
        s.reloadSponsorSettings();
        QVERIFY(s.Timer_pub.isActive());
        QCOMPARE(s.Timer_pub.interval(), 180000);
        rig.set(QStringLiteral("Visualizacao"), QStringLiteral("TV"));
        s.reloadImagens();
        QCOMPARE(s.displayMode(), Medium::Pictures); // the mode waits for the next start
    }

    void scoreboardTakeover_data()
    {
        QTest::addColumn<QString>("visualizacao");
        // The code the takeover remembers: 0 slideshow, 1 videos, 2 TV. Having no medium also
        // gives 0.
        QTest::addColumn<int>("modoAnterior");
        QTest::newRow("slideshow") << "Imagens" << 0;
        QTest::newRow("videos") << "Videos" << 1;
        QTest::newRow("tv") << "TV" << 2;
        QTest::newRow("no media") << "" << 0;
    }
    // The takeover has to put everything back as it was. With no medium the remembered code is the
    // slideshow's, so the code alone is not enough: the screen must return to nothing and not
    // start a slideshow.
    void scoreboardTakeover()
    {
        QFETCH(QString, visualizacao);
        QFETCH(int, modoAnterior);
        LiveRig rig;
        const QString clip = rig.videoFile(QStringLiteral("v.mp4"));
        rig.list(livetv::List::Videos, {clip});
        rig.list(livetv::List::Imagens, {rig.picture(QStringLiteral("a.png"), Qt::red), rig.picture(QStringLiteral("b.png"), Qt::blue)});
        rig.set(QStringLiteral("endereco_tv"), QStringLiteral("http://127.0.0.1:9/tv"));
        rig.set(QStringLiteral("Visualizacao"), visualizacao);
        Form_livetv& s = rig.make();
        // The state beforehand is the measure for the return.
        const Medium before = s.mediumOnShow();
        QWidget* pic = child(s, "picDisplay");
        const bool picturesBefore = pic->isVisibleTo(&s);
        const bool videoBefore = s.videoVisible();

        s.mostra_competicao();
        QVERIFY(s.scoreboardShown());
        QVERIFY(s.scoreboard().wallpaper_comp->isVisibleTo(&s));
        QCOMPARE(s.mediumOnShow(), Medium::None);
        QCOMPARE(s.modo_anterior(), modoAnterior);
        QVERIFY(!pic->isVisibleTo(&s));
        QVERIFY(!s.timer_imagens.isActive());
        QVERIFY(!s.Timer_videos.isActive());
        if (visualizacao == QLatin1String("Videos")) {
            QCOMPARE(s.url_video_anterior(), QUrl::fromLocalFile(clip).toString());
            // A video is stopped and its address kept, while a TV channel is only hidden and goes
            // on playing.
            QCOMPARE(rig.fake->closes, 1);
            QVERIFY(s.videoVisible()); // under the scoreboard
        }
        if (visualizacao == QLatin1String("TV")) {
            QVERIFY(!s.videoVisible());
            QCOMPARE(rig.fake->closes, 0); // hidden, not stopped
        }
        s.mostra_competicao(); // again: nothing further
        // A second takeover finds the scoreboard already up. Acting again would close the player
        // once more and could replace the remembered medium with none.
        if (rig.fake) QCOMPARE(rig.fake->closes, visualizacao == QLatin1String("Videos") ? 1 : 0);

        s.repoe_visualizacao();
        QVERIFY(!s.scoreboardShown());
        QVERIFY(!s.scoreboard().wallpaper_comp->isVisibleTo(&s));
        QCOMPARE(s.mediumOnShow(), before);
        QCOMPARE(pic->isVisibleTo(&s), picturesBefore);
        QCOMPARE(s.timer_imagens.isActive(), visualizacao == QLatin1String("Imagens"));
        QCOMPARE(s.videoVisible(), videoBefore);
        if (visualizacao == QLatin1String("Videos")) {
            // The return does not start the video directly but arms the chain's timer, whose slot
            // plays it.
            QVERIFY(s.Timer_videos.isActive());
            const int played = int(rig.fake->played.size());
            s.Timer_videos_Timer(); // the playlist's current entry again
            QCOMPARE(rig.fake->played.size(), played + 1);
            QCOMPARE(rig.fake->played.last(), QUrl::fromLocalFile(clip).toString());
        }
    }

    void scoreboardCoversASponsorAndAFade()
    {
        LiveRig rig;
        rig.list(livetv::List::Imagens, {rig.picture(QStringLiteral("a.png"), Qt::red), rig.picture(QStringLiteral("b.png"), Qt::blue)});
        rig.list(livetv::List::Publicidade, {rig.picture(QStringLiteral("p.png"), Qt::green)});
        Form_livetv& s = rig.make();
        s.timer_imagens_Timer();
        QVERIFY(s.crossFadeRunning());
        s.mostra_competicao(); // the step ends on its new picture without a fade
        QTRY_VERIFY(!s.crossFadeRunning());
        // The step has finished, but under the scoreboard it must not start the slide timer again
        // as it otherwise does.
        QVERIFY(!s.timer_imagens.isActive());
        s.setSponsorIntervalMinutes(1);
        QTRY_VERIFY(PictureCache::instance().idle()); // sponsor pictures decoded ahead of their turns
        s.Timer_pub_Timer();
        QTRY_VERIFY(!s.sponsorLoading()); // read off the screen thread
        QVERIFY(s.sponsorShown());
        // The scoreboard stays on top of the sponsor picture.
        const QObjectList stack = s.children(); // later children lie above earlier ones
        // Both are direct children of the screen, so their positions in this list can be compared.
        QVERIFY(stack.indexOf(s.scoreboard().wallpaper_comp) > stack.indexOf(child(s, "Picture_pub")));
        s.repoe_visualizacao();
        // The slideshow goes on although it was interrupted in the middle of a step.
        QVERIFY(s.timer_imagens.isActive());
    }
};

QTEST_MAIN(TestLivetvScreen)
#include "test_livetv_screen.moc"
