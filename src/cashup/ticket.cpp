/*
 * Lays out the text and font sizes of one table's ticket.
 */
#include "ticket.h"

#include "link/frame.h"

#include <QLocale>

namespace zozi::cashup {

QList<TicketLine> ticketLines(qint64 cents, const QDateTime& when)
{
    // The date follows the default locale's short format, while the time is fixed at 24 hours with
    // seconds.
    return {
        {0, QString()},
        {12, QStringLiteral("Bilhar............................. ") + QString::fromStdString(frame::formata_valor(cents))
                 + QStringLiteral(" €")},
        {10, QStringLiteral("    ") + QLocale().toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                 + when.time().toString(QStringLiteral("HH:mm:ss"))},
        {10, QString(50, QLatin1Char('-'))},
    };
}

} // namespace zozi::cashup
