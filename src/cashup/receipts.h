#pragma once
// The receipts query: the receipts of historico between two days, their sum, and the report
// tables they are kept in for printing.
#include "report_engine.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>

namespace zozi::cashup {

struct ReceiptsResult {
    QList<QStringList> rows;   // number, date and time, stored total
    qint64 cents = 0;          // the sum of the listed totals
};

// The receipts of one query: printed from the start of `desde` up to, not including, the
// start of `ate`, and already there when the query ran, so that receipts printed since never
// shift its rows.
struct ReceiptsRange {
    QString from;        // as historico stores a time
    QString to;
    qint64 lastId = 0;   // the newest receipt when the query ran
    bool empty = true;   // an impossible range lists nothing
};

struct ReceiptsCount {
    ReceiptsRange range;
    qint64 rows = 0;
    qint64 cents = 0;    // the exact sum of the listed totals
};

// How many receipts the range holds and their sum, without reading them row by row: the
// totals are added up per distinct text. Throws db::DbError.
ReceiptsCount countReceipts(const QDate& desde, const QDate& ate);

// `limit` rows of the range from the `offset`th on, as the grid shows them. Throws db::DbError.
QList<QStringList> receiptsPage(const ReceiptsRange& range, qint64 offset, int limit);

// Every receipt of the range, in order of printing. Throws db::DbError.
ReceiptsResult queryReceipts(const ReceiptsRange& range);
ReceiptsResult queryReceipts(const QDate& desde, const QDate& ate);

// Empties taloes and valores and writes the listed receipts and the "<sum> €" row in one
// transaction. Throws db::DbError.
void storeReceipts(const ReceiptsResult& r);

// The sum as a plain number: 1980 -> "19,8", 2000 -> "20", 5 -> "0,05", 0 -> "0".
QString plainAmount(qint64 cents);
// Short date, a blank and the time; midnight shows the date alone.
QString generalDateText(const QDateTime& when);
// The stored total's euros and cents ("12,50"); anything else adds nothing.
qint64 receiptCents(const QString& total);

// The receipts report as reports.db holds it now. Throws db::DbError.
ReportDoc storedReceiptsReport(const QString& desde, const QString& ate);

} // namespace zozi::cashup
