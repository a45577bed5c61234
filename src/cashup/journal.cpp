/*
 * Keeps the counter readings of a cash-up in TbFechoJornal and TbFechoLeituras while the devices
 * are cleared, then moves the cleared values into the installation and day tables. openJournal
 * writes the readings, and recordClearing follows the clears in two bit masks per device, limpos
 * and incertos, with one bit for a counter. judgeUncertain settles uncertain bits from a fresh
 * reading and only returns the new masks, so storing them is left to its caller. book adds the
 * counters that are in limpos but not yet in lancados, and openJournals rebuilds from the tables
 * the journals whose aberto is still set.
 */
#include "journal.h"

#include "common/db.h"
#include "common/language.h"
#include "link/frame.h"
#include "link/owed.h"

#include <QSqlQuery>
#include <algorithm>

namespace zozi::cashup {

namespace {

db::Db open() { return db::Db(QString::fromLatin1(db::kComunicacao)); }

QString installationTable(Kind k) { return k == Kind::Table ? QStringLiteral("TbContadores") : QStringLiteral("TbMaquinas"); }

// The installation tables hold serials and the readings hold addresses, so the serial is converted
// before the two are compared.
QString addressOf(const QString& sn) { return QString::fromStdString(frame::sn_para_endereco(sn.toStdString())); }

// Turns a lost update into an error, since an UPDATE that finds no row succeeds in SQL. Thrown
// inside a transaction, it keeps the statements around it from being committed without this one.
void expectOneRow(db::Db& d, QSqlQuery& q, const QString& what)
{
    if (q.numRowsAffected() != 1)
        throw db::DbError(d.fileName(), tr4({"%1: %2 linhas alteradas em vez de uma", "%1: %2 rows changed instead of one",
                                              "%1: %2 filas cambiadas en vez de una", "%1 : %2 lignes modifiées au lieu d'une"},
                                             programIdioma()).arg(what).arg(q.numRowsAffected()));
}

} // namespace

QString deviceName(const DeviceReading& r, int idioma)
{
    const QString kind = r.kind == Kind::Table ? tr4({"Mesa", "Table", "Mesa", "Table"}, idioma)
                                               : tr4({"Máquina", "Machine", "Máquina", "Machine"}, idioma);
    // The three values go into one arg call, so a "%1" inside numero is not taken for a
    // placeholder. The address stands in when no serial was matched.
    return QStringLiteral("%1 %2 (%3)").arg(kind, r.numero, r.sn.isEmpty() ? r.endereco : r.sn);
}

// Reads each installation table once and compares in memory, because the address is computed from
// the serial and is not a column that SQL could search.
void findInstallationRows(std::vector<DeviceReading>& readings)
{
    db::Db d = open();
    for (Kind k : {Kind::Table, Kind::Machine}) {
        // Key order: with two serials of one address the first row is the device's.
        QSqlQuery q = d.exec(QStringLiteral("SELECT id, sn FROM %1 ORDER BY id").arg(installationTable(k)));
        std::vector<std::pair<qint64, QString>> rows;
        while (q.next()) rows.emplace_back(q.value(0).toLongLong(), q.value(1).toString());
        for (DeviceReading& r : readings) {
            if (r.kind != k) continue;
            // Reset first, so a reading without a match ends with linha 0 and an empty sn,
            // whatever it held before. openJournal stores that 0 as NULL, and bookDevice reports
            // it as a problem.
            r.linha = 0;
            r.sn.clear();
            for (const auto& [id, sn] : rows)
                if (addressOf(sn) == r.endereco) {
                    r.linha = id;
                    r.sn = sn;
                    break;
                }
        }
    }
}

// The header and its readings go in as one transaction, so a journal is not left with only some of
// its devices. The returned Journal carries the row keys that the later updates need.
Journal openJournal(const QString& carimbo, bool comMesas, bool comMaquinas, const std::vector<DeviceReading>& readings)
{
    Journal j;
    j.carimbo = carimbo;
    j.comMesas = comMesas;
    j.comMaquinas = comMaquinas;
    db::Db d = open();
    db::transaction(d, [&] {
        // The money received as the counters were read is this cash-up's, however late it is
        // booked: a later payment is for play the next cash-up's counters hold (a timer whose
        // game ended since is not cleared).
        j.recebido = d.scalar(QStringLiteral("SELECT coalesce((SELECT valor FROM Tbrecebido ORDER BY id LIMIT 1), 0)"))
                         .toLongLong()
                     + unsavedTotal(d);
        d.exec(QStringLiteral("INSERT INTO TbFechoJornal (carimbo, aberto, com_mesas, com_maquinas, recebido) VALUES (?, 1, ?, ?, ?)"),
               {carimbo, comMesas ? 1 : 0, comMaquinas ? 1 : 0, *j.recebido});
        // Has to be read before the readings go in: last_insert_rowid gives the newest row of this
        // connection, whichever table it went to.
        j.id = d.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
        for (const DeviceReading& r : readings) {
            d.exec(QStringLiteral("INSERT INTO TbFechoLeituras (jornal, tipo, indice, endereco, linha, sn, numero, descricao, "
                                  "total_acu, total_00, total_08, total_12, total_15, total_20, N_jogos) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {j.id, r.tipo(), r.indice, r.endereco, r.linha > 0 ? QVariant(r.linha) : QVariant(), r.sn, r.numero,
                    r.descricao, r.total_acu, r.bandas[0], r.bandas[1], r.bandas[2], r.bandas[3], r.bandas[4], r.N_jogos});
            JournalDevice jd;
            // Copies the reading part only. The masks and dia stay 0, as nothing has been cleared
            // or booked yet.
            static_cast<DeviceReading&>(jd) = r;
            jd.rowId = d.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
            j.devices.push_back(jd);
        }
    });
    return j;
}

namespace {
// Writes both masks whole instead of adding to what the row holds, so callers pass the complete
// state. A bit in both counts as acknowledged: limpos 5 with incertos 7 is stored as 5 and 2.
void store(db::Db& d, JournalDevice& dev, int limpos, int incertos)
{
    QSqlQuery q = d.exec(QStringLiteral("UPDATE TbFechoLeituras SET limpos=?, incertos=? WHERE id=?"),
                         {limpos, incertos & ~limpos, dev.rowId});
    expectOneRow(d, q, QStringLiteral("TbFechoLeituras"));
}
} // namespace

// The masks given for the ended device replace its old ones, while startingBits are added to those
// the starting device already has.
void recordClearing(db::Db& d, JournalDevice* ended, int limpos, int incertos, JournalDevice* starting, int startingBits)
{
    db::transaction(d, [&] {
        if (ended) store(d, *ended, limpos, incertos);
        if (starting) store(d, *starting, starting->limpos, starting->incertos | startingBits);
    });
    // Memory follows only after the transaction, with the same masking as store, so a failed write
    // leaves both devices as the table has them.
    if (ended) {
        ended->limpos = limpos;
        ended->incertos = incertos & ~limpos;
    }
    if (starting) starting->incertos = (starting->incertos | startingBits) & ~starting->limpos;
}

// With the bits stored before the clear is sent, a stop in between leaves them to be judged as
// uncertain instead of being taken for untouched.
void markClearing(JournalDevice& dev, int bits)
{
    db::Db d = open();
    recordClearing(d, nullptr, 0, 0, &dev, bits);
}

void markCleared(JournalDevice& dev, int limpos, int incertos)
{
    db::Db d = open();
    recordClearing(d, &dev, limpos, incertos, nullptr, 0);
}

// Settles each uncertain bit either from its own counter alone or, for money counters that stay
// ambiguous, by finding which of them add up to the amount still in the device. Bits already in
// limpos are not judged again.
std::pair<int, int> judgeUncertain(const JournalDevice& dev, quint64 acuNow, const std::vector<quint64>& now)
{
    const bool table = dev.kind == Kind::Table;
    const int n = counterCount(dev.kind);
    int limpos = dev.limpos;
    int incertos = dev.incertos & ~limpos;
    auto journaled = [&](int b) { return dev.counter(b); };
    auto held = [&](int b) { return qint64(now[std::size_t(b)]); };
    // What was played since the journal, across the register's wrap.
    const qint64 wrap = qint64(1) << (table ? 24 : 16);
    // The second addition of wrap is needed because % keeps the sign of a negative difference. For
    // a table journaled at 16777200 that now reads 100, the difference is -16777100 and played
    // comes out as 116.
    const qint64 played = ((qint64(acuNow) - dev.total_acu) % wrap + wrap) % wrap;

    // Cleared, a counter holds only what was played since (at most `played`); left, it holds
    // at least its journaled value. Only a counter in between needs the sum.
    int open = 0;
    for (int b = 0; b < n; ++b) {
        if (!(incertos & (1 << b))) continue;
        // The games counter is no part of the accumulated sum, so played says nothing about it. It
        // is judged only by whether it fell below its journaled value.
        const bool money = !(table && b == kGamesBit);
        // With 500 journaled and 200 played since, a held 120 means cleared and a held 700 means
        // left. A counter journaled as 0 has nothing to book, so calling it cleared settles the
        // bit without changing a total.
        if (held(b) < journaled(b) || journaled(b) == 0) limpos |= 1 << b;
        else if (money && held(b) > played) incertos &= ~(1 << b); // left in the device
        else if (money) { open |= 1 << b; continue; }
        // A games counter at or above its journaled value gets here too and is taken as left: its
        // bit leaves incertos without entering limpos.
        incertos &= ~(1 << b);
    }
    // Every money counter holds its play since, plus its journaled value when it was not
    // cleared: the sum over them, less what was played, is the journaled value still in the device.
    qint64 left = -played;
    for (int b = 0; b < kBands; ++b) {
        left += held(b);
        // The journaled values of the open counters are not taken off, so the remainder is what
        // those of them still left in the device must add up to.
        if (!(limpos & (1 << b)) && !(open & (1 << b))) left -= journaled(b);
    }
    if (open) {
        // The splits of the open counters into left and cleared whose sum fits. The clears run in
        // bit order, so of equal sums the one cleared-then-left is taken.
        int chosen = -1;
        // Walks the subsets of open from the full set down to the empty one. Example: two open
        // counters journaled at 500 and 300 now hold 550 and 350, and 600 was played, so left is
        // 300. Both together give 800, the second alone gives 300: the first was cleared and the
        // second was left.
        for (int leftSet = open;; leftSet = (leftSet - 1) & open) {
            qint64 sum = 0;
            for (int b = 0; b < kBands; ++b)
                if (leftSet & (1 << b)) sum += journaled(b);
            const int cleared = open & ~leftSet;
            // True when the cleared bits all lie below the lowest left bit, as a run of clears
            // that stopped midway leaves them. Left 4 with cleared 3 is in order, left 1 with
            // cleared 6 is not.
            const bool inOrder = leftSet == 0 || cleared < (leftSet & -leftSet);
            // The first sum that fits is kept as a fallback, and a later one replaces it only when
            // it is in order.
            if (sum == left && (chosen < 0 || inOrder)) chosen = leftSet;
            if ((sum == left && inOrder) || leftSet == 0) break;
        }
        if (chosen >= 0) limpos |= open & ~chosen;
        // No split adds up (a game booked between the reads and the clear, a band's wrap): the
        // counters are taken as they read, left in the device for the next cash-up.
        incertos &= ~open;
    }
    return {limpos, incertos};
}

std::vector<Journal> openJournals()
{
    std::vector<Journal> out;
    db::Db d = open();
    QSqlQuery q = d.exec(QStringLiteral("SELECT id, carimbo, com_mesas, com_maquinas, datas, recebido FROM TbFechoJornal "
                                        "WHERE aberto<>0 ORDER BY id"));
    while (q.next()) {
        Journal j;
        j.id = q.value(0).toLongLong();
        j.carimbo = q.value(1).toString();
        j.comMesas = q.value(2).toInt() != 0;
        j.comMaquinas = q.value(3).toInt() != 0;
        j.datas = q.value(4).toLongLong();
        // NULL stays an empty optional because book tells it from 0: without a value it takes all
        // the money held, with 0 it takes none of it.
        if (!q.value(5).isNull()) j.recebido = q.value(5).toLongLong();
        out.push_back(j);
    }
    for (Journal& j : out) {
        QSqlQuery r = d.exec(QStringLiteral("SELECT id, tipo, indice, endereco, linha, sn, numero, descricao, total_acu, "
                                            "total_00, total_08, total_12, total_15, total_20, N_jogos, limpos, incertos, "
                                            "lancados, dia FROM TbFechoLeituras WHERE jornal=? ORDER BY id"),
                             {j.id});
        while (r.next()) {
            JournalDevice dev;
            dev.rowId = r.value(0).toLongLong();
            dev.kind = r.value(1).toString() == QLatin1String("B") ? Kind::Machine : Kind::Table;
            dev.indice = r.value(2).toInt();
            dev.endereco = r.value(3).toString();
            // A NULL reads back as 0, the mark for a device without an installation row.
            dev.linha = r.value(4).toLongLong();
            dev.sn = r.value(5).toString();
            dev.numero = r.value(6).toString();
            dev.descricao = r.value(7).toString();
            dev.total_acu = r.value(8).toLongLong();
            // Values are read by position, with the bands in columns 9 to 13 and N_jogos in 14, so
            // a change to the SELECT list has to move these indexes too.
            for (int b = 0; b < kBands; ++b) dev.bandas[std::size_t(b)] = r.value(9 + b).toLongLong();
            dev.N_jogos = r.value(14).toLongLong();
            dev.limpos = r.value(15).toInt();
            dev.incertos = r.value(16).toInt();
            dev.lancados = r.value(17).toInt();
            dev.dia = r.value(18).toLongLong();
            j.devices.push_back(dev);
        }
    }
    return out;
}

namespace {

// Values of the counters in bits, the others 0.
std::array<qint64, kTableCounters> part(const JournalDevice& dev, int bits)
{
    // Starting from zeros lets bookDevice use fixed statements that name all the columns, as a
    // counter not booked now simply adds 0.
    std::array<qint64, kTableCounters> v{};
    for (int b = 0; b < counterCount(dev.kind); ++b)
        if (bits & (1 << b)) v[std::size_t(b)] = dev.counter(b);
    return v;
}

// Runs inside book's transaction and on its copy of the journal, because it changes linha, dia and
// lancados as it goes.
void bookDevice(db::Db& d, Journal& j, JournalDevice& dev, int bits, Booking& out, int idioma)
{
    const auto v = part(dev, bits);
    const bool table = dev.kind == Kind::Table;
    if (dev.linha > 0) {
        // The counters are added to the row's totals, but total_acu is overwritten, since the
        // register is itself a running total. The stamp is the journal's, so a late booking keeps
        // the time of its cash-up.
        QSqlQuery q = table
            ? d.exec(QStringLiteral("UPDATE TbContadores SET Ultima_act=?, total_acu=?, total_00=total_00+?, "
                                    "total_08=total_08+?, total_12=total_12+?, total_15=total_15+?, total_20=total_20+?, "
                                    "N_jogos=N_jogos+? WHERE id=?"),
                     {j.carimbo, dev.total_acu, v[0], v[1], v[2], v[3], v[4], v[5], dev.linha})
            : d.exec(QStringLiteral("UPDATE TbMaquinas SET Ultima_act=?, total_acu=?, total_00=total_00+?, "
                                    "total_08=total_08+?, total_12=total_12+?, total_15=total_15+?, total_20=total_20+? "
                                    "WHERE id=?"),
                     {j.carimbo, dev.total_acu, v[0], v[1], v[2], v[3], v[4], dev.linha});
        // No row changed is not an error here: the installation row may have been deleted since
        // the readings, and the day row below still keeps the values.
        if (q.numRowsAffected() > 1) expectOneRow(d, q, installationTable(dev.kind));
        if (q.numRowsAffected() == 0) dev.linha = 0;
    }
    if (dev.linha == 0)
        out.problems << tr4({"%1: a linha da instalação já não existe; o valor do dia ficou só no registo diário.",
                             "%1: its installation row is gone; the day's value is kept in the day row only.",
                             "%1: su fila de la instalación ya no existe; el valor del día queda sólo en el registro diario.",
                             "%1: sa ligne d'installation n'existe plus; la valeur du jour reste dans la ligne du jour."},
                            idioma).arg(deviceName(dev, idioma));
    // dia is 0 until the device's first booking. Bits 3 booked first and bits 4 later end in one
    // day row that holds all three counters.
    if (dev.dia == 0) {
        if (table)
            d.exec(QStringLiteral("INSERT INTO TBValoresDiarios (sn, Data, Mesa, total_acu, total_00, total_08, total_12, "
                                  "total_15, total_20, N_jogos, valor) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {dev.sn, j.carimbo, dev.numero, dev.total_acu, v[0], v[1], v[2], v[3], v[4], v[5], v[5]});
        else
            d.exec(QStringLiteral("INSERT INTO TBValoresDiariosMaq (sn, Data, Maq, descricao, total_acu, total_00, total_08, "
                                  "total_12, total_15, total_20) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {dev.sn, j.carimbo, dev.numero, dev.descricao, dev.total_acu, v[0], v[1], v[2], v[3], v[4]});
        dev.dia = d.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    } else {
        // Counters resolved after the cash-up's first booking join the device's day row.
        QSqlQuery q = table
            ? d.exec(QStringLiteral("UPDATE TBValoresDiarios SET total_00=total_00+?, total_08=total_08+?, "
                                    "total_12=total_12+?, total_15=total_15+?, total_20=total_20+?, N_jogos=N_jogos+?, "
                                    "valor=valor+? WHERE id=?"),
                     {v[0], v[1], v[2], v[3], v[4], v[5], v[5], dev.dia})
            : d.exec(QStringLiteral("UPDATE TBValoresDiariosMaq SET total_00=total_00+?, total_08=total_08+?, "
                                    "total_12=total_12+?, total_15=total_15+?, total_20=total_20+? WHERE id=?"),
                     {v[0], v[1], v[2], v[3], v[4], dev.dia});
        expectOneRow(d, q, table ? QStringLiteral("TBValoresDiarios") : QStringLiteral("TBValoresDiariosMaq"));
    }
    // lancados is stored in the same transaction as the totals, so a repeated call finds these
    // bits set and skips them. A lost installation row is stored as NULL, and a later booking does
    // not look for it again.
    QSqlQuery q = d.exec(QStringLiteral("UPDATE TbFechoLeituras SET lancados=?, dia=?, linha=? WHERE id=?"),
                         {dev.lancados | bits, dev.dia, dev.linha > 0 ? QVariant(dev.linha) : QVariant(), dev.rowId});
    expectOneRow(d, q, QStringLiteral("TbFechoLeituras"));
    dev.lancados |= bits;
    if (table) {
        qint64 cents = 0;
        // The sum takes the bands only, without the games counter, and just those booked in this
        // call.
        for (int b = 0; b < kBands; ++b) cents += v[std::size_t(b)];
        out.tables.push_back({dev.numero, cents});
    }
}

} // namespace

// Can be called again while clears are uncertain: each call books only the bits that are new in
// limpos.
Booking book(Journal& j, int idioma)
{
    Booking out;
    db::Db d = open();
    Journal copy = j; // the caller's journal changes only when the transaction commits
    db::transaction(d, [&] {
        for (JournalDevice& dev : copy.devices) {
            // limpos 7 with lancados 3 gives bits 4, so only the third counter is booked now.
            const int bits = dev.limpos & ~dev.lancados;
            if (bits) bookDevice(d, copy, dev, bits, out, idioma);
            if (dev.incertos)
                out.problems << tr4({"%1: não foi confirmado que os contadores foram apagados; ficam para o próximo fecho.",
                                     "%1: the clearing of its counters was not confirmed; they are left for the next cash-up.",
                                     "%1: no se confirmó el borrado de sus contadores; quedan para el próximo cierre.",
                                     "%1: l'effacement de ses compteurs n'est pas confirmé; ils restent pour la prochaine clôture."},
                                    idioma).arg(deviceName(dev, idioma));
            else if ((dev.limpos | dev.lancados) != allBits(counterCount(dev.kind)))
                out.problems << tr4({"%1: contadores não apagados; ficam no aparelho para o próximo fecho.",
                                     "%1: counters not cleared; they stay in the device for the next cash-up.",
                                     "%1: contadores no borrados; quedan en el aparato para el próximo cierre.",
                                     "%1: compteurs non effacés; ils restent dans l'appareil pour la prochaine clôture."},
                                    idioma).arg(deviceName(dev, idioma));
        }
        // A cash-up that cleared nothing in any of its devices did not happen: no list row, and
        // the money received stays for the next one.
        bool touched = copy.devices.empty();
        // An uncertain clear counts as touched, since it may have landed. A journal without
        // devices starts out as touched and so still gets its list row.
        for (const JournalDevice& dev : copy.devices) touched = touched || (dev.limpos | dev.incertos | dev.lancados) != 0;
        // Once set, datas is the key of the list row. It keeps the money from being taken a second
        // time when late counters are booked.
        if (copy.datas == 0 && touched) {
            // The unsaved money is stored first: all the money received is then in Tbrecebido.
            const QVariant recebido = d.scalar(QStringLiteral("SELECT valor FROM Tbrecebido ORDER BY id LIMIT 1"));
            const qint64 unsaved = takeUnsaved(d);
            const qint64 held = (recebido.isValid() ? recebido.toLongLong() : 0) + unsaved;
            // The cash-up's row takes what its journal kept; what came after starts the next one.
            // A journal of an older version did not keep it: it takes all there is, as it did then.
            const qint64 own = copy.recebido ? std::min(*copy.recebido, held) : held;
            // Example: the journal kept 6000, and now 5000 is stored and 1500 unsaved. held is
            // 6500, own is 6000, and 500 stays for the next cash-up. If less is held than the
            // journal kept, own is limited to what is there.
            d.exec(QStringLiteral("INSERT INTO TBDatas (Data, CONTADOR, MAQUINA, recebido) VALUES (?, ?, ?, ?)"),
                   {copy.carimbo, copy.comMesas ? 1 : 0, copy.comMaquinas ? 1 : 0, own});
            copy.datas = d.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
            // Sets the row that the SELECT above read, the one with the lowest id, to the
            // remainder.
            QSqlQuery q = d.exec(QStringLiteral("UPDATE Tbrecebido SET valor=? WHERE id=(SELECT min(id) FROM Tbrecebido)"),
                                 {held - own});
            expectOneRow(d, q, QStringLiteral("Tbrecebido"));
            out.firstBooking = true;
            out.unsavedTaken = unsaved;
            out.receivedLeft = held - own;
        }
        out.voided = !touched;
        bool open = false;
        for (const JournalDevice& dev : copy.devices) open = open || dev.incertos != 0;
        // A voided journal has no uncertain bit, so it is closed here as well and openJournals
        // does not bring it back.
        QSqlQuery q = d.exec(QStringLiteral("UPDATE TbFechoJornal SET aberto=?, datas=? WHERE id=?"),
                             {open ? 1 : 0, copy.datas, copy.id});
        expectOneRow(d, q, QStringLiteral("TbFechoJornal"));
        out.closed = !open;
    });
    j = copy;
    return out;
}

} // namespace zozi::cashup
