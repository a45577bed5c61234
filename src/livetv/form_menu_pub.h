#pragma once
// The sponsor pictures and their three settings; the settings reach the running live screen
// at once, the list at Back.
#include "menuframe.h"

#include <functional>

class QCheckBox;

namespace zozi::livetv {

class Form_menu_pub : public MenuFrameScreen {
    Q_OBJECT
public:
    static constexpr const char* kName = "Form_menu_pub";

    explicit Form_menu_pub(MainContext& ctx, QWidget* parent = nullptr);

    void lista_pub_Click(int row);
    void Command3_Click(); // New: opens the file dialog, which answers through chosen()
    void chosen(const QString& path);
    void Command2_Click();
    void Check_activo_Click();
    void Text_intervalo_Enter();
    void Text_duracao_Enter();
    void Command_voltar_Click();

    QListWidget* lista_pub;
    QLineEdit* Text_link;
    QLabel* Picture1;
    QLabel* Label_falta;
    QPushButton* Command3;
    QPushButton* Command2;
    QCheckBox* Check_activo;
    QLabel* Label_intervalo;
    QLineEdit* Text_intervalo;
    QLabel* Label_min;
    QLabel* Label_duracao;
    QLineEdit* Text_duracao;
    QLabel* Label_seg;
    QPushButton* Command_voltar;

protected:
    void load() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void fill();
    void dbTrouble(const QString& detail);
    bool loaded_ = false;
    quint64 fills_ = 0;
    // Bumped by every click, fill and close: a file's answer for an older one is dropped.
    quint64 asks_ = 0;
};

} // namespace zozi::livetv
