#pragma once
// The day report: the tables' (and machines') day values over a range of cash-ups, with
// totals, kept in the report tables and printed from there.
#include "dayreport.h"
#include "report_engine.h"
#include "report_grid.h"
#include "screen_messages.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace zozi {

struct MainContext;

class Form_consultas : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kName = "Form_consultas";
    explicit Form_consultas(MainContext& ctx, QWidget* parent = nullptr);

    void Form_Load();
    void Command_ok_Click();   // Actualizar
    void Command1_Click();     // Imprimir
    void Command2_Click();     // Voltar

    QLabel* Label_data_inicial;
    QComboBox* Combo_di;
    QLabel* Label_data_final;
    QComboBox* Combo_df;
    QCheckBox* Check_contadores;
    QCheckBox* Check_maquinas;
    cashup::ReportGrid* MSFlexGrid1;
    cashup::ReportGrid* MSFlexGrid2;
    QPushButton* Command2;
    QPushButton* Command1;
    QPushButton* Command_ok;
    QFrame* Shape1;

    cashup::ScreenMessages messages;
    cashup::ReportOutput output;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void shapeGrids(bool machines);
    void fillGrid(cashup::ReportGrid* grid, const QStringList& headings, const QList<cashup::DayRow>& rows,
                  bool machines);
    void placeScaled(QWidget* w, const QRect& design);

    MainContext& ctx_;
    QStringList stamps_;
    double fx_ = 1.0;
    double fy_ = 1.0;
    bool closing_ = false;
};

} // namespace zozi
