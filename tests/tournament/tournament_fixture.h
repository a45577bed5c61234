#pragma once
// The real program on a fresh data folder with the tournament's screens, and a live screen that
// records what the tournament asks of it.
#include "common/db.h"
#include "operator/operator_fixture.h"
#include "tournament/form_jogadores.h"
#include "tournament/form_menu_torneio.h"
#include "tournament/scoreboard.h"
#include "tournament/tables.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zozi::testing {

using namespace zozi::tournament;

// Stands in for the live screen: the scoreboard, and the medium it would interrupt.
class FakeLive : public QWidget, public ScoreboardHost {
public:
    FakeLive() { board = new Scoreboard(this); board->hide(); }
    Scoreboard* scoreboard() override { return board; }
    bool scoreboardShown() const override { return !board->isHidden(); }
    void mostraCompeticao() override { board->show(); ++takeovers; }
    void repoeVisualizacao() override { board->hide(); ++givebacks; }
    void escondePlacar() override { board->hide(); ++hides; }
    Scoreboard* board;
    int takeovers = 0, givebacks = 0, hides = 0;
};

inline void liveConfig(int tempo, int numJogador)
{
    db::Db d(QStringLiteral("livetv.db"));
    d.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS config (id INTEGER PRIMARY KEY, tempo_competicao TEXT, num_jogador INTEGER)"));
    if (!d.scalar(QStringLiteral("SELECT COUNT(*) FROM config")).toInt())
        d.exec(QStringLiteral("INSERT INTO config (tempo_competicao, num_jogador) VALUES ('10', 2)"));
    d.exec(QStringLiteral("UPDATE config SET tempo_competicao=?, num_jogador=?"), {QString::number(tempo), numJogador});
}

inline QVariant liveValue(const char* field)
{
    db::Db d(QStringLiteral("livetv.db"));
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
    FakeLive* live = nullptr;

    ~TournamentHall()
    {
        if (program)
            for (const char* name : {"Form_menu_torneio", "Form_jogadores"}) delete screens().find(QLatin1String(name));
        delete live;
    }

    // tables: the installation's table count as the main screen counted it.
    bool begin(int tables, const std::function<void()>& prepare = {})
    {
        const bool ok = start([&] {
            liveConfig(10, 2);
            if (prepare) prepare();
        });
        if (!ok) return false;
        ctx().n_contadores_existentes = tables;
        live = new FakeLive;
        screens().add(QStringLiteral("Form_livetv"), [this]() -> QWidget* { return live; });
        screens().get(QStringLiteral("Form_livetv"));
        return true;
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
