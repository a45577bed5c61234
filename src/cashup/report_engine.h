#pragma once
// The printed reports: a document of rows under column headings, laid out on pages that
// repeat the title and the headings, painted into a printer, a preview or a PDF file.
#include <QDateTime>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace zozi::cashup {

struct ReportColumn {
    QString heading;
    int weight = 1;                       // share of the page width
    Qt::Alignment align = Qt::AlignHCenter;
};

struct ReportDoc {
    QString title;
    QStringList lines;                    // under the title on every page: the range and such
    QList<ReportColumn> columns;
    QList<QStringList> rows;
    QStringList totals;                   // one row after an empty row; none when empty
    QString closing;                      // a line after everything ("Total: 19,8 €")
    QString emptyText;                    // in place of the rows when there are none
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
};

// Which rows go on one page. The last page of a document also carries its totals and
// its closing line.
struct PageSlice {
    int first = 0;
    int count = 0;
    bool totals = false;
    bool closing = false;
};

// Pages of `capacity` row lines each: the totals take two lines (an empty one and theirs) and
// the closing line two; none of them is split from the last rows' page when it still fits.
// A document without rows still has one page.
QList<PageSlice> paginate(const ReportDoc& doc, int capacity);

// Paints the documents one after the other, each from a new page, with "Página n/m" and the
// time of printing at the foot of every page. Returns the number of pages, or -1 when the
// device could not be painted on.
int paintReports(QPrinter& printer, const QList<ReportDoc>& docs, const QDateTime& printedAt);

// Where reports go: a preview of the system's default printer (print or save as PDF from
// there), or, for tests and unattended runs, straight into <folder>/<job>.pdf.
class ReportOutput {
public:
    void usePdfFolder(const QString& folder) { pdfFolder_ = folder; }
    void usePreview() { pdfFolder_.clear(); }
    QString pdfFolder() const { return pdfFolder_; }

    enum class Result { Previewed, Written, Failed };
    // A preview opens without blocking; *error says why a job failed.
    Result produce(QWidget* parent, const QList<ReportDoc>& docs, const QString& job, QString* error);
    // The same documents written to a PDF file chosen by the caller.
    static bool writePdf(const QString& file, const QList<ReportDoc>& docs, QString* error);

    QDateTime fixedTime; // tests: the time printed at the foot; empty for now
    int jobs = 0;        // jobs produced this run

private:
    QString pdfFolder_;
};

} // namespace zozi::cashup
