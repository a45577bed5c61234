#pragma once
// The receipts query: the receipts printed between two days, their sum, and their report.
// Portuguese only. Loaded once and only hidden afterwards, so it keeps its last query.
#include "receipts.h"
#include "report_engine.h"
#include "report_grid.h"
#include "screen_messages.h"

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

namespace zozi {

struct MainContext;

class form_consl_tal : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kName = "form_consl_tal";
    explicit form_consl_tal(MainContext& ctx, QWidget* parent = nullptr);

    void Form_Load();
    void Label1_Click();
    void Label2_Click();
    void MonthView1_DateClick(const QDate& d);
    void MonthView2_DateClick(const QDate& d);
    void Command3_Click();   // Criar Tabela
    void Command4_Click();   // Imprimir
    void Command2_Click();   // Voltar

    QGroupBox* Frame1;
    QLabel* Label1;
    QLabel* label_desde;
    QLabel* Label2;
    QLabel* Label_ate;
    QCalendarWidget* MonthView1;
    QCalendarWidget* MonthView2;
    QPushButton* Command3;
    QPushButton* Command4;
    QPushButton* Command2;
    cashup::ReportGrid* table1;
    QLabel* Label3;
    QLabel* Image4;
    QLabel* Image3;
    QLabel* Shape_led;

    cashup::ScreenMessages messages;
    cashup::ReportOutput output;
    qint64 linhas_taloes = 0;
    qint64 soma_taloes = 0; // cents

protected:
    void showEvent(QShowEvent* e) override;

private:
    void choose(bool start, const QDate& d);

    MainContext& ctx_;
    QDate data_desde;
    QDate data_ate;
};

} // namespace zozi
