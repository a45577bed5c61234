// The receipts query: its day bounds, the sum and its text, the report tables, the enable
// rules of its buttons, Voltar, and the printed report.
#include "cashup/form_consl_tal.h"
#include "cashup/receipts.h"
#include "report_fixture.h"

#include <QCalendarWidget>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

using namespace zozi;
using namespace zozi::cashup;
using namespace zozi::testing;

namespace {

// Goes through the calendars as a user would: each label opens its calendar and the date click
// stores the day. Both dates are needed before Criar Tabela does anything, and the second one is
// itself outside the range.
void chooseDates(form_consl_tal& f, const QDate& desde, const QDate& ate)
{
    f.Label1_Click();
    f.MonthView1_DateClick(desde);
    f.Label2_Click();
    f.MonthView2_DateClick(ate);
}

// Criar Tabela, and the report tables written behind it.
void query(form_consl_tal& f)
{
    // The report tables are written after the click returns, so the helper waits until the state
    // leaves Writing. That happens on Failed as well as on Written, so a test that needs the
    // tables must check which one it got. A click that starts nothing ends the wait at once. On a
    // timeout QTRY_VERIFY leaves this helper only, and the calling test goes on.
    f.Command3_Click();
    QTRY_VERIFY(f.report() != form_consl_tal::Report::Writing);
}

// Receipt numbers are in column 0 and start below the headings. This grid has no totals row, as
// the sum is shown in Label3, so the loop can run to the last row.
QStringList numbers(const form_consl_tal& f)
{
    QStringList out;
    for (int r = 1; r < f.table1->rows(); ++r) out << f.table1->text(r, 0);
    return out;
}

} // namespace

// Checks the receipts query from its amount helpers to the printed report. A test adds receipts,
// chooses a range with chooseDates and runs query, which fills the grid and the sum and then waits
// for the report tables in kReports. Printing reads those tables and not the grid, so the tests
// compare both, and report() tells whether the tables belong to the current query.
class TestReceiptsQuery : public QObject {
    Q_OBJECT
private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    void plainAmount_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("text");
        // Trailing zeros are dropped, so 1980 cents read 19,8 and not 19,80. The casts are needed
        // because a value put into a data row must have exactly the type of its column.
        QTest::newRow("tenths only") << qint64(1980) << "19,8";
        QTest::newRow("whole euros") << qint64(2000) << "20";
        QTest::newRow("nothing") << qint64(0) << "0";
        QTest::newRow("five cents") << qint64(5) << "0,05";
        QTest::newRow("past 32 bits") << qint64(500000000001) << "5000000000,01";
    }
    void plainAmount()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, text);
        // The namespace has to be written out: inside the class the plain name finds the test
        // slot, which hides the function.
        QCOMPARE(cashup::plainAmount(cents), text);
    }

    void receiptCents_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("as the tile writes it") << "12,50" << qint64(1250);
        QTest::newRow("five cents") << "0,05" << qint64(5);
        // A single decimal counts as tenths, so 7,3 is 730 cents and not 703.
        QTest::newRow("one decimal") << "7,3" << qint64(730);
        QTest::newRow("no comma") << "12" << qint64(1200);
        // A text that does not fit the comma format counts as 0 cents instead of being guessed at.
        // The receipt is still listed, as the long list test shows.
        QTest::newRow("a point instead") << "12.50" << qint64(0);
        QTest::newRow("three decimals") << "1,234" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("letters") << "abc" << qint64(0);
    }
    void receiptCents()
    {
        QFETCH(QString, total);
        QFETCH(qint64, cents);
        QCOMPARE(cashup::receiptCents(total), cents);
    }

    // The range runs from the start of the Desde day up to the start of the Até day.
    void dayBounds_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>("listed");
        QTest::newRow("midnight starting Desde") << "2026-03-10 00:00:00" << true;
        QTest::newRow("last second before Desde") << "2026-03-09 23:59:59" << false;
        QTest::newRow("last second before Até") << "2026-03-11 23:59:59" << true;
        QTest::newRow("midnight starting Até") << "2026-03-12 00:00:00" << false;
        QTest::newRow("during the Até day") << "2026-03-12 15:00:00" << false;
    }
    void dayBounds()
    {
        QFETCH(QString, when);
        QFETCH(bool, listed);
        ReportWorld w;
        addReceipt(7, when, QStringLiteral("3,00"));
        // This receipt lies inside the range for each data row, so the sum tells the cases apart:
        // 3 + 1 = 4 when receipt 7 is listed, 1 when it is not.
        addReceipt(8, QStringLiteral("2026-03-10 12:00:00"), QStringLiteral("1,00"));
        form_consl_tal f(w.ctx);
        chooseDates(f, QDate(2026, 3, 10), QDate(2026, 3, 12));
        query(f);
        QCOMPARE(numbers(f).contains(QStringLiteral("7")), listed);
        QCOMPARE(f.Label3->text(), listed ? QStringLiteral("Total: 4 €") : QStringLiteral("Total: 1 €"));
    }

    void sumAndReportTables()
    {
        ReportWorld w;
        // Added out of order, so the expected order 1, 3, 2 must come from the dates and not from
        // the numbers or the order of insertion.
        addReceipt(3, QStringLiteral("2026-03-10 18:30:05"), QStringLiteral("7,30"));
        addReceipt(1, QStringLiteral("2026-03-10 09:15:00"), QStringLiteral("12,50"));
        addReceipt(2, QStringLiteral("2026-03-11 00:00:00"), QStringLiteral("0,05"));
        form_consl_tal f(w.ctx);
        chooseDates(f, QDate(2026, 3, 10), QDate(2026, 3, 12));
        query(f);
        // In order of printing; midnight shows the date alone.
        QCOMPARE(f.table1->rowTexts(0), (QStringList{"Número", "Data", "Total"}));
        QCOMPARE(f.table1->rowTexts(1), (QStringList{"1", "10/03/26 09:15:00", "12,50"}));
        QCOMPARE(f.table1->rowTexts(2), (QStringList{"3", "10/03/26 18:30:05", "7,30"}));
        QCOMPARE(f.table1->rowTexts(3), (QStringList{"2", "11/03/26", "0,05"}));
        // 730 + 1250 + 5 = 1985 cents.
        QCOMPARE(f.Label3->text(), QStringLiteral("Total: 19,85 €"));
        QCOMPARE(f.linhas_taloes, 3);
        QCOMPARE(rowsOf(kReports, "SELECT numero, Data, Total FROM taloes ORDER BY id", 3),
                 (QList<QStringList>{{"1", "10/03/26 09:15:00", "12,50"}, {"3", "10/03/26 18:30:05", "7,30"},
                                     {"2", "11/03/26", "0,05"}}));
        QCOMPARE(rowsOf(kReports, "SELECT total FROM valores", 1), (QList<QStringList>{{"19,85 €"}}));

        // A second query replaces the first one's rows.
        chooseDates(f, QDate(2026, 3, 10), QDate(2026, 3, 11));
        query(f);
        QCOMPARE(numbers(f), (QStringList{"1", "3"}));
        QCOMPARE(f.Label3->text(), QStringLiteral("Total: 19,8 €"));
        QCOMPARE(rowsOf(kReports, "SELECT numero FROM taloes", 1).size(), 2);
        QCOMPARE(rowsOf(kReports, "SELECT total FROM valores", 1), (QList<QStringList>{{"19,8 €"}}));
    }

    void emptyRanges_data()
    {
        QTest::addColumn<QDate>("desde");
        QTest::addColumn<QDate>("ate");
        // The end day is not part of the range, so the same day twice covers no time at all and
        // misses the receipt of 09:15.
        QTest::newRow("same day") << QDate(2026, 3, 10) << QDate(2026, 3, 10);
        QTest::newRow("start after end") << QDate(2026, 3, 12) << QDate(2026, 3, 10);
        QTest::newRow("no receipt in the range") << QDate(2025, 1, 1) << QDate(2025, 2, 1);
    }
    void emptyRanges()
    {
        QFETCH(QDate, desde);
        QFETCH(QDate, ate);
        ReportWorld w;
        addReceipt(1, QStringLiteral("2026-03-10 09:15:00"), QStringLiteral("12,50"));
        form_consl_tal f(w.ctx);
        chooseDates(f, desde, ate);
        query(f);
        QCOMPARE(f.table1->rows(), 1);
        QCOMPARE(f.Label3->text(), QStringLiteral("Total: 0 €"));
        // An empty result is still a finished query: it can be printed, and the report tables hold
        // no receipts and a sum of zero.
        QVERIFY(f.Command4->isEnabled());
        QCOMPARE(rowsOf(kReports, "SELECT count(*) FROM taloes", 1), (QList<QStringList>{{"0"}}));
        QCOMPARE(rowsOf(kReports, "SELECT total FROM valores", 1), (QList<QStringList>{{"0 €"}}));
    }

    // Criar Tabela waits for both dates, Imprimir for the first query; the calendars hide
    // once a date is chosen.
    void buttonsAndCalendars()
    {
        ReportWorld w;
        form_consl_tal f(w.ctx);
        QCOMPARE(f.windowTitle(), QStringLiteral("Form1"));
        QVERIFY(!f.Command3->isEnabled());
        QVERIFY(!f.Command4->isEnabled());
        QCOMPARE(f.MonthView1->selectedDate(), QDate(2009, 7, 7));
        // Both calendars may be open together, and a date click hides its own calendar and leaves
        // the other open.
        f.Label1_Click();
        f.Label2_Click();
        QVERIFY(!f.MonthView1->isHidden());
        QVERIFY(!f.MonthView2->isHidden());
        f.MonthView2_DateClick(QDate(2026, 3, 12));
        QVERIFY(f.MonthView2->isHidden());
        QVERIFY(!f.MonthView1->isHidden());
        QCOMPARE(f.Label_ate->text(), QStringLiteral("12/03/26"));
        QVERIFY(!f.Command3->isEnabled());
        query(f); // one date only: nothing happens
        QVERIFY(!f.Command4->isEnabled());
        f.MonthView1_DateClick(QDate(2026, 3, 1));
        QVERIFY(f.Command3->isEnabled());
        QVERIFY(!f.Command4->isEnabled());
        // There are no receipts here, so it is the query itself that enables Imprimir, not the
        // rows it finds.
        query(f);
        QVERIFY(f.Command4->isEnabled());
    }

    // Voltar only hides: the next opening shows the last query, and a new query takes the
    // receipts printed in between.
    void voltarKeepsTheQuery()
    {
        ReportWorld w;
        addReceipt(1, QStringLiteral("2026-03-10 09:15:00"), QStringLiteral("12,50"));
        form_consl_tal f(w.ctx);
        f.show();
        chooseDates(f, QDate(2026, 3, 10), QDate(2026, 3, 11));
        query(f);
        // The form is a local object that is hidden and not destroyed, so its dates, grid and sum
        // are still there when it is shown again.
        f.Command2->click();
        QVERIFY(f.isHidden());
        addReceipt(2, QStringLiteral("2026-03-10 22:00:00"), QStringLiteral("1,00"));
        f.show();
        QCOMPARE(f.label_desde->text(), QStringLiteral("10/03/26"));
        // Receipt 2 was added while the form was hidden, yet the sum stays at 12,5 until Criar
        // Tabela is pressed again.
        QCOMPARE(f.Label3->text(), QStringLiteral("Total: 12,5 €"));
        query(f);
        QCOMPARE(numbers(f), (QStringList{"1", "2"}));
        QCOMPARE(f.Label3->text(), QStringLiteral("Total: 13,5 €"));
    }

    // A query whose report tables cannot be written never prints the previous query's
    // receipts under its own dates; Imprimir pressed while they are written prints them after.
    void failedReportPrintsNothingOlder()
    {
        ReportWorld w;
        addReceipt(1, QStringLiteral("2026-03-10 09:15:00"), QStringLiteral("12,50"));
        addReceipt(2, QStringLiteral("2026-03-20 18:30:05"), QStringLiteral("7,30"));
        form_consl_tal f(w.ctx);
        f.output.usePdfFolder(w.pdfs.path());
        const QString pdf = w.pdfs.filePath(QStringLiteral("relatorio-taloes.pdf"));
        chooseDates(f, QDate(2026, 3, 10), QDate(2026, 3, 11));
        query(f);
        QCOMPARE(f.report(), form_consl_tal::Report::Written);
        // A trigger makes each insert into valores fail, as a full disk would, while the receipts
        // themselves stay readable. Dropping it lets the next query write its tables again.
        auto refuse = [](bool on) {
            db::Db d(QString::fromLatin1(kReports));
            d.exec(on ? QStringLiteral("CREATE TRIGGER cheio BEFORE INSERT ON valores BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")
                      : QStringLiteral("DROP TRIGGER cheio"));
        };
        refuse(true);
        chooseDates(f, QDate(2026, 3, 20), QDate(2026, 3, 21));
        query(f);
        QCOMPARE(f.report(), form_consl_tal::Report::Failed);
        // The grid and the sum are the new query's all the same.
        QCOMPARE(numbers(f), QStringList{QStringLiteral("2")});
        QCOMPARE(f.Label3->text(), QStringLiteral("Total: 7,3 €"));
        // The failed write has already been told to the user. The count is kept so that the one
        // further message can be put down to Imprimir.
        const int told = int(f.messages.shown.size());
        QVERIFY(told >= 1);
        f.Command4_Click();
        QVERIFY(!QFileInfo::exists(pdf));
        QCOMPARE(f.messages.shown.size(), told + 1);
        QVERIFY(f.messages.lastText().contains(QStringLiteral("Criar Tabela")));

        refuse(false);
        // The click is made directly and not through query, because Imprimir has to arrive while
        // the tables may still be being written. The report is then printed later, so the test
        // waits for the file.
        f.Command3_Click();
        f.Command4_Click();
        QTRY_VERIFY(QFileInfo::exists(pdf));
        const QStringList lines = pdfLines(pdf);
        QVERIFY(lines.contains(QStringLiteral("Desde: 20/03/26")));
        QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return lineHas(l, {"2", "20/03/26 18:30:05", "7,30"}); }));
        // 12,50 belongs to the first query, so finding it here would mean that older rows were
        // printed under the new dates.
        QVERIFY(std::none_of(lines.begin(), lines.end(), [](const QString& l) { return l.contains(QStringLiteral("12,50")); }));
    }

    // Thousands of receipts: the grid reads only the pages it shows, the count and the sum
    // take every receipt, and receipts printed after the query never shift its rows.
    void longListIsReadAsShown()
    {
        ReportWorld w;
        constexpr int kReceipts = 2500;
        {
            db::Db d(QString::fromLatin1(db::kTaloes));
            // One transaction around all the inserts, as SQLite would otherwise commit each of
            // them separately, which is slow for 2500 rows.
            d.begin();
            for (int n = 1; n <= kReceipts; ++n)
                d.exec(QStringLiteral("INSERT INTO historico (numero, Data, total) VALUES (?,?,?)"),
                       {n, QDateTime(QDate(2026, 3, 10), QTime(8, 0)).addSecs(n * 10).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                        n % 50 == 0 ? QStringLiteral("x") : QStringLiteral("%1,%2").arg(n % 7).arg(n % 100, 2, 10, QLatin1Char('0'))});
            d.commit();
        }
        // The same rule as in the inserts: receipt 9 is written as 2,09 and adds 2 x 100 + 9 = 209
        // cents, while each fiftieth has the total x and adds nothing.
        qint64 cents = 0;
        for (int n = 1; n <= kReceipts; ++n)
            if (n % 50 != 0) cents += (n % 7) * 100 + n % 100;
        form_consl_tal f(w.ctx);
        chooseDates(f, QDate(2026, 3, 10), QDate(2026, 3, 11));
        query(f);
        QCOMPARE(f.linhas_taloes, qint64(kReceipts));
        QCOMPARE(f.soma_taloes, cents);
        QCOMPARE(f.table1->rows(), kReceipts + 1);
        // The count and the sum are complete although at most one page of rows has been read, so
        // they cannot come from the grid's pages.
        QVERIFY(f.taloes->pagesRead() <= 1);
        // Dated before all the others and inside the range, so it would become row 1 and push the
        // rest down if later pages were read by a fresh search.
        addReceipt(9999, QStringLiteral("2026-03-10 07:00:00"), QStringLiteral("1,00"));
        QCOMPARE(f.table1->text(1, 0), QStringLiteral("1"));
        QCOMPARE(f.table1->text(kReceipts, 0), QString::number(kReceipts));
        // Row 2450 is 24500 seconds after 08:00, which is 14:48:20. As a multiple of 50 it shows
        // its stored text x, though it counted as zero in the sum.
        QCOMPARE(f.table1->rowTexts(kReceipts - 50), (QStringList{QString::number(kReceipts - 50), "10/03/26 14:48:20", "x"}));
        QVERIFY(f.taloes->pagesRead() <= 3);
        // The report table takes all 2500 receipts, not just the pages shown, and leaves out the
        // one added after the query.
        QCOMPARE(rowsOf(kReports, "SELECT count(*) FROM taloes", 1), (QList<QStringList>{QStringList{QString::number(kReceipts)}}));
        QCOMPARE(rowsOf(kReports, "SELECT total FROM valores", 1), (QList<QStringList>{QStringList{cashup::plainAmount(cents) + QStringLiteral(" €")}}));
    }

    void printedReport()
    {
        ReportWorld w;
        addReceipt(1, QStringLiteral("2026-03-10 09:15:00"), QStringLiteral("12,50"));
        addReceipt(2, QStringLiteral("2026-03-10 18:30:05"), QStringLiteral("7,30"));
        form_consl_tal f(w.ctx);
        f.output.usePdfFolder(w.pdfs.path());
        chooseDates(f, QDate(2026, 3, 10), QDate(2026, 3, 11));
        query(f);
        f.Command4_Click();
        const QStringList lines = pdfLines(w.pdfs.filePath(QStringLiteral("relatorio-taloes.pdf")));
        QCOMPARE(lines.value(0), QStringLiteral("Talões"));
        QVERIFY(lines.contains(QStringLiteral("Desde: 10/03/26")));
        QVERIFY(lines.contains(QStringLiteral("Até: 11/03/26")));
        // Cells of one table row share a line of text, so lineHas looks for the parts within it,
        // while the dates and the sum must match a whole line.
        QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return lineHas(l, {"Número", "Data", "Total"}); }));
        QVERIFY(std::any_of(lines.begin(), lines.end(),
                            [](const QString& l) { return lineHas(l, {"2", "10/03/26 18:30:05", "7,30"}); }));
        QVERIFY(lines.contains(QStringLiteral("Total: 19,8 €")));
    }
};

// The test class needs widgets, so the main supplied here has to create a full application object
// before the first form is constructed.
QTEST_MAIN(TestReceiptsQuery)
#include "test_receipts_query.moc"
