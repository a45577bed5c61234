#pragma once
// The receipts query: the receipts printed between two days, their sum, and their report.
// Portuguese only. Loaded once and only hidden afterwards, so it keeps its last query.
// The grid and the sum come at once; the report tables are written behind, one query after
// the other, and Imprimir prints only a query whose report was written.
#include "receipts.h"
#include "receipts_model.h"
#include "report_engine.h"
#include "report_grid.h"
#include "screen_messages.h"

#include <QDate>
#include <QThreadPool>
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
    ~form_consl_tal() override;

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
    cashup::ReceiptsModel* taloes;

    enum class Report { None, Writing, Written, Failed };
    // Where the last query's report tables are.
    Report report() const { return report_; }

signals:
    // The last query's report tables were written, or could not be.
    void reportDone(bool written);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void choose(bool start, const QDate& d);
    void writeReport(const cashup::ReceiptsRange& range);
    void reportWritten(quint64 query, const QString& error);
    void print();

    MainContext& ctx_;
    QDate data_desde;
    QDate data_ate;
    quint64 query_ = 0;          // the queries made, the last one's number
    Report report_ = Report::None;
    QString reportError_;
    QString reportDesde_, reportAte_;   // the dates the report tables were filled for
    bool printWhenWritten_ = false;
    // Last, so that it is gone first: its writes end before anything they report to.
    QThreadPool writer_;
};

} // namespace zozi
