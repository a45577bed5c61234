#pragma once
// The tournament's scoreboard that lies over the live screen's media area, and what the
// tournament asks of the live screen that carries it.
#include <QLabel>
#include <QString>
#include <QWidget>

namespace zozi::tournament {

// One table as the scoreboard shows it.
struct ScoreView {
    QString mesa, jogador1, jogador2, foto1, foto2, pontos1, pontos2, sets;
};

class Scoreboard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 450;
    explicit Scoreboard(QWidget* parent = nullptr);
    void fill(const ScoreView& v);
    ScoreView shown() const { return shown_; }

    QLabel* wallpaper_comp;
    QLabel* Label_mesa;
    QLabel* Label_jogador1;
    QLabel* Label_jogador2;
    QLabel* Picture_jogador1;
    QLabel* Picture_jogador2;
    QLabel* Label_pontos1;
    QLabel* Label_pontos2;
    QLabel* Label_sets;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void layOut();
    ScoreView shown_;
};

// The live screen, as the tournament drives it.
class ScoreboardHost {
public:
    virtual ~ScoreboardHost() = default;
    virtual Scoreboard* scoreboard() = 0;
    virtual bool scoreboardShown() const = 0;
    // The scoreboard over the medium on show, which stops and is remembered; the sponsor
    // cycle waits. Again while shown: nothing more.
    virtual void mostraCompeticao() = 0;
    // The scoreboard away and the remembered medium running again inside the live screen.
    virtual void repoeVisualizacao() = 0;
    // Only the scoreboard away; the medium is not touched.
    virtual void escondePlacar() = 0;
};

} // namespace zozi::tournament
