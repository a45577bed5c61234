/*
 * Describes user1 for the database layer. The first row's values are matched to the column list by
 * position (idioma PT, tmp_totais 5), so a new column goes into the SQL, the list and the row
 * alike.
 */
#include "tables.h"

namespace zozi {

std::vector<db::TableDef> operatorTables()
{
    const QStringList cols{QStringLiteral("idioma"), QStringLiteral("monitor2"), QStringLiteral("logo"),
                           QStringLiteral("epsontm220"), QStringLiteral("tmp_totais"), QStringLiteral("dupla_tarifa"),
                           QStringLiteral("num_talao")};
    return {{QString::fromLatin1(db::kConfig), QStringLiteral("user1"),
             QStringLiteral("idioma TEXT, monitor2 INTEGER DEFAULT 0, logo TEXT, epsontm220 INTEGER DEFAULT 0, "
                            "tmp_totais INTEGER DEFAULT 5, dupla_tarifa INTEGER DEFAULT 0, num_talao INTEGER DEFAULT 0"),
             cols, cols, {{QStringLiteral("PT"), 0, QString(), 0, 5, 0, 0}}}};
}

} // namespace zozi
