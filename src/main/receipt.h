#pragma once
// The tile receipt: its number and history row, its printed lines and the printer it goes to.
#include "link/handover.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QObject;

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

// A receipt numbered together with its money: the number is one above the highest in historico,
// in the receipts still to print and lastKnown. The caller stores it in the money's own
// transaction (storePendingHandover, addReceived). Throws db::DbError.
NumberedReceipt numberWithMoney(qint32 lastKnown, qint32 cents, const QDateTime& when);
// Receipts stored while taloes.db could not be used get their numbers, in payment order, one
// above the highest in historico, in the receipts still to print and lastKnown; they join the
// receipts to print and are returned. Throws db::DbError (taloes.db still unusable, or
// comunicacao.db): then none was numbered.
std::vector<NumberedReceipt> numberWaitingReceipts(qint32 lastKnown);
// The receipt to store with a payment: numbered when taloes.db can be used, after the receipts
// waiting for a number (returned in *numberedFirst); otherwise one that waits for its number
// (numero 0), with taloes.db's problem in *problem, so that the payment never waits on the
// receipt file. Throws db::DbError when comunicacao.db fails.
NumberedReceipt receiptForPayment(qint32 lastKnown, qint32 cents, const QDateTime& when,
                                  std::vector<NumberedReceipt>* numberedFirst, QString* problem);
// Appends the historico row of such a receipt (nothing when it is there already) and brings
// user1.num_talao up to it; a failure of the latter only lands in *mirrorProblem.
// Throws db::DbError when the row could not be written (the next start writes it).
void recordReceiptHistory(const NumberedReceipt& r, QString* mirrorProblem);
// The receipt's print job ended.
void markReceiptPrinted(qint32 numero);
// At start-up: receipts waiting for a number are numbered when lastKnown is given and taloes.db
// can be used, the history rows of receipts numbered before the program stopped are written,
// and the receipts numbered but never printed are returned, oldest first. Throws db::DbError.
std::vector<NumberedReceipt> receiptsToPrint(std::optional<qint32> lastKnown = std::nullopt);

class ReceiptPrinter {
public:
    // The system's default printer (empty name) or a named one.
    void useSystemPrinter(const QString& name = {});
    // Each job becomes <folder>/<job>.pdf instead of going to a printer.
    void usePdfFolder(const QString& folder);

    enum class Result { Printed, NoPrinter, Failed };
    using Done = std::function<void(Result, const QString& error)>;
    // Paints the lines now and ends the job, which prints it, holdMs later (the receipt's wait)
    // while events and the polling go on. done is called once with the outcome: at once when the
    // job cannot start; not at all when context is destroyed first (the job is then ended unmarked).
    void start(const QList<ReceiptLine>& lines, const QString& job, int holdMs, QObject* context, Done done);

    // The operator hears about a missing printer and about unnumberable receipts once per run.
    bool avisouSemImpressora = false;
    bool avisouSemNumero = false;
    // Told that taloes.db cannot be used; cleared when a receipt is numbered again.
    bool avisouTaloesPorNumerar = false;

private:
    QString printerName_;
    QString pdfFolder_;
};

} // namespace zozi
