#pragma once
// The players screen: the tournament's players and teams, with their photos, and the pick of
// one of them for the tournament place that opened the screen.
#include "frame.h"
#include "pick.h"
#include "tables.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace zozi {
struct MainContext;
}

namespace zozi::tournament {

class Form_jogadores : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kName = "Form_jogadores";
    static QString photoFilter();

    explicit Form_jogadores(MainContext& ctx, QWidget* parent = nullptr);

    // The place the next Choose fills.
    void askFor(const Pick& pick) { pick_ = pick; }
    std::optional<Pick> pick() const { return pick_; }
    // Called by Choose with the place and the chosen entry's number, after the screen closed.
    std::function<void(const Pick&, int id)> onChoose;

    void Form_Load();
    // The entry of a list row, by its number.
    void lista_jogadores_Click(int row);
    void Command3_Click(); // New
    void Command1_Click(); // Change, or OK while adding
    void Command2_Click(); // Remove
    // Opens the photo dialog, which answers through photoChosen().
    void Picture_jogador_Click();
    void photoChosen(const QString& path);
    void Command4_Click(); // Choose
    void Command_voltar_Click();

    bool adding() const { return adding_; }
    int id_jogador_actual = 0;
    int id_novo_jogador = 0;

    Frame frame;
    QListWidget* lista_jogadores;
    QLabel* Shape_picture;
    QLabel* Picture_jogador;
    QLineEdit* Text_foto;
    QRadioButton* Option_individual;
    QRadioButton* Option_equipa;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLineEdit* Text_nome_a_apresentar;
    QLineEdit* Text_jogador1;
    QLineEdit* Text_contacto1;
    QLineEdit* Text_email1;
    QLineEdit* Text_jogador2;
    QLineEdit* Text_contacto2;
    QLineEdit* Text_email2;
    QPushButton* Command3;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command4;
    QPushButton* Command_voltar;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void fillList();
    void clearDetail(const QString& pathBox);
    void setKind(std::optional<bool> equipa);
    void showPhoto(const QString& path);
    void setButtons(bool novo, bool change, bool remove, bool choose, bool back);
    Entry fromScreen() const;
    void dbTrouble(const QString& detail);

    MainContext& ctx_;
    std::optional<Pick> pick_;
    bool adding_ = false;
};

} // namespace zozi::tournament
