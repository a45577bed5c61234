#pragma once
// The real program on a fresh data folder with the tournament's screens, and a live screen of
// its own whose player only records what it is told.
#include "common/db.h"
#include "common/secondscreen.h"
#include "livetv/form_livetv.h"
#include "livetv/livetv_fixture.h"
#include "livetv/tables.h"
#include "operator/operator_fixture.h"
#include "tournament/form_jogadores.h"
#include "tournament/form_menu_torneio.h"
#include "tournament/scoreboard.h"
#include "tournament/liveconfig.h"
#include "tournament/tables.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zozi::testing {

using namespace zozi::tournament;

inline void liveConfig(int tempo, int numJogador)
{
    livetv::writeConfigValue(QStringLiteral("tempo_competicao"), QString::number(tempo));
    livetv::writeConfigValue(QStringLiteral("num_jogador"), numJogador);
}

inline QVariant liveValue(const char* field)
{
    db::Db d(QString::fromLatin1(livetv::kDbLivetv));
    return d.scalar(QStringLiteral("SELECT %1 FROM config LIMIT 1").arg(QLatin1String(field)));
}

inline QVariant torneio(int mesa, const char* field)
{
    db::Db d(QString::fromLatin1(kCampeonato));
    return d.scalar(QStringLiteral("SELECT %1 FROM torneio WHERE Mesa=?").arg(QLatin1String(field)), {mesa});
}

inline void sql(const QString& statement, const QVariantList& binds = {})
{
    db::Db d(QString::fromLatin1(kCampeonato));
    d.exec(statement, binds);
}

// A player entry straight into the database.
inline void addPlayer(int id, const QString& nome, const QString& foto = {})
{
    sql(QStringLiteral("INSERT INTO jogadores (id, nome_a_apresentar, foto, equipa) VALUES (?,?,?,0)"), {id, nome, foto});
}

inline QString savePhoto(const QString& name, QColor colour)
{
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(colour);
    const QString path = QDir::current().absoluteFilePath(name);
    img.save(path);
    return path;
}

struct TournamentHall : OperatorHall {
    std::unique_ptr<Form_livetv> liveScreen;
    FakePlayback* player = nullptr; // owned by the live screen

    ~TournamentHall()
    {
        if (program) {
            for (const char* name : {"Form_menu_torneio", "Form_jogadores"}) delete screens().find(QLatin1String(name));
        }
        liveScreen.reset();
    }

    // tables: the installation's table count as the main screen counted it. prepare runs on
    // the shipped databases before the program starts; prepareLive after, before this live
    // screen loads (the program's own live screen never plays the test's media).
    bool begin(int tables, const std::function<void()>& prepare = {}, const std::function<void()>& prepareLive = {})
    {
        const bool ok = start([&] {
            liveConfig(10, 2);
            if (prepare) prepare();
        });
        if (!ok) return false;
        ctx().n_contadores_existentes = tables;
        if (prepareLive) prepareLive();
        LiveHost host;
        host.tableCount = [this] { return ctx().n_contadores_existentes; };
        host.valorAPagar = [](int) { return QStringLiteral("0"); };
        host.endProgram = [] {};
        liveScreen = std::make_unique<Form_livetv>(std::move(host));
        liveScreen->setRandomSeed(1);
        liveScreen->setFileCheck(std::make_unique<ImmediateFileCheck>());
        liveScreen->setPlayerFactory([this] {
            auto p = std::make_unique<FakePlayback>();
            player = p.get();
            return std::unique_ptr<livetv::Playback>(std::move(p));
        });
        liveScreen->Form_Load();
        liveScreen->show();
        // With a second monitor the live screen stands on it, as the program places its own.
        if (QGuiApplication::screens().size() > 1) secondscreen::keepApart(liveScreen.get(), program->mainScreen());
        // The screens find this one by name in place of the program's.
        screens().add(QString::fromLatin1(Form_livetv::kName), [this]() -> QWidget* { return liveScreen.get(); });
        return true;
    }

    Form_livetv* live() { return liveScreen.get(); }
    bool boardUp() { return live()->scoreboardShown() && live()->scoreboard().wallpaper_comp->isVisible(); }
    // What the live screen's scoreboard shows now.
    ScoreView board()
    {
        const Form_livetv::Scoreboard b = live()->scoreboard();
        return {b.Label_mesa->text(), b.Label_jogador1->text(), b.Label_jogador2->text(),
                b.Picture_jogador1->property("photo").toString(), b.Picture_jogador2->property("photo").toString(),
                b.Label_pontos1->text(), b.Label_pontos2->text(), b.Label_sets->text()};
    }

    Form_menu_torneio* open()
    {
        return qobject_cast<Form_menu_torneio*>(screens().show(QString::fromLatin1(Form_menu_torneio::kName)));
    }
    Form_jogadores* players() { return screen<Form_jogadores>(Form_jogadores::kName); }
    // The messages shown since the start, but the serial port's, which depends on the machine.
    QStringList messages() const
    {
        QStringList l = program->mainScreen()->shownMessages;
        l.removeIf([](const QString& m) { return m.startsWith(QStringLiteral("Porta")); });
        return l;
    }
};

} // namespace zozi::testing
