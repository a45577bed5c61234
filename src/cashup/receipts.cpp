/*
 * Selects the receipts of a date range from historico, adds up their totals and turns them into
 * rows of text. A ReceiptsRange fixes the set of rows once, and countReceipts, receiptsPage and
 * queryReceipts select with the same condition, so that counts, pages and full lists agree.
 * storeReceipts copies a full result into the reports database, and storedReceiptsReport builds
 * its document from that copy, so the store has to come first. Money is summed in whole cents and
 * becomes text only at the end.
 */
#include "receipts.h"

#include "common/db.h"
#include "dayreport.h"
#include "report_tables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSqlQuery>

namespace zozi::cashup {

namespace {
// As the tile stores the time of a receipt.
const QString kStored = QStringLiteral("yyyy-MM-dd HH:mm:ss");
} // namespace

// Drops trailing zeros of the cents: 1250 gives "12,5", 1205 gives "12,05", 1200 gives "12" and -5
// gives "-0,05".
QString plainAmount(qint64 cents)
{
    const bool negative = cents < 0;
    // Negated as unsigned, because the smallest qint64 has no positive counterpart and negating it
    // as signed would overflow.
    const quint64 m = negative ? 0ULL - quint64(cents) : quint64(cents);
    QString t = QString::number(m / 100);
    if (const quint64 c = m % 100) {
        QString d = QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0'));
        if (d.endsWith(QLatin1Char('0'))) d.chop(1);
        t += QLatin1Char(',') + d;
    }
    return negative ? QLatin1Char('-') + t : t;
}

QString generalDateText(const QDateTime& when)
{
    const QString date = QLocale().toString(when.date(), QLocale::ShortFormat);
    if (when.time() == QTime(0, 0)) return date;
    return date + QLatin1Char(' ') + when.time().toString(QStringLiteral("HH:mm:ss"));
}

// countReceipts and queryReceipts both read money through here, so their sums follow the same
// rules.
qint64 receiptCents(const QString& total) { return centsFromText(total); }

namespace {

// Receipts of one day follow each other: the day's text is made once.
class RowText {
public:
    QStringList operator()(const QString& numero, const QString& stored, const QString& total)
    {
        QString shown = stored;
        // 19 is the length of kStored's format, with the day in the first 10 characters and the
        // time from position 11. Text of another length, or with an invalid day, is shown as
        // stored.
        if (stored.size() == 19) {
            const QString day = stored.left(10);
            if (day != lastDay_) {
                const QDate d = QDate::fromString(day, Qt::ISODate);
                lastDay_ = day;
                lastDayText_ = d.isValid() ? QLocale().toString(d, QLocale::ShortFormat) : QString();
            }
            const QString time = stored.mid(11);
            if (!lastDayText_.isEmpty())
                shown = time == QLatin1String("00:00:00") ? lastDayText_ : lastDayText_ + QLatin1Char(' ') + time;
        }
        return QStringList{numero, shown, total};
    }

private:
    QString lastDay_, lastDayText_;
};

// Data is compared as text, which works because the fixed-width format sorts in time order. The
// limit on id keeps out receipts added after the range was made. The placeholders take their
// values in the order binds gives them.
const QString kRangeWhere = QStringLiteral(" FROM historico WHERE Data >= ? AND Data < ? AND id <= ?");

QVariantList binds(const ReceiptsRange& r) { return {r.from, r.to, r.lastId}; }

ReceiptsRange rangeOf(db::Db& d, const QDate& desde, const QDate& ate)
{
    ReceiptsRange r;
    // The end day is not included: Monday to Tuesday covers Monday only, and equal days give an
    // empty range.
    if (!desde.isValid() || !ate.isValid() || desde >= ate) return r;
    r.from = QDateTime(desde, QTime(0, 0)).toString(kStored);
    r.to = QDateTime(ate, QTime(0, 0)).toString(kStored);
    r.lastId = d.scalar(QStringLiteral("SELECT coalesce(max(id), 0) FROM historico")).toLongLong();
    r.empty = false;
    return r;
}

} // namespace

ReceiptsCount countReceipts(const QDate& desde, const QDate& ate)
{
    db::Db d(QString::fromLatin1(db::kTaloes));
    ReceiptsCount c;
    // The range goes back with the count, so that pages can be read from exactly the rows counted
    // here.
    c.range = rangeOf(d, desde, ate);
    if (c.range.empty) return c;
    // A hall's receipts carry few different totals: each is read as money once.
    QSqlQuery q = d.exec(QStringLiteral("SELECT total, count(*)") + kRangeWhere + QStringLiteral(" GROUP BY total"),
                         binds(c.range));
    while (q.next()) {
        const qint64 n = q.value(1).toLongLong();
        c.rows += n;
        c.cents += receiptCents(q.value(0).toString()) * n;
    }
    return c;
}

QList<QStringList> receiptsPage(const ReceiptsRange& range, qint64 offset, int limit)
{
    QList<QStringList> rows;
    if (range.empty || limit <= 0 || offset < 0) return rows;
    db::Db d(QString::fromLatin1(db::kTaloes));
    QVariantList b = binds(range);
    b << limit << offset;
    // id breaks ties between receipts of the same second. Without a full order, OFFSET could
    // repeat or skip rows from one page to the next.
    QSqlQuery q = d.exec(QStringLiteral("SELECT numero, Data, total") + kRangeWhere
                             + QStringLiteral(" ORDER BY Data, id LIMIT ? OFFSET ?"),
                         b);
    RowText text;
    while (q.next()) rows << text(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    return rows;
}

ReceiptsResult queryReceipts(const ReceiptsRange& range)
{
    ReceiptsResult r;
    if (range.empty) return r;
    db::Db d(QString::fromLatin1(db::kTaloes));
    QSqlQuery q = d.exec(QStringLiteral("SELECT numero, Data, total") + kRangeWhere + QStringLiteral(" ORDER BY Data, id"),
                         binds(range));
    RowText text;
    while (q.next()) {
        const QString total = q.value(2).toString();
        r.rows << text(q.value(0).toString(), q.value(1).toString(), total);
        r.cents += receiptCents(total);
    }
    return r;
}

ReceiptsResult queryReceipts(const QDate& desde, const QDate& ate)
{
    // The inner block ends this connection before the other overload opens its own.
    ReceiptsRange range;
    {
        db::Db d(QString::fromLatin1(db::kTaloes));
        range = rangeOf(d, desde, ate);
    }
    return queryReceipts(range);
}

// Replaces the previous report in one transaction, so a failure leaves the old rows and the old
// total together.
void storeReceipts(const ReceiptsResult& r)
{
    db::Db d(QString::fromLatin1(kReports));
    scratch(d);
    d.begin();
    try {
        d.exec(QStringLiteral("DELETE FROM taloes"));
        d.exec(QStringLiteral("DELETE FROM valores"));
        // The rows travel as one JSON text a batch: one bound value instead of three a row.
        constexpr int kBatch = 20000;
        // 45000 rows go in as batches of 20000, 20000 and 5000. ORDER BY key keeps the array
        // order, which the report later relies on when it sorts by id. With no rows the loop is
        // skipped and the total is stored as "0 €".
        for (int start = 0; start < r.rows.size(); start += kBatch) {
            const int n = std::min<int>(kBatch, int(r.rows.size()) - start);
            QJsonArray batch;
            for (int k = 0; k < n; ++k) batch.append(QJsonArray::fromStringList(r.rows[start + k]));
            d.exec(QStringLiteral("INSERT INTO taloes (numero, Data, Total) SELECT json_extract(value, '$[0]'), "
                                  "json_extract(value, '$[1]'), json_extract(value, '$[2]') FROM json_each(?) ORDER BY key"),
                   {QString::fromUtf8(QJsonDocument(batch).toJson(QJsonDocument::Compact))});
        }
        d.exec(QStringLiteral("INSERT INTO valores (total) VALUES (?)"), {plainAmount(r.cents) + QStringLiteral(" €")});
        d.commit();
    } catch (...) {
        d.rollback();
        throw;
    }
}

// desde and ate are only printed. The rows and the total are whatever storeReceipts wrote last, so
// the caller has to pass the dates that belong to them.
ReportDoc storedReceiptsReport(const QString& desde, const QString& ate)
{
    db::Db d(QString::fromLatin1(kReports));
    ReportDoc doc;
    doc.title = QStringLiteral("Talões");
    doc.lines << QStringLiteral("Desde: ") + desde << QStringLiteral("Até: ") + ate;
    doc.columns = {{QStringLiteral("Número"), 1, Qt::AlignHCenter},
                   {QStringLiteral("Data"), 3, Qt::AlignHCenter},
                   {QStringLiteral("Total"), 1, Qt::AlignHCenter}};
    doc.orientation = QPageLayout::Portrait;
    QSqlQuery q = d.exec(QStringLiteral("SELECT numero, Data, Total FROM taloes ORDER BY id"));
    while (q.next()) doc.rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    doc.closing = QStringLiteral("Total: ") + d.scalar(QStringLiteral("SELECT total FROM valores ORDER BY id LIMIT 1")).toString();
    doc.emptyText = QStringLiteral("Não existe nenhum talão entre estas datas.");
    return doc;
}

} // namespace zozi::cashup
