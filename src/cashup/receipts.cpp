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

QString plainAmount(qint64 cents)
{
    const bool negative = cents < 0;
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

qint64 receiptCents(const QString& total) { return centsFromText(total); }

ReceiptsResult queryReceipts(const QDate& desde, const QDate& ate)
{
    ReceiptsResult r;
    if (!desde.isValid() || !ate.isValid() || desde >= ate) return r;
    db::Db d(QString::fromLatin1(db::kTaloes));
    QSqlQuery q = d.exec(QStringLiteral("SELECT numero, Data, total FROM historico WHERE Data >= ? AND Data < ? "
                                        "ORDER BY Data, id"),
                         {QDateTime(desde, QTime(0, 0)).toString(kStored), QDateTime(ate, QTime(0, 0)).toString(kStored)});
    // Receipts of one day follow each other: the day's text is made once.
    QString lastDay, lastDayText;
    while (q.next()) {
        const QString stored = q.value(1).toString();
        const QString total = q.value(2).toString();
        QString shown = stored;
        if (stored.size() == 19) {
            const QString day = stored.left(10);
            if (day != lastDay) {
                const QDate d = QDate::fromString(day, Qt::ISODate);
                lastDay = day;
                lastDayText = d.isValid() ? QLocale().toString(d, QLocale::ShortFormat) : QString();
            }
            const QString time = stored.mid(11);
            if (!lastDayText.isEmpty())
                shown = time == QLatin1String("00:00:00") ? lastDayText : lastDayText + QLatin1Char(' ') + time;
        }
        r.rows << QStringList{q.value(0).toString(), shown, total};
        r.cents += receiptCents(total);
    }
    return r;
}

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
