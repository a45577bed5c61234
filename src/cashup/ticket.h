#pragma once
// The ticket of one table at the cash-up: four lines, its day sum, no table and no hall named.
#include <QDateTime>
#include <QList>
#include <QString>

namespace zozi::cashup {

struct TicketLine {
    int pontos = 10;   // font size in points; 0 keeps the printer's
    QString texto;
};

QList<TicketLine> ticketLines(qint64 cents, const QDateTime& when);

} // namespace zozi::cashup
