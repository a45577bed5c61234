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
// Forgets the table's amount, or only that amount when cents is given. Throws db::DbError.
void clearOwed(int mesa, std::optional<qint32> cents = std::nullopt);
// The same, inside a transaction the caller holds on comunicacao.db (the payment or the
// booking that settles it), so that the amount is settled exactly once.
void clearOwedIn(db::Db& d, int mesa);

} // namespace zozi
