#pragma once
// Amounts owed for stopped games, kept in comunicacao.db (MesasEmDivida) from the moment the pay
// prompt shows until the game is paid or counted, so that a restart does not forget them.
#include "common/db.h"

#include <optional>
#include <vector>

namespace zozi {

std::vector<db::TableDef> owedTables();
// Schema steps of those tables (see db::kSchemaVersion).
std::vector<db::SchemaStep> owedSchemaSteps();

// "Table mesa owes cents" for the game whose games count is jogos (-1 unknown): one asked row per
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
// Forgets the table's asked amount. Throws db::DbError.
void clearOwed(int mesa);
// The same, inside a transaction the caller holds on comunicacao.db (the payment or the
// booking that settles it), so that the amount is settled exactly once.
void clearOwedIn(db::Db& d, int mesa);

// Money counted as received that Tbrecebido could not take. It is kept in RecebidoPorGuardar,
// moving there from the asked row that stood for it in one transaction, or, when that table
// refuses it, in a row of MesasEmDivida marked counted (contado) beside the table's asked row.
// Either way it leaves in the one transaction that stores it, so that a kill at any step finds
// it in exactly one place, and a later game's asked row cannot take its place.
struct UnsavedAmount {
    qint32 valor = 0;
    bool talao = false;   // its receipt is still to be printed
    bool linha = false;   // the table's asked row stands for it
};
// Keeps, in one transaction, every amount of table mesa counted and not kept yet and the amount
// asked for when given; when RecebidoPorGuardar refuses, the counted amounts are kept beside the
// asked row instead, again in one transaction. Throws db::DbError when neither can be written.
void keepUnsaved(int mesa, const std::vector<UnsavedAmount>& counted, const std::optional<OwedGame>& asked = {});
// Moves the amounts of table mesa kept beside its asked row into RecebidoPorGuardar. Throws db::DbError.
void moveBesideToUnsaved(int mesa);
// What is kept unsaved, in cents. Throws db::DbError.
qint64 unsavedTotal(db::Db& d);
// Inside a transaction the caller holds on comunicacao.db, the one that adds the returned
// cents to the money received: takes everything kept unsaved, and gives each receipt still to be
// printed a row in TaloesPorNumerar. *receipts: how many.
qint64 takeUnsaved(db::Db& d, int* receipts = nullptr);

} // namespace zozi
