/*
 * Money tied to a stopped game is followed here through comunicacao.db. A MesasEmDivida row with
 * contado 0 is an amount still asked for; any other contado marks money already counted that waits
 * there because RecebidoPorGuardar refused it. takeUnsaved empties both stores of counted money
 * and leaves the receipts due in TaloesPorNumerar. The functions that are given a connection rely
 * on the caller's transaction, while the others open their own.
 */
#include "owed.h"

namespace zozi {

namespace {
const QString kOwedFile = QString::fromLatin1(db::kComunicacao);
// Used both for the table's definition and for its rebuilding, so the two have the same columns.
// The defaults make a row an asked one with an unknown games count and no receipt due.
const QString kOwedColumns = QStringLiteral("mesa INTEGER NOT NULL, valor INTEGER NOT NULL, Data TEXT, "
                                            "jogos INTEGER NOT NULL DEFAULT -1, contado INTEGER NOT NULL DEFAULT 0, "
                                            "talao INTEGER NOT NULL DEFAULT 0");

// Older files made mesa unique, which leaves no room for an amount counted beside the asked
// one: the table is made again with its rows.
void allowRowsBeside(db::Db& d)
{
    if (!d.hasTable(QStringLiteral("MesasEmDivida"))) return;
    const QStringList have = d.columns(QStringLiteral("MesasEmDivida"));
    auto has = [&](const char* c) { return have.contains(QString::fromLatin1(c), Qt::CaseInsensitive); };
    // A table that has contado is left as it is, so a repeated run changes nothing.
    if (has("contado")) return;
    d.exec(QStringLiteral("CREATE TABLE MesasEmDivida_nova (id INTEGER PRIMARY KEY, %1)").arg(kOwedColumns));
    // contado and talao are not copied, so old rows take the default 0 and stay asked amounts.
    // Keeping the ids preserves the order by which owedGame finds the newest row.
    d.exec(QStringLiteral("INSERT INTO MesasEmDivida_nova (id, mesa, valor, Data, jogos) SELECT id, mesa, valor, %1, %2 "
                          "FROM MesasEmDivida")
               .arg(has("Data") ? QStringLiteral("Data") : QStringLiteral("NULL"),
                    has("jogos") ? QStringLiteral("coalesce(jogos, -1)") : QStringLiteral("-1")));
    d.exec(QStringLiteral("DROP TABLE MesasEmDivida"));
    d.exec(QStringLiteral("ALTER TABLE MesasEmDivida_nova RENAME TO MesasEmDivida"));
}

void storeOwedIn(db::Db& d, int mesa, qint32 cents, qint32 jogos)
{
    // Updating first keeps one asked row per table: if table 5 owes 300 and then 450, its row
    // becomes 450. The contado=0 condition keeps counted money from being overwritten by a later
    // game.
    QSqlQuery q = d.exec(QStringLiteral("UPDATE MesasEmDivida SET valor=?, Data=datetime('now', 'localtime'), jogos=? "
                                        "WHERE mesa=? AND contado=0"),
                         {cents, jogos, mesa});
    if (q.numRowsAffected() > 0) return;
    d.exec(QStringLiteral("INSERT INTO MesasEmDivida (mesa, valor, Data, jogos) VALUES (?, ?, datetime('now', 'localtime'), ?)"),
           {mesa, cents, jogos});
}

void keepUnsavedIn(db::Db& d, int mesa, const UnsavedAmount& c)
{
    // Must run in a transaction with the delete below: the insert alone would leave the amount
    // both counted and owed.
    d.exec(QStringLiteral("INSERT INTO RecebidoPorGuardar (mesa, valor, talao, Data) VALUES (?, ?, ?, datetime('now', 'localtime'))"),
           {mesa, c.valor, c.talao ? 1 : 0});
    // Only the amount counted: another game's row stays owed.
    if (c.linha) d.exec(QStringLiteral("DELETE FROM MesasEmDivida WHERE mesa=? AND contado=0 AND valor=?"), {mesa, c.valor});
}

void keepBesideIn(db::Db& d, int mesa, const UnsavedAmount& c)
{
    // The asked row itself is turned into the counted one, so the amount never stands in two rows.
    // If no asked row has that amount any more, a counted row is inserted instead.
    if (c.linha) {
        QSqlQuery q = d.exec(QStringLiteral("UPDATE MesasEmDivida SET contado=1, talao=? WHERE mesa=? AND contado=0 AND valor=?"),
                             {c.talao ? 1 : 0, mesa, c.valor});
        if (q.numRowsAffected() > 0) return;
    }
    d.exec(QStringLiteral("INSERT INTO MesasEmDivida (mesa, valor, Data, contado, talao) "
                          "VALUES (?, ?, datetime('now', 'localtime'), 1, ?)"),
           {mesa, c.valor, c.talao ? 1 : 0});
}
} // namespace

std::vector<db::TableDef> owedTables()
{
    db::TableDef owed{kOwedFile, QStringLiteral("MesasEmDivida"), kOwedColumns,
                      {QStringLiteral("mesa"), QStringLiteral("valor")}, {}, {}};
    owed.addedColumns = {QStringLiteral("jogos INTEGER NOT NULL DEFAULT -1"), QStringLiteral("contado INTEGER NOT NULL DEFAULT 0"),
                         QStringLiteral("talao INTEGER NOT NULL DEFAULT 0")};
    db::TableDef unsaved{kOwedFile, QStringLiteral("RecebidoPorGuardar"),
                         QStringLiteral("mesa INTEGER NOT NULL, valor INTEGER NOT NULL, talao INTEGER NOT NULL DEFAULT 0, Data TEXT"),
                         {QStringLiteral("mesa"), QStringLiteral("valor"), QStringLiteral("talao")}, {}, {}};
    return {owed, unsaved};
}

std::vector<db::SchemaStep> owedSchemaSteps()
{
    return {{2, kOwedFile, allowRowsBeside}};
}

void storeOwed(int mesa, qint32 cents, qint32 jogos)
{
    db::Db d(kOwedFile);
    db::transaction(d, [&] { storeOwedIn(d, mesa, cents, jogos); });
}

std::optional<OwedGame> owedGame(int mesa)
{
    db::Db d(kOwedFile);
    // The newest asked row wins should a table have several; counted rows are not seen here.
    QSqlQuery q = d.exec(QStringLiteral("SELECT valor, jogos FROM MesasEmDivida WHERE mesa=? AND contado=0 ORDER BY id DESC"), {mesa});
    if (!q.next() || q.value(0).isNull()) return std::nullopt;
    bool ok = false;
    const qlonglong cents = q.value(0).toLongLong(&ok);
    // An amount must fit the three bytes a timer holds, 1 to 16777215 cents; anything else reads
    // as nothing owed. A games count outside two bytes only becomes -1, and the amount still
    // stands.
    if (!ok || cents <= 0 || cents > 0xFFFFFF) return std::nullopt;
    bool okJogos = false;
    const qlonglong jogos = q.value(1).toLongLong(&okJogos);
    return OwedGame{qint32(cents), okJogos && jogos >= 0 && jogos <= 0xFFFF ? qint32(jogos) : -1};
}

std::optional<qint32> owedBy(int mesa)
{
    // Goes through owedGame so that the same range check applies to both.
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
    // A number of 0 or less names no table and deletes nothing. Counted rows survive, since
    // settling the asked game does not settle them.
    if (mesa > 0) d.exec(QStringLiteral("DELETE FROM MesasEmDivida WHERE mesa=? AND contado=0"), {mesa});
}

void keepUnsaved(int mesa, const std::vector<UnsavedAmount>& counted, const std::optional<OwedGame>& asked)
{
    db::Db d(kOwedFile);
    try {
        // The counted amounts go first: with 500 counted and the next game also asking 500,
        // storing the asked row first would let the delete in keepUnsavedIn remove the new game's
        // row.
        db::transaction(d, [&] {
            for (const UnsavedAmount& c : counted) keepUnsavedIn(d, mesa, c);
            if (asked) storeOwedIn(d, mesa, asked->valor, asked->jogos);
        });
    } catch (const db::DbError&) {
        // With nothing counted, the second attempt would only repeat the same write of the asked
        // row, so the error goes to the caller. A failure of the second attempt also reaches the
        // caller.
        if (counted.empty()) throw;
        // RecebidoPorGuardar may be all that refuses: the asked row's table keeps them beside it.
        db::transaction(d, [&] {
            for (const UnsavedAmount& c : counted) keepBesideIn(d, mesa, c);
            if (asked) storeOwedIn(d, mesa, asked->valor, asked->jogos);
        });
    }
}

void moveBesideToUnsaved(int mesa)
{
    db::Db d(kOwedFile);
    if (d.scalar(QStringLiteral("SELECT count(*) FROM MesasEmDivida WHERE mesa=? AND contado<>0"), {mesa}).toInt() == 0) return;
    db::transaction(d, [&] {
        // Date and receipt mark travel with each amount, so a receipt still due is not lost and
        // keeps its place by date.
        d.exec(QStringLiteral("INSERT INTO RecebidoPorGuardar (mesa, valor, talao, Data) SELECT mesa, valor, talao, Data "
                              "FROM MesasEmDivida WHERE mesa=? AND contado<>0 ORDER BY id"),
               {mesa});
        d.exec(QStringLiteral("DELETE FROM MesasEmDivida WHERE mesa=? AND contado<>0"), {mesa});
    });
}

qint64 unsavedTotal(db::Db& d)
{
    // The sum of no rows is NULL, and NULL plus 700 is NULL, which would read as 0: each half
    // needs its own coalesce.
    return d.scalar(QStringLiteral("SELECT (SELECT coalesce(sum(valor), 0) FROM RecebidoPorGuardar) + "
                                   "(SELECT coalesce(sum(valor), 0) FROM MesasEmDivida WHERE contado<>0)"))
        .toLongLong();
}

qint64 takeUnsaved(db::Db& d, int* receipts)
{
    // Has to be read before the deletes below, which remove the very rows it adds up.
    const qint64 cents = unsavedTotal(d);
    if (cents <= 0) {
        if (receipts) *receipts = 0;
        return 0;
    }
    // Receipts are queued by date; at equal dates RecebidoPorGuardar comes first, then the lower
    // id. A row without a date takes the present time. Amounts with talao 0 count in the sum only:
    // 300 with a receipt and 200 without return 500 and queue one receipt of 300.
    QSqlQuery q = d.exec(QStringLiteral("INSERT INTO TaloesPorNumerar (valor, Data) SELECT valor, Data FROM ("
                                        "SELECT valor, coalesce(Data, datetime('now', 'localtime')) AS Data, id, 0 AS lugar "
                                        "FROM RecebidoPorGuardar WHERE talao<>0 UNION ALL "
                                        "SELECT valor, coalesce(Data, datetime('now', 'localtime')), id, 1 "
                                        "FROM MesasEmDivida WHERE contado<>0 AND talao<>0) ORDER BY Data, lugar, id"));
    if (receipts) *receipts = q.numRowsAffected();
    d.exec(QStringLiteral("DELETE FROM RecebidoPorGuardar"));
    // Asked rows stay, as their games are still owed.
    d.exec(QStringLiteral("DELETE FROM MesasEmDivida WHERE contado<>0"));
    return cents;
}

} // namespace zozi
