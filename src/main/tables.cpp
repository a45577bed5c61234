#include "tables.h"

namespace zozi {

std::vector<db::TableDef> mainTables()
{
    const QString taloes = QString::fromLatin1(db::kTaloes);
    // numero is unique: a receipt number can never be stored twice.
    db::TableDef historico{taloes, QStringLiteral("historico"),
                           QStringLiteral("numero INTEGER UNIQUE NOT NULL, Data TEXT NOT NULL, total TEXT NOT NULL"),
                           {QStringLiteral("numero"), QStringLiteral("Data"), QStringLiteral("total")}, {}, {}};
    historico.kept = true;
    const QStringList cols{QStringLiteral("linha1"), QStringLiteral("linha2"), QStringLiteral("linha3"),
                           QStringLiteral("linha4"), QStringLiteral("linha5"), QStringLiteral("site")};
    // The hall fills in its own firm name, business, address and tax number.
    db::TableDef cabecalho{taloes, QStringLiteral("cabecalho"),
                           QStringLiteral("linha1 TEXT, linha2 TEXT, linha3 TEXT, linha4 TEXT, linha5 TEXT, site TEXT"),
                           cols, cols,
                           {{QStringLiteral("Nome da Empresa"), QStringLiteral("Sala de Bilhares e Jogos"),
                             QStringLiteral("Morada"), QStringLiteral("Código Postal Localidade"),
                             QStringLiteral("Contribuinte Nº"), QStringLiteral("www.quorvilazozi.pt")}}};
    return {historico, cabecalho};
}

} // namespace zozi
