#pragma once
// The tile receipt: its number and history row, its printed lines and the printer it goes to.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace zozi {

struct ReceiptLine {
    int pontos = 10;   // font size in points
    QString texto;
};

// The five lines that identify the hall and the supplier's web address.
struct ReceiptHeader {
    QStringList linhas;
    QString site;
};

// As stored in taloes.db; blank lines when they cannot be read (the receipt still prints).
ReceiptHeader readReceiptHeader();

// "12,34" for 1234 cents, "0,05" for 5: the amount as the history and the receipt show it.
QString receiptAmount(qint32 cents);

QList<ReceiptLine> receiptLines(const ReceiptHeader& header, qint32 cents, qint32 numero, const QDateTime& when);

// Numbers a receipt and appends its historico row in one transaction of taloes.db. The number
// is one above both the highest stored number and lastKnown, so none is used twice or skipped,
// whatever happened to config.db. user1.num_talao is then brought up to it; a failure there
// only lands in *mirrorProblem, since historico keeps the count.
// Throws db::DbError when the row could not be written: then nothing was numbered.
qint32 numberReceipt(qint32 lastKnown, qint32 cents, const QDateTime& when, QString* mirrorProblem);

class ReceiptPrinter {
public:
    // The system's default printer (empty name) or a named one.
    void useSystemPrinter(const QString& name = {});
    // Each job becomes <folder>/<job>.pdf instead of going to a printer.
    void usePdfFolder(const QString& folder);

    enum class Result { Printed, NoPrinter, Failed };
    // Paints the lines, runs beforeEnd (the receipt's wait) and ends the job, which prints it.
    Result print(const QList<ReceiptLine>& lines, const QString& job, const std::function<void()>& beforeEnd,
                 QString* error);

    // The operator hears about a missing printer and about unnumberable receipts once per run.
    bool avisouSemImpressora = false;
    bool avisouSemNumero = false;

private:
    QString printerName_;
    QString pdfFolder_;
};

} // namespace zozi
