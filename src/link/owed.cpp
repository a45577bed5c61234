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
    db::TableDef unsaved{kOwedFile, QStringLiteral("RecebidoPorGuardar"),
                         QStringLiteral("mesa INTEGER NOT NULL, valor INTEGER NOT NULL, talao INTEGER NOT NULL DEFAULT 0, Data TEXT"),
                         {QStringLiteral("mesa"), QStringLiteral("valor"), QStringLiteral("talao")}, {}, {}};
    return {owed, unsaved};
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

void clearOwed(int mesa)
{
    db::Db d(kOwedFile);
    clearOwedIn(d, mesa);
}

void clearOwedIn(db::Db& d, int mesa)
{
    if (mesa > 0) d.exec(QStringLiteral("DELETE FROM MesasEmDivida WHERE mesa=?"), {mesa});
}

void journalUnsaved(int mesa, qint32 valor, bool talao)
{
    db::Db d(kOwedFile);
    d.begin();
    try {
        d.exec(QStringLiteral("INSERT INTO RecebidoPorGuardar (mesa, valor, talao, Data) "
                              "VALUES (?, ?, ?, datetime('now', 'localtime'))"),
               {mesa, valor, talao ? 1 : 0});
        // Only the amount counted: another game's row stays owed.
        d.exec(QStringLiteral("DELETE FROM MesasEmDivida WHERE mesa=? AND valor=?"), {mesa, valor});
        d.commit();
    } catch (...) {
        d.rollback();
        throw;
    }
}

qint64 journaledUnsaved(db::Db& d)
{
    return d.scalar(QStringLiteral("SELECT coalesce(sum(valor), 0) FROM RecebidoPorGuardar")).toLongLong();
}

qint64 takeJournaledUnsaved(db::Db& d, int* receipts)
{
    const qint64 cents = journaledUnsaved(d);
    if (cents <= 0) {
        if (receipts) *receipts = 0;
        return 0;
    }
    QSqlQuery q = d.exec(QStringLiteral("INSERT INTO TaloesPorNumerar (valor, Data) SELECT valor, "
                                        "coalesce(Data, datetime('now', 'localtime')) FROM RecebidoPorGuardar "
                                        "WHERE talao<>0 ORDER BY id"));
    if (receipts) *receipts = q.numRowsAffected();
    d.exec(QStringLiteral("DELETE FROM RecebidoPorGuardar"));
    return cents;
}

} // namespace zozi
