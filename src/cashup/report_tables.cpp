/*
 * Defines the report tables, in which every column is TEXT, and prepares the databases around
 * them. reportTables() describes the tables by file, scratch() trades durability for speed on an
 * open connection, and ensureReportIndexes() adds indexes on Data to the tables the reports read.
 */
#include "report_tables.h"

namespace zozi::cashup {

namespace {

// Names such as 00-08 are no SQL identifiers unless quoted. The names themselves must hold no
// double quote, as none is escaped.
QStringList quoted(const QStringList& names)
{
    QStringList out;
    for (const QString& n : names) out << QLatin1Char('"') + n + QLatin1Char('"');
    return out;
}

// Every field holds the text the grid showed.
QString textColumns(const QStringList& names) { return quoted(names).join(QStringLiteral(" TEXT, ")) + QStringLiteral(" TEXT"); }

} // namespace

std::vector<db::TableDef> reportTables()
{
    const QString rpt = QString::fromLatin1(kRptContadores);
    const QString reports = QString::fromLatin1(kReports);
    // Shared by both tables, so their band columns have the same names and order.
    const QStringList bands{QStringLiteral("00-08"), QStringLiteral("08-12"), QStringLiteral("12-15"),
                            QStringLiteral("15-20"), QStringLiteral("20-00")};
    const QStringList mesas = QStringList{QStringLiteral("Data"), QStringLiteral("Mesa"), QStringLiteral("acumulado"),
                                          QStringLiteral("Aberturas")}
                              + bands + QStringList{QStringLiteral("Apuro"), QStringLiteral("Data_inicial"),
                                                    QStringLiteral("Data_final")};
    const QStringList maquinas = QStringList{QStringLiteral("Data"), QStringLiteral("Maq"), QStringLiteral("descricao"),
                                             QStringLiteral("acumulado")}
                                 + bands + QStringList{QStringLiteral("Apuro"), QStringLiteral("Data_inicial"),
                                                       QStringLiteral("Data_final")};
    const QStringList taloes{QStringLiteral("numero"), QStringLiteral("Data"), QStringLiteral("Total")};
    // Each list of names is used twice, for the SQL columns and as the plain list, so the two
    // cannot drift apart.
    return {
        {rpt, QStringLiteral("TbContadores"), textColumns(mesas), mesas, {}, {}},
        {rpt, QStringLiteral("TbMaquinas"), textColumns(maquinas), maquinas, {}, {}},
        {reports, QStringLiteral("taloes"), textColumns(taloes), taloes, {}, {}},
        {reports, QStringLiteral("valores"), textColumns({QStringLiteral("total")}), {QStringLiteral("total")}, {}, {}},
    };
}

// Both settings last only as long as the connection, so each one opened needs the call, before any
// transaction begins. A crash or power cut during a write can damage the file, so this suits only
// contents that can be produced again.
void scratch(db::Db& d)
{
    d.exec(QStringLiteral("PRAGMA journal_mode=MEMORY"));
    d.exec(QStringLiteral("PRAGMA synchronous=OFF"));
}

void ensureReportIndexes()
{
    struct Index {
        const char* file;
        const char* table;
        const char* sql;
    };
    static const Index kIndexes[] = {
        {db::kTaloes, "historico", "CREATE INDEX IF NOT EXISTS historico_Data ON historico(Data)"},
        {db::kComunicacao, "TBValoresDiarios",
         "CREATE INDEX IF NOT EXISTS TBValoresDiarios_Data ON TBValoresDiarios(Data)"},
        {db::kComunicacao, "TBValoresDiariosMaq",
         "CREATE INDEX IF NOT EXISTS TBValoresDiariosMaq_Data ON TBValoresDiariosMaq(Data)"},
    };
    // Can be repeated at no harm, as an existing index is left as it is.
    for (const Index& i : kIndexes) {
        db::Db d(QString::fromLatin1(i.file));
        // IF NOT EXISTS covers only the index; on a table that is not there the statement would
        // still fail.
        if (d.hasTable(QString::fromLatin1(i.table))) d.exec(QString::fromLatin1(i.sql));
    }
}

} // namespace zozi::cashup
