/*
 * Describes the communication database as data: one table with a single integer column that starts
 * at zero.
 */
#include "tables.h"

namespace zozi {

std::vector<db::TableDef> linkTables()
{
    return {
        {QString::fromLatin1(db::kComunicacao), QStringLiteral("Tbrecebido"),
         QStringLiteral("valor INTEGER NOT NULL DEFAULT 0"),
         {QStringLiteral("valor")}, {QStringLiteral("valor")}, {{0}}, /*kept*/ true},
    };
}

} // namespace zozi
