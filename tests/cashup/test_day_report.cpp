// The day report over a range of cash-ups: lists, boundaries, grid and totals, the report
// tables, its messages and its printout.
#include "cashup/dayreport.h"
#include "cashup/form_consultas.h"
#include "app/services.h"
#include "operator/operator_fixture.h"
#include "report_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QAction>
#include <QPrintPreviewDialog>
#include <QPushButton>

using namespace zozi;
using namespace zozi::cashup;
using namespace zozi::testing;

namespace {

// The stamps put the day first, so text order and time order would differ across months. These
// three lie in one month: S1 is the oldest and S3 the newest throughout.
const QString S1 = QStringLiteral("01/03/2026 @ 23:10:00");
const QString S2 = QStringLiteral("02/03/2026 @ 23:05:00");
const QString S3 = QStringLiteral("03/03/2026 @ 23:20:00");

// Three cash-ups: tables 1 and 2; machines only; table 1 and machine 1.
void bookThree()
{
    // A table entry is its number, the openings, the cents of the five day periods and the
    // accumulated cents. Table 1 took 100 + 205 + 0 + 5 + 1000 = 1310 cents, shown as 13,10, and
    // 123456 is shown as 1234,56.
    bookCashUp(S1, {{1, 3, {100, 205, 0, 5, 1000}, 123456}, {2, 12, {0, 0, 0, 5, 5}, 7}});
    // Machine entries count credits, not cents: 1 + 2 + 3 + 4 + 5 = 15 credits at 50 cents make
    // the 7,50 that the printout test looks for.
    bookCashUp(S2, {}, {{1, "Flippers", {1, 2, 3, 4, 5}, 900}});
    // The accumulated figures carry on from the earlier cash-ups: 123456 + 50 = 123506 cents for
    // table 1, and 900 + 7 = 907 credits for machine 1.
    bookCashUp(S3, {{1, 2, {50, 0, 0, 0, 0}, 123506}}, {{1, "Flippers", {0, 0, 0, 0, 7}, 907}});
}

// Column 1 of the grid's data rows, up to the empty row before the totals.
QString numbers(const ReportGrid* g)
{
    // Row 0 holds the headings. The empty row before the totals has no text in column 0 and ends
    // the loop, and a grid without data rows gives an empty string. Both grids keep their number
    // in column 1, so the helper serves either.
    QStringList out;
    for (int r = 1; r < g->rows() && !g->text(r, 0).isEmpty(); ++r) out << g->text(r, 1);
    return out.join(QLatin1Char(','));
}

// Positions count from the newest cash-up, so a range in order has first equal to or greater than
// last. A position of -1 leaves the box without an entry.
void choose(Form_consultas& f, int first, int last)
{
    f.Combo_di->setCurrentIndex(first);
    f.Combo_df->setCurrentIndex(last);
    // Enabled by hand so that its state after Command_ok_Click means something: a finished report
    // turns the button off, a refused range leaves it on.
    f.Command_ok->setEnabled(true);
}

} // namespace

// Checks the day report from the boundary search to the printed page. Most tests write cash-ups
// with bookThree or bookCashUp and then construct a Form_consultas, which lists them and at once
// reports the newest. To report another range they call choose and Command_ok_Click, then compare
// the grids, the messages and the report tables in kRptContadores, from which the printout is
// read. Bookings have to come before the form, because it reads the list of cash-ups while it is
// constructed.
class TestDayReport : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row. The expected amounts are
    // written with a decimal comma, so they must not depend on the locale of the machine.
    void init() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    void span_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("expected");
        // Positions newest first: 0 and 2 have table rows, 1 has none.
        QTest::newRow("one cash-up with rows") << 0 << 0 << "0-0";
        QTest::newRow("whole list") << 2 << 0 << "2-0";
        // The start could only move to 0 and the end only to 2, so the two would cross and no
        // range is left.
        QTest::newRow("only a cash-up without rows") << 1 << 1 << "none";
        QTest::newRow("first without rows starts at the next newer") << 1 << 0 << "0-0";
        QTest::newRow("last without rows ends at the next older") << 2 << 1 << "2-2";
        // A combo box reports -1 as its current index when no entry is selected.
        QTest::newRow("typed text that is no entry") << -1 << 0 << "none";
        QTest::newRow("position past the list") << 3 << 0 << "none";
    }
    void span()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, expected);
        // The last argument names the cash-ups that have table rows. S2 is left out, which makes
        // position 1 the gap that the data rows probe.
        const Span s = findSpan({S3, S2, S1}, first, last, {S3, S1});
        QCOMPARE(s.holds ? QStringLiteral("%1-%2").arg(s.a).arg(s.b) : QStringLiteral("none"), expected);
        // Even the whole list gives no span when no cash-up has table rows.
        QVERIFY(!findSpan({S3, S2, S1}, 2, 0, {}).holds);
    }

    void cashUpListIsNewestFirstOnce()
    {
        ReportFolder folder;
        bookCashUp(S1, {{1, 1, {}, 0}});
        bookCashUp(S1, {}, {{1, "x", {}, 0}}); // the same stamp again: listed once, its first flags count
        bookCashUp(S2, {}, {});
        const CashUpList l = readCashUps();
        QCOMPARE(l.stamps, (QStringList{S2, S1}));
        // Both flags are false although S1 was booked with a table and a machine: S2, the newest,
        // was booked with neither.
        QCOMPARE(l.contador, false);
        QCOMPARE(l.maquina, false);
    }

    // At load the report covers the newest cash-up, tables and machines.
    void loadReportsTheNewestCashUp()
    {
        ReportWorld w;
        bookThree();
        Form_consultas f(w.ctx);
        QCOMPARE(f.Combo_di->count(), 3);
        QCOMPARE(f.Combo_di->itemText(0), S3);
        QCOMPARE(f.Combo_df->itemText(2), S1);
        QCOMPARE(f.Combo_di->currentText(), S3);
        QCOMPARE(f.Combo_df->currentText(), S3);
        QCOMPARE(f.Command2->text(), QStringLiteral("Voltar"));
        QCOMPARE(f.Label_data_inicial->text(), QStringLiteral("Data Inicial"));
        QVERIFY(!f.Command_ok->isEnabled());
        QVERIFY(f.messages.shown.isEmpty());

        const ReportGrid* g = f.MSFlexGrid1;
        QCOMPARE(g->rowTexts(0), (QStringList{"Data", "Mesa", "Aberturas", "Apuro", "00-08", "08-12", "12-15", "15-20",
                                              "20-00", "Acumulado"}));
        QCOMPARE(g->rows(), 4);
        QCOMPARE(g->rowTexts(1), (QStringList{S3, "1", "2", "0,50", "0,50", "0,00", "0,00", "0,00", "0,00", "1235,06"}));
        QCOMPARE(g->rowTexts(2), QStringList(10, QString()));
        // Acumulado stays empty in the totals row. It is a running figure, so adding it up over
        // the rows would count earlier takings again.
        QCOMPARE(g->rowTexts(3), (QStringList{"", "Totais ", "2", "0,50", "0,50", "0,00", "0,00", "0,00", "0,00", ""}));

        // Machines: credits at 50 cents.
        QVERIFY(f.Check_maquinas->isChecked());
        QVERIFY(!f.MSFlexGrid2->isHidden());
        // 7 credits x 50 = 350 cents, and 907 x 50 = 45350 cents.
        QCOMPARE(f.MSFlexGrid2->rowTexts(1), (QStringList{S3, "1", "Flippers", "3,50", "0,00", "0,00", "0,00", "0,00",
                                                          "3,50", "453,50"}));
        // The last argument is the number of columns read. The range is a single cash-up, so both
        // of its dates are S3.
        QCOMPARE(rowsOf(kRptContadores, "SELECT Data, Mesa, Data_inicial, Data_final FROM TbContadores", 4),
                 (QList<QStringList>{{S3, "1", S3, S3}}));
        QCOMPARE(rowsOf(kRptContadores, "SELECT Maq, descricao, acumulado FROM TbMaquinas", 3),
                 (QList<QStringList>{{"1", "Flippers", "453,50"}}));
    }

    // The range decides which rows and which reports: the boundary search, and the report
    // kind taken from the range rather than from the newest cash-up.
    void ranges_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("mesas");
        QTest::addColumn<QString>("maquinas");
        QTest::addColumn<bool>("noRows");
        // The tables come from S1 (1 and 2) and S3 (1), the machines from S2 and S3. The rows run
        // from the oldest cash-up to the newest.
        QTest::newRow("whole list") << 2 << 0 << "1,2,1" << "1,1" << false;
        QTest::newRow("oldest only: tables only") << 2 << 2 << "1,2" << "" << false;
        QTest::newRow("machines-only cash-up") << 1 << 1 << "" << "1" << false;
        // Moving the start to S3 narrows the tables report alone: the machine row of S2 stays in
        // the range.
        QTest::newRow("first without table rows starts at the next newer") << 1 << 0 << "1" << "1,1" << false;
        QTest::newRow("last without table rows ends at the next older") << 2 << 1 << "1,2" << "1" << false;
        QTest::newRow("typed text that is no entry") << -1 << 0 << "" << "" << true;
    }
    void ranges()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, mesas);
        QFETCH(QString, maquinas);
        QFETCH(bool, noRows);
        ReportWorld w;
        bookThree();
        Form_consultas f(w.ctx);
        choose(f, first, last);
        // The box is editable, and this text is what the last check of this test expects in
        // Data_inicial. 2026 has no 29 February, so it is no real date either.
        if (first < 0) f.Combo_di->setEditText(QStringLiteral("29/02/2026"));
        f.Command_ok_Click();
        QCOMPARE(numbers(f.MSFlexGrid1), mesas);
        QCOMPARE(f.MSFlexGrid2->isHidden(), maquinas.isEmpty());
        QCOMPARE(numbers(f.MSFlexGrid2), maquinas);
        // A search that finds nothing still leaves Check_contadores checked, over an empty grid,
        // while Check_maquinas is cleared.
        QCOMPARE(f.Check_contadores->isChecked(), !mesas.isEmpty() || noRows);
        QCOMPARE(f.Check_maquinas->isChecked(), !maquinas.isEmpty());
        QCOMPARE(f.messages.shown.size(), noRows ? 1 : 0);
        QVERIFY(!f.Command_ok->isEnabled());
        // The report tables hold what the grids show, every row with the two dates.
        QCOMPARE(rowsOf(kRptContadores, "SELECT Mesa FROM TbContadores WHERE Data <> ''", 1).size(),
                 mesas.isEmpty() ? 0 : mesas.count(',') + 1);
        QCOMPARE(rowsOf(kRptContadores, "SELECT Maq FROM TbMaquinas WHERE Data <> ''", 1).size(),
                 maquinas.isEmpty() ? 0 : maquinas.count(',') + 1);
        // Rows carrying both dates are counted against all rows, so one row with another date
        // makes the counts differ. An empty table passes as 0 = 0.
        for (const char* table : {"TbContadores", "TbMaquinas"})
            QCOMPARE(scalarText(QStringLiteral("SELECT count(*) FROM %1 WHERE Data_inicial=? AND Data_final=?").arg(table),
                                {f.Combo_di->currentText(), f.Combo_df->currentText()}),
                     scalarText(QStringLiteral("SELECT count(*) FROM %1").arg(table)));
    }

    // Totals and headings in two languages over a range of two cash-ups.
    void totalsInTwoLanguages_data()
    {
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QString>("totais");
        QTest::newRow("Portuguese") << 0
                                    << QStringList{"Data", "Mesa", "Aberturas", "Apuro", "00-08", "08-12", "12-15",
                                                   "15-20", "20-00", "Acumulado"}
                                    << "Totais ";
        QTest::newRow("English") << 1
                                 << QStringList{"Date", "Billiard", "N. Games", "Sub Total", "00-08", "08-12", "12-15",
                                                "15-20", "20-00", "Total"}
                                 << "Totals ";
    }
    void totalsInTwoLanguages()
    {
        QFETCH(int, idioma);
        QFETCH(QStringList, headings);
        QFETCH(QString, totais);
        ReportWorld w;
        // The language goes into the context before the form is constructed, because the first
        // report is made there.
        w.ctx.idioma = idioma;
        bookThree();
        Form_consultas f(w.ctx);
        // Buttons keep their Portuguese captions in English.
        QCOMPARE(f.Command_ok->text(), QStringLiteral("Actualizar"));
        choose(f, 2, 0);
        f.Command_ok_Click();
        const ReportGrid* g = f.MSFlexGrid1;
        QCOMPARE(g->rowTexts(0), headings);
        QCOMPARE(g->rows(), 6);
        QCOMPARE(g->rowTexts(1), (QStringList{S1, "1", "3", "13,10", "1,00", "2,05", "0,00", "0,05", "10,00", "1234,56"}));
        QCOMPARE(g->rowTexts(2), (QStringList{S1, "2", "12", "0,10", "0,00", "0,00", "0,00", "0,05", "0,05", "0,07"}));
        QCOMPARE(g->rowTexts(4), QStringList(10, QString()));
        // Openings: 3 + 12 + 2 = 17. Apuro: 13,10 + 0,10 + 0,50 = 13,70. The 20-00 column: 10,00 +
        // 0,05 + 0,00 = 10,05.
        QCOMPARE(g->rowTexts(5), (QStringList{"", totais, "17", "13,70", "1,50", "2,05", "0,00", "0,10", "10,05", ""}));
        // The period columns need double quotes, since SQL would read a bare 00-08 as a
        // subtraction. Ordering by id picks the row written first, which is table 1 of S1.
        QCOMPARE(rowsOf(kRptContadores,
                        "SELECT Data, Mesa, acumulado, Aberturas, \"00-08\", \"08-12\", \"12-15\", \"15-20\", \"20-00\", "
                        "Apuro, Data_inicial, Data_final FROM TbContadores ORDER BY id LIMIT 1",
                        12),
                 (QList<QStringList>{{S1, "1", "1234,56", "3", "1,00", "2,05", "0,00", "0,05", "10,00", "13,10", S1, S3}}));
    }

    // The report tables are copied by the database: their money texts are the grid's, also for
    // amounts past 32 bits and for machine credits.
    void reportTablesMatchTheGrid()
    {
        ReportWorld w;
        // 65535 is the largest unsigned 16-bit number and 2147483647 the largest signed 32-bit
        // one. The credits times 50 make 107374182350 cents, so a product kept in 32 bits would
        // show up here.
        bookCashUp(S1, {{7, 65535, {5, 0, 99, 100, 0}, 0}, {8, 1, {0, 0, 0, 0, 1}, 0}},
                   {{3, "Bowling", {1, 0, 0, 0, 0}, 2147483647}});
        // Changed before the form is constructed, so that the grid and the copied report table
        // start from the same large figure.
        db::Db(QString::fromLatin1(db::kComunicacao))
            .exec(QStringLiteral("UPDATE TBValoresDiarios SET total_acu=5000000000005 WHERE Mesa='8'"));
        Form_consultas f(w.ctx);
        const QList<QStringList> mesas = rowsOf(kRptContadores,
                                                "SELECT Data, Mesa, Aberturas, Apuro, \"00-08\", \"08-12\", \"12-15\", "
                                                "\"15-20\", \"20-00\", acumulado FROM TbContadores ORDER BY id",
                                                10);
        // The report table holds the two data rows alone, without the empty row and the totals row
        // of the grid.
        QCOMPARE(mesas, (QList<QStringList>{f.MSFlexGrid1->rowTexts(1), f.MSFlexGrid1->rowTexts(2)}));
        QCOMPARE(mesas[1][9], QStringLiteral("50000000000,05"));
        const QList<QStringList> maquinas = rowsOf(kRptContadores,
                                                   "SELECT Data, Maq, descricao, Apuro, \"00-08\", \"08-12\", "
                                                   "\"12-15\", \"15-20\", \"20-00\", acumulado FROM TbMaquinas",
                                                   10);
        QCOMPARE(maquinas, (QList<QStringList>{f.MSFlexGrid2->rowTexts(1)}));
        QCOMPARE(maquinas[0][9], QStringLiteral("1073741823,50"));
    }

    void firstNewerThanLastIsRefused_data()
    {
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("pt") << 0 << "Consultas" << "A data Final tem de ser maior que a data Inicial";
        QTest::newRow("en") << 1 << "Queries" << "Final date must be higher than initial date";
        QTest::newRow("fr") << 3 << "Recherche" << "Date finale devrait être supérieure à la date initiale";
    }
    void firstNewerThanLastIsRefused()
    {
        QFETCH(int, idioma);
        QFETCH(QString, title);
        QFETCH(QString, text);
        ReportWorld w;
        w.ctx.idioma = idioma;
        bookThree();
        Form_consultas f(w.ctx);
        // All 13 columns are kept, so a refused range that had cleared or rewritten the report
        // table would be noticed.
        const QList<QStringList> before = rowsOf(kRptContadores, "SELECT * FROM TbContadores", 13);
        const QStringList row1 = f.MSFlexGrid1->rowTexts(1);
        // Position 0 is S3 and position 2 is S1, so this range starts later than it ends.
        choose(f, 0, 2);
        f.Command_ok_Click();
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown.first().title, title);
        QCOMPARE(f.messages.shown.first().text, text);
        QVERIFY(f.Command_ok->isEnabled());
        QCOMPARE(f.MSFlexGrid1->rowTexts(1), row1);
        QCOMPARE(rowsOf(kRptContadores, "SELECT * FROM TbContadores", 13), before);
    }

    void noCashUpYet()
    {
        ReportWorld w;
        Form_consultas f(w.ctx);
        QCOMPARE(f.Combo_di->count(), 0);
        // With an empty list the boxes show their prompts instead of stamps, and the same texts
        // end up as the two dates in the report table.
        QCOMPARE(f.Combo_di->currentText(), QStringLiteral("Data Inicial"));
        QCOMPARE(f.Combo_df->currentText(), QStringLiteral("Data Final"));
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown.first().title, QStringLiteral("Atenção"));
        QCOMPARE(f.messages.shown.first().text, QStringLiteral("Não existe nehum registo de bilhares entre estas datas! "));
        QCOMPARE(f.MSFlexGrid1->rows(), 2);
        QCOMPARE(f.MSFlexGrid1->rowTexts(0), QStringList(10, QString()));
        QVERIFY(f.MSFlexGrid2->isHidden());
        // One row is written even without cash-ups, to carry the dates. The coalesce makes a null
        // Data and an empty one compare alike.
        QCOMPARE(rowsOf(kRptContadores, "SELECT coalesce(Data,''), Data_inicial, Data_final FROM TbContadores", 3),
                 (QList<QStringList>{{"", "Data Inicial", "Data Final"}}));
    }

    // Imprimir: the machines report, then the tables report, read from the report tables.
    void printMachinesThenTables()
    {
        ReportWorld w;
        bookThree();
        Form_consultas f(w.ctx);
        // With a PDF folder set the report goes to a file instead of the preview, so the test can
        // read it back.
        f.output.usePdfFolder(w.pdfs.path());
        choose(f, 2, 0);
        f.Command_ok_Click();
        f.Command1_Click();
        const QString file = w.pdfs.filePath(QStringLiteral("relatorio-dias.pdf"));
        QCOMPARE(pdfPages(file), 2);
        const QStringList maq = pdfLines(file, 1);
        QCOMPARE(maq.value(0), QStringLiteral("Relatório de Máquinas"));
        QVERIFY(maq.contains(QStringLiteral("Data Inicial: ") + S1));
        QVERIFY(std::any_of(maq.begin(), maq.end(), [](const QString& l) { return lineHas(l, {S2, "Flippers", "7,50"}); }));
        const QStringList mesas = pdfLines(file, 2);
        QCOMPARE(mesas.value(0), QStringLiteral("Relatório de Bilhares"));
        QVERIFY(std::any_of(mesas.begin(), mesas.end(),
                            [](const QString& l) { return lineHas(l, {S1, "1", "3", "13,10", "1234,56"}); }));
        QVERIFY(std::any_of(mesas.begin(), mesas.end(),
                            [](const QString& l) { return lineHas(l, {"Totais", "17", "13,70", "10,05"}); }));

        // A range of tables only prints the tables report alone.
        choose(f, 2, 2);
        f.Command_ok_Click();
        f.Command1_Click();
        // The file name is the same as before, so a single page also shows that the earlier
        // two-page report was replaced.
        QCOMPARE(pdfPages(file), 1);
        QCOMPARE(pdfLines(file, 1).value(0), QStringLiteral("Relatório de Bilhares"));
    }

    // Voltar unloads the screen: the next opening lists the cash-ups afresh.
    void voltarUnloads()
    {
        ReportWorld w;
        Screens screens;
        w.ctx.screens = &screens;
        // The factory runs when the screen is shown and not loaded, so an opening after an unload
        // constructs a new form. It holds w by reference, which works because w is declared before
        // screens and so outlives it.
        screens.add(QString::fromLatin1(Form_consultas::kName), [&w] { return new Form_consultas(w.ctx); });
        auto* f = qobject_cast<Form_consultas*>(screens.show(QStringLiteral("Form_consultas")));
        QVERIFY(f);
        QCOMPARE(f->Combo_di->count(), 0);
        QPointer<Form_consultas> gone(f);
        f->Command2->click();
        QVERIFY(!screens.isLoaded(QStringLiteral("Form_consultas")));
        // The screens forget the form at once, but the object is deleted later. QTRY_VERIFY keeps
        // events running until the guarded pointer clears.
        QTRY_VERIFY(gone.isNull());
        bookThree();
        f = qobject_cast<Form_consultas*>(screens.show(QStringLiteral("Form_consultas")));
        QCOMPARE(f->Combo_di->count(), 3);
        f->close();
        QTRY_VERIFY(!screens.isLoaded(QStringLiteral("Form_consultas")));
    }

    // Voltar gives back the queries button only, and unloads.
    void voltarFromTheMainScreen()
    {
        OperatorHall hall;
        QVERIFY(hall.start([] { bookThree(); }));
        // The screen is opened here without a click on the main screen, so the header is turned
        // off by hand. Otherwise the check that two buttons stay off would not start from a known
        // state.
        hall.main().setHeaderButtonsEnabled(false);
        auto* f = qobject_cast<Form_consultas*>(hall.screens().show(QStringLiteral("Form_consultas")));
        QVERIFY(f);
        QCOMPARE(f->Combo_di->itemText(0), S3);
        f->close(); // the window's close button does what Voltar does
        QVERIFY(hall.main().Command_consulta->isEnabled());
        QVERIFY(!hall.main().Command1->isEnabled() && !hall.main().Command_menu->isEnabled());
        QVERIFY(!hall.screens().isLoaded(QStringLiteral("Form_consultas")));
    }

    // Without a PDF folder the report opens in a preview of the default printer, which can
    // also save it as PDF.
    void printOpensAPreview()
    {
        ReportWorld w;
        bookThree();
        Form_consultas f(w.ctx);
        f.show();
        f.Command1_Click();
        QPrintPreviewDialog* preview = nullptr;
        // The assignment sits inside the condition, which is tried again until the dialog exists,
        // so preview holds the dialog afterwards.
        QTRY_VERIFY((preview = f.findChild<QPrintPreviewDialog*>(QStringLiteral("reportPreview"))) != nullptr);
        QVERIFY(preview->isVisible());
        QVERIFY(preview->findChild<QAction*>(QStringLiteral("exportPdf")));
        QCOMPARE(f.output.jobs, 1);
        QPointer<QPrintPreviewDialog> gone(preview);
        preview->reject();
        QTRY_VERIFY(gone.isNull());
    }

private:
    // Returns the single value of a query on the report database as text, so two counts can be
    // compared as strings.
    static QString scalarText(const QString& sql, const QVariantList& binds = {})
    {
        db::Db d(QString::fromLatin1(kRptContadores));
        return d.scalar(sql, binds).toString();
    }
};

// Supplies main with an application object and runs the private slots. The moc file has to be
// included below it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDayReport)
#include "test_day_report.moc"
