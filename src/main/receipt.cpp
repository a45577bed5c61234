/*
 * Gives receipts their numbers, keeps them waiting until they are on paper, lays out their text
 * and prints them. A payment goes through receiptForPayment, which numbers the older waiting
 * receipts first. receiptsToPrint later completes the history and returns what still has to be
 * printed; ReceiptPrinter reports how each job ended, and markReceiptPrinted records the printed
 * ones. The receipt history, the waiting receipts and the copy of the last number are in three
 * databases with no common transaction, so the order of the steps matters and the history step can
 * be repeated.
 */
#include "receipt.h"

#include "common/crashpoint.h"
#include "common/db.h"
#include "common/language.h"
#include "link/frame.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>
#include <limits>
#include <memory>

namespace zozi {

// A receipt can go out without its header: an empty table or a database error gives five empty
// lines and an empty site instead of an exception.
ReceiptHeader readReceiptHeader()
{
    ReceiptHeader h;
    try {
        db::Db d(QString::fromLatin1(db::kTaloes));
        QSqlQuery q = d.exec(QStringLiteral(
            "SELECT linha1, linha2, linha3, linha4, linha5, site FROM cabecalho ORDER BY id LIMIT 1"));
        if (q.next()) {
            for (int i = 0; i < 5; ++i) h.linhas << q.value(i).toString();
            h.site = q.value(5).toString();
        }
    } catch (const db::DbError&) {
    }
    while (h.linhas.size() < 5) h.linhas << QString();
    return h;
}

QString receiptAmount(qint32 cents) { return QString::fromStdString(frame::formata_valor(cents)); }

// The columns are made with blanks and dots, so they line up only in the fixed-pitch font that
// ReceiptPrinter sets. The date follows the default locale, the time does not. Header lines are
// read with value(), which gives an empty text where the list is shorter.
QList<ReceiptLine> receiptLines(const ReceiptHeader& h, qint32 cents, qint32 numero, const QDateTime& when)
{
    const QLocale local;
    const QString data = local.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                         + when.time().toString(QStringLiteral("HH:mm:ss"));
    // "Bilhar" takes 6 columns, the dots 29 and the blank 1, so the amount starts in column 37
    // whatever its length.
    const QString linhaValor = QStringLiteral("Bilhar") + QString(29, QLatin1Char('.')) + QLatin1Char(' ')
                               + receiptAmount(cents) + QStringLiteral(" €");
    const QString branco = QStringLiteral(" ");
    return {
        {10, QString()},
        {13, h.linhas.value(0)},
        {13, h.linhas.value(1)},
        {10, h.linhas.value(2)},
        {10, h.linhas.value(3)},
        {10, h.linhas.value(4)},
        {10, branco},
        {10, branco},
        {12, linhaValor},
        {10, branco},
        {10, branco},
        {10, QStringLiteral("    ") + data + QStringLiteral(" Talão Nº ") + QString::number(numero)},
        {10, QStringLiteral("       Este talão não serve de factura")},
        {10, QStringLiteral("           Iva incluido à taxa de 20%")},
        {10, QString(50, QLatin1Char('-'))},
        {10, QStringLiteral("                     Quorvila Zozi")},
        {10, QString(20, QLatin1Char(' ')) + h.site},
    };
}

// Takes the next number and writes it to historico in one transaction, so a failure leaves no
// number used. Errors up to the commit are thrown to the caller.
qint32 numberReceipt(qint32 lastKnown, qint32 cents, const QDateTime& when, QString* mirrorProblem)
{
    qint32 numero = 0;
    {
        db::Db d(QString::fromLatin1(db::kTaloes));
        d.begin();
        try {
            const qint64 stored = d.scalar(QStringLiteral("SELECT coalesce(max(numero), 0) FROM historico")).toLongLong();
            // With 120 stored and 125 last known the next is 126. The sum is made in 64 bits, so
            // the test below sees a value past the qint32 range instead of a wrapped one.
            const qint64 next = std::max<qint64>(stored, lastKnown) + 1;
            if (next > std::numeric_limits<qint32>::max())
                throw db::DbError(d.fileName(), tr4({"não há mais números de talão", "no receipt numbers left", "no quedan números de ticket",
                                           "plus de numéros de ticket"},
                                          programIdioma()));
            numero = qint32(next);
            d.exec(QStringLiteral("INSERT INTO historico (numero, Data, total) VALUES (?, ?, ?)"),
                   {numero, when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), receiptAmount(cents)});
            d.commit();
        } catch (...) {
            d.rollback();
            throw;
        }
    }
    // The number is already committed, so a failure of this copy is only reported through
    // mirrorProblem; throwing would make a numbered receipt look unnumbered.
    try {
        db::Db c(QString::fromLatin1(db::kConfig));
        c.exec(QStringLiteral("UPDATE user1 SET num_talao=? WHERE id=(SELECT min(id) FROM user1)"), {numero});
    } catch (const db::DbError& e) {
        if (mirrorProblem) *mirrorProblem = e.message();
    }
    return numero;
}

// Only works the number out and writes nothing: until the caller stores the receipt, a second call
// gives the same number. Waiting receipts are looked at too, because their numbers may not have
// reached historico yet.
NumberedReceipt numberWithMoney(qint32 lastKnown, qint32 cents, const QDateTime& when)
{
    qint64 highest = lastKnown;
    {
        db::Db t(QString::fromLatin1(db::kTaloes));
        highest = std::max<qint64>(highest, t.scalar(QStringLiteral("SELECT coalesce(max(numero), 0) FROM historico")).toLongLong());
    }
    {
        db::Db c(QString::fromLatin1(db::kComunicacao));
        highest = std::max<qint64>(highest, highestWaitingReceipt(c));
    }
    // The error carries the name of the receipts database, so receiptForPayment treats running out
    // of numbers like a database that cannot be used.
    if (highest + 1 > std::numeric_limits<qint32>::max())
        throw db::DbError(QString::fromLatin1(db::kTaloes), tr4({"não há mais números de talão.", "no receipt numbers left.", "no quedan números de ticket.",
                                    "plus de numéros de ticket."},
                                   programIdioma()));
    return {qint32(highest + 1), cents, when, false};
}

// Moves each receipt from TaloesPorNumerar to TaloesPorImprimir with its number, in id order. Both
// tables are changed in one transaction, so a failure leaves the receipts unnumbered and none is
// lost or doubled.
std::vector<NumberedReceipt> numberWaitingReceipts(qint32 lastKnown)
{
    db::Db c(QString::fromLatin1(db::kComunicacao));
    // With nothing waiting it ends before the receipts database is opened, so trouble there does
    // not matter.
    if (receiptsWithoutNumber(c).empty()) return {};
    qint64 highest = lastKnown;
    {
        db::Db t(QString::fromLatin1(db::kTaloes));
        highest = std::max<qint64>(highest, t.scalar(QStringLiteral("SELECT coalesce(max(numero), 0) FROM historico")).toLongLong());
    }
    std::vector<NumberedReceipt> out;
    c.begin();
    try {
        highest = std::max<qint64>(highest, highestWaitingReceipt(c));
        std::vector<qint64> ids;
        {
            QSqlQuery q = c.exec(QStringLiteral("SELECT id, valor, Data FROM TaloesPorNumerar ORDER BY id"));
            while (q.next()) {
                // With highest at 40, rows 7, 9 and 12 get 41, 42 and 43: the numbers follow the
                // order of the ids, not their values.
                if (++highest > std::numeric_limits<qint32>::max())
                    throw db::DbError(QString::fromLatin1(db::kTaloes), QStringLiteral("não há mais números de talão."));
                ids.push_back(q.value(0).toLongLong());
                out.push_back({qint32(highest), q.value(1).toInt(),
                               QDateTime::fromString(q.value(2).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")), false});
            }
        }
        // ids and out were filled in the same pass, so one index means the same receipt in both.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const NumberedReceipt& r = out[i];
            c.exec(QStringLiteral("INSERT INTO TaloesPorImprimir (numero, valor, Data, impresso) VALUES (?, ?, ?, 0)"),
                   {r.numero, r.valor, r.data.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
            c.exec(QStringLiteral("DELETE FROM TaloesPorNumerar WHERE id=?"), {ids[i]});
        }
        c.commit();
    } catch (...) {
        c.rollback();
        throw;
    }
    return out;
}

// Lets a payment go on when only its receipt number cannot be had: the receipt then comes back
// with number 0 and the reason in problem.
NumberedReceipt receiptForPayment(qint32 lastKnown, qint32 cents, const QDateTime& when,
                                  std::vector<NumberedReceipt>* numberedFirst, QString* problem)
{
    try {
        std::vector<NumberedReceipt> first = numberWaitingReceipts(lastKnown);
        // Raised before first is moved away, so the payment's number comes after those just given.
        for (const NumberedReceipt& r : first) lastKnown = std::max(lastKnown, r.numero);
        if (numberedFirst) *numberedFirst = std::move(first); // numbered and stored, whatever follows
        return numberWithMoney(lastKnown, cents, when);
    } catch (const db::DbError& e) {
        // Only trouble with the receipts database is tolerated. An error from another one, such as
        // the one with the waiting receipts, goes to the caller.
        if (QFileInfo(e.file).fileName() != QLatin1String(db::kTaloes)) throw;
        if (problem) *problem = e.message();
        return {0, cents, when, false};
    }
}

// May be repeated for the same receipt: a number already in historico is not inserted again, so a
// run cut short can simply be done anew.
void recordReceiptHistory(const NumberedReceipt& r, QString* mirrorProblem)
{
    {
        db::Db d(QString::fromLatin1(db::kTaloes));
        d.exec(QStringLiteral("INSERT INTO historico (numero, Data, total) SELECT ?, ?, ? "
                              "WHERE NOT EXISTS (SELECT 1 FROM historico WHERE numero=?)"),
               {r.numero, r.data.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), receiptAmount(r.valor), r.numero});
    }
    try {
        db::Db c(QString::fromLatin1(db::kConfig));
        // The copy only goes up: with 130 stored, receipt 128 changes nothing, while NULL takes
        // any number.
        c.exec(QStringLiteral("UPDATE user1 SET num_talao=? WHERE id=(SELECT min(id) FROM user1) AND "
                              "(num_talao IS NULL OR num_talao < ?)"),
               {r.numero, r.numero});
    } catch (const db::DbError& e) {
        if (mirrorProblem) *mirrorProblem = e.message();
    }
}

namespace {
bool inHistory(qint32 numero)
{
    db::Db t(QString::fromLatin1(db::kTaloes));
    return t.scalar(QStringLiteral("SELECT count(*) FROM historico WHERE numero=?"), {numero}).toInt() > 0;
}
} // namespace

void markReceiptPrinted(qint32 numero)
{
    bool kept = false;
    try {
        // A history that cannot be read counts as not holding the receipt, and the print is still
        // noted below with kept false.
        kept = inHistory(numero);
    } catch (const db::DbError&) {
    }
    db::Db c(QString::fromLatin1(db::kComunicacao));
    receiptPrinted(c, numero, kept);
}

// Without lastKnown the numbering is skipped and only receipts that have a number are handled. An
// error while writing the history ends the whole call, so no list is returned.
std::vector<NumberedReceipt> receiptsToPrint(std::optional<qint32> lastKnown)
{
    if (lastKnown) {
        try {
            numberWaitingReceipts(*lastKnown);
        } catch (const db::DbError& e) {
            // taloes.db still cannot be used: they keep waiting, the money is stored.
            if (QFileInfo(e.file).fileName() != QLatin1String(db::kTaloes)) throw;
        }
    }
    std::vector<NumberedReceipt> waiting;
    {
        db::Db c(QString::fromLatin1(db::kComunicacao));
        waiting = waitingReceipts(c);
    }
    std::vector<NumberedReceipt> out;
    for (const NumberedReceipt& r : waiting) {
        recordReceiptHistory(r, nullptr);
        // Already on paper and waiting only for its history, which was written just above: it is
        // settled here and left out of the list, so it is not printed twice.
        if (r.impresso) {
            db::Db c(QString::fromLatin1(db::kComunicacao));
            receiptPrinted(c, r.numero, true);
        } else {
            out.push_back(r);
        }
    }
    return out;
}

void ReceiptPrinter::useSystemPrinter(const QString& name)
{
    printerName_ = name;
    // start() looks at the PDF folder first, so it must be empty for the printer to be used. An
    // empty name means the system's default printer.
    pdfFolder_.clear();
}

void ReceiptPrinter::usePdfFolder(const QString& folder) { pdfFolder_ = folder; }

// Draws all the lines at once but ends the job later from the event loop. When the printer is
// missing or does not open, done is called before start() returns; otherwise it comes after
// holdMs, and not at all if context is destroyed first.
void ReceiptPrinter::start(const QList<ReceiptLine>& lines, const QString& job, int holdMs, QObject* context,
                           Done done)
{
    struct Job {
        QPrinter printer{QPrinter::HighResolution};
        // Declared after the printer so that it is destroyed before it: a painter must not outlive
        // its device.
        QPainter painter;
    };
    // Shared with the timer's callback, which keeps printer and painter alive after start() has
    // returned.
    auto j = std::make_shared<Job>();
    QPrinter& printer = j->printer;
    // The job's name is the PDF's title and what the print queue shows.
    printer.setDocName(job);
    if (!pdfFolder_.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(pdfFolder_).filePath(job + QStringLiteral(".pdf")));
    } else {
        const QPrinterInfo info =
            printerName_.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName_);
        if (info.isNull()) {
            if (done) done(Result::NoPrinter, tr4({"sem impressora", "no printer", "sin impresora", "pas d'imprimante"}, programIdioma()));
            return;
        }
        printer.setPrinterName(info.printerName());
    }
    printer.setDocName(job);

    QPainter& p = j->painter;
    if (!p.begin(&printer)) {
        if (done) done(Result::Failed, tr4({"a impressora não abre", "the printer cannot be opened", "la impresora no se puede abrir",
                                     "l'imprimante ne s'ouvre pas"},
                                    programIdioma()));
        return;
    }
    // Fixed pitch: the receipt lines up its texts with blanks.
    QFont fonte = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    qreal y = 0;
    for (const ReceiptLine& l : lines) {
        fonte.setPointSizeF(l.pontos);
        p.setFont(fonte);
        // Asked of the painter after setFont, so the sizes are in the printer's own units and fit
        // this line's font.
        const QFontMetricsF m = p.fontMetrics();
        // drawText takes the baseline, while y is the top of the line. With an ascent of 100 and a
        // spacing of 130, the first line is drawn at 100 and the next one starts at 130.
        p.drawText(QPointF(0, y + m.ascent()), l.texto);
        y += m.lineSpacing();
    }
    crashPoint("receipt-job-open");
    QTimer::singleShot(std::max(0, holdMs), context, [j, done] {
        // Ending the painter closes the job, so the printer's state is read only after it; both
        // must be good for the receipt to count as printed.
        const bool ended = j->painter.end();
        const auto state = j->printer.printerState();
        crashPoint("receipt-printed");
        if (!ended || state == QPrinter::Error || state == QPrinter::Aborted) {
            if (done) done(Result::Failed, tr4({"a impressão falhou", "the print job failed", "la impresión falló", "l'impression a échoué"},
                                        programIdioma()));
        } else if (done) {
            done(Result::Printed, QString());
        }
    });
}


} // namespace zozi
