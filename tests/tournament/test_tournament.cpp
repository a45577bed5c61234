// The tournament screen: its database, pages, competition switches, rotation and score entry.
#include "tournament_fixture.h"
#include "tournament/liveconfig.h"
#include "common/picturecache.h"
#include "common/vbcolor.h"

#include <QFile>
#include <QUrl>

using namespace zozi;
using namespace zozi::testing;

// Runs the tournament screen and the data functions behind it against a TournamentHall set up
// afresh in each test. The usual path is begin() with the number of tables and callbacks that seed
// the database, then open() for the form, then clicks, keys or direct calls of timer handlers.
// Results are read from the form, the torneio rows and the scoreboard. Seeding has to come before
// open(), because the form reads scores, active tables and times when it opens. Rotation is
// stepped by calling Timer_comp_Timer() rather than by waiting for the clock.
class TestTournament : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test and every data row, so each starts from the same
    // directory whatever the one before left current.
    void init() { QDir::setCurrent(QDir::tempPath()); }
    // Runs after every row, even when a failed check left the test early; the test's local
    // TournamentHall is already destroyed by then.
    void cleanup() { deleteStrayWindows(); }

    void firstStartShipsTablesAndFallbacks();
    void removeResetsOnlyThePlacesThatHeldTheEntry();
    void entryNumbersComeFromTheCounter_data();
    void entryNumbersComeFromTheCounter();

    void load_data();
    void load();
    void pages_data();
    void pages();
    void englishWords();
    void missingPhotoShowsTheDefault();

    void switchingTablesTakesAndGivesBackTheLiveScreen();
    void reopeningKeepsTheScoreboardAndCountsAgain();
    void rotationVisitsActiveTablesInOrder();
    void takeoverGivesBackTheMediumOnShow_data();
    void takeoverGivesBackTheMediumOnShow();

    void pointsAndSets_data();
    void pointsAndSets();
    void badNumbersAreRefusedAndTheLastGoodValueComesBack_data();
    void badNumbersAreRefusedAndTheLastGoodValueComesBack();
    void emptySecondSlotChangesNothing();
    void competitionTime_data();
    void competitionTime();
};

void TestTournament::firstStartShipsTablesAndFallbacks()
{
    TournamentHall hall;
    QVERIFY(hall.begin(4));
    const std::vector<tournament::TableRow> rows = campeonato::tables();
    // The size is checked before the loop because a failed QCOMPARE returns from the test, so
    // rows[i] is not indexed past the end.
    QCOMPARE(int(rows.size()), kMesas);
    for (int i = 0; i < kMesas; ++i) {
        QCOMPARE(rows[i].mesa, i + 1);
        // Seat 1 starts on entry 1 and seat 2 on entry 2. These two fallback entries are the only
        // ones looked up successfully below; entry 3 does not exist yet.
        QCOMPARE(rows[i].jogador1, 1);
        QCOMPARE(rows[i].jogador2, 2);
        QVERIFY(!rows[i].activo);
    }
    QVERIFY(campeonato::entry(1));
    QVERIFY(campeonato::entry(2));
    QVERIFY(!campeonato::entry(3));
    // Rows outside 1..15 put there by hand are never held.
    sql(QStringLiteral("INSERT INTO torneio (Mesa, activo) VALUES (16, 1), (0, 1)"));
    QCOMPARE(int(campeonato::tables().size()), kMesas);
    // A table that has no row is refused, not created.
    QVERIFY(!campeonato::setActivo(16, true));
    // The insert above gave 16 and 0 rows of their own, so it is the number range that decides
    // here.
    QVERIFY(!campeonato::setScore(0, Score::Sets, QStringLiteral("3")));
}

// Entry 5 is put in four places over three tables, and one removeEntry() call has to find them
// all. Table 4 holds another entry and serves as the control.
void TestTournament::removeResetsOnlyThePlacesThatHeldTheEntry()
{
    TournamentHall hall;
    QVERIFY(hall.begin(8));
    addPlayer(5, QStringLiteral("Ana"));
    addPlayer(6, QStringLiteral("Rui"));
    QVERIFY(campeonato::setPlace(3, 1, 5));
    QVERIFY(campeonato::setPlace(5, 2, 5));
    QVERIFY(campeonato::setPlace(7, 1, 5));
    QVERIFY(campeonato::setPlace(7, 2, 5));
    QVERIFY(campeonato::setPlace(4, 1, 6));
    // A place never takes an entry that does not exist.
    QVERIFY(!campeonato::setPlace(4, 2, 99));

    QVERIFY(campeonato::removeEntry(5));
    QCOMPARE(torneio(3, "jogador1").toInt(), 1);
    QCOMPARE(torneio(5, "jogador2").toInt(), 2);
    // The fallback depends on the seat, not on the entry: table 7 had 5 in both seats and ends
    // with 1 and 2.
    QCOMPARE(torneio(7, "jogador1").toInt(), 1);
    QCOMPARE(torneio(7, "jogador2").toInt(), 2);
    QCOMPARE(torneio(4, "jogador1").toInt(), 6);
    // Still 2 for two reasons: the refused setPlace() with 99 wrote nothing, and removing entry 5
    // did not touch this table.
    QCOMPARE(torneio(4, "jogador2").toInt(), 2);
    QVERIFY(!campeonato::entry(5));
    // The fallback entries stay whatever is asked.
    QVERIFY(!campeonato::removeEntry(1));
    QVERIFY(!campeonato::removeEntry(2));
    QVERIFY(campeonato::entry(1) && campeonato::entry(2));
}

void TestTournament::entryNumbersComeFromTheCounter_data()
{
    QTest::addColumn<int>("counter");
    QTest::addColumn<int>("highest");
    QTest::addColumn<int>("expected");
    QTest::newRow("counter 7") << 7 << 2 << 8;
    // The new number must clear both the counter and the highest entry: with 3 and 9 it is 10,
    // since 4 could later run into an existing entry.
    QTest::newRow("counter behind an entry there is") << 3 << 9 << 10;
    // At the top of the range addEntry() answers 0 instead of overflowing.
    QTest::newRow("no numbers left") << kMaxId << 2 << 0;
}

void TestTournament::entryNumbersComeFromTheCounter()
{
    QFETCH(int, counter);
    QFETCH(int, highest);
    QFETCH(int, expected);
    TournamentHall hall;
    QVERIFY(hall.begin(2, [&] {
        liveConfig(10, counter);
        // Entries 1 and 2 exist from the first start, so a highest of 2 needs no extra player.
        if (highest > 2) addPlayer(highest, QStringLiteral("X"));
    }));
    Entry e;
    e.nome = QStringLiteral("Nova");
    QCOMPARE(campeonato::addEntry(e), expected);
    // The counter moves to the number handed out, for example from 3 to 10, and stays as it was
    // when the entry is refused.
    QCOMPARE(liveValue("num_jogador").toInt(), expected ? expected : counter);
    // With an expected 0 there is no entry to dereference, so the name is checked only after a
    // successful add.
    if (expected) QCOMPARE(campeonato::entry(expected)->nome, QStringLiteral("Nova"));
}

// The column active lists the tables switched on before the form opens, counted is what the form
// should make of them, and next tells whether a second page exists.
void TestTournament::load_data()
{
    QTest::addColumn<int>("tables");
    QTest::addColumn<QList<int>>("active");
    QTest::addColumn<int>("counted");
    QTest::addColumn<bool>("next");
    QTest::newRow("none active") << 4 << QList<int>{} << 0 << true;
    QTest::newRow("one active") << 4 << QList<int>{3} << 1 << true;
    QTest::newRow("three active") << 12 << QList<int>{2, 9, 12} << 3 << true;
    QTest::newRow("all fifteen") << 15 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15} << 15 << true;
    // Tables the hall no longer has cannot be reached to take them out: not counted.
    QTest::newRow("active beyond the installation") << 2 << QList<int>{1, 9} << 1 << false;
    // Forty installed tables are cut to fifteen, so table 15 is still within reach and counts.
    QTest::newRow("forty tables installed") << 40 << QList<int>{15} << 1 << true;
}

void TestTournament::load()
{
    QFETCH(int, tables);
    QFETCH(QList<int>, active);
    QFETCH(int, counted);
    QFETCH(bool, next);
    TournamentHall hall;
    QVERIFY(hall.begin(tables, [&] {
        // Written straight to the database, so the count must come from reading the rows at
        // opening and not from clicks.
        for (int t : active) sql(QStringLiteral("UPDATE torneio SET activo=1 WHERE Mesa=?"), {t});
    }));
    Form_menu_torneio* f = hall.open();
    QVERIFY(f);
    QCOMPARE(f->n_mesas_activas, counted);
    QCOMPARE(f->n_mesas, std::min(tables, kMesas));
    QCOMPARE(f->Command_seguinte->isEnabled(), next);
    QVERIFY(!f->Command_anterior->isEnabled());
    // Opening is enough to bring the scoreboard up when a counted table is active; no rotation
    // tick has run yet.
    QCOMPARE(hall.boardUp(), counted > 0);
    QCOMPARE(f->Label_mesa1->text(), QStringLiteral("Mesa 1"));
    QCOMPARE(f->Label_jogador[0]->text(), QStringLiteral("Jogador 1"));
}

// A page holds two tables, so page i, counted from 0, starts at table 2 * i + 1. An odd number of
// tables leaves the second slot of the last page without one: seven give 1-2, 3-4, 5-6 and 7
// alone.
void TestTournament::pages_data()
{
    QTest::addColumn<int>("tables");
    QTest::addColumn<QStringList>("pages"); // second table label of each page
    QTest::newRow("seven") << 7 << QStringList{"Mesa 2", "Mesa 4", "Mesa 6", "Desactivado"};
    QTest::newRow("two") << 2 << QStringList{"Mesa 2"};
    QTest::newRow("one") << 1 << QStringList{"Desactivado"};
    // Even without tables there is one page, and its first label still reads Mesa 1.
    QTest::newRow("none") << 0 << QStringList{"Desactivado"};
    // Twenty are cut to fifteen, which makes eight pages, the last with table 15 alone.
    QTest::newRow("twenty end at fifteen")
        << 20 << QStringList{"Mesa 2", "Mesa 4", "Mesa 6", "Mesa 8", "Mesa 10", "Mesa 12", "Mesa 14", "Desactivado"};
}

void TestTournament::pages()
{
    QFETCH(int, tables);
    QFETCH(QStringList, pages);
    TournamentHall hall;
    QVERIFY(hall.begin(tables, [] { sql(QStringLiteral("UPDATE torneio SET pontos1='7', sets='2' WHERE Mesa=3")); }));
    Form_menu_torneio* f = hall.open();
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0) f->Command_seguinte->click();
        QCOMPARE(f->Label_mesa1->text(), QStringLiteral("Mesa %1").arg(2 * i + 1));
        QCOMPARE(f->Label_mesa2->text(), pages[i]);
        QCOMPARE(f->Label_mesa2->isEnabled(), pages[i] != QLatin1String("Desactivado"));
        QCOMPARE(f->Command_anterior->isEnabled(), i > 0);
        QCOMPARE(f->Command_seguinte->isEnabled(), i < pages.size() - 1);
        // The second page starts at table 3, the one seeded with scores, so its values must show
        // in the first slot.
        if (i == 1) {
            QCOMPARE(f->Text_pontos[0]->text(), QStringLiteral("7"));
            QCOMPARE(f->Text_sets1->text(), QStringLiteral("2"));
        }
    }
    // A slot without a table has number 0 and shows neutral content: fallback names, zero points
    // and the default photo. Without this, values of the previous page could stay on screen.
    if (pages.last() == QLatin1String("Desactivado")) {
        QCOMPARE(f->slotMesa(2), 0);
        QCOMPARE(f->Label_jogador[2]->text(), QStringLiteral("Jogador 1"));
        QCOMPARE(f->Label_jogador[3]->text(), QStringLiteral("Jogador 2"));
        QCOMPARE(f->Text_pontos[3]->text(), QStringLiteral("0"));
        QCOMPARE(f->Picture_jogador[2]->property("photo").toString(), defaultPhoto());
    }
    // Next past the last page does nothing.
    f->Command_seguinte_Click();
    // After four pages the first label stays at Mesa 7, from 2 * 4 - 1. The handler was called
    // directly because a click on the disabled button would not reach it.
    QCOMPARE(f->Label_mesa1->text(), QStringLiteral("Mesa %1").arg(2 * pages.size() - 1));
    while (f->Command_anterior->isEnabled()) f->Command_anterior->click();
    QCOMPARE(f->primeira_mesa, 1);
}

void TestTournament::englishWords()
{
    TournamentHall hall;
    QVERIFY(hall.begin(1, [] { sql(QStringLiteral("UPDATE torneio SET activo=1 WHERE Mesa=1")); }));
    // Set between begin() and open(), so the form takes its words in this language when it opens.
    hall.ctx().idioma = 1;
    Form_menu_torneio* f = hall.open();
    QCOMPARE(f->Label_mesa1->text(), QStringLiteral("Billiard 1"));
    QCOMPARE(f->Label_mesa2->text(), QStringLiteral("Disabled"));
    QCOMPARE(f->Label_jogador[3]->text(), QStringLiteral("Player 2"));
    QCOMPARE(f->label_tempo_comp1->text(), QStringLiteral("Competition Time:"));
    QCOMPARE(f->label_tempo_comp2->text(), QStringLiteral("sec."));
    // The scoreboard gets its table name on a tick, so one is needed before the name can be
    // compared.
    f->Timer_comp_Timer();
    QCOMPARE(hall.board().mesa, QStringLiteral("Billiard 1"));
}

// Seat 1 of table 1 has a photo path with no file behind it and seat 2 has a real red picture, so
// the fallback is seen to affect one seat only.
void TestTournament::missingPhotoShowsTheDefault()
{
    TournamentHall hall;
    QString gone;
    QVERIFY(hall.begin(2, [&] {
        gone = QDir::current().absoluteFilePath(QStringLiteral("gone.png"));
        const QString red = savePhoto(QStringLiteral("red.png"), Qt::red);
        addPlayer(3, QStringLiteral("Gone"), gone);
        addPlayer(4, QStringLiteral("Red"), red);
        sql(QStringLiteral("UPDATE torneio SET jogador1=3, jogador2=4 WHERE Mesa=1"));
    }));
    Form_menu_torneio* f = hall.open();
    // Looked for off the screen thread.
    QTRY_COMPARE(f->foto_jogador1[1], defaultPhoto());
    // The foto_ lists are indexed by table number, while Picture_jogador counts the seats on the
    // page from 0. Index 1 therefore means table 1 here and the second seat of the first slot
    // below.
    QCOMPARE(f->foto_jogador2[1], QDir::current().absoluteFilePath(QStringLiteral("red.png")));
    // Decoded off the screen thread: shown as soon as it is there.
    QTRY_COMPARE(f->Picture_jogador[1]->pixmap().toImage().pixelColor(20, 20), QColor(Qt::red));
    // The stored path is left alone here.
    QCOMPARE(campeonato::entry(3)->foto, gone);
}

// Follows the active count through 1, 2, 1 and 0. The scoreboard goes up at the first table and
// comes down only when the count is back at 0.
void TestTournament::switchingTablesTakesAndGivesBackTheLiveScreen()
{
    TournamentHall hall;
    QVERIFY(hall.begin(4));
    Form_menu_torneio* f = hall.open();
    QVERIFY(!hall.boardUp());

    QTest::mouseClick(f->Label_mesa1, Qt::LeftButton);
    QVERIFY(db::yes(torneio(1, "activo")));
    // The shape follows the stored state: green while the table is active and grey once it is
    // switched off.
    QCOMPARE(background(f->shape_mesa1), quint32(0x008000));
    QVERIFY(hall.boardUp());

    // A second table changes nothing but the rotation.
    QTest::mouseClick(f->Label_mesa2, Qt::LeftButton);
    QVERIFY(hall.boardUp());
    QCOMPARE(f->n_mesas_activas, 2);
    QTest::mouseClick(f->Label_mesa1, Qt::LeftButton);
    // Table 2 is still active, so switching off the table that was first must not take the
    // scoreboard down.
    QVERIFY(hall.boardUp());
    QVERIFY(!db::yes(torneio(1, "activo")));
    QCOMPARE(background(f->shape_mesa1), quint32(0x808080));
    // The last one out gives the live screen back.
    QTest::mouseClick(f->Label_mesa2, Qt::LeftButton);
    QVERIFY(!hall.boardUp());
    QCOMPARE(f->n_mesas_activas, 0);
}

void TestTournament::reopeningKeepsTheScoreboardAndCountsAgain()
{
    TournamentHall hall;
    QVERIFY(hall.begin(4, [] { sql(QStringLiteral("UPDATE torneio SET activo=1 WHERE Mesa IN (2, 3)")); }));
    Form_menu_torneio* f = hall.open();
    QVERIFY(f->Timer_comp.isActive());
    // Two ticks bring the rotation from its start to table 2 and then to table 3.
    f->Timer_comp_Timer();
    f->Timer_comp_Timer();
    QCOMPARE(f->mesa_mostrada, 3);
    f->Command_voltar->click();
    QVERIFY(!f->isVisible());
    QVERIFY(!f->Timer_comp.isActive());
    // Leaving the form stops the rotation but not the scoreboard, which keeps the last table it
    // showed.
    QVERIFY(hall.boardUp());
    QCOMPARE(hall.board().mesa, QStringLiteral("Mesa 3"));

    // The same form object is shown again, so its count and position must be set anew; adding to
    // the old count would give 4 instead of 2.
    QCOMPARE(hall.open(), f);
    QCOMPARE(f->n_mesas_activas, 2);
    // Back at 0, the next tick starts with the lowest active table, 2, instead of going on after
    // 3.
    QCOMPARE(f->mesa_mostrada, 0);
    f->Timer_comp_Timer();
    QCOMPARE(f->mesa_mostrada, 2);
}

void TestTournament::rotationVisitsActiveTablesInOrder()
{
    TournamentHall hall;
    QVERIFY(hall.begin(15, [] {
        addPlayer(3, QStringLiteral("Ana"));
        sql(QStringLiteral("UPDATE torneio SET activo=1 WHERE Mesa IN (3, 7, 12)"));
        sql(QStringLiteral("UPDATE torneio SET jogador2=3, pontos1='4', pontos2='5', sets='1' WHERE Mesa=7"));
    }));
    Form_menu_torneio* f = hall.open();
    QList<int> seen;
    for (int i = 0; i < 5; ++i) {
        f->Timer_comp_Timer();
        seen << f->mesa_mostrada;
    }
    // After table 12 the search wraps round to 3. The fifth tick ends on table 7, the one with
    // seeded scores, so the scoreboard can be checked right after.
    QCOMPARE(seen, (QList<int>{3, 7, 12, 3, 7}));
    const ScoreView v = hall.board();
    QCOMPARE(v.mesa, QStringLiteral("Mesa 7"));
    QCOMPARE(v.jogador1, QStringLiteral("Jogador 1"));
    QCOMPARE(v.jogador2, QStringLiteral("Ana"));
    QCOMPARE(v.pontos1, QStringLiteral("4"));
    QCOMPARE(v.pontos2, QStringLiteral("5"));
    QCOMPARE(v.sets, QStringLiteral("1"));

    // One table: every tick shows it again, with points changed meanwhile.
    while (f->primeira_mesa < 7) f->Command_seguinte->click();
    QCOMPARE(f->slotMesa(1), 7);
    // Tables 7 and 3 are switched off through their own pages, which leaves only 12 in the
    // rotation.
    QTest::mouseClick(f->Label_mesa1, Qt::LeftButton);
    while (f->primeira_mesa > 3) f->Command_anterior->click();
    QTest::mouseClick(f->Label_mesa1, Qt::LeftButton);
    QCOMPARE(f->n_mesas_activas, 1);
    while (f->primeira_mesa < 11) f->Command_seguinte->click();
    QCOMPARE(f->slotMesa(2), 12);
    // Index 2 is the first seat of the second slot, so this click adds a point to seat 1 of table
    // 12, from 0 to 1.
    QTest::mouseClick(f->Picture_jogador[2], Qt::LeftButton);
    f->Timer_comp_Timer();
    // With a single active table the search comes round to the same number, and the tick reads its
    // points again instead of skipping it.
    QCOMPARE(f->mesa_mostrada, 12);
    QCOMPARE(hall.board().pontos1, QStringLiteral("1"));
}

void TestTournament::takeoverGivesBackTheMediumOnShow_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("sponsor");
    QTest::newRow("pictures") << "Imagens" << false;
    QTest::newRow("videos") << "Videos" << false;
    QTest::newRow("tv") << "TV" << false;
    // An empty mode means no medium, so there is nothing to give back but the background.
    QTest::newRow("background only") << "" << false;
    QTest::newRow("pictures under a sponsor") << "Imagens" << true;
    QTest::newRow("videos under a sponsor") << "Videos" << true;
}

void TestTournament::takeoverGivesBackTheMediumOnShow()
{
    QFETCH(QString, mode);
    QFETCH(bool, sponsor);
    TournamentHall hall;
    QString clip;
    QVERIFY(hall.begin(4, {}, [&] {
        livetv::writeConfigValue(QStringLiteral("Visualizacao"), mode);
        livetv::writeList(livetv::List::Imagens, {savePhoto(QStringLiteral("a.png"), Qt::green), savePhoto(QStringLiteral("b.png"), Qt::yellow)});
        clip = QDir::current().absoluteFilePath(QStringLiteral("clip.mp4"));
        // The content is no real video; what gets played is judged by the records of hall.player,
        // not by a picture.
        QFile f(clip);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("clip");
        f.close();
        livetv::writeList(livetv::List::Videos, {clip});
        // A loopback address, so the test depends on no outside station.
        livetv::writeConfigValue(QStringLiteral("endereco_tv"), QStringLiteral("http://127.0.0.1:9/tv"));
        if (sponsor) {
            livetv::writeList(livetv::List::Publicidade, {savePhoto(QStringLiteral("pub.png"), Qt::magenta)});
            livetv::writeConfigValue(QStringLiteral("pub_activo"), QStringLiteral("True"));
            livetv::writeConfigValue(QStringLiteral("tempo_pub"), 1);
            livetv::writeConfigValue(QStringLiteral("duracao_pub"), 10);
        }
    }));
    Form_livetv* live = hall.live();
    // Taken before the form opens; it is the reference for the state after opening and after
    // giving the screen back.
    const Form_livetv::Medium medium = live->mediumOnShow();
    QCOMPARE(medium == Form_livetv::Medium::None, mode.isEmpty());
    // Gets a sponsor picture on show before the takeover. What has to come back later is the
    // medium beneath it, not the sponsor.
    if (sponsor) {
        QTRY_VERIFY(PictureCache::instance().idle()); // sponsor pictures decoded ahead of their turns
        live->Timer_pub_Timer();
        QTRY_VERIFY(live->sponsorShown()); // read off the screen thread
    }
    Form_menu_torneio* f = hall.open();
    QVERIFY(!hall.boardUp());
    // Opening the form with no active table leaves the live screen alone; only the click below
    // takes it over.
    QCOMPARE(live->mediumOnShow(), medium);

    QTest::mouseClick(f->Label_mesa2, Qt::LeftButton);
    QVERIFY(hall.boardUp());
    QCOMPARE(live->mediumOnShow(), Form_livetv::Medium::None);
    QVERIFY(!live->timer_imagens.isActive());
    QVERIFY(!live->Timer_videos.isActive());
    // The sponsor turns wait under the scoreboard.
    QVERIFY(!live->sponsorShown());
    QVERIFY(!live->Timer_pub.isActive());
    // The takeover remembers what it interrupted: 0 for pictures, 1 for videos, 2 for TV. For
    // videos the clip is kept too and the player is closed.
    if (mode == QLatin1String("Videos")) {
        QCOMPARE(live->modo_anterior(), 1);
        QCOMPARE(QUrl(live->url_video_anterior()).toLocalFile(), clip);
        QVERIFY(hall.player->closes > 0);
    } else if (mode == QLatin1String("TV")) {
        QCOMPARE(live->modo_anterior(), 2);
    } else if (mode == QLatin1String("Imagens")) {
        QCOMPARE(live->modo_anterior(), 0);
    }
    f->Timer_comp_Timer();
    QCOMPARE(hall.board().mesa, QStringLiteral("Mesa 2"));

    QTest::mouseClick(f->Label_mesa2, Qt::LeftButton);
    QVERIFY(!hall.boardUp());
    QCOMPARE(live->mediumOnShow(), medium);
    if (mode == QLatin1String("Imagens")) QVERIFY(live->timer_imagens.isActive());
    if (mode == QLatin1String("Videos")) {
        QVERIFY(live->Timer_videos.isActive());
        // Earlier plays are already in the list, so the size is noted first; the tick must add
        // exactly one, and it must be the interrupted clip.
        const int before = hall.player->played.size();
        live->Timer_videos_Timer();
        QCOMPARE(hall.player->played.size(), before + 1);
        QCOMPARE(QUrl(hall.player->played.last()).toLocalFile(), clip);
    }
    // The sponsor turns resume only in the rows that had them running before.
    QCOMPARE(live->Timer_pub.isActive(), sponsor);
}

// The test works on the second page, so boxes 1 and 2 belong to table 3, and boxes 3 and 4 to
// table 4. A click stores the typed number plus one, Enter stores the number itself.
void TestTournament::pointsAndSets_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("click");
    QTest::addColumn<int>("mesa");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    QTest::newRow("photo 1 adds a point") << "Text_pontos1" << "7" << true << 3 << "pontos1" << "8";
    QTest::newRow("typed without Enter counts for the click") << "Text_pontos2" << "15" << true << 3 << "pontos2" << "16";
    QTest::newRow("photo 4 is the second table's second seat") << "Text_pontos4" << "0" << true << 4 << "pontos2" << "1";
    QTest::newRow("points by Enter") << "Text_pontos3" << "21" << false << 4 << "pontos1" << "21";
    QTest::newRow("sets of the second table") << "Text_sets2" << "3" << false << 4 << "sets" << "3";
    // The blanks are dropped before storing, and the box shows the trimmed text as well.
    QTest::newRow("blanks around a number") << "Text_sets1" << " 2 " << false << 3 << "sets" << "2";
}

void TestTournament::pointsAndSets()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(bool, click);
    QFETCH(int, mesa);
    QFETCH(QString, field);
    QFETCH(QString, stored);
    TournamentHall hall;
    // Both tables are active so that the rotation brings each of them to the scoreboard.
    QVERIFY(hall.begin(6, [] { sql(QStringLiteral("UPDATE torneio SET activo=1 WHERE Mesa IN (3, 4)")); }));
    Form_menu_torneio* f = hall.open();
    f->Command_seguinte->click();
    auto* edit = f->findChild<QLineEdit*>(box);
    QVERIFY(edit);
    edit->setText(typed);
    if (click) {
        // The last digit of the box name is the seat, 1 to 4, while the pictures count from 0:
        // Text_pontos4 goes with Picture_jogador[3].
        const int place = box.right(1).toInt();
        QTest::mouseClick(f->Picture_jogador[place - 1], Qt::LeftButton);
    } else {
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QCOMPARE(edit->text(), stored);
    QCOMPARE(torneio(mesa, field.toLatin1().constData()).toString(), stored);
    // Every other score of the two tables is untouched.
    for (int t : {3, 4})
        for (const char* other : {"pontos1", "pontos2", "sets"})
            if (t != mesa || field != QLatin1String(other)) QCOMPARE(torneio(t, other).toString(), QStringLiteral("0"));
    // The scoreboard has it at the table's next turn.
    f->Timer_comp_Timer();
    // The first tick shows table 3, so a score of table 4 needs a second one.
    if (f->mesa_mostrada != mesa) f->Timer_comp_Timer();
    const ScoreView v = hall.board();
    QCOMPARE(field == QLatin1String("sets") ? v.sets : field == QLatin1String("pontos1") ? v.pontos1 : v.pontos2, stored);
    QVERIFY(hall.messages().isEmpty());
}

void TestTournament::badNumbersAreRefusedAndTheLastGoodValueComesBack_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("click");
    QTest::newRow("letters on Enter") << "Text_pontos1" << "abc" << false;
    QTest::newRow("empty on Enter") << "Text_pontos2" << "" << false;
    QTest::newRow("negative sets") << "Text_sets1" << "-1" << false;
    // The comma is not cut off to leave a 2; the whole text is refused.
    QTest::newRow("fraction") << "Text_pontos1" << "2,5" << false;
    QTest::newRow("too many sets") << "Text_sets1" << "100" << false;
    QTest::newRow("click on letters") << "Text_pontos1" << "x" << true;
    // Adding one to 999 would leave the allowed range, so the click is refused. The typed 999 was
    // not stored either, which is why the box returns to 0.
    QTest::newRow("click at the top") << "Text_pontos2" << "999" << true;
}

void TestTournament::badNumbersAreRefusedAndTheLastGoodValueComesBack()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(bool, click);
    TournamentHall hall;
    QVERIFY(hall.begin(2));
    Form_menu_torneio* f = hall.open();
    auto* edit = f->findChild<QLineEdit*>(box);
    edit->setText(typed);
    if (click) QTest::mouseClick(f->Picture_jogador[box.right(1).toInt() - 1], Qt::LeftButton);
    else QTest::keyClick(edit, Qt::Key_Return);
    // The refused text does not stay on screen: the last good value is back.
    QCOMPARE(edit->text(), QStringLiteral("0"));
    for (const char* field : {"pontos1", "pontos2", "sets"}) QCOMPARE(torneio(1, field).toString(), QStringLiteral("0"));
    // The form's own copy, indexed by table number, must stay in step with the database, or a
    // later page change could bring the refused text back.
    QCOMPARE(f->pontos_jogador1[1], QStringLiteral("0"));
    // Exactly one message for each refusal, by click as well as by Enter.
    QCOMPARE(hall.messages().size(), 1);
}

// Calls the handlers directly with the numbers of the second slot, that is slot 2 and seats 3 and
// 4, while only one table is installed. Each has to notice that the slot's table is 0 before it
// writes or opens anything.
void TestTournament::emptySecondSlotChangesNothing()
{
    TournamentHall hall;
    QVERIFY(hall.begin(1));
    Form_menu_torneio* f = hall.open();
    QCOMPARE(f->slotMesa(2), 0);
    f->Label_mesa_Click(2);
    f->Picture_jogador_Click(3);
    f->Text_pontos[3]->setText(QStringLiteral("5"));
    f->Text_pontos_Enter(4);
    f->Text_sets_Enter(2);
    f->Label_jogador_Click(4);
    QCOMPARE(f->n_mesas_activas, 0);
    QVERIFY(!hall.players());
    QVERIFY(!hall.boardUp());
    // Seat 4 would write pontos2, so that field is checked on all tables, including those beyond
    // the installation.
    for (int t = 1; t <= kMesas; ++t) QCOMPARE(torneio(t, "pontos2").toString(), QStringLiteral("0"));
}

// The column stored is the saved setting, loadedMs the interval it gives on opening, typed the new
// entry, ms the interval afterwards, and kept the text left in the box. Settings are in seconds,
// intervals in milliseconds: 12 gives 12000.
void TestTournament::competitionTime_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("loadedMs");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("kept");
    QTest::newRow("ten seconds") << "12" << 12000 << "10" << 10000 << "10";
    QTest::newRow("beyond 65 s is applied") << "12" << 12000 << "90" << 90000 << "90";
    // Zero is a valid entry and not a refusal: it is stored, and the interval becomes 0.
    QTest::newRow("zero stops the rotation") << "12" << 12000 << "0" << 0 << "0";
    QTest::newRow("letters refused") << "5" << 5000 << "abc" << 5000 << "5";
    QTest::newRow("fraction refused") << "5" << 5000 << "2.5" << 5000 << "5";
    // Two fallbacks in a row: the unreadable setting loads as 10 seconds, then the refused -3
    // brings back that 10, not the stored text.
    QTest::newRow("bad stored falls back") << "x" << 10000 << "-3" << 10000 << "10";
    QTest::newRow("stored too large falls back") << "100000" << 10000 << "3601" << 10000 << "10";
}

void TestTournament::competitionTime()
{
    QFETCH(QString, stored);
    QFETCH(int, loadedMs);
    QFETCH(QString, typed);
    QFETCH(int, ms);
    QFETCH(QString, kept);
    TournamentHall hall;
    QVERIFY(hall.begin(2, [&] {
        livetv::writeConfigValue(QStringLiteral("tempo_competicao"), stored);
    }));
    Form_menu_torneio* f = hall.open();
    QCOMPARE(f->rotationMs(), loadedMs);
    f->Text_tempo_comp->setText(typed);
    QTest::keyClick(f->Text_tempo_comp, Qt::Key_Return);
    QCOMPARE(f->rotationMs(), ms);
    // Tells the two kinds of row apart: 90 typed and 90 kept was accepted, abc typed and 5 kept
    // was refused.
    const bool accepted = typed == kept;
    // Refused: the time that runs is shown again.
    QCOMPARE(f->Text_tempo_comp->text(), kept);
    QCOMPARE(hall.messages().size(), accepted ? 0 : 1);
    // A refusal leaves the setting as it was, even an unusable one: with x stored, x remains and
    // the 10 seconds in use are not written over it.
    QCOMPARE(liveValue("tempo_competicao").toString(), accepted ? typed : stored);
    // Reopened, the stored time is what runs.
    f->close();
    hall.open();
    // For an accepted entry this proves it was saved; for an unusable setting the fallback to 10
    // is worked out again.
    QCOMPARE(f->Text_tempo_comp->text(), kept);
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestTournament)
#include "test_tournament.moc"
