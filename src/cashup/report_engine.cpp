/*
 * Lays report documents out on pages and paints them to a printer, a preview or a PDF file. Every
 * route ends in paintReports(), which first measures and paginates all documents and then draws
 * them, so heights in measure(), line counts in paginate() and the steps of the drawing loop must
 * agree. produce() picks between a PDF written at once and a preview that opens and returns; the
 * preview calls paintReports() again whenever it needs its pages, and its added button leads
 * through askPdfFile() to writePdf().
 */
#include "report_engine.h"

#include "common/language.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QLocale>
#include "common/messagebox.h"
#include <QMessageBox>
#include <QPainter>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>
#include <algorithm>
#include <cmath>

namespace zozi::cashup {

// Cuts the rows into full pages, then finds room for the tail. With capacity 30 and both totals
// and closing, 65 rows give 30, 30 and 5, and the tail joins the 5; 58 rows give 30 and 28, and as
// 28 + 4 passes 30 a third page without rows is added.
QList<PageSlice> paginate(const ReportDoc& doc, int capacity)
{
    // measure() can return zero or less for a low page; without this floor the loop below would
    // never advance.
    capacity = std::max(capacity, 3);
    const int rows = int(doc.rows.size());
    // An empty document prints its empty text on one row line.
    const int bodyRows = rows == 0 ? (doc.emptyText.isEmpty() ? 0 : 1) : rows;
    // Two lines each, matching the two steps of rowH that paintReports() takes for the totals and
    // for the closing line.
    const int tail = (doc.totals.isEmpty() ? 0 : 2) + (doc.closing.isEmpty() ? 0 : 2);
    QList<PageSlice> pages;
    int next = 0;
    // The body runs once even when bodyRows is 0, so there is at least one slice and last() below
    // is valid.
    do {
        PageSlice s;
        s.first = next;
        s.count = std::min(capacity, bodyRows - next);
        next += s.count;
        pages << s;
    } while (next < bodyRows);
    // The tail stays with the last rows when it fits, else it gets a page of its own.
    if (tail > 0 && pages.last().count + tail > capacity) pages << PageSlice{bodyRows, 0, false, false};
    // Set only now, when the last page is settled, so no other page carries the tail.
    pages.last().totals = !doc.totals.isEmpty();
    pages.last().closing = !doc.closing.isEmpty();
    return pages;
}

namespace {

// Sizes are in points, so the lettering keeps its printed size at any printer resolution, while
// the layout around it is in device pixels.
struct Fonts {
    QFont title, line, heading, cell, foot;
    Fonts()
    {
        QFont base(QStringLiteral("Liberation Sans"));
        base.setStyleHint(QFont::SansSerif);
        title = base;
        title.setPointSizeF(14);
        title.setBold(true);
        line = base;
        line.setPointSizeF(10);
        heading = base;
        heading.setPointSizeF(9);
        heading.setBold(true);
        cell = base;
        cell.setPointSizeF(9);
        foot = base;
        foot.setPointSizeF(8);
    }
};

// Heights in device pixels of one document's parts on the printer.
struct Metrics {
    double titleH = 0, lineH = 0, rowH = 0, footH = 0, top = 0;
    int capacity = 0;
};

// Takes the line heights from the painter already begun on the printer, so they come out in device
// pixels. Each font has to be set before its metrics are read. Only the height of `page` is used
// here.
Metrics measure(QPainter& p, const Fonts& f, const ReportDoc& doc, const QRectF& page)
{
    Metrics m;
    p.setFont(f.title);
    m.titleH = p.fontMetrics().lineSpacing() * 1.4;
    p.setFont(f.line);
    m.lineH = p.fontMetrics().lineSpacing() * 1.2;
    p.setFont(f.cell);
    m.rowH = p.fontMetrics().lineSpacing() * 1.35;
    p.setFont(f.foot);
    m.footH = p.fontMetrics().lineSpacing() * 2.0;
    // Title, its lines, a gap, the headings and their rule.
    m.top = m.titleH + m.lineH * doc.lines.size() + m.lineH * 0.5 + m.rowH * 1.2;
    // Rounded down so that a partly fitting row goes to the next page. With 1000 px of height, 200
    // on top, 50 at the foot and rows of 40, 750 / 40 gives 18.
    m.capacity = int(std::floor((page.height() - m.top - m.footH) / m.rowH));
    return m;
}

// Returns one edge more than there are columns, so column c lies between x[c] and x[c + 1].
// Weights 1, 2, 1 on a width of 800 give 0, 200, 600, 800. A weight below 1 counts as 1, in the
// sum and in the share alike.
QList<double> columnEdges(const ReportDoc& doc, const QRectF& page)
{
    int sum = 0;
    for (const ReportColumn& c : doc.columns) sum += std::max(c.weight, 1);
    QList<double> x{page.left()};
    for (const ReportColumn& c : doc.columns) x << x.last() + page.width() * std::max(c.weight, 1) / std::max(sum, 1);
    return x;
}

// Draws in the painter's current font, which the caller sets first. Stops at the shorter of
// columns and cells: a short row leaves its last columns blank, and surplus cells are not drawn. A
// text too wide for its column ends in an ellipsis instead of running into the next.
void drawRow(QPainter& p, const ReportDoc& doc, const QList<double>& x, double y, double h, const QStringList& cells)
{
    const QFontMetricsF fm(p.font());
    for (int c = 0; c < doc.columns.size() && c < cells.size(); ++c) {
        const QRectF r(x[c] + h * 0.1, y, x[c + 1] - x[c] - h * 0.2, h);
        const QString t = fm.elidedText(cells[c], Qt::ElideRight, r.width());
        p.drawText(r, int(doc.columns[c].align | Qt::AlignVCenter), t);
    }
}

} // namespace

int paintReports(QPrinter& printer, const QList<ReportDoc>& docs, const QDateTime& printedAt)
{
    // Returns before the printer is touched, so no job is started; callers take 0 as success,
    // since only a negative result is a failure.
    if (docs.isEmpty()) return 0;
    // The first page's orientation must be set before begin(), which opens that page.
    printer.setPageOrientation(docs.first().orientation);
    QPainter p;
    if (!p.begin(&printer)) return -1;
    const Fonts f;

    // Every page is counted before the first is drawn, for "Página n/m".
    QList<QList<PageSlice>> plans;
    // Kept beside plans under the same index, so the drawing pass uses the very heights the pages
    // were counted with.
    QList<Metrics> metrics;
    int total = 0;
    for (const ReportDoc& d : docs) {
        const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
        const Metrics m = measure(p, f, d, page);
        metrics << m;
        plans << paginate(d, m.capacity);
        total += int(plans.last().size());
    }
    const QString when = QLocale().toString(printedAt.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                         + printedAt.time().toString(QStringLiteral("HH:mm"));

    int pageNo = 0;
    for (int di = 0; di < docs.size(); ++di) {
        const ReportDoc& doc = docs[di];
        const Metrics& m = metrics[di];
        for (const PageSlice& s : plans[di]) {
            // begin() has already opened the first page; later ones need newPage(), and the
            // orientation is set before it so that it applies to the page being opened. pageNo
            // runs on across documents, so each new document starts a page too.
            if (pageNo > 0) {
                printer.setPageOrientation(doc.orientation);
                if (!printer.newPage()) {
                    p.end();
                    return -1;
                }
            }
            ++pageNo;
            // The painter's origin is the corner of the printable area.
            const QRectF page(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
            const QList<double> x = columnEdges(doc, page);
            double y = page.top();
            p.setFont(f.title);
            p.drawText(QRectF(page.left(), y, page.width(), m.titleH), Qt::AlignLeft | Qt::AlignVCenter, doc.title);
            y += m.titleH;
            p.setFont(f.line);
            for (const QString& l : doc.lines) {
                p.drawText(QRectF(page.left(), y, page.width(), m.lineH), Qt::AlignLeft | Qt::AlignVCenter, l);
                y += m.lineH;
            }
            // From here to the first row y moves by half a line, a row for the headings and 0.2 of
            // a row under the rule, the same amounts measure() put into top. A change here needs
            // the same change there.
            y += m.lineH * 0.5;
            p.setFont(f.heading);
            QStringList heads;
            for (const ReportColumn& c : doc.columns) heads << c.heading;
            drawRow(p, doc, x, y, m.rowH, heads);
            y += m.rowH;
            p.drawLine(QPointF(page.left(), y), QPointF(page.right(), y));
            y += m.rowH * 0.2;

            p.setFont(f.cell);
            if (doc.rows.isEmpty()) {
                // The slice of an empty document counts 1 when there is an empty text. A tail page
                // counts 0, so the text is not repeated there and y stays put.
                if (s.count > 0)
                    p.drawText(QRectF(page.left(), y, page.width(), m.rowH), Qt::AlignLeft | Qt::AlignVCenter, doc.emptyText);
                y += m.rowH * s.count;
            } else {
                for (int r = s.first; r < s.first + s.count; ++r) {
                    drawRow(p, doc, x, y, m.rowH, doc.rows[r]);
                    y += m.rowH;
                }
            }
            // The first step is the empty line, the second the totals' own row, with the rule
            // along its upper edge.
            if (s.totals) {
                y += m.rowH;
                p.drawLine(QPointF(page.left(), y), QPointF(page.right(), y));
                p.setFont(f.heading);
                drawRow(p, doc, x, y, m.rowH, doc.totals);
                y += m.rowH;
            }
            if (s.closing) {
                y += m.rowH;
                p.setFont(f.heading);
                p.drawText(QRectF(page.left(), y, page.width(), m.rowH), Qt::AlignLeft | Qt::AlignVCenter, doc.closing);
                y += m.rowH;
            }
            p.setFont(f.foot);
            // Hung from the bottom of the page, whatever y has reached; measure() kept this height
            // out of the capacity. Both texts share the rectangle, one at each side.
            const QRectF foot(page.left(), page.bottom() - m.footH, page.width(), m.footH);
            p.drawText(foot, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Quorvila Zozi   ") + when);
            p.drawText(foot, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Página %1/%2").arg(pageNo).arg(total));
        }
    }
    // Failures may show only when the job is closed, so both end() and the printer's state are
    // checked after the last page.
    if (!p.end()) return -1;
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted) return -1;
    return pageNo;
}

namespace {
// What a PDF or a print job is called: the first report's title, else the job's name.
QString docName(const QList<ReportDoc>& docs, const QString& job)
{
    // Untitled reports are passed over, so a later title is still preferred to the job's name.
    for (const ReportDoc& d : docs)
        if (!d.title.isEmpty()) return d.title;
    return job;
}

// The file name goes in after the language is picked, as each of the four texts has its own %1.
QString cannotWrite(const QString& file)
{
    return tr4({"%1 não se pode escrever", "%1 cannot be written", "%1 no se puede escribir", "%1 ne peut pas être écrit"},
               programIdioma())
        .arg(file);
}
} // namespace

// Being static, it has no fixedTime to use and prints the present time at the foot. `error` may be
// null and is written only on failure.
bool ReportOutput::writePdf(const QString& file, const QList<ReportDoc>& docs, QString* error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(docName(docs, QFileInfo(file).completeBaseName()));
    if (paintReports(printer, docs, QDateTime::currentDateTime()) < 0) {
        if (error) *error = cannotWrite(QDir::toNativeSeparators(file));
        return false;
    }
    return true;
}

namespace {

// The file dialog and its warning open without waiting and belong to the preview: closing the
// preview, or the screen under it, takes them along before they can answer.
void askPdfFile(QWidget* preview, const QList<ReportDoc>& docs, const QString& job)
{
    // Suggests <job>.pdf in the current folder.
    auto* files = new QFileDialog(preview, tr4({"Exportar PDF", "Export PDF", "Exportar PDF", "Exporter en PDF"}, programIdioma()), QDir::current().filePath(job + QStringLiteral(".pdf")),
                                  QStringLiteral("PDF (*.pdf)"));
    files->setObjectName(QStringLiteral("exportPdfFile"));
    files->setAcceptMode(QFileDialog::AcceptSave);
    files->setDefaultSuffix(QStringLiteral("pdf"));
    files->setAttribute(Qt::WA_DeleteOnClose);
    // Holds its own copy of docs, because the file is chosen after askPdfFile() has returned. With
    // the preview as context, the connection ends when the preview does.
    QObject::connect(files, &QFileDialog::fileSelected, preview, [preview, docs](const QString& file) {
        if (file.isEmpty()) return;
        QString e;
        if (ReportOutput::writePdf(file, docs, &e)) return;
        auto* box = messagebox::make(preview, QMessageBox::Warning, tr4({"Erro", "Error", "Error", "Erreur"}, programIdioma()), e,
                                     QMessageBox::Ok, messagebox::Parent::Asker);
        box->setObjectName(QStringLiteral("exportPdfError"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
    files->open();
}

} // namespace

// With a folder set, the PDF is finished before the return and the result tells whether it was
// written. Without one, Previewed says only that the preview was opened, and `error` is left
// alone. A failed job is not counted in jobs.
ReportOutput::Result ReportOutput::produce(QWidget* parent, const QList<ReportDoc>& docs, const QString& job,
                                           QString* error)
{
    // Taken once, so the preview's repaints and a print from it all carry the same time.
    const QDateTime when = fixedTime.isValid() ? fixedTime : QDateTime::currentDateTime();
    if (!pdfFolder_.isEmpty()) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(pdfFolder_).filePath(job + QStringLiteral(".pdf")));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setDocName(docName(docs, job));
        if (paintReports(printer, docs, when) < 0) {
            if (error) *error = cannotWrite(job + QStringLiteral(".pdf"));
            return Result::Failed;
        }
        ++jobs;
        return Result::Written;
    }

    // The preview belongs to the default printer; it prints from its own button and saves a
    // PDF from the one added to its tool bar.
    auto* printer = new QPrinter(QPrinter::HighResolution);
    // Without a default printer the name is left as QPrinter chose it.
    const QPrinterInfo def = QPrinterInfo::defaultPrinter();
    if (!def.isNull()) printer->setPrinterName(def.printerName());
    printer->setPageSize(QPageSize(QPageSize::A4));
    // first() may not be called on an empty list, hence the fallback.
    printer->setPageOrientation(docs.isEmpty() ? QPageLayout::Landscape : docs.first().orientation);
    printer->setDocName(docName(docs, job));
    auto* dialog = new QPrintPreviewDialog(printer, parent);
    dialog->setObjectName(QStringLiteral("reportPreview"));
    dialog->setWindowTitle(QStringLiteral("Quorvila Zozi - ") + job);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog does not own the printer but uses it as long as it lives. destroyed comes from
    // the QObject base, after the dialog's own destructor has run, so the printer goes last.
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    // docs and when are captured by value, since painting is asked for after produce() has
    // returned.
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [docs, when](QPrinter* pr) { paintReports(*pr, docs, when); });
    // The tool bar is looked up among the dialog's children; if none is found, the preview opens
    // without the PDF button.
    if (auto* bar = dialog->findChild<QToolBar*>()) {
        QAction* pdf = bar->addAction(QStringLiteral("PDF"));
        pdf->setObjectName(QStringLiteral("exportPdf"));
        pdf->setToolTip(tr4({"Exportar PDF", "Export PDF", "Exportar PDF", "Exporter en PDF"}, programIdioma()));
        QObject::connect(pdf, &QAction::triggered, dialog, [dialog, docs, job] { askPdfFile(dialog, docs, job); });
    }
    dialog->open();
    // Its own size leaves part of the tool bar, Print and PDF among it, behind "››" on a 1024x768
    // counter: the preview takes the whole screen it opens on (set once shown: the dialog picks
    // its own size as it first shows).
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        // The area without task bars. resize() takes a size without the window frame, while move()
        // places the frame's corner, so the frame is subtracted: a room of 1024x728 and a frame of
        // 16x39 give 1008x689.
        const QRect room = screen->availableGeometry();
        const QSize frame = dialog->frameGeometry().size() - dialog->size();
        dialog->resize(room.size() - frame);
        dialog->move(room.topLeft());
    }
    ++jobs;
    return Result::Previewed;
}

} // namespace zozi::cashup
