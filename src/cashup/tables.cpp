/*
 * Describes the five cash-up tables as data, for db::ensureTables to check, complete or create.
 * All of them go into one file and share the same band columns, and a last loop gives them the
 * same protection against being made again empty.
 */
#include "tables.h"

namespace zozi {

namespace {
// Must name the same columns as bandColumns() below: this text creates them, that list names them
// one by one. With NOT NULL DEFAULT 0, a row written without a band holds 0 there and sums need no
// null handling.
const QString kBandColumns = QStringLiteral("total_acu INTEGER NOT NULL DEFAULT 0, total_00 INTEGER NOT NULL DEFAULT 0, "
                                      "total_08 INTEGER NOT NULL DEFAULT 0, total_12 INTEGER NOT NULL DEFAULT 0, "
                                      "total_15 INTEGER NOT NULL DEFAULT 0, total_20 INTEGER NOT NULL DEFAULT 0");
QStringList bandColumns()
{
    return {QStringLiteral("total_acu"), QStringLiteral("total_00"), QStringLiteral("total_08"),
            QStringLiteral("total_12"), QStringLiteral("total_15"), QStringLiteral("total_20")};
}
} // namespace

std::vector<db::TableDef> cashupTables()
{
    const QString file = QString::fromLatin1(db::kComunicacao);
    std::vector<db::TableDef> t;
    // No definition here names a key, because createTable puts "id INTEGER PRIMARY KEY" in front
    // of the columns.
    t.push_back({file, QStringLiteral("TBValoresDiarios"),
                 QStringLiteral("sn TEXT, Data TEXT, Mesa TEXT, ") + kBandColumns +
                     QStringLiteral(", N_jogos INTEGER NOT NULL DEFAULT 0, valor INTEGER NOT NULL DEFAULT 0"),
                 QStringList{QStringLiteral("sn"), QStringLiteral("Data"), QStringLiteral("Mesa")} + bandColumns() +
                     QStringList{QStringLiteral("N_jogos"), QStringLiteral("valor")},
                 {}, {}});
    t.push_back({file, QStringLiteral("TBValoresDiariosMaq"),
                 QStringLiteral("sn TEXT, Data TEXT, Maq TEXT, descricao TEXT, ") + kBandColumns,
                 QStringList{QStringLiteral("sn"), QStringLiteral("Data"), QStringLiteral("Maq"),
                             QStringLiteral("descricao")} + bandColumns(),
                 {}, {}});
    // The two flags fall back to 0, but recebido may be null, which keeps a row without an amount
    // apart from one of 0 cents.
    t.push_back({file, QStringLiteral("TBDatas"),
                 QStringLiteral("Data TEXT, CONTADOR INTEGER NOT NULL DEFAULT 0, MAQUINA INTEGER NOT NULL DEFAULT 0, "
                                "recebido INTEGER"),
                 {QStringLiteral("Data"), QStringLiteral("CONTADOR"), QStringLiteral("MAQUINA")}, {}, {}});
    // A named variable, because addedColumns is set on it before it joins the list.
    db::TableDef journal{file, QStringLiteral("TbFechoJornal"),
                         QStringLiteral("carimbo TEXT NOT NULL, aberto INTEGER NOT NULL DEFAULT 1, com_mesas INTEGER NOT NULL "
                                        "DEFAULT 0, com_maquinas INTEGER NOT NULL DEFAULT 0, datas INTEGER, recebido INTEGER"),
                         {QStringLiteral("carimbo"), QStringLiteral("aberto")}, {}, {}};
    // Journals written before the money received was kept with them have it empty.
    journal.addedColumns = {QStringLiteral("recebido INTEGER")};
    t.push_back(journal);
    // With the bits laid out as in tables.h, limpos = 5 (1 + 4) means bands 00 and 12 were
    // acknowledged, and 63 means all five bands and the games. linha and dia may be null.
    t.push_back({file, QStringLiteral("TbFechoLeituras"),
                 QStringLiteral("jornal INTEGER NOT NULL, tipo TEXT NOT NULL, indice INTEGER NOT NULL, "
                                "endereco TEXT NOT NULL, linha INTEGER, sn TEXT, numero TEXT, descricao TEXT, ") +
                     kBandColumns +
                     QStringLiteral(", N_jogos INTEGER NOT NULL DEFAULT 0, limpos INTEGER NOT NULL DEFAULT 0, "
                                    "incertos INTEGER NOT NULL DEFAULT 0, lancados INTEGER NOT NULL DEFAULT 0, dia INTEGER"),
                 QStringList{QStringLiteral("jornal"), QStringLiteral("tipo"), QStringLiteral("endereco"),
                             QStringLiteral("linha"), QStringLiteral("limpos"), QStringLiteral("incertos"),
                             QStringLiteral("lancados")} + bandColumns(),
                 {}, {}});
    // The day's takings and a cash-up's journal are money: never made empty again without a word.
    // Folders older than these tables have none of them (version 1 brought them).
    for (db::TableDef& d : t) {
        // Runs after the last push_back, so a table added below this loop would miss these
        // settings. With since = 1, a version 0 file holding none of the five gets them all, while
        // one holding only some is refused as damaged.
        d.kept = true;
        d.since = 1;
        // In the order Portuguese, English, Spanish, French. The text is the same for all five
        // tables, so madeNewer mentions it once.
        d.about = {"o registo do fecho de caixa (os valores de cada dia das mesas e das máquinas, as datas dos fechos "
                   "e o diário de cada fecho)",
                   "the cash-up records (each day's takings of the tables and the machines, the cash-up dates and the "
                   "journal of each cash-up)",
                   "el registro del cierre de caja (los valores de cada día de las mesas y de las máquinas, las fechas "
                   "de los cierres y el diario de cada cierre)",
                   "l'enregistrement de la clôture de caisse (les valeurs de chaque jour des tables et des machines, "
                   "les dates des clôtures et le journal de chaque clôture)"};
    }
    return t;
}

} // namespace zozi
