// The day report on the rows a real cash-up booked against the simulated hall: the report's
// stamp is the cash-up's, its rows are the devices' day counters, and it prints.
#include "cashup/form_consultas.h"
#include "cashup_hall.h"
#include "support/pdf_text.h"

#include <QComboBox>
#include <QPushButton>

using namespace zozi;
using namespace zozi::testing;

// Follows one set of counter values from simulated devices, through a booked cash-up, into the
// report grids and then the printed PDF. The counters are loaded before cashUp() runs, and its
// stamp is read from TBDatas afterwards, because it is only known once booked. That stamp then
// ties the steps together: the screen must open on it, and the device rows and the PDF line must
// carry it.
class TestReportAfterCashUp : public QObject {
    Q_OBJECT
private slots:
    void reportOfTheCashUpJustBooked()
    {
        CashUpHall h;
        QVERIFY(h.start(false));
        CHECKED(h.setTimer(1, {123456, {100, 200, 300, 400, 500}, 4}));
        CHECKED(h.setTimer(2, {999, {0, 0, 0, 0, 5}, 1}));
        CHECKED(h.setMachine(1, {900, {1, 2, 3, 4, 5}, 15}));
        QVERIFY(h.cashUp());
        const QString stamp = h.scalar(QStringLiteral("SELECT Data FROM TBDatas")).toString();
        QVERIFY(!stamp.isEmpty());

        auto* f = qobject_cast<Form_consultas*>(h.run.program->screens().show(QStringLiteral("Form_consultas")));
        QVERIFY(f);
        QCOMPARE(f->Combo_di->currentText(), stamp);
        QVERIFY(f->messages.shown.isEmpty());
        const cashup::ReportGrid* g = f->MSFlexGrid1;
        QCOMPARE(g->rows(), 5);
        // Amounts are loaded in cents: 123456 shows as 1234,56, and 15,00 is 100+200+300+400+500.
        QCOMPARE(g->rowTexts(1), (QStringList{stamp, "1", "4", "15,00", "1,00", "2,00", "3,00", "4,00", "5,00", "1234,56"}));
        QCOMPARE(g->rowTexts(2), (QStringList{stamp, "2", "1", "0,05", "0,00", "0,00", "0,00", "0,00", "0,05", "9,99"}));
        // Totals add both timers, 4+1 and 15,00+0,05, but leave the last column blank.
        QCOMPARE(g->rowTexts(4), (QStringList{"", "Totais ", "5", "15,05", "1,00", "2,00", "3,00", "4,00", "5,05", ""}));
        // The machine: 15 credits in the day at 50 cents.
        QCOMPARE(f->MSFlexGrid2->rowTexts(1).mid(1, 4), (QStringList{"1", "Máquina 1", "7,50", "0,50"}));

        // Set before the click, so the report lands as a file that can be read back.
        f->output.usePdfFolder(h.pdfs.path());
        f->Command1_Click();
        const QString file = h.pdfs.filePath(QStringLiteral("relatorio-dias.pdf"));
        QCOMPARE(pdfPages(file), 2);
        const QStringList tables = pdfLines(file, 2);
        QVERIFY(std::any_of(tables.begin(), tables.end(),
                            [&](const QString& l) { return lineHas(l, {stamp, "1", "4", "15,00", "1234,56"}); }));
        f->Command2->click();
        QVERIFY(!h.run.program->screens().isLoaded(QStringLiteral("Form_consultas")));
    }
};

QTEST_MAIN(TestReportAfterCashUp)
#include "test_report_after_cashup.moc"
