// The players screen and the pick of a player for a tournament place.
#include "tournament_fixture.h"

#include "common/picturecache.h"
#include "support/file_dialog.h"

#include <QListWidget>
#include <QPointer>
#include <QRadioButton>

using namespace zozi;
using namespace zozi::testing;

namespace {
// Clicks the list row of the entry with that number.
bool chooseEntry(Form_jogadores* p, int id)
{
    // Rows are matched by the entry number stored under UserRole and not by their text, so two
    // entries with the same name can be told apart. False means the entry is not listed or the
    // click did not make it the current one.
    for (int r = 0; r < p->lista_jogadores->count(); ++r)
        if (p->lista_jogadores->item(r)->data(Qt::UserRole).toInt() == id) {
            p->lista_jogadores_Click(r);
            return p->id_jogador_actual == id;
        }
    return false;
}

QStringList listed(Form_jogadores* p)
{
    QStringList l;
    for (int r = 0; r < p->lista_jogadores->count(); ++r) l << p->lista_jogadores->item(r)->text();
    return l;
}

// New, OK, Change, Remove, Choose, Back, list.
QString buttons(Form_jogadores* p)
{
    // Six digits, because Command1 serves as both OK and Change. 010010 means that this button and
    // Back are enabled and the rest are not; 100011 means New, Back and the list.
    QString s;
    for (QWidget* w : std::initializer_list<QWidget*>{p->Command3, p->Command1, p->Command2, p->Command4,
                                                      p->Command_voltar, p->lista_jogadores})
        s += w->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}
} // namespace

// Drives the players screen by clicks and compares three places: the widgets, the stored entries
// and the tournament rows. A test builds a TournamentHall, whose begin() takes a function that
// prepares the data, then opens the tournament screen and reaches the players through one of its
// player labels. That label also decides which table and seat a later pick fills.
class TestPlayers : public QObject {
    Q_OBJECT
private slots:
    // Gives each test and data row the same starting directory, whichever one the previous test
    // left behind.
    void init() { QDir::setCurrent(QDir::tempPath()); }
    void cleanup() { deleteStrayWindows(); }

    void newEntryTakesTheNextNumberOnOk_data();
    void newEntryTakesTheNextNumberOnOk();
    void changeAndRemoveActOnTheChosenEntry();
    void removingAnEntryFreesItsPlaces();
    void photoChoiceAndRepair();
    void pickFillsThePlaceItWasAskedFor_data();
    void pickFillsThePlaceItWasAskedFor();
    void pickFollowsItsTableAndEntryNotNames();
    void listInReadingOrder_data();
    void listInReadingOrder();
    void newEntryCanBeLeftWithBack();
    void photosDecodedOnceOverTheRotation();
    void scoreboardNamesItsTableFromTheStart_data();
    void scoreboardNamesItsTableFromTheStart();
};

void TestPlayers::newEntryTakesTheNextNumberOnOk_data()
{
    QTest::addColumn<bool>("team");
    QTest::newRow("single") << false;
    QTest::newRow("team") << true;
}

void TestPlayers::newEntryTakesTheNextNumberOnOk()
{
    QFETCH(bool, team);
    TournamentHall hall;
    // Seven is stored as the last number given although just two entries exist. The new entry must
    // become 8, so the number comes from the configuration and not from counting rows.
    QVERIFY(hall.begin(2, [] { liveConfig(10, 7); }));
    Form_menu_torneio* f = hall.open();
    QTest::mouseClick(f->Label_jogador[0], Qt::LeftButton);
    Form_jogadores* p = hall.players();
    QVERIFY(p && p->isVisible());
    QCOMPARE(listed(p), (QStringList{"Jogador 1", "Jogador 2"}));
    // On first opening the buttons are all enabled although no entry is chosen, so the handlers
    // themselves have to cope with having nothing to act on.
    QCOMPARE(buttons(p), QStringLiteral("111111"));
    QCOMPARE(p->Text_foto->text(), QString());

    p->Command3->click();
    QCOMPARE(p->Command1->text(), QStringLiteral("OK"));
    // Back stays open: the way out without adding.
    QCOMPARE(buttons(p), QStringLiteral("010010"));
    QCOMPARE(p->Text_foto->text(), defaultPhoto());
    QVERIFY(p->Option_individual->isChecked());
    // An empty display name stores nothing, says what is missing and stays in adding.
    const int messages = hall.messages().size();
    p->Command1->click();
    QCOMPARE(buttons(p), QStringLiteral("010010"));
    // The refused attempt must not use up a number, or the next entry would become 9.
    QCOMPARE(liveValue("num_jogador").toInt(), 7);
    QCOMPARE(hall.messages().size(), messages + 1);
    QVERIFY(hall.messages().last().contains(QStringLiteral("nome a apresentar")));

    p->Text_nome_a_apresentar->setText(QStringLiteral("Os Tacos"));
    p->Text_jogador1->setText(QStringLiteral("Rui"));
    p->Text_contacto1->setText(QStringLiteral("912"));
    p->Text_email1->setText(QStringLiteral("rui@x.pt"));
    p->Text_jogador2->setText(QStringLiteral("Eva"));
    p->Text_contacto2->setText(QStringLiteral("913"));
    p->Text_email2->setText(QStringLiteral("eva@x.pt"));
    if (team) p->Option_equipa->click();
    QCOMPARE(p->Option_individual->isChecked(), !team);
    p->Command1->click();
    QCOMPARE(liveValue("num_jogador").toInt(), 8);
    // Read back from storage and not from the boxes, so a field that was shown but never saved
    // would be noticed.
    const std::optional<Entry> e = campeonato::entry(8);
    QVERIFY(e);
    QCOMPARE(e->nome, QStringLiteral("Os Tacos"));
    QCOMPARE((QStringList{e->jogador1, e->contacto1, e->email1, e->jogador2, e->contacto2, e->email2}),
             (QStringList{"Rui", "912", "rui@x.pt", "Eva", "913", "eva@x.pt"}));
    QCOMPARE(e->foto, defaultPhoto());
    QCOMPARE(e->equipa, team);
    // The caption goes through simplified() so that line breaks or extra spaces in it do not
    // matter. The return to this text marks the end of adding.
    QCOMPARE(p->Command1->text().simplified(), QStringLiteral("Alterar Jogador"));
    // After storing, no entry is chosen: Change, Remove and Choose are off until a row is clicked.
    QCOMPARE(buttons(p), QStringLiteral("100011"));
    QCOMPARE(listed(p), (QStringList{"Jogador 1", "Jogador 2", "Os Tacos"}));

    // Choosing the new entry loads it into the form again, which shows that the team setting and
    // the second player's fields survive the round trip.
    QVERIFY(chooseEntry(p, 8));
    QCOMPARE(p->Option_equipa->isChecked(), team);
    QCOMPARE(p->Option_individual->isChecked(), !team);
    QCOMPARE(p->Text_email2->text(), QStringLiteral("eva@x.pt"));
}

void TestPlayers::changeAndRemoveActOnTheChosenEntry()
{
    TournamentHall hall;
    QVERIFY(hall.begin(2, [] {
        addPlayer(3, QStringLiteral("Zé"));
        addPlayer(4, QStringLiteral("Zé"));
        liveConfig(10, 4);
    }));
    hall.open();
    QTest::mouseClick(hall.screen<Form_menu_torneio>(Form_menu_torneio::kName)->Label_jogador[0], Qt::LeftButton);
    Form_jogadores* p = hall.players();
    QCOMPARE(listed(p).count(QStringLiteral("Zé")), 2);

    // Nothing chosen yet: Change and Remove touch no row.
    p->Text_nome_a_apresentar->setText(QStringLiteral("Jogador 1"));
    p->Command1->click();
    p->Command2->click();
    // The name box held the name of entry 1 during both clicks. Had either handler looked the
    // entry up by name, that row would have been changed or removed.
    QCOMPARE(int(campeonato::sortedNames().size()), 4);

    // The second of two equal names is reachable and changed by its number.
    QVERIFY(chooseEntry(p, 4));
    p->Text_nome_a_apresentar->setText(QStringLiteral("Zé Maria"));
    p->Command1->click();
    QCOMPARE(campeonato::entry(4)->nome, QStringLiteral("Zé Maria"));
    // Entry 3 had the same name as entry 4 and must keep it; an update by name would have renamed
    // both.
    QCOMPARE(campeonato::entry(3)->nome, QStringLiteral("Zé"));
    QCOMPARE(buttons(p), QStringLiteral("100011"));

    // Remove takes the chosen entry even when the name box was edited to another's name.
    QVERIFY(chooseEntry(p, 4));
    p->Text_nome_a_apresentar->setText(QStringLiteral("Zé"));
    p->Command2->click();
    // The box named entry 3 at the time of the click, yet entry 4 is the one that goes, since the
    // number chosen in the list decides.
    QVERIFY(!campeonato::entry(4));
    QVERIFY(campeonato::entry(3));
    QCOMPARE(p->Text_foto->text(), QString());

    // The fallback entries stay.
    for (int id : {1, 2}) {
        // Entries 1 and 2 are what a seat falls back to when its player is removed. Deleting them
        // would leave such seats pointing at nothing.
        QVERIFY(chooseEntry(p, id));
        p->Command2->click();
        QVERIFY(campeonato::entry(id));
    }
}

void TestPlayers::removingAnEntryFreesItsPlaces()
{
    TournamentHall hall;
    QVERIFY(hall.begin(6, [] {
        // The entry sits in the first seat of one table and the second seat of another, because
        // the two seats have different fallbacks.
        addPlayer(5, QStringLiteral("Ana"));
        sql(QStringLiteral("UPDATE torneio SET jogador1=5, pontos1='4' WHERE Mesa=3"));
        sql(QStringLiteral("UPDATE torneio SET jogador2=5 WHERE Mesa=5"));
    }));
    Form_menu_torneio* f = hall.open();
    QTest::mouseClick(f->Label_jogador[1], Qt::LeftButton);
    Form_jogadores* p = hall.players();
    QVERIFY(chooseEntry(p, 5));
    p->Command2->click();
    // The first seat goes back to entry 1 and the second to entry 2. Scores and the opposite seat
    // stay as they were.
    QCOMPARE(torneio(3, "jogador1").toInt(), 1);
    QCOMPARE(torneio(5, "jogador2").toInt(), 2);
    QCOMPARE(torneio(3, "pontos1").toString(), QStringLiteral("4"));
    QCOMPARE(torneio(5, "jogador1").toInt(), 1);
    QCOMPARE(listed(p), (QStringList{"Jogador 1", "Jogador 2"}));
    // The tournament shows the fallback at its next load.
    p->Command_voltar->click();
    f->close();
    hall.open();
    // The name arrays are indexed by table number, so 3 and 5 are the tables prepared above. The
    // form is the same object as before; closing and opening it makes it load again.
    QCOMPARE(f->nome_jogador1[3], QStringLiteral("Jogador 1"));
    QCOMPARE(f->nome_jogador2[5], QStringLiteral("Jogador 2"));
}

void TestPlayers::photoChoiceAndRepair()
{
    TournamentHall hall;
    QString gone;
    QVERIFY(hall.begin(2, [&] {
        // The path is only composed and no file is created there, so the entry points to a missing
        // photo. The variable is captured by reference because the path is known only once begin()
        // runs.
        gone = QDir::current().absoluteFilePath(QStringLiteral("gone.jpg"));
        addPlayer(3, QStringLiteral("Gone"), gone);
    }));
    hall.open();
    QTest::mouseClick(hall.screen<Form_menu_torneio>(Form_menu_torneio::kName)->Label_jogador[0], Qt::LeftButton);
    Form_jogadores* p = hall.players();

    // A photo that went away is replaced by the default for good when the entry is shown.
    QVERIFY(chooseEntry(p, 3));
    QCOMPARE(p->Text_foto->text(), defaultPhoto());
    QCOMPARE(campeonato::entry(3)->foto, defaultPhoto());

    const QString answer = savePhoto(QStringLiteral("BLUE.JPG"), Qt::blue);
    // The dialog opens and the screen goes on; its answer comes later.
    QTest::mouseClick(p->Picture_jogador, Qt::LeftButton);
    QFileDialog* dialog = openFileDialog(p);
    QVERIFY(dialog);
    const QString filter = dialog->nameFilters().join(QLatin1Char(' '));
    // Both spellings must be offered, since file names differ by case on Linux; the photo chosen
    // next ends in upper-case JPG.
    for (const char* pattern : {"*.jpg", "*.JPG", "*.bmp", "*.BMP"}) QVERIFY2(filter.contains(QLatin1String(pattern)), pattern);
    QVERIFY(answerFileDialog(p, answer));
    QCOMPARE(p->Text_foto->text(), answer);
    // Samples the middle of the picture, away from edges or margins. The check is repeated for a
    // while, as the picture need not be there as soon as the path is.
    auto shownColour = [p] {
        return p->Picture_jogador->pixmap().toImage().pixelColor(p->Picture_jogador->width() / 2,
                                                                p->Picture_jogador->height() / 2);
    };
    // A JPEG comes back nearly, not exactly, blue.
    QTRY_VERIFY2(shownColour().blue() > 240 && shownColour().red() < 16 && shownColour().green() < 16,
                 qPrintable(shownColour().name()));
    // Chosen but not stored until Change.
    QCOMPARE(campeonato::entry(3)->foto, defaultPhoto());
    p->Command1->click();
    QCOMPARE(campeonato::entry(3)->foto, answer);

    // Cancelled: the path box empties and the photo is blank.
    QVERIFY(chooseEntry(p, 3));
    QTest::mouseClick(p->Picture_jogador, Qt::LeftButton);
    // An empty answer stands for a cancelled dialog. It clears the form but not the stored entry,
    // which the last check of the test relies on.
    QVERIFY(answerFileDialog(p, QString()));
    QCOMPARE(p->Text_foto->text(), QString());
    QVERIFY(p->Picture_jogador->pixmap().isNull());

    // Closed with the dialog open: the dialog goes and a late answer changes nothing.
    QTest::mouseClick(p->Picture_jogador, Qt::LeftButton);
    // A QPointer turns null when the dialog is deleted, so the test can both send a late answer
    // while it still exists and wait for it to go.
    QPointer<QFileDialog> late(openFileDialog(p));
    QVERIFY(late);
    p->Command_voltar->click();
    if (late) emit late->fileSelected(answer);
    QTRY_VERIFY(!late);
    QCOMPARE(campeonato::entry(3)->foto, answer);
}

// One page shows two tables with two seats each, and the test turns to the second page. Place 3 is
// therefore the first seat of the second table there, which is table 4.
void TestPlayers::pickFillsThePlaceItWasAskedFor_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("mesa");
    QTest::addColumn<QString>("field");
    QTest::newRow("place 1") << 1 << 3 << "jogador1";
    QTest::newRow("place 2") << 2 << 3 << "jogador2";
    QTest::newRow("place 3") << 3 << 4 << "jogador1";
    QTest::newRow("place 4") << 4 << 4 << "jogador2";
}

void TestPlayers::pickFillsThePlaceItWasAskedFor()
{
    QFETCH(int, place);
    QFETCH(int, mesa);
    QFETCH(QString, field);
    TournamentHall hall;
    QString red;
    QVERIFY(hall.begin(4, [&] {
        red = savePhoto(QStringLiteral("red.png"), Qt::red);
        addPlayer(6, QStringLiteral("Ana"), red);
        // Gives the table a score and makes it active, so the test can show that a pick changes
        // one seat and leaves points and sets alone.
        sql(QStringLiteral("UPDATE torneio SET pontos1='5', pontos2='6', sets='2', activo=1 WHERE Mesa=?"), {mesa});
    }));
    Form_menu_torneio* f = hall.open();
    f->Command_seguinte->click();
    QTest::mouseClick(f->Label_jogador[place - 1], Qt::LeftButton);
    Form_jogadores* p = hall.players();
    QVERIFY(chooseEntry(p, 6));
    p->Command4->click();
    QVERIFY(!p->isVisible());
    QCOMPARE(torneio(mesa, field.toLatin1().constData()).toInt(), 6);
    const bool first = field == QLatin1String("jogador1");
    // The opposite seat must still hold its fallback, 2 in the second seat or 1 in the first. A
    // pick written to the wrong side would fail here.
    QCOMPARE(torneio(mesa, first ? "jogador2" : "jogador1").toInt(), first ? 2 : 1);
    QCOMPARE(torneio(mesa, "pontos1").toString(), QStringLiteral("5"));
    QCOMPARE(torneio(mesa, "sets").toString(), QStringLiteral("2"));
    QCOMPARE(f->Label_jogador[place - 1]->text(), QStringLiteral("Ana"));
    QCOMPARE((first ? f->nome_jogador1 : f->nome_jogador2)[mesa], QStringLiteral("Ana"));
    QCOMPARE((first ? f->foto_jogador1 : f->foto_jogador2)[mesa], red);
    // Runs one rotation step by hand instead of waiting for the timer. The prepared table is the
    // active one, so the step brings it to the scoreboard with the new name and photo.
    f->Timer_comp_Timer();
    const ScoreView v = hall.board();
    QCOMPARE(first ? v.jogador1 : v.jogador2, QStringLiteral("Ana"));
    QCOMPARE(first ? v.foto1 : v.foto2, red);
}

// The seat to fill is fixed by the table and side of the last label clicked, whatever the
// tournament screen does afterwards. Entries 3 and 4 share a name, so the stored numbers are what
// prove the right one was taken.
void TestPlayers::pickFollowsItsTableAndEntryNotNames()
{
    TournamentHall hall;
    QVERIFY(hall.begin(6, [] {
        addPlayer(3, QStringLiteral("Zé"));
        addPlayer(4, QStringLiteral("Zé"));
    }));
    Form_menu_torneio* f = hall.open();

    // Opened from place 1, then place 2 asked before choosing: place 2 gets it.
    QTest::mouseClick(f->Label_jogador[0], Qt::LeftButton);
    QTest::mouseClick(f->Label_jogador[1], Qt::LeftButton);
    Form_jogadores* p = hall.players();
    // Choose with nothing chosen does nothing.
    p->Command4->click();
    // The screen stays open because there was no entry to hand over, and the place asked for is
    // kept for the next try.
    QVERIFY(p->isVisible());
    QVERIFY(chooseEntry(p, 4));
    p->Command4->click();
    QCOMPARE(torneio(1, "jogador2").toInt(), 4);
    QCOMPARE(torneio(1, "jogador1").toInt(), 1);

    // Asked for table 2's first seat, then the page turned: table 2 still gets it.
    QTest::mouseClick(f->Label_jogador[2], Qt::LeftButton);
    // The same label now stands for table 4, so a pick that went by label position would land
    // there instead of at table 2.
    f->Command_seguinte->click();
    QVERIFY(chooseEntry(p, 3));
    p->Command4->click();
    QCOMPARE(torneio(2, "jogador1").toInt(), 3);
    QCOMPARE(torneio(3, "jogador1").toInt(), 1);
    // The page on display shows table 3 and must not take on the name just picked for table 2.
    // Turning back shows it where it belongs.
    QCOMPARE(f->Label_jogador[0]->text(), QStringLiteral("Jogador 1"));
    f->Command_anterior->click();
    QCOMPARE(f->Label_jogador[2]->text(), QStringLiteral("Zé"));

    // The tournament closed meanwhile: the pick is still recorded where it was asked.
    QTest::mouseClick(f->Label_jogador[3], Qt::LeftButton);
    f->Command_voltar->click();
    QVERIFY(chooseEntry(p, 4));
    p->Command4->click();
    QCOMPARE(torneio(2, "jogador2").toInt(), 4);
    QVERIFY(hall.messages().isEmpty());
}

void TestPlayers::listInReadingOrder_data()
{
    QTest::addColumn<int>("idioma");
    QTest::newRow("portuguese") << 0;
    QTest::newRow("french") << 3;
}

void TestPlayers::listInReadingOrder()
{
    QFETCH(int, idioma);
    TournamentHall hall;
    QVERIFY(hall.begin(2, [] {
        int id = 3;
        // Numbers run from 3 to 9 in this order, and entry 1 is renamed Ana. So Ana (1) comes
        // before ana (6), and bruno (4) before Bruno (7). Sorting by character code would instead
        // put the accented names after Zé.
        for (const char* n : {"Zé", "bruno", "Álvaro", "ana", "Bruno", "Élio", "eva"}) addPlayer(id++, QString::fromUtf8(n));
        sql(QStringLiteral("UPDATE jogadores SET nome_a_apresentar='Ana' WHERE id=1"));
    }));
    // Set before the screen opens, since the order is expected to be the same in both languages.
    hall.ctx().idioma = idioma;
    Form_menu_torneio* f = hall.open();
    QTest::mouseClick(f->Label_jogador[0], Qt::LeftButton);
    const QStringList l = listed(hall.players());
    // Case and accents aside, as a person reads it; equal names by entry number.
    QCOMPARE(l, (QStringList{"Álvaro", "Ana", "ana", "bruno", "Bruno", "Élio", "eva", "Jogador 2", "Zé"}));
}

void TestPlayers::newEntryCanBeLeftWithBack()
{
    TournamentHall hall;
    QVERIFY(hall.begin(2, [] { liveConfig(10, 7); }));
    Form_menu_torneio* f = hall.open();
    QTest::mouseClick(f->Label_jogador[0], Qt::LeftButton);
    Form_jogadores* p = hall.players();
    p->Command3->click();
    p->Text_nome_a_apresentar->setText(QStringLiteral("Half typed"));
    QVERIFY(p->Command_voltar->isEnabled());
    p->Command_voltar->click();
    QVERIFY(!p->isVisible());
    QCOMPARE(liveValue("num_jogador").toInt(), 7);
    // Still just the two fallback entries: the half-typed name was dropped, and no number was used
    // for it.
    QCOMPARE(int(campeonato::sortedNames().size()), 2);
    // Opened again: not adding, every way out there.
    QTest::mouseClick(f->Label_jogador[0], Qt::LeftButton);
    // The form is kept between openings, so leaving with Back has to end the adding state.
    // Otherwise it would come up with the list and most buttons disabled.
    QVERIFY(!p->adding());
    QCOMPARE(buttons(p), QStringLiteral("111111"));
}

// Each photo is decoded once over many rotation steps and page changes, again only when its
// file changes.
void TestPlayers::photosDecodedOnceOverTheRotation()
{
    TournamentHall hall;
    QStringList photos;
    QVERIFY(hall.begin(4, [&] {
        // Eight different colours, so a photo shown for the wrong player can be recognised by its
        // pixel.
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta, Qt::gray, Qt::darkRed};
        for (int i = 0; i < 8; ++i) {
            photos << savePhoto(QStringLiteral("p%1.png").arg(i), colours[i]);
            addPlayer(10 + i, QStringLiteral("P%1").arg(i), photos.last());
        }
        for (int t = 1; t <= 4; ++t)
            sql(QStringLiteral("UPDATE torneio SET jogador1=?, jogador2=?, activo=1 WHERE Mesa=?"),
                {10 + 2 * (t - 1), 11 + 2 * (t - 1), t});
    }));
    // The cache is shared by the whole process and its counter is not reset here, so the test
    // compares the count before and after and not a fixed number.
    PictureCache& cache = PictureCache::instance();
    Form_menu_torneio* f = hall.open();
    QVERIFY(hall.boardUp());
    QLabel* board1 = hall.live()->scoreboard().Picture_jogador1;
    auto boardColour = [board1] {
        const QImage img = board1->pixmap().toImage();
        return img.isNull() ? QColor() : img.pixelColor(img.width() / 2, img.height() / 2);
    };
    // Four steps pass each of the four active tables once, and the page turns show the photos on
    // the tournament screen as well. A round therefore ends at the table where the previous one
    // ended.
    auto round = [&] {
        for (int step = 0; step < 4; ++step) f->Timer_comp_Timer();
        f->Command_seguinte->click();
        f->Command_anterior->click();
    };
    round();
    QTRY_VERIFY(cache.idle());
    // Every photo has been shown once: from now on nothing is decoded again.
    round();
    QTRY_VERIFY(cache.idle());
    // Counted once the cache is idle; a decode still under way would otherwise be added later and
    // look like a repeated one.
    const int decoded = cache.decodes();
    for (int i = 0; i < 5; ++i) round();
    QTRY_VERIFY(cache.idle());
    QCOMPARE(cache.decodes(), decoded);
    // The rotation stands at the last table, so the next step wraps to table 1, whose first player
    // has the red photo.
    QCOMPARE(f->mesa_mostrada, 4);
    f->Timer_comp_Timer();
    QTRY_COMPARE(boardColour(), QColor(Qt::red));

    // A photo file replaced: decoded again, and the new picture shows.
    QImage img(60, 60, QImage::Format_RGB32);
    img.fill(Qt::white);
    // Overwrites the file under the same path. The entry itself does not change, so the cache has
    // to notice the new content from the file.
    QVERIFY(img.save(photos[0]));
    round();
    QTRY_VERIFY(cache.idle());
    QVERIFY(cache.decodes() > decoded);
    // With no table shown, the next step begins at table 1 again, the one whose photo was
    // replaced.
    f->mesa_mostrada = 0;
    f->Timer_comp_Timer();
    QTRY_COMPARE(boardColour(), QColor(Qt::white));
}

void TestPlayers::scoreboardNamesItsTableFromTheStart_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("taken in by a click") << false;
    QTest::newRow("in the competition since before the start") << true;
}

// The scoreboard comes up with its table's players: Back before the rotation's first step
// leaves them on the players' screen, never the scoreboard's stand-in texts and empty photos.
void TestPlayers::scoreboardNamesItsTableFromTheStart()
{
    QFETCH(bool, stored);
    TournamentHall hall;
    QString red, blue;
    QVERIFY(hall.begin(4, [&] {
        red = savePhoto(QStringLiteral("joao.png"), Qt::red);
        blue = savePhoto(QStringLiteral("rui.png"), Qt::blue);
        addPlayer(6, QStringLiteral("João Gonçalves"), red);
        addPlayer(7, QStringLiteral("Rui Costa"), blue);
        // The row decides whether the table is already in the competition when the screen opens or
        // is brought in by the click on its label further down.
        sql(QStringLiteral("UPDATE torneio SET jogador1=6, jogador2=7, pontos1='12', pontos2='9', sets='2', activo=? WHERE Mesa=1"),
            {stored ? 1 : 0});
    }));
    QVERIFY2(QGuiApplication::screens().size() >= 2,
             "the players' screen needs a second screen: run with the two-screen set-up of tests/support/two_screens.json");
    QVERIFY(hall.live());
    QCOMPARE(QGuiApplication::screenAt(hall.live()->geometry().center()), QGuiApplication::screens().at(1));
    // Until the tournament screen opens, the live screen keeps its medium.
    QVERIFY(!hall.boardUp());
    Form_menu_torneio* f = hall.open();
    // With at least ten seconds between steps the timer cannot fire before Back is clicked, so
    // what the scoreboard shows must have been put there without the rotation.
    QVERIFY(f->Timer_comp.interval() >= 10000);
    if (!stored) QTest::mouseClick(f->Label_mesa1, Qt::LeftButton);
    f->Command_voltar->click();
    QVERIFY(!f->Timer_comp.isActive());
    QCOMPARE(f->mesa_mostrada, 0); // no rotation step ran
    QVERIFY(hall.boardUp());
    const ScoreView v = hall.board();
    QCOMPARE((QStringList{v.mesa, v.jogador1, v.jogador2, v.foto1, v.foto2, v.pontos1, v.pontos2, v.sets}),
             (QStringList{"Mesa 1", "João Gonçalves", "Rui Costa", red, blue, "12", "9", "2"}));
    // A missing picture gives an invalid colour, which equals neither red nor blue, so the
    // comparison keeps waiting instead of failing on an empty image.
    auto colour = [](QLabel* l) {
        const QImage img = l->pixmap().toImage();
        return img.isNull() ? QColor() : img.pixelColor(img.width() / 2, img.height() / 2);
    };
    const Form_livetv::Scoreboard b = hall.live()->scoreboard();
    QTRY_COMPARE(colour(b.Picture_jogador1), QColor(Qt::red));
    QTRY_COMPARE(colour(b.Picture_jogador2), QColor(Qt::blue));
}

// The screens are widgets, so this main sets up a full GUI application, unlike the simulator
// tests.
QTEST_MAIN(TestPlayers)
#include "test_players.moc"
