/*
 * Declares the machine editor window, its controls and its editing state. The public handlers are
 * connected to the buttons and the combo, and the focus handlers lead to startEditing, as the
 * event filter does. The private part tracks the mode, the listed row ids and the polling hold.
 */
#pragma once
// The machine editor: one row of TbMaquinas per game machine. Portuguese only.
#include "installrows.h"
#include "screenparts.h"

#include <QWidget>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zozi {

struct MainContext;
class UserControl2;

class Form_maquina : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kName = "Form_maquina";
    explicit Form_maquina(MainContext& ctx, QWidget* parent = nullptr);
    ~Form_maquina() override;

    void Form_Load();
    void Combo_nserie_Click();
    void Check_activo_GotFocus() { startEditing(); }
    void Text_descricao_GotFocus() { startEditing(); }
    void Text_nmesa_GotFocus() { startEditing(); }
    void Command_adicionar_Click();
    void Command_ok_Click();
    void Command_remover_Click();
    void Command_cancelar_Click();
    // Voltar: what the window's close button does.
    void Command2_Click();

    int modo_edicao() const { return modo_edicao_; }

    // The controls are created with this window as parent, so Qt deletes them with it.
    QLabel* Label_nserie;
    QComboBox* Combo_nserie;
    QLineEdit* Text_nserie;
    QLabel* Label_descricao;
    QLineEdit* Text_descricao;
    QLabel* Label_nmesa;
    QLineEdit* Text_nmesa;
    QCheckBox* Check_activo;
    QPushButton* Command_adicionar;
    QPushButton* Command_remover;
    QPushButton* Command_ok;
    QPushButton* Command_cancelar;
    QPushButton* Command2;
    UserControl2* UserControl21;
    QFrame* Shape1;
    install::Notices notices;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void startEditing();
    void setMode(int mode);
    // Unload and load again in this window: the polling stays held.
    void reload();
    void unloadStep();
    install::Notice refusal(const install::MachineRow& row, bool adding) const;

    // Kept by reference, so the context must outlive the window.
    MainContext& ctx_;
    install::PollingHold hold_;
    // Parallel to the combo entries. Every write may renumber the ids, so the list is rebuilt
    // after it.
    std::vector<qint64> rowIds_;
    // 0 browsing, 1 adding, 2 changing.
    int modo_edicao_ = 0;
    bool unloaded_ = false;
    // Set while the code itself may move the focus, so that no change starts.
    bool quiet_ = false;
};

} // namespace zozi
