#pragma once
// The settings page: the operator password, the advertising message, the timers' free mode,
// the language, the double tariff and the total display time; the second-monitor setting is
// shown but not changed here. The polling goes on while the page is open; only a free-mode
// run holds it, and Voltar resumes it.
#include "common/screenframe.h"
#include "freemode.h"

#include <QTimer>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zozi {

struct MainContext;

class Form_palavra_passe : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kName = "Form_palavra_passe";
    explicit Form_palavra_passe(MainContext& ctx, QWidget* parent = nullptr);
    ~Form_palavra_passe() override;

    void Command_ok_Click();
    void Command1_Click();
    void Combo_idioma_Click(int index);
    void Check1_Click();
    void Check_dupla_tarifa_Click();
    void Text2_Enter();
    void Command_cancelar_Click();
    void Command5_Click();
    void Check_todos_Click();
    void Combo_contadores_Click(int index);
    void Command3_Click();

    // A free-mode read or write is going.
    bool runGoing() const { return runs_.running(); }
    // The chosen timer's address (empty until an entry is picked).
    QString endereco_contador() const { return chosen_ ? chosen_->endereco : QString(); }

    QGroupBox *Frame1, *Frame2, *Frame3, *Frame4;
    QLabel *Label1, *Label2, *Label3, *Label5, *Label6, *Label7, *Label4, *Label_horas;
    QLineEdit *Text_old_pwd, *Text_new_pwd, *Text_new1_pwd, *Text_mensagem, *Text2;
    QPushButton *Command_ok, *Command1, *Command3, *Command_cancelar, *Command5;
    QComboBox *Combo_idioma, *Combo_contadores;
    QCheckBox *Check1, *Check_dupla_tarifa, *Check_todos, *Check_modo;
    screenframe::MainFrameCopy header;
    QTimer Timer1;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    void setCaptions();
    QList<FreeModeRuns::Target> activeTimers() const;
    QString entryText(const registo_mesa& m) const;
    void setRunning(bool on);
    void readDone(bool ok, bool on);
    void writeDone(const QList<FreeModeRuns::Target>& notDone);
    void tell(const QString& title, const QString& text, std::function<void()> then = {});
    void unloadQuietly();
    QString describe(const FreeModeRuns::Target& t) const;

    MainContext& ctx_;
    FreeModeRuns runs_;
    std::optional<FreeModeRuns::Target> chosen_;
    std::optional<FreeModeRuns::Target> reading_;
    QString storedSeconds_;
    bool loading_ = false;
    bool unloaded_ = false;
    bool languageTold_ = false;
};

} // namespace zozi
