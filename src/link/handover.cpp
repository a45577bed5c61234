#include "handover.h"

namespace zozi {

std::vector<db::TableDef> handoverTables()
{
    return {{QString::fromLatin1(db::kComunicacao), QStringLiteral("PagamentosPendentes"),
             QStringLiteral("mesa INTEGER UNIQUE NOT NULL, estado INTEGER NOT NULL, valor INTEGER NOT NULL"),
             {QStringLiteral("mesa"), QStringLiteral("estado"), QStringLiteral("valor")}, {}, {}}};
}

std::vector<PendingHandover> pendingHandovers(db::Db& d)
{
    std::vector<PendingHandover> out;
    QSqlQuery q = d.exec(QStringLiteral("SELECT mesa, estado, valor FROM PagamentosPendentes ORDER BY id"));
    while (q.next()) out.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()});
    return out;
}

void storePendingHandover(db::Db& d, const PendingHandover& p)
{
    d.exec(QStringLiteral("INSERT INTO PagamentosPendentes (mesa, estado, valor) VALUES (?, ?, ?) "
                          "ON CONFLICT(mesa) DO UPDATE SET estado=excluded.estado, valor=valor+excluded.valor"),
           {p.mesa, p.estado, p.valor});
}

namespace {
qint32 addInTransaction(db::Db& d, qint32 valor)
{
    d.exec(QStringLiteral("UPDATE Tbrecebido SET valor = valor + ? WHERE id=(SELECT min(id) FROM Tbrecebido)"), {valor});
    return d.scalar(QStringLiteral("SELECT valor FROM Tbrecebido ORDER BY id LIMIT 1")).toInt();
}
} // namespace

qint32 completeHandover(int mesa, qint32 valor)
{
    db::Db d(QString::fromLatin1(db::kComunicacao));
    d.begin();
    try {
        const qint32 total = addInTransaction(d, valor);
        // A second payment that came in during the hand-over stays waiting.
        d.exec(QStringLiteral("UPDATE PagamentosPendentes SET valor = valor - ? WHERE mesa=?"), {valor, mesa});
        d.exec(QStringLiteral("DELETE FROM PagamentosPendentes WHERE mesa=? AND valor <= 0"), {mesa});
        d.commit();
        return total;
    } catch (...) {
        d.rollback();
        throw;
    }
}

qint32 addReceived(qint32 valor)
{
    db::Db d(QString::fromLatin1(db::kComunicacao));
    d.begin();
    try {
        const qint32 total = addInTransaction(d, valor);
        d.commit();
        return total;
    } catch (...) {
        d.rollback();
        throw;
    }
}

} // namespace zozi
