#pragma once
// Amounts owed for stopped games, kept in comunicacao.db (MesasEmDivida) from the moment the pay
// prompt shows until the game is paid or counted, so that a restart does not forget them.
#include "common/db.h"

#include <optional>
#include <vector>

namespace zozi {

std::vector<db::TableDef> owedTables();

// "Table mesa owes cents" for the game whose games count is jogos (-1 unknown): one row per
// table, a newer game replaces the older. Throws db::DbError.
void storeOwed(int mesa, qint32 cents, qint32 jogos = -1);
// The amount stored for the table, if any. Throws db::DbError.
std::optional<qint32> owedBy(int mesa);
// The game stored as owed: its amount and games count (-1 for a row stored without it).
struct OwedGame {
    qint32 valor = 0;
    qint32 jogos = -1;
};
std::optional<OwedGame> owedGame(int mesa);
// Forgets the table's amount. Throws db::DbError.
void clearOwed(int mesa);
// The same, inside a transaction the caller holds on comunicacao.db (the payment or the
// booking that settles it), so that the amount is settled exactly once.
void clearOwedIn(db::Db& d, int mesa);

// Money counted as received that Tbrecebido could not take (RecebidoPorGuardar). It moves
// there from the owed row that stood for it in one transaction and leaves in the one that
// stores it, so that a kill at any step finds it in exactly one place, and a later game's
// owed row cannot take its place.
// Journals valor counted for table mesa (talao: its receipt is still to be printed) and
// settles the owed row of exactly that amount. Throws db::DbError.
void journalUnsaved(int mesa, qint32 valor, bool talao);
// What the journal holds, in cents. Throws db::DbError.
qint64 journaledUnsaved(db::Db& d);
// Inside a transaction the caller holds on comunicacao.db, the one that adds the returned
// cents to the money received: empties the journal, and gives each receipt still to be printed
// a row in TaloesPorNumerar. *receipts: how many.
qint64 takeJournaledUnsaved(db::Db& d, int* receipts = nullptr);

} // namespace zozi
