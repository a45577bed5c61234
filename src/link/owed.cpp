#include "owed.h"

namespace zozi {

namespace {
const QString kOwedFile = QString::fromLatin1(db::kComunicacao);
}

std::vector<db::TableDef> owedTables()
{
    db::TableDef owed{kOwedFile, QStringLiteral("MesasEmDivida"),
                      QStringLiteral("mesa INTEGER UNIQUE NOT NULL, valor INTEGER NOT NULL, Data TEXT, "
                                     "jogos INTEGER NOT NULL DEFAULT -1"),
                      {QStringLiteral("mesa"), QStringLiteral("valor")}, {}, {}};
    owed.addedColumns = {QStringLiteral("jogos INTEGER NOT NULL DEFAULT -1")};
    return {owed};
}

void storeOwed(int mesa, qint32 cents, qint32 jogos)
{
    db::Db d(kOwedFile);
    d.exec(QStringLiteral("INSERT INTO MesasEmDivida (mesa, valor, Data, jogos) VALUES (?, ?, datetime('now', 'localtime'), ?) "
                          "ON CONFLICT(mesa) DO UPDATE SET valor=excluded.valor, Data=excluded.Data, jogos=excluded.jogos"),
           {mesa, cents, jogos});
}

std::optional<OwedGame> owedGame(int mesa)
{
    db::Db d(kOwedFile);
    QSqlQuery q = d.exec(QStringLiteral("SELECT valor, jogos FROM MesasEmDivida WHERE mesa=?"), {mesa});
    if (!q.next() || q.value(0).isNull()) return std::nullopt;
    bool ok = false;
    const qlonglong cents = q.value(0).toLongLong(&ok);
    if (!ok || cents <= 0 || cents > 0xFFFFFF) return std::nullopt;
    bool okJogos = false;
    const qlonglong jogos = q.value(1).toLongLong(&okJogos);
    return OwedGame{qint32(cents), okJogos && jogos >= 0 && jogos <= 0xFFFF ? qint32(jogos) : -1};
}

std::optional<qint32> owedBy(int mesa)
{
    const std::optional<OwedGame> g = owedGame(mesa);
    if (!g) return std::nullopt;
    return g->valor;
}

void clearOwed(int mesa, std::optional<qint32> cents)
{
    db::Db d(kOwedFile);
    if (cents) d.exec(QStringLiteral("DELETE FROM MesasEmDivida WHERE mesa=? AND valor=?"), {mesa, *cents});
    else clearOwedIn(d, mesa);
}

void clearOwedIn(db::Db& d, int mesa)
{
    if (mesa > 0) d.exec(QStringLiteral("DELETE FROM MesasEmDivida WHERE mesa=?"), {mesa});
}

} // namespace zozi
