#pragma once
// The tournament screen: the tournament tables two to a page with their players, points and
// sets, the competition time, and the scoreboard rotation on the live screen.
#include "frame.h"
#include "pick.h"
#include "scoreboard.h"
#include "tables.h"

#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zozi {
struct MainContext;
}

namespace zozi::tournament {

class Form_menu_torneio : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kName = "Form_menu_torneio";
    // The competition time in whole seconds, and what a bad stored one falls back to.
    static constexpr int kTempoMax = 3600;
    static constexpr int kTempoDefault = 10;
    static constexpr int kPontosMax = 999;
    static constexpr int kSetsMax = 99;
    using HostOf = std::function<ScoreboardHost*()>;

    Form_menu_torneio(MainContext& ctx, HostOf host, QWidget* parent = nullptr);

    void Form_Load();
    void mostra_pagina();
    void Command_anterior_Click();
    void Command_seguinte_Click();
    void Command_voltar_Click();
    // slot 1 or 2: into or out of the competition.
    void Label_mesa_Click(int slot);
    void Timer_comp_Timer();
    void Text_tempo_comp_Enter();
    // place 1 to 4: one point more.
    void Picture_jogador_Click(int place);
    void Text_pontos_Enter(int place);
    void Text_sets_Enter(int slot);
    // place 1 to 4: the players screen opens for it.
    void Label_jogador_Click(int place);
    // The entry chosen on the players screen takes the place it was asked for.
    void recordPick(const Pick& pick, int id);

    // The table a slot shows; 0 for an empty slot.
    int slotMesa(int slot) const { return slot == 1 ? slot1_ : slot == 2 ? slot2_ : 0; }
    int rotationMs() const { return Timer_comp.isActive() ? Timer_comp.interval() : 0; }

    // Per-table state, index = table number 1 to 15 (0 unused).
    std::array<QString, 16> nome_jogador1, nome_jogador2, foto_jogador1, foto_jogador2;
    std::array<QString, 16> sets_mesa, pontos_jogador1, pontos_jogador2;
    std::array<bool, 16> mesa_activa{};
    int n_mesas_activas = 0;
    int primeira_mesa = 1;
    int n_mesas = 0;
    int mesa_mostrada = 0;
    QString prefixo_mesa, prefixo_jogador, texto_desactivado;

    QTimer Timer_comp;
    Frame frame;
    QLabel* shape_fundo1;
    QLabel* shape_fundo2;
    QLabel* shape_mesa1;
    QLabel* shape_mesa2;
    QLabel* Label_mesa1;
    QLabel* Label_mesa2;
    std::array<QLabel*, 4> Label_jogador{};
    std::array<QLabel*, 4> Picture_jogador{};
    std::array<QLineEdit*, 4> Text_pontos{};
    QLineEdit* Text_sets1;
    QLineEdit* Text_sets2;
    QLabel* Label_sets1;
    QLabel* Label_sets2;
    QLabel* label_tempo_comp1;
    QLabel* label_tempo_comp2;
    QLineEdit* Text_tempo_comp;
    QPushButton* Command_anterior;
    QPushButton* Command_seguinte;
    QPushButton* Command_voltar;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    int placeMesa(int place) const { return slotMesa(place <= 2 ? 1 : 2); }
    QLineEdit* setsBox(int slot) const { return slot == 1 ? Text_sets1 : Text_sets2; }
    void showPhoto(int place, const QString& path);
    void checkPhotoFiles();
    void colourSlot(int slot);
    void applyTempo(int seconds);
    void refuse(const QString& text);
    void dbTrouble(const QString& detail);
    // Checks the place's points box and stores it plus add (a click adds one, Enter none).
    void savePontos(int place, int add);
    // False, the trouble shown, when the table's score could not be stored.
    bool storeScore(int t, Score which, const QString& value);
    ScoreboardHost* host() const { return host_ ? host_() : nullptr; }
    // The scoreboard shows table t's names, photos, points and sets.
    void fillBoard(ScoreboardHost& h, int t) const;

    MainContext& ctx_;
    HostOf host_;
    int slot1_ = 0;
    int slot2_ = 0;
    quint64 loads_ = 0;
};

} // namespace zozi::tournament
