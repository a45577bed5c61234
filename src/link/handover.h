#pragma once
// Payments waiting for their hand-over to the table timer are kept in the database, so
// that neither a re-read of the installation nor a restart loses or repeats one.
#include "common/db.h"

#include <vector>

namespace zozi {

struct PendingHandover {
    int mesa = 0;       // table number
    int estado = 1;     // value for the timer's paid flag
    qint32 valor = 0;   // cents
};

std::vector<db::TableDef> handoverTables();

std::vector<PendingHandover> pendingHandovers(db::Db& d);

// Records a payment for its hand-over (one per table: a newer one adds its amount).
void storePendingHandover(db::Db& d, const PendingHandover& p);

// The hand-over reached the timer: in one transaction the amount is added to Tbrecebido and
// the handed amount taken off the pending row (removed when nothing is left). Returns the new total received. Throws db::DbError.
qint32 completeHandover(int mesa, qint32 valor);

// Adds an amount to Tbrecebido in one transaction; returns the new total. Throws db::DbError.
qint32 addReceived(qint32 valor);

} // namespace zozi
