#pragma once
// Money as it is stored in comunicacao.db: the takings since the last cash-up (Tbrecebido),
// payments waiting for their hand-over to the table timer (PagamentosPendentes), and receipts
// numbered with a payment that are still to be printed (TaloesPorImprimir). Every write here
// runs in one transaction and checks that it changed exactly the row it meant to; each throws
// db::DbError, after which nothing was changed.
#include "common/db.h"

#include <QDateTime>
#include <QStringList>
#include <functional>
#include <vector>

namespace zozi {

// Largest amount a stored row may hold: what a timer's three amount bytes can count.
constexpr qint32 kMaxStoredCents = 0xFFFFFF;

struct PendingHandover {
    int mesa = 0;       // table number
    int estado = 1;     // value for the timer's paid flag
    qint32 valor = 0;   // cents to book
    // The paid game's amount as its timer showed it. The timer is told "paid" only while it still
    // shows that stopped game; once another game has started there, the payment is only booked.
    qint32 jogo = 0;
    // The timer's games count read with that amount; -1 when unknown (rows stored before it
    // was kept): the game is then known by its amount alone.
    qint32 jogos = -1;
};

// A booked hand-over whose paid flag may have landed on a game started meanwhile: the paid
// game as it was handed over. Stored with the booking, forgotten once the flag was checked.
struct PaidFlagCheck {
    int mesa = 0;
    qint32 jogo = 0;
    qint32 jogos = -1;
};

// A receipt numbered together with its money, not yet known to be printed. numero 0: the
// receipt waits for its number (taloes.db could not be used when the money was stored).
struct NumberedReceipt {
    qint32 numero = 0;
    qint32 valor = 0;   // cents
    QDateTime data;
    bool impresso = false;
};

std::vector<db::TableDef> handoverTables();

// Every pending row as stored, unchecked.
std::vector<PendingHandover> pendingHandovers(db::Db& d);

struct PendingLoad {
    std::vector<PendingHandover> rows;   // sound rows, one per table
    QStringList problems;                // rows set aside, in the operator's words
};
// The pending payments fit to hand over. A row for a table that tableExists denies, with an
// amount that is not whole cents in 1..kMaxStoredCents or a paid flag outside 1..255 is moved to
// PagamentosRetidos (kept for the owner, never handed over or booked) and named in problems.
PendingLoad loadPendingHandovers(db::Db& d, const std::function<bool(int)>& tableExists);

// Records a payment for its hand-over (one row per table: a newer one adds its amount and
// names its game), with the receipt numbered for it when given, in one transaction that also
// settles what the table was stored as owing.
void storePendingHandover(db::Db& d, const PendingHandover& p, const NumberedReceipt* receipt = nullptr);

// Tbrecebido's one row: whole cents in 0..INT32_MAX. Throws when the row is missing or holds
// anything else (a text, a fraction, an oversized value), instead of reading it as 0.
qint32 readReceived(db::Db& d);

// The hand-over is done (or its game is gone): in one transaction valor is added to Tbrecebido
// and taken off the table's pending row (removed when nothing is left), and the check of the
// paid flag is stored when given. Returns the new total.
qint32 completeHandover(int mesa, qint32 valor, const PaidFlagCheck* check = nullptr);

// The paid-flag checks still to do, one per table (rows that do not make sense are dropped).
std::vector<PaidFlagCheck> paidFlagChecks(db::Db& d);
// The table's paid flag was checked (and mended when it had to be).
void paidFlagChecked(int mesa);

// Adds valor to Tbrecebido, with the receipt numbered for it when given, in one transaction
// that also settles what table owedBy (when not 0) was stored as owing. Returns the new total.
qint32 addReceived(qint32 valor, const NumberedReceipt* receipt = nullptr, int owedBy = 0);

// Stores what RecebidoPorGuardar holds in Tbrecebido, in one transaction that empties it (see
// takeUnsaved). Returns the new total; *stored: the cents it took, *receipts: the
// receipts it left waiting for their numbers.
qint32 storeUnsaved(qint64* stored, int* receipts = nullptr);

// Receipts stored with their money while they could not be numbered, in payment order.
std::vector<NumberedReceipt> receiptsWithoutNumber(db::Db& d);

// Highest receipt number waiting in TaloesPorImprimir, 0 when none.
qint32 highestWaitingReceipt(db::Db& d);
// The receipts numbered and not yet printed, oldest first (printed ones still waiting for
// their history row come too, with impresso set).
std::vector<NumberedReceipt> waitingReceipts(db::Db& d);
// The receipt's job ended: it is forgotten once its history row exists (keptInHistory),
// otherwise only marked printed.
void receiptPrinted(db::Db& d, qint32 numero, bool keptInHistory);

} // namespace zozi
