#include "owed.h"

namespace zozi {

namespace {
const QString kFile = QString::fromLatin1(db::kComunicacao);
}

std::vector<db::TableDef> owedTables()
{
    return {{kFile, QStringLiteral("MesasEmDivida"),
             QStringLiteral("mesa INTEGER UNIQUE NOT NULL, valor INTEGER NOT NULL, Data TEXT"),
             {QStringLiteral("mesa"), QStringLiteral("valor")}, {}, {}}};
}

void storeOwed(int mesa, qint32 cents)
{
    db::Db d(kFile);
    d.exec(QStringLiteral("INSERT INTO MesasEmDivida (mesa, valor, Data) VALUES (?, ?, datetime('now', 'localtime')) "
                          "ON CONFLICT(mesa) DO UPDATE SET valor=excluded.valor, Data=excluded.Data"),
           {mesa, cents});
}

std::optional<qint32> owedBy(int mesa)
{
    db::Db d(kFile);
    const QVariant v = d.scalar(QStringLiteral("SELECT valor FROM MesasEmDivida WHERE mesa=?"), {mesa});
    if (!v.isValid() || v.isNull()) return std::nullopt;
    bool ok = false;
    const qlonglong cents = v.toLongLong(&ok);
    if (!ok || cents <= 0 || cents > 0xFFFFFF) return std::nullopt;
    return qint32(cents);
}

void clearOwed(int mesa, std::optional<qint32> cents)
{
    db::Db d(kFile);
    if (cents) d.exec(QStringLiteral("DELETE FROM MesasEmDivida WHERE mesa=? AND valor=?"), {mesa, *cents});
    else clearOwedIn(d, mesa);
}

void clearOwedIn(db::Db& d, int mesa)
{
    if (mesa > 0) d.exec(QStringLiteral("DELETE FROM MesasEmDivida WHERE mesa=?"), {mesa});
}

} // namespace zozi
