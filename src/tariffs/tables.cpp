/*
 * Builds the definition of lista_contadores: column names, DDL and 48 rows of prices. All three
 * follow one order, namely the table number, ten normal prices, ten special prices and the active
 * flag, so a new column must be added to each at the same position.
 */
#include "tables.h"

namespace zozi {

std::vector<db::TableDef> tariffTables()
{
    QStringList cols{QStringLiteral("CONTADOR")};
    QString ddl = QStringLiteral("CONTADOR INTEGER");
    for (int i = 1; i <= 10; ++i) {
        cols << QStringLiteral("tarifa%1").arg(i);
        ddl += QStringLiteral(", tarifa%1 INTEGER DEFAULT 0").arg(i);
    }
    for (int i = 1; i <= 10; ++i) {
        cols << QStringLiteral("tarifa_esp%1").arg(i);
        ddl += QStringLiteral(", tarifa_esp%1 INTEGER DEFAULT 0").arg(i);
    }
    cols << QStringLiteral("tarifa_esp_activa");
    ddl += QStringLiteral(", tarifa_esp_activa INTEGER DEFAULT 0");
    db::TableDef t{QString::fromLatin1(db::kTarifas), QStringLiteral("lista_contadores"), ddl,
                   {QStringLiteral("CONTADOR"), QStringLiteral("tarifa_esp_activa")}, cols, {}};
    // Hourly prices in cents per band: night, morning, lunch, afternoon, evening; weekend dearer.
    const int week[5] = {500, 600, 700, 800, 900};
    const int weekend[5] = {600, 700, 800, 900, 1000};
    for (int n = 1; n <= 48; ++n) {
        QVariantList row{n};
        for (int b : week) row << b;
        for (int b : weekend) row << b;
        // Special prices are four fifths of the normal ones in integer cents: 500 gives 400.
        for (int b : week) row << b * 8 / 10;
        for (int b : weekend) row << b * 8 / 10;
        // Fills tarifa_esp_activa: these rows start on the normal set.
        row << 0;
        t.rows.push_back(row);
    }
    return {t};
}

} // namespace zozi
