// The day report over a year of cash-ups of 48 tables and the receipts query over 200,000
// receipts, each from the button to the grid filled, and the PDF of the year's report.
// Goal: under 200 ms for each query on the hall's PC.
#include "cashup/form_consl_tal.h"
#include "cashup/dayreport.h"
#include "cashup/form_consultas.h"
#include "cashup/receipts.h"
#include "cashup/receipts_model.h"
#include "cashup/report_tables.h"
#include "common/db.h"
#include "link/state.h"
#include "app/context.h"
#include "program/startup.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace zozi;

namespace {

// One cash-up a day with one row per table: 365 x 48 = 17,520 rows in TBValoresDiarios.
constexpr int kDays = 365;
constexpr int kTables = 48;
constexpr int kReceipts = 200000;
// Odd, so that the median is a measured run: of 5 sorted times, the third.
constexpr int kRuns = 5;

// Writes the cash-ups oldest first, in one transaction rather than one for each insert. The
// accumulated total grows by 3000 a day, from 100000 to 1192000 on the last day, while the other
// amounts stay the same.
void fillYear()
{
    db::Db d(QString::fromLatin1(db::kComunicacao));
    d.begin();
    const QDate first(2025, 1, 1);
    for (int day = 0; day < kDays; ++day) {
        const QString stamp = first.addDays(day).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" @ 23:30:00");
        for (int t = 1; t <= kTables; ++t)
            d.exec(QStringLiteral("INSERT INTO TBValoresDiarios (sn, Data, Mesa, total_acu, total_00, total_08, total_12, "
                                  "total_15, total_20, N_jogos, valor) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                   {QStringLiteral("A%1").arg(100000 + t), stamp, QString::number(t), 100000 + day * 3000, 0, 450, 900,
                    1350, 2200, 7, 7});
        d.exec(QStringLiteral("INSERT INTO TBDatas (Data, CONTADOR, MAQUINA) VALUES (?,1,0)"), {stamp});
    }
    d.commit();
}

void fillReceipts()
{
    db::Db d(QString::fromLatin1(db::kTaloes));
    d.begin();
    const QDateTime first(QDate(2025, 1, 1), QTime(10, 0));
    // About 275 receipts a day over two years.
    for (int n = 1; n <= kReceipts; ++n) {
        // A receipt every 315 s: the 200,000th falls on 31 December 2026, so the whole set ends
        // just before 2027.
        const QDateTime when = first.addSecs(qint64(n) * 315);
        // The total is text with a decimal comma and two padded digits: receipt 105 gives "5,05".
        // All the generated amounts add up to 1999000,00.
        d.exec(QStringLiteral("INSERT INTO historico (numero, Data, total) VALUES (?,?,?)"),
               {n, when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QStringLiteral("%1,%2").arg(n % 20).arg(n % 100, 2, 10, QLatin1Char('0'))});
    }
    d.commit();
}

// Runs the callable kRuns times and gives the middle time in milliseconds, so that one slow run,
// such as a first one with cold caches, does not decide the figure. Whatever the callable assigns
// keeps the value of its last run.
template <typename F>
double median(F&& run)
{
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

// Builds the databases in a temporary folder, fills them, then times the two screens one after the
// other by calling their click handlers directly. After each whole query its parts are timed
// apart, to show where the time goes. The goal is only printed: a slow run still returns 0.
int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Before prepareDatabases, so that files opened by a relative path land in the folder that
    // goes away with dir.
    QDir::setCurrent(dir.path());
    if (const QString p = prepareDatabases(); !p.isEmpty()) {
        std::fprintf(stderr, "databases: %s\n", qPrintable(p));
        return 1;
    }
    fillYear();
    fillReceipts();
    cashup::ensureReportIndexes();

    SharedState state;
    MainContext ctx(state);
    {
        Form_consultas f(ctx);
        // The list runs from the newest cash-up at 0 to the oldest at the end, so last to 0 spans
        // the year.
        const int last = f.Combo_di->count() - 1;
        const double year = median([&] {
            f.Combo_di->setCurrentIndex(last);
            f.Combo_df->setCurrentIndex(0);
            f.Command_ok_Click();
        });
        std::printf("day report, %d cash-ups x %d tables (%d rows): %.1f ms (goal 200 ms), grid rows %d\n", kDays, kTables,
                    kDays * kTables, year, f.MSFlexGrid1->rows());
        // Where the time goes.
        const QStringList stamps = cashup::readCashUps().stamps;
        cashup::DayReport r;
        const double q = median([&] { r = cashup::queryDayReport(stamps, last, 0); });
        // Stores the r left by the last reading run, so the reading is not counted again.
        const double st = median([&] { cashup::storeDayReport(r, stamps.last(), stamps.first()); });
        std::printf("  of which reading the rows %.1f ms, writing the report tables %.1f ms\n", q, st);
        const double one = median([&] {
            f.Combo_di->setCurrentIndex(0);
            f.Combo_df->setCurrentIndex(0);
            f.Command_ok_Click();
        });
        std::printf("day report, newest cash-up: %.1f ms\n", one);

        // The newest cash-up alone is still in the grid: the year is queried again, untimed,
        // before the PDF.
        f.Combo_di->setCurrentIndex(last);
        f.Combo_df->setCurrentIndex(0);
        f.Command_ok_Click();
        f.output.usePdfFolder(dir.path());
        QElapsedTimer t;
        t.start();
        f.Command1_Click();
        std::printf("PDF of the year's report: %.0f ms, %lld kB\n", double(t.elapsed()),
                    QFileInfo(dir.filePath(QStringLiteral("relatorio-dias.pdf"))).size() / 1024);
    }
    {
        form_consl_tal f(ctx);
        f.show();
        // The report tables are written behind the grid: each run waits for them, uncounted.
        auto written = [&] {
            QEventLoop loop;
            QObject::connect(&f, &form_consl_tal::reportDone, &loop, &QEventLoop::quit);
            // Waits only while the writing is under way: once it is done, no further signal would
            // end the loop.
            if (f.report() == form_consl_tal::Report::Writing) loop.exec();
        };
        // Second result of query, overwritten by each call: the median time from the button until
        // the report tables are written.
        double behind = 0;
        auto query = [&](const QDate& a, const QDate& b) {
            std::vector<double> ms;
            std::vector<double> back;
            for (int i = 0; i < kRuns; ++i) {
                f.MonthView1_DateClick(a);
                f.MonthView2_DateClick(b);
                // Started after the dates are chosen. The same timer runs on through written(), so
                // the times in back include those in ms.
                QElapsedTimer t;
                t.start();
                f.Command3_Click();
                f.table1->grab(); // the grid painted with its first rows
                ms.push_back(double(t.nsecsElapsed()) / 1e6);
                written();
                back.push_back(double(t.nsecsElapsed()) / 1e6);
            }
            std::sort(ms.begin(), ms.end());
            std::sort(back.begin(), back.end());
            behind = back[back.size() / 2];
            return ms[ms.size() / 2];
        };
        const double month = query(QDate(2025, 6, 1), QDate(2025, 7, 1));
        // Copied now, because the next query overwrites linhas_taloes.
        const qint64 monthRows = f.linhas_taloes;
        const double all = query(QDate(2024, 1, 1), QDate(2027, 1, 1));
        const double allBehind = behind;
        std::printf("receipts query over %d receipts, button to grid: one month (%lld listed) %.1f ms; "
                    "everything (%lld listed, sum %s) %.1f ms (goal 200 ms)\n",
                    kReceipts, monthRows, month, f.linhas_taloes, qPrintable(cashup::plainAmount(f.soma_taloes)), all);
        // Where the time goes.
        cashup::ReceiptsCount c;
        // Also fills c, whose range and row count the timings below use.
        const double count = median([&] { c = cashup::countReceipts(QDate(2024, 1, 1), QDate(2027, 1, 1)); });
        const double page = median([&] { cashup::receiptsPage(c.range, 0, cashup::ReceiptsModel::kPage); });
        // An offset of rows - 1 with a limit of 1 reads just the last receipt.
        const double lastPage = median([&] { cashup::receiptsPage(c.range, c.rows - 1, 1); });
        std::printf("  of which counting and summing %.1f ms, the first page of rows %.2f ms; "
                    "a jump to the last row %.1f ms\n",
                    count, page, lastPage);
        cashup::ReceiptsResult r;
        const double q = median([&] { r = cashup::queryReceipts(c.range); });
        const double st = median([&] { cashup::storeReceipts(r); });
        std::printf("  behind the grid, the report tables: written %.0f ms after the button "
                    "(reading %.1f ms, writing %.1f ms)\n",
                    allBehind, q, st);
    }
    return 0;
}
