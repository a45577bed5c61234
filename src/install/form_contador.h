#pragma once
// The table-timer editor: one row of TbContadores per billiard table, with the timer, the
// optional table display and lighting interface, and their active flags.
#include "installrows.h"
#include "screenparts.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zozi {

struct MainContext;

// Makes the preview tile (a table tile with a "Mesa" property) inside its parent.
using TablePreviewFactory = std::function<QWidget*(QWidget* parent)>;

class Form_contador : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kName = "Form_contador";
    Form_contador(MainContext& ctx, const TablePreviewFactory& makePreview, QWidget* parent = nullptr);
    ~Form_contador() override;

    void Form_Load();
    void Combo_nserie_Click();
    void Command_adicionar_Click();
    void Command_ok_Click();
    void Command_remover_Click();
    void Command4_Click();
    void Command_cancelar_Click();
    void Command2_Click();
    void Text_descricao_GotFocus();
    void Text_nmesa_GotFocus();
    void Text_sn_disp_GotFocus();
    void Text_sn_luz_GotFocus();
    void Check_activo_GotFocus();
    void Check_activo_disp_GotFocus();
    void Check_activo_luz_GotFocus();

    int modo_edicao() const { return modo_edicao_; }
    QString previewCaption() const;

    QComboBox* Combo_nserie;
    QLineEdit* Text_nserie;
    QLineEdit* Text_descricao;
    QLineEdit* Text_nmesa;
    QCheckBox* Check_activo;
    QLineEdit* Text_sn_disp;
    QCheckBox* Check_activo_disp;
    QLineEdit* Text_sn_luz;
    QCheckBox* Check_activo_luz;
    QPushButton* Command_adicionar;
    QPushButton* Command_ok;
    QPushButton* Command4;
    QPushButton* Command_remover;
    QPushButton* Command_cancelar;
    QPushButton* Command2;
    QWidget* UserControl11;
    QLabel* Label_nserie;
    QLabel* Label_descricao;
    QLabel* Label_nmesa;
    QLabel* Label_display;
    QLabel* Label_sn_disp;
    QLabel* Label1;
    QLabel* Label2;
    std::unique_ptr<install::ConfigFrame> frame;
    install::Notices notices;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Unload, load and (when show) show again, all in this window: the polling stays held.
    void reload(bool show);
    void unloadStep();
    void setMode(int mode);
    void enableFields(bool on);
    void startEditing();
    // The first failing check in the operator's words; empty when the row may be stored.
    install::Notice refusal(const install::TimerRow& row, bool adding) const;
    void error(const Captions& title, const Captions& text, const QString& tail = {});

    MainContext& ctx_;
    install::PollingHold hold_;
    std::vector<qint64> rowIds_;   // the row of each list entry
    int modo_edicao_ = 0;
    bool unloaded_ = false;
    bool waitingToReturn_ = false;
    bool quiet_ = false;   // the screen itself is moving the focus
};

} // namespace zozi
