// The report engine: page breaks, headings on every page, totals at the end, PDF output.
#include "cashup/report_engine.h"
#include "support/pdf_text.h"

#include <QAction>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace zozi;
using namespace zozi::cashup;
using namespace zozi::testing;

namespace {

// Checks reports at three levels: the page plan computed from a ReportDoc, the text read back from
// written PDFs, and the preview with its dialogs. The tests share one sample document and clear or
// replace the parts a case needs different. ReportOutput::produce() has two routes here: once
// usePdfFolder() has been called it writes a PDF named after the job, otherwise it opens a preview
// owned by the given screen. Tests that write files use a temporary folder of their own, so
// nothing carries over between them.
ReportDoc sample(int rows)
{
    ReportDoc d;
    d.title = QStringLiteral("Relatório de Ensaio");
    d.lines << QStringLiteral("Data Inicial: 01-01") << QStringLiteral("Data Final: 31-12");
    d.columns = {{QStringLiteral("Linha"), 2, Qt::AlignHCenter},
                 {QStringLiteral("Mesa"), 1, Qt::AlignHCenter},
                 {QStringLiteral("Apuro"), 1, Qt::AlignRight}};
    // The label is padded to four digits, which the row pattern in longReportBreaksCleanly()
    // relies on. The second column stays within 1 to 48: row 47 gives 48 and row 48 starts again
    // at 1.
    for (int r = 1; r <= rows; ++r)
        d.rows << QStringList{QStringLiteral("L%1").arg(r, 4, 10, QLatin1Char('0')), QString::number(r % 48 + 1),
                              QStringLiteral("%1,00").arg(r)};
    d.totals = QStringList{QStringLiteral("Totais"), QString(), QStringLiteral("9999,99")};
    d.emptyText = QStringLiteral("Nada a listar");
    return d;
}

// Turns a page plan into one string, so a failed comparison shows every page at once. A slice is
// written as first row, plus sign, row count, then T for totals and C for closing: "0+9 9+0T" is
// nine rows followed by a page with totals alone.
QString plan(const QList<PageSlice>& pages)
{
    QStringList out;
    for (const PageSlice& s : pages)
        out << QStringLiteral("%1+%2%3%4").arg(s.first).arg(s.count).arg(s.totals ? "T" : "").arg(s.closing ? "C" : "");
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    void paginate_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("totals");
        QTest::addColumn<bool>("closing");
        QTest::addColumn<bool>("emptyText");
        QTest::addColumn<QString>("expected");
        // Capacity 10 row lines a page; totals and closing take two lines each.
        QTest::newRow("nothing at all still prints a page") << 0 << false << false << false << "0+0";
        // The empty text takes a row line, so the count is 1 although the document has no rows.
        QTest::newRow("no rows prints the empty text") << 0 << true << false << true << "0+1T";
        // Exactly full: 8 rows and 2 lines of totals make 10.
        QTest::newRow("rows and totals fit one page") << 8 << true << false << false << "0+8T";
        // One line too many, 9+2=11, so the totals move on. Their slice starts at 9, the index
        // after the last row, with no rows of its own.
        QTest::newRow("totals that do not fit get their own page") << 9 << true << false << false << "0+9 9+0T";
        // Rows that end exactly at a page's end must not leave an empty third page.
        QTest::newRow("two full pages") << 20 << false << false << false << "0+10 10+10";
        QTest::newRow("totals and closing together") << 6 << true << true << false << "0+6TC";
        // With 7 rows the totals alone would fit, 7+2=9, but with the closing the sum is 11. The
        // two are kept together, so both move.
        QTest::newRow("totals and closing move on together") << 7 << true << true << false << "0+7 7+0TC";
        QTest::newRow("last page partly filled") << 25 << true << false << false << "0+10 10+10 20+5T";
    }
    void paginate()
    {
        QFETCH(int, rows);
        QFETCH(bool, totals);
        QFETCH(bool, closing);
        QFETCH(bool, emptyText);
        QFETCH(QString, expected);
        ReportDoc d = sample(rows);
        // sample() fills in totals and the empty text but no closing, so two flags take a part
        // away and the third adds one.
        if (!totals) d.totals.clear();
        if (closing) d.closing = QStringLiteral("Total: 1 €");
        if (!emptyText) d.emptyText.clear();
        QCOMPARE(plan(cashup::paginate(d, 10)), expected);
    }

    // A long report: every page repeats the title and the headings, every row is printed once,
    // the totals come once, at the end, and the pages are numbered.
    void longReportBreaksCleanly()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("longo.pdf"));
        QString error;
        QVERIFY2(ReportOutput::writePdf(file, {sample(150)}, &error), qPrintable(error));
        const int pages = pdfPages(file);
        // Only a lower bound, since the number of rows on a real page depends on the drawn line
        // height. The checks below use the count actually found.
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        QStringList seen;
        int totals = 0;
        for (int p = 1; p <= pages; ++p) {
            const QStringList lines = pdfLines(file, p);
            QVERIFY2(lines.value(0).contains(QStringLiteral("Relatório de Ensaio")), qPrintable(lines.join('\n')));
            QVERIFY(lines.contains(QStringLiteral("Data Final: 31-12")));
            QVERIFY(std::any_of(lines.begin(), lines.end(),
                                [](const QString& l) { return lineHas(l, {"Linha", "Mesa", "Apuro"}); }));
            QVERIFY(lines.last().endsWith(QStringLiteral("Página %1/%2").arg(p).arg(pages)));
            for (const QString& l : lines) {
                // Four digits and a space after the L keep the heading "Linha" from being counted
                // as a row.
                static const QRegularExpression row(QStringLiteral("^L\\d{4} "));
                if (row.match(l).hasMatch()) seen << l.section(QLatin1Char(' '), 0, 0);
                if (l.startsWith(QStringLiteral("Totais"))) {
                    ++totals;
                    QCOMPARE(p, pages);
                }
            }
        }
        QCOMPARE(totals, 1);
        QCOMPARE(seen.size(), 150);
        QCOMPARE(seen.first(), QStringLiteral("L0001"));
        QCOMPARE(seen.last(), QStringLiteral("L0150"));
        // The first count alone would miss one row lost and another printed twice, which still
        // makes 150. Getting 150 again without duplicates rules that out.
        seen.removeDuplicates();
        QCOMPARE(seen.size(), 150);

        // The page is really drawn: the rendered picture holds dark strokes.
        QProcess ppm;
        // Renders page 1 only, at a low resolution that is enough to find ink. The tool adds the
        // page number to the prefix "p", hence the wildcard when looking for the picture.
        ppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
                                                QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                QStringLiteral("1"), file, dir.filePath(QStringLiteral("p"))});
        // Also false when the tool could not be started, so a machine without pdftoppm fails here.
        QVERIFY(ppm.waitForFinished(30000));
        const QStringList pngs = QDir(dir.path()).entryList({QStringLiteral("p*.png")});
        QCOMPARE(pngs.size(), 1);
        const QImage img(dir.filePath(pngs.first()));
        QVERIFY(!img.isNull());
        int dark = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) dark += qGray(img.pixel(x, y)) < 128;
        QVERIFY(dark > 500);
    }

    void emptyReportSaysSo()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("vazio.pdf"));
        ReportDoc d = sample(0);
        // Without totals the empty text is the only body left to print.
        d.totals.clear();
        QVERIFY(ReportOutput::writePdf(file, {d}, nullptr));
        QCOMPARE(pdfPages(file), 1);
        QVERIFY(pdfLines(file).contains(QStringLiteral("Nada a listar")));
    }

    // A PDF carries its report's title, however it was written.
    void pdfsCarryTheReportsTitle_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("saved from the preview") << true;
        QTest::newRow("written into the folder") << false;
    }
    void pdfsCarryTheReportsTitle()
    {
        QFETCH(bool, saved);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("titulo.pdf"));
        // writePdf() takes the full path, while produce() joins the folder, the job name and
        // ".pdf". Both end at titulo.pdf, so one title check serves both rows.
        if (saved) {
            QVERIFY(ReportOutput::writePdf(file, {sample(2)}, nullptr));
        } else {
            ReportOutput out;
            out.usePdfFolder(dir.path());
            QString error;
            QCOMPARE(out.produce(nullptr, {sample(2)}, QStringLiteral("titulo"), &error), ReportOutput::Result::Written);
        }
        QCOMPARE(pdfTitle(file), QStringLiteral("Relatório de Ensaio"));
    }

    // Several reports in one job: each starts on a page of its own, in the order given.
    void reportsFollowEachOther()
    {
        QTemporaryDir dir;
        ReportOutput out;
        out.usePdfFolder(dir.path());
        ReportDoc a = sample(3), b = sample(2);
        a.title = QStringLiteral("Primeiro");
        b.title = QStringLiteral("Segundo");
        QString error;
        QCOMPARE(out.produce(nullptr, {a, b}, QStringLiteral("dois"), &error), ReportOutput::Result::Written);
        const QString file = dir.filePath(QStringLiteral("dois.pdf"));
        // Five short rows would fit on one page, so two pages show that the second report forces a
        // break.
        QCOMPARE(pdfPages(file), 2);
        QCOMPARE(pdfLines(file, 1).value(0), QStringLiteral("Primeiro"));
        QCOMPARE(pdfLines(file, 2).value(0), QStringLiteral("Segundo"));
    }

    void unwritableFolderFails()
    {
        QTemporaryDir dir;
        ReportOutput out;
        // The temporary folder exists but the path below it does not, and output must fail rather
        // than create it. The error has to name the file.
        out.usePdfFolder(dir.filePath(QStringLiteral("missing/folder")));
        QString error;
        QCOMPARE(out.produce(nullptr, {sample(1)}, QStringLiteral("x"), &error), ReportOutput::Result::Failed);
        QVERIFY(error.contains(QStringLiteral("x.pdf")));
    }

    // The preview and its PDF file dialog open without holding the caller: each call returns
    // with its dialog up and the event loop going. A file chosen is written; an unwritable one
    // is said in a box that also waits for nobody; the screen closed under them takes them along.
    void previewAndPdfDialogDoNotBlock()
    {
        QTemporaryDir dir;
        // Has no parent, so the test decides when it dies; the deletion at the end depends on
        // that.
        auto* screen = new QWidget;
        screen->show();
        ReportOutput out;
        QString error;
        QCOMPARE(out.produce(screen, {sample(30)}, QStringLiteral("ensaio"), &error), ReportOutput::Result::Previewed);
        auto* preview = screen->findChild<QPrintPreviewDialog*>(QStringLiteral("reportPreview"));
        QVERIFY(preview);
        QVERIFY(preview->isVisible());
        // A zero timer fires only when events are processed, so this returns true only if the loop
        // still turns with the dialogs open. It gives up after five seconds.
        auto loopRuns = [] {
            bool ran = false;
            QTimer::singleShot(0, [&ran] { ran = true; });
            return QTest::qWaitFor([&ran] { return ran; }, 5000);
        };
        QVERIFY(loopRuns());

        auto* pdf = preview->findChild<QAction*>(QStringLiteral("exportPdf"));
        QVERIFY(pdf);
        // The dialog is looked up straight after the trigger, with no waiting, so the action must
        // create it before returning.
        auto fileDialog = [&] {
            pdf->trigger();
            return preview->findChild<QFileDialog*>(QStringLiteral("exportPdfFile"));
        };
        QPointer<QFileDialog> files = fileDialog();
        QVERIFY(files);
        QVERIFY(files->isVisible());
        QVERIFY(loopRuns());
        const QString file = dir.filePath(QStringLiteral("escolhido.pdf"));
        // What the dialog says when the operator picks a file.
        emit files->fileSelected(file);
        // Read right after the signal, so the file must be completely written inside its handler.
        QCOMPARE(pdfLines(file).value(0), QStringLiteral("Relatório de Ensaio"));
        files->close();
        // Closing may delete the dialog only on a later turn of the loop. It must be gone before
        // fileDialog() runs again, or the lookup by name could return the old one.
        QTRY_VERIFY(files.isNull());

        files = fileDialog();
        QVERIFY(files);
        emit files->fileSelected(dir.filePath(QStringLiteral("missing/folder/x.pdf")));
        QPointer<QMessageBox> warning = preview->findChild<QMessageBox*>(QStringLiteral("exportPdfError"));
        QVERIFY(warning);
        QVERIFY(warning->isVisible());
        QVERIFY(warning->text().contains(QStringLiteral("x.pdf")));
        QVERIFY(loopRuns());

        // QPointer becomes null when its object is destroyed, which the plain preview pointer
        // would not show.
        QPointer<QPrintPreviewDialog> previewAlive(preview);
        // Deleting a widget deletes its children at once, so the preview, the file dialog still
        // open and the warning must all be gone on the next line.
        delete screen;
        QVERIFY(previewAlive.isNull());
        QVERIFY(files.isNull());
        QVERIFY(warning.isNull());
        // One more turn of the loop shows that nothing left queued trips over the deleted dialogs.
        QVERIFY(loopRuns());
    }
};

QTEST_MAIN(TestReportEngine)
#include "test_report_engine.moc"
