/*
 * Keeps the money rows of one database consistent while a payment moves from waiting to booked.
 * storePendingHandover adds a payment to its table's row, loadPendingHandovers reads those rows
 * back and sets unsound ones aside, and completeHandover takes the amount off the row and adds it
 * to the running total. addReceived and storeUnsaved reach that total without a pending row. These
 * three booking paths go through addInTransaction, which expects a transaction to be open already,
 * so the total and the rows belonging to it change together or not at all. Receipts travel in the
 * same transactions and are later listed and marked by the functions at the end.
 */
#include "handover.h"

#include "common/language.h"
#include "owed.h"

#include <limits>

namespace zozi {

namespace {
const QString kFile = QString::fromLatin1(db::kComunicacao);

// A stored whole number, refusing texts, fractions and values outside [lo, hi].
bool wholeIn(const QVariant& v, qint64 lo, qint64 hi, qint64* out)
{
    // SQLite lets an INTEGER column hold a text or a fraction, so the stored type is checked
    // before converting. toLongLong alone would accept the text "12" and turn 3.7 into a whole
    // number.
    if (v.isNull()) return false;
    const QMetaType::Type t = QMetaType::Type(v.typeId());
    if (t != QMetaType::Int && t != QMetaType::LongLong && t != QMetaType::UInt && t != QMetaType::ULongLong)
        return false;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    // On refusal out keeps what the caller put there, so a caller can start it at its own default,
    // such as -1 for an unknown count.
    if (!ok || n < lo || n > hi) return false;
    *out = n;
    return true;
}

// Call it inside the transaction of the statement it checks: the exception leaves the lambda and
// takes the earlier writes of that transaction with it.
void exactlyOne(QSqlQuery& q, const QString& what)
{
    // Qt reports -1 when the count is not known, and that is refused as well.
    if (q.numRowsAffected() != 1)
        throw db::DbError(kFile, tr4({"%1 (%2 linhas alteradas em vez de uma); nada foi registado.",
                                          "%1 (%2 rows changed instead of one); nothing was booked.",
                                          "%1 (%2 filas cambiadas en vez de una); no se registró nada.",
                                          "%1 (%2 lignes modifiées au lieu d'une) ; rien n'a été enregistré."},
                                         programIdioma())
                                     .arg(what).arg(q.numRowsAffected()));
}

void insertReceipt(db::Db& d, const NumberedReceipt* r)
{
    if (!r) return;
    // Numbers are UNIQUE in TaloesPorImprimir, so a second receipt with numero 0 would collide
    // there. Unnumbered ones go to a table without that rule.
    if (r->numero == 0) {
        d.exec(QStringLiteral("INSERT INTO TaloesPorNumerar (valor, Data) VALUES (?, ?)"),
               {r->valor, r->data.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        return;
    }
    d.exec(QStringLiteral("INSERT INTO TaloesPorImprimir (numero, valor, Data, impresso) VALUES (?, ?, ?, 0)"),
           {r->numero, r->valor, r->data.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
}

qint32 addInTransaction(db::Db& d, qint64 valor)
{
    // The sum is made in 64 bits so that it can be tested before it is stored: 2147483647 + 1
    // gives 2147483648 and is refused, where 32 bits would overflow. A negative valor is accepted
    // as long as the total stays at 0 or more.
    const qint64 total = qint64(readReceived(d)) + valor;
    if (total < 0 || total > std::numeric_limits<qint32>::max())
        throw db::DbError(kFile, tr4({"o total recebido sairia do intervalo que se pode guardar; faça o fecho de caixa.",
                                               "the money received would leave the range that can be stored; do the cash-up.",
                                               "el total recibido saldría del intervalo que se puede guardar; haga el cierre de caja.",
                                               "le total reçu sortirait de l'intervalle enregistrable ; faites la clôture de caisse."},
                                              programIdioma()));
    // min(id) picks the same row that readReceived reads with ORDER BY id LIMIT 1, so further rows
    // are neither read nor changed. Adding 0 still counts as one changed row and passes the check.
    QSqlQuery q = d.exec(QStringLiteral("UPDATE Tbrecebido SET valor = ? WHERE id=(SELECT min(id) FROM Tbrecebido)"),
                         {total});
    exactlyOne(q, tr4({"o dinheiro recebido (Tbrecebido) não foi alterado como devia",
                       "the money received (Tbrecebido) was not changed as it should",
                       "el dinero recibido (Tbrecebido) no se cambió como debía",
                       "l'argent reçu (Tbrecebido) n'a pas été modifié comme il le fallait"},
                      programIdioma()));
    return qint32(total);
}
} // namespace

std::vector<db::TableDef> handoverTables()
{
    // UNIQUE on mesa is what the ON CONFLICT(mesa) in storePendingHandover relies on; without it
    // that statement fails.
    db::TableDef pending{kFile, QStringLiteral("PagamentosPendentes"),
                         QStringLiteral("mesa INTEGER UNIQUE NOT NULL, estado INTEGER NOT NULL, valor INTEGER NOT NULL, "
                                        "jogo INTEGER NOT NULL DEFAULT 0"),
                         {QStringLiteral("mesa"), QStringLiteral("estado"), QStringLiteral("valor")}, {}, {}};
    pending.kept = true;
    // The defaults give rows that lack these columns a readable meaning: -1 is the unknown games
    // count. Keep them equal to the defaults in ddlColumns.
    pending.addedColumns = {QStringLiteral("jogo INTEGER NOT NULL DEFAULT 0"), QStringLiteral("jogos INTEGER NOT NULL DEFAULT -1")};
    pending.ddlColumns += QStringLiteral(", jogos INTEGER NOT NULL DEFAULT -1");
    // The copied columns have no type and no constraint, so a value refused as a number is kept
    // exactly as it was found, and one table can have several rows here.
    db::TableDef aside{kFile, QStringLiteral("PagamentosRetidos"),
                       QStringLiteral("mesa, estado, valor, jogo, motivo TEXT, Data TEXT, jogos"),
                       {QStringLiteral("mesa"), QStringLiteral("valor"), QStringLiteral("motivo")}, {}, {}};
    aside.addedColumns = {QStringLiteral("jogos")};
    // One check per table: completeHandover replaces the row through its conflict on mesa.
    db::TableDef checks{kFile, QStringLiteral("PagosPorConferir"),
                        QStringLiteral("mesa INTEGER UNIQUE NOT NULL, jogo INTEGER NOT NULL, jogos INTEGER NOT NULL DEFAULT -1"),
                        {QStringLiteral("mesa"), QStringLiteral("jogo"), QStringLiteral("jogos")}, {}, {}};
    db::TableDef receipts{kFile, QStringLiteral("TaloesPorImprimir"),
                          QStringLiteral("numero INTEGER UNIQUE NOT NULL, valor INTEGER NOT NULL, Data TEXT NOT NULL, "
                                         "impresso INTEGER NOT NULL DEFAULT 0"),
                          {QStringLiteral("numero"), QStringLiteral("valor"), QStringLiteral("Data"), QStringLiteral("impresso")},
                          {}, {}};
    // Nothing is UNIQUE here, so two receipts with the same amount in the same second both keep
    // their rows.
    db::TableDef unnumbered{kFile, QStringLiteral("TaloesPorNumerar"), QStringLiteral("valor INTEGER NOT NULL, Data TEXT NOT NULL"),
                            {QStringLiteral("valor"), QStringLiteral("Data")}, {}, {}};
    return {pending, aside, receipts, unnumbered, checks};
}

// toInt reads a text that is no number as 0; the checks on range and type are made in
// loadPendingHandovers.
std::vector<PendingHandover> pendingHandovers(db::Db& d)
{
    std::vector<PendingHandover> out;
    QSqlQuery q = d.exec(QStringLiteral("SELECT mesa, estado, valor, jogo, jogos FROM PagamentosPendentes ORDER BY id"));
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt()});
    return out;
}

// Works in two passes: the first sorts the rows into sound and bad, the second moves the bad ones
// once the reading query is released.
PendingLoad loadPendingHandovers(db::Db& d, const std::function<bool(int)>& tableExists)
{
    PendingLoad out;
    struct Bad {
        qint64 id;
        QString motivo;
    };
    std::vector<Bad> bad;
    QSqlQuery q = d.exec(QStringLiteral("SELECT id, mesa, estado, valor, jogo, jogos FROM PagamentosPendentes ORDER BY id"));
    while (q.next()) {
        qint64 mesa = 0, estado = 0, valor = 0, jogo = 0, jogos = -1;
        QString motivo;
        // The range test comes first, so tableExists is asked only about numbers in 1..48. The
        // chain stops at the first failure, and that one becomes the reason shown.
        if (!wholeIn(q.value(1), 1, 48, &mesa) || !tableExists(int(mesa)))
            motivo = QStringLiteral("a mesa \"%1\" não existe na instalação").arg(q.value(1).toString());
        else if (!wholeIn(q.value(3), 1, kMaxStoredCents, &valor))
            motivo = QStringLiteral("o valor \"%1\" não é um número de cêntimos válido").arg(q.value(3).toString());
        else if (!wholeIn(q.value(2), 1, 255, &estado))
            motivo = QStringLiteral("o estado \"%1\" não é válido").arg(q.value(2).toString());
        else if (!wholeIn(q.value(4), 0, kMaxStoredCents, &jogo))
            motivo = QStringLiteral("o valor do jogo \"%1\" não é válido").arg(q.value(4).toString());
        // A count that makes no sense only loses the count: the game is known by its amount.
        if (!wholeIn(q.value(5), -1, 0xFFFF, &jogos)) jogos = -1;
        if (motivo.isEmpty()) {
            out.rows.push_back({int(mesa), int(estado), qint32(valor), qint32(jogo), qint32(jogos)});
            continue;
        }
        bad.push_back({q.value(0).toLongLong(), motivo});
        out.problems << QStringLiteral("comunicacao.db: um pagamento pendente foi posto de parte e não é entregue nem "
                                       "contado, porque %1. Fica guardado na tabela PagamentosRetidos; confira-o "
                                       "e registe-o à mão se for devido.").arg(motivo);
    }
    // Assigning an empty query ends the SELECT, so no read is open on the table while its rows are
    // deleted below.
    q = QSqlQuery();
    if (bad.empty()) return out;
    // The problems are already listed at this point, so a failed move does not hide them or stop
    // the sound rows from being returned.
    try {
        db::transaction(d, [&] {
            for (const Bad& b : bad) {
                // The values are copied inside SQL rather than from the variables above, which
                // hold defaults for whatever was refused. The row is found by id because its mesa
                // may be the unreadable part.
                d.exec(QStringLiteral("INSERT INTO PagamentosRetidos (mesa, estado, valor, jogo, jogos, motivo, Data) "
                                      "SELECT mesa, estado, valor, jogo, jogos, ?, datetime('now', 'localtime') "
                                      "FROM PagamentosPendentes WHERE id=?"),
                       {b.motivo, b.id});
                d.exec(QStringLiteral("DELETE FROM PagamentosPendentes WHERE id=?"), {b.id});
            }
            return 0;
        });
    } catch (const db::DbError&) {
        // Left where they are: they are still never handed over, and are named again next time.
    }
    return out;
}

void storePendingHandover(db::Db& d, const PendingHandover& p, const NumberedReceipt* receipt)
{
    // With 500 waiting for table 3, a new payment of 300 leaves one row of 800 that carries the
    // newer game and flag value. The receipt and the settled debt share the transaction, so a
    // failure cannot clear what is owed without keeping the payment.
    db::transaction(d, [&] {
        QSqlQuery q = d.exec(QStringLiteral("INSERT INTO PagamentosPendentes (mesa, estado, valor, jogo, jogos) VALUES (?, ?, ?, ?, ?) "
                                            "ON CONFLICT(mesa) DO UPDATE SET estado=excluded.estado, "
                                            "valor=valor+excluded.valor, jogo=excluded.jogo, jogos=excluded.jogos"),
                             {p.mesa, p.estado, p.valor, p.jogo, p.jogos});
        exactlyOne(q, tr4({"o pagamento pendente da mesa %1 não foi guardado", "the pending payment of table %1 was not saved",
                           "el pago pendiente de la mesa %1 no se guardó", "le paiement en attente du billard %1 n'a pas été enregistré"},
                          programIdioma()).arg(p.mesa));
        insertReceipt(d, receipt);
        clearOwedIn(d, p.mesa);
        return 0;
    });
}

qint32 readReceived(db::Db& d)
{
    QSqlQuery q = d.exec(QStringLiteral("SELECT valor FROM Tbrecebido ORDER BY id LIMIT 1"));
    // A missing row is an error and not a total of 0, because booking on top of an assumed 0 would
    // lose the takings.
    if (!q.next())
        throw db::DbError(kFile, QStringLiteral("a tabela Tbrecebido perdeu a sua linha (o dinheiro recebido desde o último "
                                                "fecho); reponha o ficheiro a partir da cópia de segurança."));
    qint64 v = 0;
    if (!wholeIn(q.value(0), 0, std::numeric_limits<qint32>::max(), &v))
        throw db::DbError(kFile, QStringLiteral("o dinheiro recebido guardado em Tbrecebido (\"%1\") não é um número de "
                                                "cêntimos válido; corrija-o ou reponha o ficheiro a partir da cópia de "
                                                "segurança.").arg(q.value(0).toString()));
    return qint32(v);
}

qint32 completeHandover(int mesa, qint32 valor, const PaidFlagCheck* check)
{
    db::Db d(kFile);
    return db::transaction(d, [&] {
        // A newer hand-over replaces the table's earlier check, so the last game handed over is
        // the one compared.
        if (check)
            d.exec(QStringLiteral("INSERT INTO PagosPorConferir (mesa, jogo, jogos) VALUES (?, ?, ?) "
                                  "ON CONFLICT(mesa) DO UPDATE SET jogo=excluded.jogo, jogos=excluded.jogos"),
                   {check->mesa, check->jogo, check->jogos});
        const qint32 total = addInTransaction(d, valor);
        // A second payment that came in during the hand-over stays waiting.
        QSqlQuery q = d.exec(QStringLiteral("UPDATE PagamentosPendentes SET valor = valor - ? WHERE mesa=?"), {valor, mesa});
        // Repeating the call after the row was removed ends here, and the exception also undoes
        // the addition to the total, so the same hand-over is not booked twice.
        exactlyOne(q, tr4({"o pagamento pendente da mesa %1 não foi encontrado", "the pending payment of table %1 was not found",
                           "el pago pendiente de la mesa %1 no se encontró", "le paiement en attente du billard %1 est introuvable"},
                          programIdioma()).arg(mesa));
        // With 800 waiting and 500 handed over, 300 remains and the row stays; with 500 waiting it
        // reaches 0 and goes.
        d.exec(QStringLiteral("DELETE FROM PagamentosPendentes WHERE mesa=? AND valor <= 0"), {mesa});
        return total;
    });
}

std::vector<PaidFlagCheck> paidFlagChecks(db::Db& d)
{
    std::vector<PaidFlagCheck> out;
    QSqlQuery q = d.exec(QStringLiteral("SELECT mesa, jogo, jogos FROM PagosPorConferir ORDER BY id"));
    while (q.next()) {
        qint64 mesa = 0, jogo = 0, jogos = -1;
        // A row without a usable table number is skipped but stays stored. Below, a bad amount or
        // count falls back to 0 or -1 and the check is still returned.
        if (!wholeIn(q.value(0), 1, 48, &mesa)) continue;
        if (!wholeIn(q.value(1), 0, kMaxStoredCents, &jogo)) jogo = 0;
        if (!wholeIn(q.value(2), -1, 0xFFFF, &jogos)) jogos = -1;
        out.push_back({int(mesa), qint32(jogo), qint32(jogos)});
    }
    return out;
}

void paidFlagChecked(int mesa)
{
    db::Db d(kFile);
    // Deleting a check that does not exist changes nothing and is no error.
    d.exec(QStringLiteral("DELETE FROM PagosPorConferir WHERE mesa=?"), {mesa});
}

qint32 addReceived(qint32 valor, const NumberedReceipt* receipt, int owedBy)
{
    db::Db d(kFile);
    return db::transaction(d, [&] {
        // The total goes first: if it would leave its range, the exception comes before the
        // receipt is stored or the debt settled.
        const qint32 total = addInTransaction(d, valor);
        insertReceipt(d, receipt);
        clearOwedIn(d, owedBy);
        return total;
    });
}

qint32 storeUnsaved(qint64* stored, int* receipts)
{
    db::Db d(kFile);
    return db::transaction(d, [&] {
        // If the addition below is refused, the exception also puts back what was taken here.
        // stored must not be null, and its value counts only when the call returns normally.
        const qint64 cents = takeUnsaved(d, receipts);
        *stored = cents;
        return addInTransaction(d, cents);
    });
}

std::vector<NumberedReceipt> receiptsWithoutNumber(db::Db& d)
{
    std::vector<NumberedReceipt> out;
    // The date pattern must match the one insertReceipt writes; another one would give invalid
    // dates.
    QSqlQuery q = d.exec(QStringLiteral("SELECT valor, Data FROM TaloesPorNumerar ORDER BY id"));
    while (q.next())
        out.push_back({0, q.value(0).toInt(), QDateTime::fromString(q.value(1).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                       false});
    return out;
}

qint32 highestWaitingReceipt(db::Db& d)
{
    // max over an empty table is NULL, which coalesce turns into 0. Printed receipts that still
    // have a row count too, so their numbers stay taken.
    return d.scalar(QStringLiteral("SELECT coalesce(max(numero), 0) FROM TaloesPorImprimir")).toInt();
}

std::vector<NumberedReceipt> waitingReceipts(db::Db& d)
{
    std::vector<NumberedReceipt> out;
    QSqlQuery q = d.exec(QStringLiteral("SELECT numero, valor, Data, impresso FROM TaloesPorImprimir ORDER BY numero"));
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toInt(),
                       QDateTime::fromString(q.value(2).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                       db::yes(q.value(3))});
    return out;
}

void receiptPrinted(db::Db& d, qint32 numero, bool keptInHistory)
{
    // A receipt without its history row stays with impresso=1, and waitingReceipts returns it
    // again until a later call with keptInHistory removes it.
    if (keptInHistory) d.exec(QStringLiteral("DELETE FROM TaloesPorImprimir WHERE numero=?"), {numero});
    else d.exec(QStringLiteral("UPDATE TaloesPorImprimir SET impresso=1 WHERE numero=?"), {numero});
}

} // namespace zozi
