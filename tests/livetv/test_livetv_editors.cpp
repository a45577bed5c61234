// The live-TV menu and the screens that edit the live screen's lists, against the running
// live screen and its database.
#include "livetv/editrows.h"
#include "livetv/form_menu_lista.h"
#include "livetv/form_menu_msg.h"
#include "livetv/form_menu_onlinetv.h"
#include "livetv/form_menu_pub.h"
#include "livetv/form_menu_tv.h"
#include "livetv/preview.h"
#include "operator/form_menu1.h"
#include "support/file_dialog.h"
#include "tournament/tournament_fixture.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QSignalSpy>
#include "common/picturecache.h"
#include "common/vbcolor.h"
#include <QListWidget>
#include <QRadioButton>

using namespace zozi;
using namespace zozi::livetv;
using namespace zozi::testing;

namespace {
// Reads the rows in the order shown, so a comparison against an expected list checks the order and
// the duplicates as well as the words.
QStringList texts(QListWidget* l)
{
    QStringList out;
    for (int r = 0; r < l->count(); ++r) out << l->item(r)->text();
    return out;
}

// Asks rows::list anew at every call, so a comparison sees what has been stored at that moment,
// not what the screen's own widget holds. The order is the order of the rows, and equal texts stay
// separate entries.
QStringList stored(List which)
{
    QStringList out;
    for (const rows::Row& r : rows::list(which)) out << r.text;
    return out;
}

QVariant config(const char* field) { return liveValue(field); }

// Brings up the named screen and casts it to T. The cast gives null when the screen has another
// class, so name and T must belong together: callers go on to use the result, many of them without
// a check.
template <typename T> T* show(TournamentHall& hall, const char* name)
{
    return qobject_cast<T*>(hall.screens().show(QLatin1String(name)));
}

// The parts the picture, video and sponsor lists share.
struct ListScreen {
    // Stays null when listScreen finds neither of the two classes, so a test checks this field
    // before it uses any of the others.
    QWidget* screen = nullptr;
    QListWidget* list = nullptr;
    QLabel* falta = nullptr;
    QLabel* picture = nullptr; // null on the videos' screen
    // Calls the click handler of the concrete class. It holds a bare pointer to the screen, so it
    // may be called only while that screen exists.
    std::function<void(int)> click;
    // Reads the mark from the item's data, not from its colour, so the tests can check the two
    // apart. The row must exist.
    bool missing(int row) const { return list->item(row)->data(kMissingRole).toBool(); }
    // isVisibleTo asks whether the label would show if its screen did, so the answer does not
    // depend on the screen being on the desktop at that moment.
    bool notice() const { return falta->isVisibleTo(screen); }
};

// Lets one test body drive two unrelated classes. Form_menu_pub is tried first and everything else
// is taken for Form_menu_lista; both give the same set of parts, only under other names.
ListScreen listScreen(TournamentHall& hall, const QString& name)
{
    QWidget* w = hall.screens().show(name);
    if (auto* f = qobject_cast<Form_menu_pub*>(w))
        return {f, f->lista_pub, f->Label_falta, f->Picture1, [f](int r) { f->lista_pub_Click(r); }};
    auto* f = qobject_cast<Form_menu_lista*>(w);
    if (!f) return {};
    return {f, f->lista, f->Label_falta, f->Picture1, [f](int r) { f->lista_Click(r); }};
}

// The list screens' preview player, for the test's life.
struct FakePreviews {
    FakePlayback* last = nullptr; // owned by the screen
    FakePreviews()
    {
        // The factory is a static that the screens call when they need a player. It captures this
        // object, so the object must be alive whenever a screen makes one; the destructor
        // therefore puts the real factory back.
        Form_menu_lista::playbackFactory = [this] {
            auto p = std::make_unique<FakePlayback>();
            // The bare pointer has to be taken before the move below, which leaves p empty.
            last = p.get();
            return std::unique_ptr<Playback>(std::move(p));
        };
    }
    // The static outlives a single test, so without this the next test would call a lambda whose
    // object is gone.
    ~FakePreviews() { Form_menu_lista::playbackFactory = [] { return makePreviewPlayback(); }; }
    // Until a screen has made its player there is nothing to ask, and that counts as nothing
    // played. A test can so check that no preview started without knowing whether a player was
    // made.
    QStringList plays() const { return last ? last->played : QStringList(); }
};
} // namespace

class TestLivetvEditors : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row, too. Several tests build file names from QDir::current(), so each
    // starts from a directory it may write in.
    void init() { QDir::setCurrent(QDir::tempPath()); }
    // A failing QVERIFY or QCOMPARE leaves the test function at once, before its own close calls.
    // This runs all the same and keeps a window left open from reaching the next test.
    void cleanup() { deleteStrayWindows(); }

    void menuOpensEachScreenOnce_data();
    void menuOpensEachScreenOnce();
    void messages();
    void pictureAndVideoLists_data();
    void pictureAndVideoLists();
    void tvChannels();
    void sponsorsAtRunTime();
    void keyboardSelectionIsTheRowActedOn_data();
    void keyboardSelectionIsTheRowActedOn();
    void frameCaptions_data();
    void frameCaptions();
    void fileDialogsAnswerLaterAndNeverAClosedScreen_data();
    void fileDialogsAnswerLaterAndNeverAClosedScreen();
    void pictureThatDoesNotDecodeIsRefused_data();
    void pictureThatDoesNotDecodeIsRefused();
    void removedPictureLeavesThePlayersScreen();
    void tvBackWritesAllOrNothingAndKeepsTheChannel();
    void newChannelCanBeLeftAndAnEmptyNameIsNamed();
    void aShareThatDoesNotAnswerHoldsNoListScreen_data();
    void aShareThatDoesNotAnswerHoldsNoListScreen();
    void aRowShowsItsLatestAnswer_data();
    void aRowShowsItsLatestAnswer();
    void aLateAnswerShowsOnNoOtherRow_data();
    void aLateAnswerShowsOnNoOtherRow();
    void aChannelFileIsLookedForOffTheScreenThread_data();
    void aChannelFileIsLookedForOffTheScreenThread();
};

void TestLivetvEditors::menuOpensEachScreenOnce_data()
{
    QTest::addColumn<int>("idioma");
    QTest::addColumn<QString>("videos");
    QTest::addColumn<QString>("back");
    QTest::newRow("portuguese") << 0 << "Videos" << "Voltar";
    QTest::newRow("spanish") << 2 << "Videos" << "Volver";
    QTest::newRow("french") << 3 << "Vidéos" << "Retourner";
}

// Goes in by the button on Form_menu1, as an operator would, then clicks every menu button twice.
// The second click must bring back the same object: the pointer found after the first click is
// compared with the one found after the second.
void TestLivetvEditors::menuOpensEachScreenOnce()
{
    QFETCH(int, idioma);
    QFETCH(QString, videos);
    QFETCH(QString, back);
    TournamentHall hall;
    QVERIFY(hall.begin(2));
    // Set before any screen is shown, so the menu is built with the captions of this language.
    hall.ctx().idioma = idioma;
    auto* config = qobject_cast<Form_menu1*>(hall.screens().show(QStringLiteral("Form_menu1")));
    QVERIFY(config);
    config->Command2->click();
    auto* menu = hall.screen<Form_menu_tv>(Form_menu_tv::kName);
    QVERIFY(menu && menu->isVisible());
    QCOMPARE(menu->Command_videos->text(), videos);
    QCOMPARE(menu->Command_voltar->text(), back);
    const QList<QPair<QPushButton*, const char*>> buttons{
        {menu->Command_imagens, "Form_menu_img"},   {menu->Command_videos, "Form_menu_videos"},
        {menu->Command_tv, "Form_menu_onlinetv"},  {menu->Command_torneio, "Form_menu_torneio"},
        {menu->Command_patrocinadores, "Form_menu_pub"}, {menu->Command_mensagens, "Form_menu_msg"}};
    for (const auto& [button, name] : buttons) {
        button->click();
        QWidget* first = hall.screens().find(QLatin1String(name));
        QVERIFY2(first && first->isVisible(), name);
        button->click();
        QCOMPARE(hall.screens().find(QLatin1String(name)), first);
    }
    // Back closes only the menu.
    menu->Command_voltar->click();
    // The screens opened from the menu must not go with it; the last one opened stands for them
    // here.
    QVERIFY(!menu->isVisible());
    QVERIFY(hall.visible("Form_menu_msg"));
    for (const char* name : {"Form_menu_img", "Form_menu_videos", "Form_menu_onlinetv", "Form_menu_pub", "Form_menu_msg"})
        hall.screens().find(QLatin1String(name))->close();
}

// Follows one list through change, remove and add. "Um" is there twice on purpose: an edit that
// looked for the text instead of the row would hit row 0 when row 2 was meant.
void TestLivetvEditors::messages()
{
    TournamentHall hall;
    // The function given to begin writes the rows the test starts from.
    QVERIFY(hall.begin(2, [] { livetv::writeList(List::Mensagens, {"Um", "Dois", "Um", "Tres"}); }));
    auto* f = show<Form_menu_msg>(hall, Form_menu_msg::kName);
    QCOMPARE(texts(f->lista_msg), (QStringList{"Um", "Dois", "Um", "Tres"}));

    // Nothing selected: Change and Remove leave every message.
    f->Text_link->setText(QStringLiteral("X"));
    f->Command4->click();
    f->Command2->click();
    QCOMPARE(stored(List::Mensagens), (QStringList{"Um", "Dois", "Um", "Tres"}));

    // The second of two equal messages is changed, by its own row.
    f->lista_msg_Click(2);
    QCOMPARE(f->Text_link->text(), QStringLiteral("Um"));
    f->Text_link->setText(QStringLiteral("Um bis"));
    f->Command4->click();
    QCOMPARE(stored(List::Mensagens), (QStringList{"Um", "Dois", "Um bis", "Tres"}));
    QCOMPARE(f->Text_link->text(), QStringLiteral("Um bis"));
    // After a change the text stays in the box but the row is no longer selected. Either no
    // current row or a current row without selection will do.
    QVERIFY(!f->lista_msg->currentItem() || !f->lista_msg->currentItem()->isSelected());

    // Row 1 is "Dois". Its removal leaves three messages and moves "Um bis" from row 2 to row 1.
    f->lista_msg_Click(1);
    f->Command2->click();
    QCOMPARE(stored(List::Mensagens), (QStringList{"Um", "Um bis", "Tres"}));

    // A new message is stored only by Confirm; the live ticker gets the set at Back.
    f->Command3->click();
    QCOMPARE(f->Command4->text(), QStringLiteral("Confirmar"));
    // While a message is being added Command4 serves as the confirm button, and the buttons for
    // another new message and for removing are off until the adding ends.
    QVERIFY(!f->Command3->isEnabled() && !f->Command2->isEnabled());
    f->Text_link->setText(QStringLiteral("Quatro"));
    // Still three: typing alone stores nothing.
    QCOMPARE(stored(List::Mensagens).size(), 3);
    f->Command4->click();
    QCOMPARE(stored(List::Mensagens), (QStringList{"Um", "Um bis", "Tres", "Quatro"}));
    // simplified() folds line breaks and runs of spaces into one space, so the way the caption is
    // wrapped on the button does not matter.
    QCOMPARE(f->Command4->text().simplified(), QStringLiteral("Alterar Mensagem"));

    f->Command3->click();
    f->Text_link->setText(QStringLiteral("Nunca"));
    // Back in the middle of adding drops "Nunca", and the live screen is handed the four stored
    // messages rather than the text in the box.
    f->Command_voltar->click();
    QCOMPARE(stored(List::Mensagens), (QStringList{"Um", "Um bis", "Tres", "Quatro"}));
    QCOMPARE(hall.live()->Lista_mensagens(), (QStringList{"Um", "Um bis", "Tres", "Quatro"}));
    // Opened again: browsing, nothing pending.
    show<Form_menu_msg>(hall, Form_menu_msg::kName);
    // Asked through the old pointer: the test counts on the screen being shown again as the same
    // object, with its adding state reset.
    QVERIFY(!f->adding());
    f->close();
}

// Both screens are the same class under two names, so one body runs over either table.
void TestLivetvEditors::pictureAndVideoLists_data()
{
    QTest::addColumn<bool>("videos");
    QTest::newRow("pictures") << false;
    QTest::newRow("videos") << true;
}

void TestLivetvEditors::pictureAndVideoLists()
{
    QFETCH(bool, videos);
    TournamentHall hall;
    QString a, away;
    QVERIFY(hall.begin(2, [&] {
        // The picture file stands in the video list as well. That works because the player is a
        // fake: the file only has to exist, nothing decodes it as a video.
        a = savePhoto(QStringLiteral("a.png"), Qt::green);
        // Only the name is made, no file is written there, so this entry is the missing one.
        away = QDir::current().absoluteFilePath(QStringLiteral("stick/away.png"));
        livetv::writeList(videos ? List::Videos : List::Imagens, {a, away});
    }));
    FakePlayback* preview = nullptr;
    // The lambda refers to the local variable preview, so the real factory is put back at the end
    // of the function.
    Form_menu_lista::playbackFactory = [&preview] {
        auto p = std::make_unique<FakePlayback>();
        preview = p.get();
        return std::unique_ptr<Playback>(std::move(p));
    };
    auto* f = show<Form_menu_lista>(hall, videos ? "Form_menu_videos" : "Form_menu_img");
    QVERIFY(f);
    const List table = videos ? List::Videos : List::Imagens;
    QCOMPARE(texts(f->lista), (QStringList{a, away}));
    // A file that is away stays listed, marked (once the disk answered, off the screen
    // thread), also when selected.
    QTRY_VERIFY(f->lista->item(1)->data(kMissingRole).toBool());
    // Only the row whose file is missing gets the mark; its neighbour was checked along with it
    // and stays plain.
    QVERIFY(!f->lista->item(0)->data(kMissingRole).toBool());
    f->lista_Click(1);
    QCOMPARE(f->Text_link->text(), away);
    QTRY_VERIFY(f->Label_falta->isVisibleTo(f));
    // Selecting a missing file must not drop it from the stored list.
    QCOMPARE(stored(table), (QStringList{a, away}));

    f->lista_Click(0);
    if (videos) {
        QTRY_VERIFY(preview && !preview->played.isEmpty());
        // The player is given a URL, so it is turned back into a path before it is compared.
        QCOMPARE(QUrl(preview->played.last()).toLocalFile(), a);
    } else {
        QTRY_VERIFY(!f->Picture1->pixmap().isNull()); // read off the screen thread
    }
    // The notice raised by row 1 has to go once a file that exists is selected.
    QVERIFY(!f->Label_falta->isVisibleTo(f));

    // New through the dialog, which leaves the screen running while it is open; its filter
    // takes both cases; cancelled adds nothing.
    const QString answer = savePhoto(QStringLiteral("B.PNG"), Qt::blue);
    f->Command3->click();
    QFileDialog* dialog = openFileDialog(f);
    QVERIFY(dialog);
    const QStringList patterns = videos ? QStringList{"*.mp4", "*.MP4", "*.avi", "*.AVI"}
                                        : QStringList{"*.jpg", "*.JPG", "*.bmp", "*.BMP"};
    // The filters are joined into one string, so it does not matter which filter entry holds a
    // pattern. The upper-case forms count where file names are case-sensitive, as with the B.PNG
    // chosen below.
    for (const QString& p : patterns) QVERIFY2(dialog->nameFilters().join(' ').contains(p), qPrintable(p));
    QVERIFY(answerFileDialog(f, answer));
    // The row is stored some time after the dialog has answered, so the test waits for it instead
    // of comparing at once.
    QTRY_COMPARE(stored(table), (QStringList{a, away, answer}));
    f->Command3->click();
    // An empty name stands for a cancelled dialog. The list is still three entries long
    // afterwards.
    QVERIFY(answerFileDialog(f, QString()));
    QVERIFY(!openFileDialog(f));
    QCOMPARE(stored(table).size(), 3);

    // Remove acts on the selected row only.
    f->Command2->click();
    // No row is selected after the adding, so Remove finds nothing to act on.
    QCOMPARE(stored(table).size(), 3);
    f->lista_Click(1);
    f->Command2->click();
    // Row 1, the missing file, is gone; the first entry and the one added through the dialog keep
    // their order.
    QCOMPARE(stored(table), (QStringList{a, QDir::current().absoluteFilePath(QStringLiteral("B.PNG"))}));

    f->Command_voltar->click();
    QCOMPARE(config("Visualizacao").toString(), videos ? QStringLiteral("Videos") : QStringLiteral("Imagens"));
    // Back does two things: it stores which kind of content is to be shown, and it hands the live
    // screen the list as it now stands.
    QCOMPARE(videos ? hall.live()->Lista_videos() : hall.live()->Lista_imagens(), stored(table));
    Form_menu_lista::playbackFactory = [] { return makePreviewPlayback(); };
}

// Takes the channel screen through browsing, adding, changing, removing and leaving. After each
// step the enabled buttons are compared as a whole, so a button left on or off by mistake shows up
// at once.
void TestLivetvEditors::tvChannels()
{
    TournamentHall hall;
    QVERIFY(hall.begin(2, [] {
        // Two channels share the name "Sport" and differ only in their link, so a lookup by name
        // would find the wrong one. The last value is the type: "0" checks Option1 and "1" checks
        // Option2 when the row is chosen.
        rows::addChannel({0, "Sport", "http://127.0.0.1:9/sport", "0"});
        rows::addChannel({0, "Sport", "rtsp://127.0.0.1:9/two", "0"});
        rows::addChannel({0, "Old", "http://127.0.0.1:9/old.swf", "1"});
    }));
    FakePlayback* preview = nullptr;
    Form_menu_onlinetv::playbackFactory = [&preview] {
        auto p = std::make_unique<FakePlayback>();
        preview = p.get();
        return std::unique_ptr<Playback>(std::move(p));
    };
    auto* f = show<Form_menu_onlinetv>(hall, Form_menu_onlinetv::kName);
    // New, Change, Remove, Back, list.
    auto states = [f] {
        // One digit for each widget, in the order named above. "01010" thus means that Change and
        // Back can be used, while New, Remove and the list cannot.
        QString s;
        for (QWidget* w : std::initializer_list<QWidget*>{f->Command3, f->Command4, f->Command2, f->Command_voltar, f->lista_tv})
            s += w->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    QCOMPARE(states(), QStringLiteral("11111"));
    // Until a row is chosen neither type is preset.
    QVERIFY(!f->Option1->isChecked() && !f->Option2->isChecked());

    // The second of two equal names is its own channel.
    f->lista_tv_Click(1);
    QCOMPARE(f->Text_link->text(), QStringLiteral("rtsp://127.0.0.1:9/two"));
    QVERIFY(f->Option1->isChecked());
    // A network address reaches the player unchanged and at once; it needs no look at the disk, so
    // there is no waiting here.
    QCOMPARE(preview->played.last(), QStringLiteral("rtsp://127.0.0.1:9/two"));
    f->lista_tv_Click(2);
    QVERIFY(f->Option2->isChecked());

    f->Command3->click();
    // Back stays open to leave without adding.
    QCOMPARE(states(), QStringLiteral("01010"));
    QCOMPARE(f->Command4->text(), QStringLiteral("OK"));
    f->Text_nome->setText(QStringLiteral("News"));
    f->Option1->click();
    // Counted before the loop, because the four refusals below are measured as a difference.
    const int before = hall.messages().size();
    for (const char* bad : {"javascript:alert(1)", "ftp://x/y", "", "/no/such/file.ts"}) {
        f->Text_link->setText(QLatin1String(bad));
        f->Command4->click();
        // A refused link must leave the screen adding, so the operator can correct it without
        // typing the name again.
        QVERIFY2(f->adding(), bad);
    }
    // The file is looked for off the screen thread: its refusal comes when the disk answered.
    QTRY_COMPARE(hall.messages().size(), before + 4);
    QCOMPARE(int(rows::channels().size()), 3);
    f->Text_link->setText(QStringLiteral("https://127.0.0.1:9/news.m3u8"));
    f->Command4->click();
    // After the adding, New, Back and the list are on, while Change and Remove wait until a row is
    // chosen.
    QCOMPARE(states(), QStringLiteral("10011"));
    QCOMPARE(rows::channels().back().nome, QStringLiteral("News"));
    QCOMPARE(rows::channels().back().TIPO, QStringLiteral("0"));

    // A channel chosen in the list can be changed and removed.
    f->lista_tv_Click(0);
    QCOMPARE(states(), QStringLiteral("11111"));
    f->Text_nome->setText(QStringLiteral("Sport 1"));
    f->Command4->click();
    QCOMPARE(states(), QStringLiteral("01011"));
    QCOMPARE(rows::channels()[0].nome, QStringLiteral("Sport 1"));
    // Row 1 had the same name as the changed row and must keep it.
    QCOMPARE(rows::channels()[1].nome, QStringLiteral("Sport"));

    f->lista_tv_Click(1);
    // The name typed here is that of another channel. Remove must go by the selected row and not
    // by the box: the second "Sport" goes, and "Old" moves up to row 1.
    f->Text_nome->setText(QStringLiteral("Old"));
    f->Command2->click();
    QCOMPARE(states(), QStringLiteral("00111"));
    // Three at the start, one added, one removed.
    QCOMPARE(int(rows::channels().size()), 3);
    QCOMPARE(rows::channels()[1].nome, QStringLiteral("Old"));

    f->lista_tv_Click(1);
    f->Command_voltar->click();
    QCOMPARE(config("Visualizacao").toString(), QStringLiteral("TV"));
    QCOMPARE(config("canal_tv").toString(), QStringLiteral("Old"));
    // The type stored at Back is that of the chosen channel: "Old" was added with "1".
    QCOMPARE(config("tipo_tv").toInt(), 1);
    Form_menu_onlinetv::playbackFactory = [] { return makePreviewPlayback(); };
}

void TestLivetvEditors::sponsorsAtRunTime()
{
    TournamentHall hall;
    QString pub;
    QVERIFY(hall.begin(2, [&] {
        pub = savePhoto(QStringLiteral("pub.png"), Qt::magenta);
        livetv::writeList(List::Publicidade, {pub});
        // The test starts with sponsors switched off but both times set, so it can tell a stored
        // time from one that is in force.
        livetv::writeConfigValue(QStringLiteral("pub_activo"), QStringLiteral("False"));
        livetv::writeConfigValue(QStringLiteral("tempo_pub"), 3);
        livetv::writeConfigValue(QStringLiteral("duracao_pub"), 90);
    }));
    Form_livetv* live = hall.live();
    QVERIFY(!live->Timer_pub.isActive());
    auto* f = show<Form_menu_pub>(hall, Form_menu_pub::kName);
    QCOMPARE(f->Text_intervalo->text(), QStringLiteral("3"));
    QCOMPARE(f->Text_duracao->text(), QStringLiteral("90"));
    QVERIFY(!f->Check_activo->isChecked());
    QVERIFY(!live->Timer_pub.isActive());

    // An interval without the switch does nothing on screen.
    f->Text_intervalo->setText(QStringLiteral("2"));
    // Return is what stores the number; setText alone only fills the box.
    QTest::keyClick(f->Text_intervalo, Qt::Key_Return);
    QCOMPARE(config("tempo_pub").toInt(), 2);
    QVERIFY(!live->Timer_pub.isActive());

    // Switched on: both stored times apply at once, beyond 65,535 ms too.
    f->Check_activo->click();
    QVERIFY(db::yes(config("pub_activo")));
    QVERIFY(live->Timer_pub.isActive());
    // The interval is kept in minutes and the timer counts milliseconds: 2 x 60 x 1000 = 120000.
    QCOMPARE(live->Timer_pub.interval(), 120000);
    QTRY_VERIFY(PictureCache::instance().idle()); // sponsor pictures decoded ahead of their turns
    // The timer's handler is called directly, so the test need not wait two minutes for the turn.
    live->Timer_pub_Timer();
    QTRY_VERIFY(!live->sponsorLoading()); // read off the screen thread
    QVERIFY(live->sponsorShown());
    // The time on screen is kept in seconds, unlike the interval: 90 x 1000 = 90000.
    QCOMPARE(live->Timer_apaga_pub.interval(), 90000);
    live->Timer_apaga_pub_Timer();
    QVERIFY(!live->sponsorShown());

    // Bad numbers are refused with a message and the box keeps them.
    const int before = hall.messages().size();
    // One of each kind: no number, below zero, a decimal comma, and too large. Each must give
    // exactly one message and leave the stored 90 as it is.
    for (const char* bad : {"abc", "-1", "2,5", "100000"}) {
        f->Text_duracao->setText(QLatin1String(bad));
        QTest::keyClick(f->Text_duracao, Qt::Key_Return);
        QCOMPARE(f->Text_duracao->text(), QLatin1String(bad));
    }
    QCOMPARE(hall.messages().size(), before + 4);
    QCOMPARE(config("duracao_pub").toInt(), 90);

    // Switched off: a sponsor on screen goes.
    live->Timer_pub_Timer();
    QTRY_VERIFY(!live->sponsorLoading()); // read off the screen thread
    QVERIFY(live->sponsorShown());
    f->Check_activo->click();
    QVERIFY(!db::yes(config("pub_activo")));
    // Switching off takes effect at once and does not wait for the timer that would have cleared
    // the sponsor after 90 seconds.
    QVERIFY(!live->sponsorShown());
    QVERIFY(!live->Timer_pub.isActive());

    // Back hands over the list as stored.
    livetv::writeList(List::Publicidade, {});
    f->Command_voltar->click();
    QVERIFY(live->Lista_publicidade().isEmpty());
}

// The five screens belong to several classes, so the rows carry only the name and the test looks
// up the parts by object name.
void TestLivetvEditors::keyboardSelectionIsTheRowActedOn_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("messages") << "Form_menu_msg";
    QTest::newRow("pictures") << "Form_menu_img";
    QTest::newRow("videos") << "Form_menu_videos";
    QTest::newRow("sponsors") << "Form_menu_pub";
    QTest::newRow("tv") << "Form_menu_onlinetv";
}

// Row A clicked, then the arrow key to row B: the boxes show B, and Change and Remove act on B.
void TestLivetvEditors::keyboardSelectionIsTheRowActedOn()
{
    QFETCH(QString, screen);
    TournamentHall hall;
    QString a, b, c;
    QVERIFY(hall.begin(2, [&] {
        a = savePhoto(QStringLiteral("a.png"), Qt::red);
        // Each file has its own colour, so the preview can later be told apart by a single pixel:
        // green means the second file.
        b = savePhoto(QStringLiteral("b.png"), Qt::green);
        c = savePhoto(QStringLiteral("c.png"), Qt::blue);
        livetv::writeList(List::Mensagens, {"A", "B", "C"});
        livetv::writeList(List::Imagens, {a, b, c});
        livetv::writeList(List::Videos, {a, b, c});
        livetv::writeList(List::Publicidade, {a, b, c});
        for (const char* n : {"A", "B", "C"}) rows::addChannel({0, n, QStringLiteral("http://127.0.0.1:9/%1").arg(n), "0"});
    }));
    // It captures nothing and makes a new player on every call, so the same lambda can serve both
    // kinds of screen.
    auto fakes = [] {
        auto p = std::make_unique<FakePlayback>();
        return std::unique_ptr<Playback>(std::move(p));
    };
    Form_menu_lista::playbackFactory = fakes;
    Form_menu_onlinetv::playbackFactory = fakes;
    QWidget* f = hall.screens().show(screen);
    QVERIFY(f);
    auto* list = f->findChild<QListWidget*>();
    // The channel screen has a box for the name and one for the link, and the name is what its
    // list shows. On the others Text_link holds the row's text.
    auto* box = f->findChild<QLineEdit*>(screen == "Form_menu_onlinetv" ? "Text_nome" : "Text_link");
    QVERIFY(list && box);
    // A real mouse press in the middle of row 0, not a call of the handler. The item's rectangle
    // is in viewport coordinates, so the click has to go to the viewport.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QCOMPARE(list->currentRow(), 0);
    // From here on no handler is called by hand: the box can follow only if the screen reacts to
    // the change of the current row.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentRow(), 1);
    // Messages and channels show the short text, the file lists show the full path.
    const QString shownB = screen == "Form_menu_onlinetv" || screen == "Form_menu_msg" ? QStringLiteral("B") : b;
    QCOMPARE(box->text(), shownB);
    if (auto* pic = f->findChild<QLabel*>("Picture1")) {
        // The preview is read off the screen thread: the last row chosen is the one that shows.
        auto corner = [pic] {
            const QImage shown = pic->pixmap().toImage();
            // An invalid colour equals no real one, so the wait below goes on while there is no
            // picture yet.
            return shown.isNull() ? QColor() : shown.pixelColor(shown.width() - 1, shown.height() - 1);
        };
        QTRY_COMPARE(corner(), QColor(Qt::green));
    }
    auto* change = f->findChild<QPushButton*>("Command4");
    // Only the screens for messages and channels have this button; the file lists can add and
    // remove but not change.
    if (change) {
        box->setText(QStringLiteral("B2"));
        change->click();
        if (screen == "Form_menu_msg") QCOMPARE(stored(List::Mensagens), (QStringList{"A", "B2", "C"}));
        else QCOMPARE(rows::channels()[1].nome, QStringLiteral("B2"));
        // The row first clicked must be untouched. It would carry the new text if the screen still
        // remembered the mouse click instead of the current row.
        QCOMPARE(list->item(0)->text(), QStringLiteral("A"));
        // Chosen again by keys only.
        list->setFocus();
        // Home goes to row 0 and Down to row 1, so the changed row is reached without the mouse.
        QTest::keyClick(list, Qt::Key_Home);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(box->text(), QStringLiteral("B2"));
    }
    // Remove follows the keys in the same way: the middle entry goes and the outer two stay,
    // whichever list it is.
    f->findChild<QPushButton*>("Command2")->click();
    if (screen == "Form_menu_msg") {
        QCOMPARE(stored(List::Mensagens), (QStringList{"A", "C"}));
    } else if (screen == "Form_menu_onlinetv") {
        QCOMPARE(int(rows::channels().size()), 2);
        QCOMPARE(rows::channels()[0].nome, QStringLiteral("A"));
        QCOMPARE(rows::channels()[1].nome, QStringLiteral("C"));
    } else {
        const List which = screen == "Form_menu_img" ? List::Imagens : screen == "Form_menu_videos" ? List::Videos : List::Publicidade;
        QCOMPARE(stored(which), (QStringList{a, c}));
    }
    f->close();
    Form_menu_lista::playbackFactory = [] { return makePreviewPlayback(); };
    Form_menu_onlinetv::playbackFactory = [] { return makePreviewPlayback(); };
}

void TestLivetvEditors::frameCaptions_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("idioma");
    QTest::addColumn<QStringList>("captions"); // leiturax, Command1, consulta, menu, sair, horas
    // The captions are compared as one list, so their order here must match the order in which the
    // test collects them.
    const QStringList spanish{"Sub Total", "Cierre de Caja", "Histórico de Caja", "Menú", "Apagar Ordenador", "Hora"};
    const QStringList design{"Total Facturado", "Fecho / Dia", "Consultas", "Menu", "Desligar Computador", "Horas"};
    QTest::newRow("menu, spanish") << "Form_menu_tv" << 2 << spanish;
    QTest::newRow("pictures, spanish") << "Form_menu_img" << 2 << spanish;
    QTest::newRow("tv, spanish") << "Form_menu_onlinetv" << 2 << spanish;
    QTest::newRow("sponsors, french") << "Form_menu_pub" << 3
                                      << QStringList{"Sous-Total", "Cash-Up", "Recherche", "Menu",
                                                     "Déconnecter l'ordinateur", "Heure"};
    // This screen keeps the built-in captions even though the language is Spanish. The next row
    // expects the same captions for a language number that has no texts of its own.
    QTest::newRow("messages keep the design") << "Form_menu_msg" << 2 << design;
    QTest::newRow("unknown language") << "Form_menu_videos" << 7 << design;
}

void TestLivetvEditors::frameCaptions()
{
    QFETCH(QString, screen);
    QFETCH(int, idioma);
    QFETCH(QStringList, captions);
    TournamentHall hall;
    QVERIFY(hall.begin(2));
    hall.ctx().idioma = idioma;
    // Whatever the main screen's lamp shows, the frame's stays green.
    QWidget* mainLed = hall.program->mainScreen()->findChild<QWidget*>("Shape_led");
    // Made red on purpose: a frame that copied the main screen's lamp would then fail the colour
    // check below.
    if (mainLed) setBackground(mainLed, kBgrRed);
    QWidget* f = hall.screens().show(screen);
    QVERIFY(f);
    QStringList shown;
    for (const char* name : {"command_leiturax", "Command1", "Command_consulta", "Command_menu", "Command_sair"}) {
        // Only direct children count, so a widget of the same name deeper in the screen is not
        // taken by mistake. The buttons must also be disabled: they belong to the frame and do
        // nothing on these screens.
        auto* b = f->findChild<QPushButton*>(name, Qt::FindDirectChildrenOnly);
        QVERIFY2(b && !b->isEnabled(), name);
        shown << b->text().simplified();
    }
    auto* horas = f->findChild<QLabel*>("Label_horas", Qt::FindDirectChildrenOnly);
    QVERIFY(horas);
    // Added last, because the hour caption is the sixth entry of the expected list.
    shown << horas->text();
    QCOMPARE(shown, captions);
    auto* label6 = f->findChild<QLabel*>("Label6", Qt::FindDirectChildrenOnly);
    QVERIFY(label6);
    QCOMPARE(label6->text(), QStringLiteral("- - -"));
    for (const char* name : {"Image2", "Image3", "Image4", "Shape1", "Shape2", "Shape9", "Shape10", "Shape11", "Shape12"})
        QVERIFY2(f->findChild<QLabel*>(name, Qt::FindDirectChildrenOnly), name);
    QVERIFY(!f->findChild<QLabel*>("Image2", Qt::FindDirectChildrenOnly)->pixmap().isNull());
    // Only the middle byte is set, so the value is the same green whether the bytes are read as
    // RGB or as BGR.
    QCOMPARE(background(f->findChild<QWidget*>("Shape_led", Qt::FindDirectChildrenOnly)), quint32(0x008000));
    QCOMPARE(f->windowTitle(), QStringLiteral("Quorvila Zozi - Configuração de contadores"));
    f->close();
}

void TestLivetvEditors::fileDialogsAnswerLaterAndNeverAClosedScreen_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("pictures") << "Form_menu_img";
    QTest::newRow("videos") << "Form_menu_videos";
    QTest::newRow("sponsors") << "Form_menu_pub";
}

void TestLivetvEditors::fileDialogsAnswerLaterAndNeverAClosedScreen()
{
    QFETCH(QString, screen);
    TournamentHall hall;
    QVERIFY(hall.begin(2));
    const List which = screen == "Form_menu_img" ? List::Imagens : screen == "Form_menu_videos" ? List::Videos : List::Publicidade;
    // Taken before the dialog opens; both the closed and the reopened case are measured against
    // it.
    const QStringList before = stored(which);
    const QString pic = savePhoto(QStringLiteral("late.png"), Qt::yellow);
    QWidget* f = hall.screens().show(screen);
    f->findChild<QPushButton*>("Command3")->click();
    // The click came back with the dialog open: no nested wait.
    QFileDialog* d = openFileDialog(f);
    QVERIFY(d);
    // Closed by Back with the dialog open: the dialog goes, a late answer stores nothing.
    QPointer<QFileDialog> gone(d);
    // The QPointer above turns null when the dialog is deleted, so the test can go on whether Back
    // deletes it at once or leaves that to the event loop.
    f->findChild<QPushButton*>("Command_voltar")->click();
    QVERIFY(!f->isVisible());
    if (gone) {
        gone->selectFile(pic);
        // Sent by hand, as if the operator's choice arrived after the screen had closed.
        emit gone->fileSelected(pic);
    }
    QTRY_VERIFY(!gone);
    // Lets queued calls run before the comparison, so a store that was only postponed would still
    // be caught.
    QCoreApplication::processEvents();
    QCOMPARE(stored(which), before);
    // Opened again, it works as before.
    f = hall.screens().show(screen);
    f->findChild<QPushButton*>("Command3")->click();
    QVERIFY(answerFileDialog(f, pic));
    // Exactly one more entry: had the late answer been kept, the file would be in the list twice.
    QTRY_COMPARE(stored(which), before + QStringList{pic});
    f->close();
}

// The video screen is left out: only these two lists refuse a file for not being a picture.
void TestLivetvEditors::pictureThatDoesNotDecodeIsRefused_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("pictures") << "Form_menu_img";
    QTest::newRow("sponsors") << "Form_menu_pub";
}

void TestLivetvEditors::pictureThatDoesNotDecodeIsRefused()
{
    QFETCH(QString, screen);
    TournamentHall hall;
    QVERIFY(hall.begin(2));
    const List which = screen == "Form_menu_img" ? List::Imagens : List::Publicidade;
    const QStringList before = stored(which);
    QFile fake(QDir::current().absoluteFilePath(QStringLiteral("notes.png")));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    // Plain text under a picture's name, so a check of the extension alone would let it through.
    fake.write("shopping list: chalk, cue tips\n");
    fake.close();
    QWidget* f = hall.screens().show(screen);
    const int messages = hall.messages().size();
    f->findChild<QPushButton*>("Command3")->click();
    QVERIFY(answerFileDialog(f, fake.fileName()));
    // The refusal comes after the dialog has answered, so the message is waited for. It must name
    // the file.
    QTRY_COMPARE(hall.messages().size(), messages + 1);
    QVERIFY2(hall.messages().last().contains(fake.fileName()), qPrintable(hall.messages().last()));
    QCOMPARE(stored(which), before);
    f->close();
}

// The picture on show removed from a two-picture list: the next step shows the other one.
void TestLivetvEditors::removedPictureLeavesThePlayersScreen()
{
    TournamentHall hall;
    QString red, blue;
    QVERIFY(hall.begin(
        2,
        [&] {
            red = savePhoto(QStringLiteral("red.png"), Qt::red);
            blue = savePhoto(QStringLiteral("blue.png"), Qt::blue);
            // Red is entry 0 and blue entry 1; the steps below are told apart by these colours.
            livetv::writeList(List::Imagens, {red, blue});
            // Puts the live screen into picture mode from the start, so it already shows one
            // before the test takes a step.
            livetv::writeConfigValue(QStringLiteral("Visualizacao"), QStringLiteral("Imagens"));
        }));
    Form_livetv* live = hall.live();
    // The players' screen on the second monitor, the counter's on the first.
    QVERIFY(live->isVisible());
    QCOMPARE(live->screen()->name(), QStringLiteral("Players"));
    // Samples one corner pixel of the picture on show. With no picture it gives an invalid colour,
    // which matches neither red nor blue.
    auto colour = [live] {
        const QImage img = live->displayedPicture();
        return img.isNull() ? QColor() : img.pixelColor(img.width() - 1, img.height() - 1);
    };
    // The first picture differs from entry 0: blue (read off the screen thread); the next step
    // alternates to red, entry 0.
    QTRY_COMPARE(colour(), QColor(Qt::blue));
    // Set up only after the first picture is on screen, so that one is not counted and each later
    // step adds one.
    QSignalSpy shown(live, &Form_livetv::pictureShown);
    live->timer_imagens_Timer();
    QTRY_COMPARE(shown.count(), 1);
    QCOMPARE(colour(), QColor(Qt::red));
    // Red, on show, removed: the next step brings blue.
    auto* f = show<Form_menu_lista>(hall, "Form_menu_img");
    f->lista_Click(0);
    f->Command2->click();
    QCOMPARE(stored(List::Imagens), QStringList{blue});
    // The stored list already lacks red, but it is Back that hands it to the live screen. The step
    // has to come after it.
    f->Command_voltar->click();
    live->timer_imagens_Timer();
    QTRY_COMPARE(shown.count(), 2);
    QCOMPARE(colour(), QColor(Qt::blue));
    // One picture left and on show: the steps keep it.
    live->timer_imagens_Timer();
    // With a single picture there is nothing to change to, so no fade may start. That can be
    // checked at once, without waiting.
    QVERIFY(!live->crossFadeRunning());
    QCOMPARE(colour(), QColor(Qt::blue));
}

void TestLivetvEditors::tvBackWritesAllOrNothingAndKeepsTheChannel()
{
    TournamentHall hall;
    QVERIFY(hall.begin(2, [] {
        livetv::writeConfigValue(QStringLiteral("Visualizacao"), QStringLiteral("Imagens"));
        // No channel of this name exists in the list. It is only a value that the first Back has
        // to replace.
        livetv::writeConfigValue(QStringLiteral("canal_tv"), QStringLiteral("Old"));
    }));
    Form_menu_onlinetv::playbackFactory = [] { return std::unique_ptr<Playback>(std::make_unique<FakePlayback>()); };
    // New, OK, Back: the channel just added is the one shown at the next start.
    auto* f = show<Form_menu_onlinetv>(hall, Form_menu_onlinetv::kName);
    f->Command3->click();
    f->Text_nome->setText(QStringLiteral("Desporto"));
    f->Text_link->setText(QStringLiteral("http://127.0.0.1:9/desporto"));
    f->Option1->click();
    f->Command4->click();
    QVERIFY(!f->adding());
    // The boxes are cleared once the channel is stored, so Back cannot take the name from there;
    // the screen has to remember which channel it just added.
    QCOMPARE(f->Text_nome->text(), QString());
    f->Command_voltar->click();
    QCOMPARE(config("Visualizacao").toString(), QStringLiteral("TV"));
    QCOMPARE(config("canal_tv").toString(), QStringLiteral("Desporto"));
    QCOMPARE(config("tipo_tv").toInt(), 0);

    // The third setting refused by the database: none of the three is written.
    livetv::writeConfigValue(QStringLiteral("Visualizacao"), QStringLiteral("Videos"));
    {
        // The block closes this connection before the screen writes through its own.
        db::Db d(QString::fromLatin1(kDbLivetv));
        // SQLite fires this whenever an UPDATE names the column, even if the value stays the same.
        // That matters here, because tipo_tv is 0 already and the channel chosen is of type 0 too.
        d.exec(QStringLiteral("CREATE TRIGGER refuse_tipo BEFORE UPDATE OF tipo_tv ON config "
                              "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END"));
    }
    f = show<Form_menu_onlinetv>(hall, Form_menu_onlinetv::kName);
    f->lista_tv_Click(0);
    const int messages = hall.messages().size();
    f->Command_voltar->click();
    QCOMPARE(hall.messages().size(), messages + 1);
    // This is the setting that proves the rollback: it would read "TV" if the writes had been kept
    // up to the one that failed. The channel's name is the same before and after.
    QCOMPARE(config("Visualizacao").toString(), QStringLiteral("Videos"));
    QCOMPARE(config("canal_tv").toString(), QStringLiteral("Desporto"));
    Form_menu_onlinetv::playbackFactory = [] { return makePreviewPlayback(); };
}

void TestLivetvEditors::newChannelCanBeLeftAndAnEmptyNameIsNamed()
{
    TournamentHall hall;
    QVERIFY(hall.begin(2, [] { rows::addChannel({0, "Sport", "http://127.0.0.1:9/sport", "1"}); }));
    Form_menu_onlinetv::playbackFactory = [] { return std::unique_ptr<Playback>(std::make_unique<FakePlayback>()); };
    auto* f = show<Form_menu_onlinetv>(hall, Form_menu_onlinetv::kName);
    // Chosen before New is pressed, so there is a channel to fall back on when the adding is given
    // up.
    f->lista_tv_Click(0);
    f->Command3->click();
    QVERIFY(f->adding());
    QVERIFY(f->Command_voltar->isEnabled());
    // OK with no name says what is missing and stays adding.
    f->Text_nome->clear();
    const int messages = hall.messages().size();
    f->Command4->click();
    QCOMPARE(hall.messages().size(), messages + 1);
    // The message has to name the field that is empty, not just report an error.
    QVERIFY(hall.messages().last().contains(QStringLiteral("nome do canal")));
    QVERIFY(f->adding());
    // Back leaves without the channel being added; the one shown before stays the choice.
    f->Text_nome->setText(QStringLiteral("Half typed"));
    f->Command_voltar->click();
    QVERIFY(!f->isVisible());
    QCOMPARE(int(rows::channels().size()), 1);
    QCOMPARE(config("canal_tv").toString(), QStringLiteral("Sport"));
    // The type comes from "Sport", which was added with "1", and not from anything set while
    // adding.
    QCOMPARE(config("tipo_tv").toInt(), 1);
    // Opened again: browsing.
    f = show<Form_menu_onlinetv>(hall, Form_menu_onlinetv::kName);
    QVERIFY(!f->adding());
    QVERIFY(f->Command3->isEnabled());
    f->close();
    Form_menu_onlinetv::playbackFactory = [] { return makePreviewPlayback(); };
}

void TestLivetvEditors::aShareThatDoesNotAnswerHoldsNoListScreen_data()
{
    QTest::addColumn<QString>("screen");
    // The list travels as a plain int and the test casts it back with List(table). The test of the
    // latest answer uses the same rows.
    QTest::addColumn<int>("table");
    QTest::newRow("pictures") << "Form_menu_img" << int(List::Imagens);
    QTest::newRow("videos") << "Form_menu_videos" << int(List::Videos);
    QTest::newRow("sponsors") << "Form_menu_pub" << int(List::Publicidade);
}

// The disk is asked off the screen thread: while a file on a share gives no answer the screen
// runs on, and the marks come with the answer.
void TestLivetvEditors::aShareThatDoesNotAnswerHoldsNoListScreen()
{
    QFETCH(QString, screen);
    QFETCH(int, table);
    // Declared before the hall, so it is destroyed after it and is there for as long as the
    // screens may ask for files.
    HeldFiles disk;
    TournamentHall hall;
    QString a, away;
    QVERIFY(hall.begin(2, [&] {
        a = savePhoto(QStringLiteral("a.png"), Qt::green);
        away = QDir::current().absoluteFilePath(QStringLiteral("partilha/Promoção.png"));
        livetv::writeList(List(table), {a, away});
    }));
    // Declared after the hall and so destroyed before it: the real factory is back before the hall
    // goes.
    FakePreviews previews;
    // Held before the screen is shown; otherwise the check made while the list is filled could be
    // answered before the test looks.
    disk.hold(away);
    const ListScreen s = listScreen(hall, screen);
    QVERIFY(s.screen);
    QCOMPARE(texts(s.list), (QStringList{a, away}));
    // One question comes from the list's own check of its files. The click below asks about the
    // same file again for its preview, which makes two.
    QTRY_COMPARE(disk.waiting(away), 1);
    s.click(1);
    QTRY_COMPARE(disk.waiting(away), 2);
    // No answer is not the same as missing: as long as the disk is silent the row stays plain and
    // no notice shows.
    QVERIFY(!s.missing(1));
    QVERIFY(!s.notice());

    disk.release();
    QTRY_VERIFY(s.notice());
    QTRY_VERIFY(s.missing(1));
    QCOMPARE(s.list->item(1)->foreground().color(), QColor(0xC0, 0, 0));
    QVERIFY(!s.missing(0));
    // The file that is there shows once its answer is in.
    s.click(0);
    // The video screen has no picture, so its player is asked instead. The list must hold exactly
    // this one file, which also proves that the missing one was never played.
    if (s.picture) QTRY_VERIFY(!s.picture->pixmap().isNull());
    else QTRY_COMPARE(previews.plays(), QStringList{QUrl::fromLocalFile(a).toString()});
    QVERIFY(!s.notice());
    // Counts the questions put from the screen's own thread. A single one could freeze the screen
    // while a share does not answer.
    QCOMPARE(disk.onScreenThread(), 0);
    s.screen->close();
}

void TestLivetvEditors::aRowShowsItsLatestAnswer_data() { aShareThatDoesNotAnswerHoldsNoListScreen_data(); }

// A file that goes after the list was checked: the row's own check marks it, in the list's red,
// and one that comes back is shown plain again.
void TestLivetvEditors::aRowShowsItsLatestAnswer()
{
    QFETCH(QString, screen);
    QFETCH(int, table);
    TournamentHall hall;
    QString a;
    QVERIFY(hall.begin(2, [&] {
        a = savePhoto(QStringLiteral("a.png"), Qt::green);
        livetv::writeList(List(table), {a});
    }));
    FakePreviews previews;
    const ListScreen s = listScreen(hall, screen);
    QVERIFY(s.screen);
    QVERIFY(fileAnswersIn());
    // Read from the row before anything is marked, so the last check compares with the colour the
    // list really uses and not with a fixed one.
    const QColor plain = s.list->item(0)->foreground().color();
    QVERIFY(!s.missing(0));
    // The content is kept so that the same picture can be put back after the file was removed.
    const QByteArray bytes = [&] {
        QFile f(a);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVERIFY(QFile::remove(a));
    // The list is not filled again here, so the mark can come only from the check that the click
    // starts.
    s.click(0);
    QVERIFY(fileAnswersIn());
    QVERIFY(s.missing(0));
    QCOMPARE(s.list->item(0)->foreground().color(), QColor(0xC0, 0, 0));

    QFile back(a);
    QVERIFY(back.open(QIODevice::WriteOnly) && back.write(bytes) == bytes.size());
    back.close();
    s.click(0);
    QVERIFY(fileAnswersIn());
    QVERIFY(!s.missing(0));
    // The colour has to go back together with the mark; clearing only the data would leave the row
    // red.
    QCOMPARE(s.list->item(0)->foreground().color(), plain);
    s.screen->close();
}

void TestLivetvEditors::aLateAnswerShowsOnNoOtherRow_data()
{
    QTest::addColumn<QString>("ending");
    // Decides what a wrongly used answer would do. A missing file would mark a row and raise the
    // notice; a file that exists would start a preview, which is the thing to rule out once the
    // screen has closed.
    QTest::addColumn<bool>("there"); // the held file
    QTest::newRow("another row chosen") << "click" << false;
    QTest::newRow("the row removed") << "remove" << false;
    QTest::newRow("the screen closed") << "close" << true;
}

// The answer for a row comes after the operator moved on: it marks nothing, shows no notice
// and starts no preview.
void TestLivetvEditors::aLateAnswerShowsOnNoOtherRow()
{
    QFETCH(QString, ending);
    QFETCH(bool, there);
    HeldFiles disk;
    TournamentHall hall;
    QString held, a;
    QVERIFY(hall.begin(2, [&] {
        held = there ? savePhoto(QStringLiteral("x.png"), Qt::red) : QDir::current().absoluteFilePath(QStringLiteral("partilha/x.mp4"));
        a = savePhoto(QStringLiteral("a.png"), Qt::green);
        livetv::writeList(List::Videos, {held, a});
    }));
    FakePreviews previews;
    disk.hold(held);
    auto* f = show<Form_menu_lista>(hall, Form_menu_lista::kNameVideos);
    f->lista_Click(0);
    QTRY_COMPARE(disk.waiting(held), 2); // the list's check and the row's
    if (ending == QLatin1String("click")) {
        f->lista_Click(1);
        // The second file is not held, so its preview starts while the first question is still
        // open: one silent file does not block the next.
        QTRY_COMPARE(previews.plays(), QStringList{QUrl::fromLocalFile(a).toString()});
    } else if (ending == QLatin1String("remove")) {
        f->Command2->click();
        QCOMPARE(texts(f->lista), QStringList{a});
    } else {
        f->Command_voltar->click();
        QVERIFY(!f->isVisible());
    }
    disk.release();
    // Waits until the answers have been delivered. Without it the checks below would pass simply
    // because nothing had arrived yet.
    QVERIFY(fileAnswersIn());
    QVERIFY(!f->Label_falta->isVisibleTo(f));
    // Looked up by text, since the row is 1 as long as both are listed and 0 once the held one is
    // removed. An answer stored by row number would mark the wrong entry there.
    const int rowOfA = int(texts(f->lista).indexOf(a));
    QVERIFY(!f->lista->item(rowOfA)->data(kMissingRole).toBool());
    QVERIFY(!previews.plays().contains(QUrl::fromLocalFile(held).toString()));
    // The preview chosen last must still be the one in place after the older answer came in.
    if (ending == QLatin1String("click")) QCOMPARE(f->previewSource(), QUrl::fromLocalFile(a).toString());
    f->close();
}

// Two ways lead to the same question, choosing a stored channel and confirming a new one. Each is
// run with a file that exists and with one that does not.
void TestLivetvEditors::aChannelFileIsLookedForOffTheScreenThread_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("there");
    QTest::newRow("preview of a file that is there") << "preview" << true;
    QTest::newRow("preview of a missing file") << "preview" << false;
    QTest::newRow("new channel on a file that is there") << "ok" << true;
    QTest::newRow("new channel on a missing file") << "ok" << false;
}

void TestLivetvEditors::aChannelFileIsLookedForOffTheScreenThread()
{
    QFETCH(QString, action);
    QFETCH(bool, there);
    HeldFiles disk;
    TournamentHall hall;
    QString file;
    QVERIFY(hall.begin(2, [&] {
        file = QDir::current().absoluteFilePath(QStringLiteral("Canal Informação.ts"));
        // The temporary QFile closes at the end of the statement and leaves an empty file behind.
        // That is enough, since only its existence is asked for.
        if (there) QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        rows::addChannel({0, "Sport", "http://127.0.0.1:9/sport", "0"});
        if (action == QLatin1String("preview")) rows::addChannel({0, "Ficheiro", file, "0"});
    }));
    FakePlayback* preview = nullptr;
    Form_menu_onlinetv::playbackFactory = [&preview] {
        auto p = std::make_unique<FakePlayback>();
        preview = p.get();
        return std::unique_ptr<Playback>(std::move(p));
    };
    auto* f = show<Form_menu_onlinetv>(hall, Form_menu_onlinetv::kName);
    // Can be held after the screen is shown, because filling this list asks for no files. The one
    // question expected below is the one from the action itself.
    disk.hold(file);
    const int messages = hall.messages().size();
    if (action == QLatin1String("preview")) {
        f->lista_tv_Click(1);
    } else {
        f->Command3->click();
        f->Text_nome->setText(QStringLiteral("Ficheiro"));
        f->Text_link->setText(file);
        f->Option1->click();
        f->Command4->click();
    }
    QTRY_COMPARE(disk.waiting(file), 1);
    // Nothing decided yet: no preview, no notice, nothing stored, nobody told.
    QVERIFY(!preview || preview->played.isEmpty());
    QCOMPARE(f->WindowsMediaPlayer1->notice(), QString());
    // For the preview both channels were stored at the start. For the new channel only "Sport" is
    // there, and it must stay alone until the disk has answered.
    QCOMPARE(int(rows::channels().size()), action == QLatin1String("preview") ? 2 : 1);
    QCOMPARE(hall.messages().size(), messages);

    disk.release();
    if (action == QLatin1String("preview")) {
        if (there) {
            QTRY_VERIFY(preview && !preview->played.isEmpty());
            QCOMPARE(QUrl(preview->played.last()).toLocalFile(), file);
        } else {
            // A missing file is reported in the preview area itself, and the player is not asked
            // to play it.
            QTRY_COMPARE(f->WindowsMediaPlayer1->notice(), QStringLiteral("Pré-visualização indisponível"));
            QVERIFY(!preview || preview->played.isEmpty());
        }
    } else if (there) {
        // The adding ends only when the file has been found, and the link is then stored as it was
        // typed.
        QTRY_VERIFY(!f->adding());
        QCOMPARE(rows::channels().back().link, file);
    } else {
        QTRY_COMPARE(hall.messages().size(), messages + 1);
        // The refusal leaves the screen adding, just as for a link that is refused at once.
        QVERIFY(f->adding());
        QCOMPARE(int(rows::channels().size()), 1);
    }
    QCOMPARE(disk.onScreenThread(), 0);
    f->close();
    Form_menu_onlinetv::playbackFactory = [] { return makePreviewPlayback(); };
}

QTEST_MAIN(TestLivetvEditors)
#include "test_livetv_editors.moc"
