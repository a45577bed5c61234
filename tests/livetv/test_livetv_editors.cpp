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
#include "tournament/tournament_fixture.h"

#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>

using namespace zozi;
using namespace zozi::livetv;
using namespace zozi::testing;

namespace {
QStringList texts(QListWidget* l)
{
    QStringList out;
    for (int r = 0; r < l->count(); ++r) out << l->item(r)->text();
    return out;
}

QStringList stored(List which)
{
    QStringList out;
    for (const rows::Row& r : rows::list(which)) out << r.text;
    return out;
}

QVariant config(const char* field) { return liveValue(field); }

template <typename T> T* show(TournamentHall& hall, const char* name)
{
    return qobject_cast<T*>(hall.screens().show(QLatin1String(name)));
}
} // namespace

class TestLivetvEditors : public QObject {
    Q_OBJECT
private slots:
    void init() { QDir::setCurrent(QDir::tempPath()); }
    void cleanup()
    {
        Form_menu_lista::fileDialog = {};
        Form_menu_pub::fileDialog = {};
        deleteStrayWindows();
    }

    void menuOpensEachScreenOnce_data();
    void menuOpensEachScreenOnce();
    void messages();
    void pictureAndVideoLists_data();
    void pictureAndVideoLists();
    void tvChannels();
    void sponsorsAtRunTime();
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

void TestLivetvEditors::menuOpensEachScreenOnce()
{
    QFETCH(int, idioma);
    QFETCH(QString, videos);
    QFETCH(QString, back);
    TournamentHall hall;
    QVERIFY(hall.begin(2));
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
    QVERIFY(!menu->isVisible());
    QVERIFY(hall.visible("Form_menu_msg"));
    for (const char* name : {"Form_menu_img", "Form_menu_videos", "Form_menu_onlinetv", "Form_menu_pub", "Form_menu_msg"})
        hall.screens().find(QLatin1String(name))->close();
}

void TestLivetvEditors::messages()
{
    TournamentHall hall;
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
    QVERIFY(!f->lista_msg->currentItem() || !f->lista_msg->currentItem()->isSelected());

    f->lista_msg_Click(1);
    f->Command2->click();
    QCOMPARE(stored(List::Mensagens), (QStringList{"Um", "Um bis", "Tres"}));

    // A new message is stored only by Confirm; the live ticker gets the set at Back.
    f->Command3->click();
    QCOMPARE(f->Command4->text(), QStringLiteral("Confirmar"));
    QVERIFY(!f->Command3->isEnabled() && !f->Command2->isEnabled());
    f->Text_link->setText(QStringLiteral("Quatro"));
    QCOMPARE(stored(List::Mensagens).size(), 3);
    f->Command4->click();
    QCOMPARE(stored(List::Mensagens), (QStringList{"Um", "Um bis", "Tres", "Quatro"}));
    QCOMPARE(f->Command4->text().simplified(), QStringLiteral("Alterar Mensagem"));

    f->Command3->click();
    f->Text_link->setText(QStringLiteral("Nunca"));
    f->Command_voltar->click();
    QCOMPARE(stored(List::Mensagens), (QStringList{"Um", "Um bis", "Tres", "Quatro"}));
    QCOMPARE(hall.live()->Lista_mensagens(), (QStringList{"Um", "Um bis", "Tres", "Quatro"}));
    // Opened again: browsing, nothing pending.
    show<Form_menu_msg>(hall, Form_menu_msg::kName);
    QVERIFY(!f->adding());
    f->close();
}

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
        a = savePhoto(QStringLiteral("a.png"), Qt::green);
        away = QDir::current().absoluteFilePath(QStringLiteral("stick/away.png"));
        livetv::writeList(videos ? List::Videos : List::Imagens, {a, away});
    }));
    FakePlayback* preview = nullptr;
    Form_menu_lista::playbackFactory = [&preview] {
        auto p = std::make_unique<FakePlayback>();
        preview = p.get();
        return std::unique_ptr<Playback>(std::move(p));
    };
    auto* f = show<Form_menu_lista>(hall, videos ? "Form_menu_videos" : "Form_menu_img");
    QVERIFY(f);
    const List table = videos ? List::Videos : List::Imagens;
    QCOMPARE(texts(f->lista), (QStringList{a, away}));
    // A file that is away stays listed, marked, also when selected.
    QVERIFY(!f->lista->item(0)->data(kMissingRole).toBool());
    QVERIFY(f->lista->item(1)->data(kMissingRole).toBool());
    f->lista_Click(1);
    QCOMPARE(f->Text_link->text(), away);
    QVERIFY(f->Label_falta->isVisibleTo(f));
    QCOMPARE(stored(table), (QStringList{a, away}));

    f->lista_Click(0);
    QVERIFY(!f->Label_falta->isVisibleTo(f));
    if (videos) {
        QVERIFY(preview);
        QCOMPARE(QUrl(preview->played.last()).toLocalFile(), a);
    } else {
        QTRY_VERIFY(!f->Picture1->pixmap().isNull()); // read off the screen thread
    }

    // New through the dialog, whose filter takes both cases; cancelled adds nothing.
    QString filterSeen, answer = savePhoto(QStringLiteral("B.PNG"), Qt::blue);
    Form_menu_lista::fileDialog = [&](QWidget*, const QString& filter) {
        filterSeen = filter;
        return answer;
    };
    f->Command3->click();
    const QStringList patterns = videos ? QStringList{"*.mp4", "*.MP4", "*.avi", "*.AVI"}
                                        : QStringList{"*.jpg", "*.JPG", "*.bmp", "*.BMP"};
    for (const QString& p : patterns) QVERIFY2(filterSeen.contains(p), qPrintable(p));
    QCOMPARE(stored(table), (QStringList{a, away, answer}));
    answer.clear();
    f->Command3->click();
    QCOMPARE(stored(table).size(), 3);

    // Remove acts on the selected row only.
    f->Command2->click();
    QCOMPARE(stored(table).size(), 3);
    f->lista_Click(1);
    f->Command2->click();
    QCOMPARE(stored(table), (QStringList{a, QDir::current().absoluteFilePath(QStringLiteral("B.PNG"))}));

    f->Command_voltar->click();
    QCOMPARE(config("Visualizacao").toString(), videos ? QStringLiteral("Videos") : QStringLiteral("Imagens"));
    QCOMPARE(videos ? hall.live()->Lista_videos() : hall.live()->Lista_imagens(), stored(table));
    Form_menu_lista::playbackFactory = [] { return makePreviewPlayback(); };
}

void TestLivetvEditors::tvChannels()
{
    TournamentHall hall;
    QVERIFY(hall.begin(2, [] {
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
        QString s;
        for (QWidget* w : std::initializer_list<QWidget*>{f->Command3, f->Command4, f->Command2, f->Command_voltar, f->lista_tv})
            s += w->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    QCOMPARE(states(), QStringLiteral("11111"));
    QVERIFY(!f->Option1->isChecked() && !f->Option2->isChecked());

    // The second of two equal names is its own channel.
    f->lista_tv_Click(1);
    QCOMPARE(f->Text_link->text(), QStringLiteral("rtsp://127.0.0.1:9/two"));
    QVERIFY(f->Option1->isChecked());
    QCOMPARE(preview->played.last(), QStringLiteral("rtsp://127.0.0.1:9/two"));
    f->lista_tv_Click(2);
    QVERIFY(f->Option2->isChecked());

    f->Command3->click();
    QCOMPARE(states(), QStringLiteral("01000"));
    QCOMPARE(f->Command4->text(), QStringLiteral("OK"));
    f->Text_nome->setText(QStringLiteral("News"));
    f->Option1->click();
    const int before = hall.messages().size();
    for (const char* bad : {"javascript:alert(1)", "ftp://x/y", "", "/no/such/file.ts"}) {
        f->Text_link->setText(QLatin1String(bad));
        f->Command4->click();
        QVERIFY2(f->adding(), bad);
    }
    QCOMPARE(hall.messages().size(), before + 4);
    QCOMPARE(int(rows::channels().size()), 3);
    f->Text_link->setText(QStringLiteral("https://127.0.0.1:9/news.m3u8"));
    f->Command4->click();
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
    QCOMPARE(rows::channels()[1].nome, QStringLiteral("Sport"));

    f->lista_tv_Click(1);
    f->Text_nome->setText(QStringLiteral("Old"));
    f->Command2->click();
    QCOMPARE(states(), QStringLiteral("00111"));
    QCOMPARE(int(rows::channels().size()), 3);
    QCOMPARE(rows::channels()[1].nome, QStringLiteral("Old"));

    f->lista_tv_Click(1);
    f->Command_voltar->click();
    QCOMPARE(config("Visualizacao").toString(), QStringLiteral("TV"));
    QCOMPARE(config("canal_tv").toString(), QStringLiteral("Old"));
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
    QTest::keyClick(f->Text_intervalo, Qt::Key_Return);
    QCOMPARE(config("tempo_pub").toInt(), 2);
    QVERIFY(!live->Timer_pub.isActive());

    // Switched on: both stored times apply at once, beyond 65,535 ms too.
    f->Check_activo->click();
    QVERIFY(db::yes(config("pub_activo")));
    QVERIFY(live->Timer_pub.isActive());
    QCOMPARE(live->Timer_pub.interval(), 120000);
    live->Timer_pub_Timer();
    QTRY_VERIFY(!live->sponsorLoading()); // read off the screen thread
    QVERIFY(live->sponsorShown());
    QCOMPARE(live->Timer_apaga_pub.interval(), 90000);
    live->Timer_apaga_pub_Timer();
    QVERIFY(!live->sponsorShown());

    // Bad numbers are refused with a message and the box keeps them.
    const int before = hall.messages().size();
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
    QVERIFY(!live->sponsorShown());
    QVERIFY(!live->Timer_pub.isActive());

    // Back hands over the list as stored.
    livetv::writeList(List::Publicidade, {});
    f->Command_voltar->click();
    QVERIFY(live->Lista_publicidade().isEmpty());
}

QTEST_MAIN(TestLivetvEditors)
#include "test_livetv_editors.moc"
