#pragma once
// The tariff screen: the ten hourly prices of a table read from its timer, typed prices
// programmed into one timer or every active timer (and their displays), and each table's
// special set loaded and kept. The polling goes on while the screen is open; a device run
// holds it until the run ends, and the screen cannot be left while one goes.
#include "common/screenframe.h"
#include "prices.h"
#include "tariffruns.h"

#include <QTimer>
#include <QWidget>
#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;

namespace zozi {

struct MainContext;
class Screens;

class Form_prog_contadores : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kName = "Form_prog_contadores";
    explicit Form_prog_contadores(MainContext& ctx, QWidget* parent = nullptr);
    ~Form_prog_contadores() override;

    void Combo_contadores_Click(int index);
    void Check_todos_Click();
    void Check_preco_especial_Click();
    void Command_ler_Click();
    void Command_programar_Click();
    void Command_ler_Especial_Click();
    void Command_programar_especial_Click();
    void Command2_Click();

    bool runGoing() const { return runs_.running(); }
    // The ten boxes in price order.
    std::array<QLineEdit*, prices::kPrices> boxes{};

    QLabel *Label1, *Label4, *Label_horas;
    QComboBox* Combo_contadores;
    QCheckBox *Check_todos, *Check_preco_especial;
    QGroupBox *Frame_semana, *Frame_Fimdesemana;
    QPushButton *Command_ler, *Command_programar, *Command_ler_Especial, *Command_programar_especial, *Command2;
    screenframe::MainFrameCopy header;
    QTimer Timer1;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    void voltar();
    void setCaptions();
    QString prefix() const;
    // The active record the list's text names (the later of two with the same number).
    std::optional<TariffRuns::Target> chosenTable() const;
    std::optional<int> chosenNumber() const;
    QList<TariffRuns::Target> activeTables() const;
    std::array<QString, prices::kPrices> texts() const;
    bool checked(prices::Set* cents);
    void storeNormal(const QList<TariffRuns::Target>& tables, const prices::Set& cents);
    void setRunning(bool on);
    void readDone(bool ok, const prices::Set& cents, const QList<TariffRuns::Failure>& failures);
    void programDone(TariffRuns::End end, const QList<TariffRuns::Target>& programmed,
                     const QList<TariffRuns::Failure>& failures);
    QString describe(const TariffRuns::Failure& f) const;
    QString tableName(const TariffRuns::Target& t, bool display = false) const;
    QMessageBox* tell(const QString& title, const QString& text, bool critical = false);
    void showAguarde();
    void closeAguarde();

    MainContext& ctx_;
    TariffRuns runs_;
    std::optional<TariffRuns::Target> reading_;
    bool allRun_ = false;
    bool unloaded_ = false;
};

void registerTariffScreens(MainContext& ctx, Screens& screens);

} // namespace zozi
