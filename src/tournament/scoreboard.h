#pragma once
// What the tournament asks of the live screen that carries its scoreboard.
#include <QString>

namespace zozi::tournament {

// One table as the scoreboard shows it.
struct ScoreView {
    QString mesa, jogador1, jogador2, foto1, foto2, pontos1, pontos2, sets;
};

class ScoreboardHost {
public:
    virtual ~ScoreboardHost() = default;
    virtual bool scoreboardShown() const = 0;
    // The scoreboard over the medium on show, which stops and is remembered; the sponsor
    // cycle waits. Again while shown: nothing more.
    virtual void mostraCompeticao() = 0;
    // The scoreboard away and the remembered medium running again inside the live screen.
    virtual void repoeVisualizacao() = 0;
    // Loaded with no table in the competition: a scoreboard still up goes, with its medium back.
    virtual void escondePlacar() = 0;
    virtual void fill(const ScoreView& v) = 0;
};

} // namespace zozi::tournament
