/*
 * Reads and writes the timer and machine tables for the editors, and checks the numbers and
 * serials typed there. Every insert, update and delete goes through inTransaction, which opens the
 * database, runs the statement, renumbers the ids with sortByNumber and commits. Ids therefore
 * follow the table or machine number and can change with any write, so callers must read the rows
 * again afterwards.
 */
#include "installrows.h"

#include "common/db.h"

#include <algorithm>
#include <climits>

namespace zozi::install {

namespace {
const QString kFile = QString::fromLatin1(db::kComunicacao);

// An empty serial is stored as NULL; the readers turn it back into an empty string.
QVariant serialOrNull(const QString& sn) { return sn.isEmpty() ? QVariant() : QVariant(sn); }

// Empty, NULL or unreadable numbers become INT_MAX, so their rows sort behind the others.
int numberOrLast(const QVariant& v)
{
    int n = 0;
    return checkNumber(v.toString(), INT_MAX, &n) == NumberCheck::Ok ? n : INT_MAX;
}

// Renumbers the row ids in number order (ties keep their old order); the loader and the
// editors read rows by id.
void sortByNumber(db::Db& d, const QString& table, const QString& numberField)
{
    struct Row {
        qint64 id;
        int number;
    };
    std::vector<Row> rows;
    QSqlQuery q = d.exec(QStringLiteral("SELECT id, %1 FROM %2 ORDER BY id").arg(numberField, table));
    while (q.next()) rows.push_back({q.value(0).toLongLong(), numberOrLast(q.value(1))});
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.number < b.number; });
    // Negating first frees the positive ids. With number 5 at id 1 and number 2 at id 2, the ids
    // become -1 and -2, then -2 becomes 1 and -1 becomes 2. Without this step, giving row 2 the id
    // 1 would collide with the old row 1.
    d.exec(QStringLiteral("UPDATE %1 SET id = -id").arg(table));
    qint64 next = 1;
    for (const Row& r : rows) d.exec(QStringLiteral("UPDATE %1 SET id = ? WHERE id = ?").arg(table), {next++, -r.id});
}

// The work and the renumbering succeed or fail together, so a failure leaves no negative ids
// behind. The exception is passed on for the caller to report.
template <typename F>
void inTransaction(const QString& table, const QString& numberField, F&& work)
{
    db::Db d(kFile);
    d.begin();
    try {
        work(d);
        sortByNumber(d, table, numberField);
        d.commit();
    } catch (...) {
        d.rollback();
        throw;
    }
}
} // namespace

// Nothing is trimmed: "12345 " has six characters but fails on the space.
bool sixDigits(const QString& text)
{
    return text.size() == 6 && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Accepts whole numbers from 1 to max, with outer spaces and leading zeros allowed: " 007 " gives
// 7. "-1" and "1.5" are NotWhole because of their signs and points, and so is "0". value is
// written only on Ok, and may be null.
NumberCheck checkNumber(const QString& text, int max, int* value)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return NumberCheck::Empty;
    if (!std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; })) return NumberCheck::NotWhole;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok || n > max) return NumberCheck::AboveMax; // more digits than a long holds is above too
    if (n < 1) return NumberCheck::NotWhole;
    if (value) *value = int(n);
    return NumberCheck::Ok;
}

std::vector<TimerRow> readTimerRows()
{
    db::Db d(kFile);
    std::vector<TimerRow> out;
    QSqlQuery q = d.exec(QStringLiteral("SELECT id, sn, NMESA, descricao, activo, sn_disp, activo_disp, sn_Luz, "
                                        "activo_Luz FROM TbContadores ORDER BY id"));
    while (q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                       db::yes(q.value(4)), q.value(5).toString().trimmed(), db::yes(q.value(6)),
                       q.value(7).toString().trimmed(), db::yes(q.value(8))});
    return out;
}

std::vector<MachineRow> readMachineRows()
{
    db::Db d(kFile);
    std::vector<MachineRow> out;
    QSqlQuery q = d.exec(QStringLiteral("SELECT id, sn, NMaq, descricao, activa FROM TbMaquinas ORDER BY id"));
    while (q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                       db::yes(q.value(4))});
    return out;
}

// The counters start at zero. The id is left out of the statement and settled by the renumbering.
void insertTimerRow(const TimerRow& r)
{
    inTransaction(QStringLiteral("TbContadores"), QStringLiteral("NMESA"), [&](db::Db& d) {
        d.exec(QStringLiteral("INSERT INTO TbContadores (sn, NMESA, descricao, activo, sn_disp, activo_disp, sn_Luz, "
                              "activo_Luz, total_acu, total_00, total_08, total_12, total_15, total_20, N_jogos, "
                              "N_resets, N_prog) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0)"),
               {r.sn, r.nmesa, r.descricao, r.activo ? 1 : 0, serialOrNull(r.sn_disp), r.activo_disp ? 1 : 0,
                serialOrNull(r.sn_Luz), r.activo_Luz ? 1 : 0});
    });
}

// Leaves sn and the counters untouched; r.id must come from a read made after the last write.
void updateTimerRow(const TimerRow& r)
{
    inTransaction(QStringLiteral("TbContadores"), QStringLiteral("NMESA"), [&](db::Db& d) {
        d.exec(QStringLiteral("UPDATE TbContadores SET NMESA=?, descricao=?, activo=?, sn_disp=?, activo_disp=?, "
                              "sn_Luz=?, activo_Luz=? WHERE id=?"),
               {r.nmesa, r.descricao, r.activo ? 1 : 0, serialOrNull(r.sn_disp), r.activo_disp ? 1 : 0,
                serialOrNull(r.sn_Luz), r.activo_Luz ? 1 : 0, r.id});
    });
}

void deleteTimerRow(qint64 id)
{
    inTransaction(QStringLiteral("TbContadores"), QStringLiteral("NMESA"),
                  [&](db::Db& d) { d.exec(QStringLiteral("DELETE FROM TbContadores WHERE id=?"), {id}); });
}

void insertMachineRow(const MachineRow& r)
{
    inTransaction(QStringLiteral("TbMaquinas"), QStringLiteral("NMaq"), [&](db::Db& d) {
        d.exec(QStringLiteral("INSERT INTO TbMaquinas (sn, NMaq, descricao, activa, total_acu, total_00, total_08, "
                              "total_12, total_15, total_20) VALUES (?, ?, ?, ?, 0, 0, 0, 0, 0, 0)"),
               {r.sn, r.nmaq, r.descricao, r.activa ? 1 : 0});
    });
}

void updateMachineRow(const MachineRow& r)
{
    inTransaction(QStringLiteral("TbMaquinas"), QStringLiteral("NMaq"), [&](db::Db& d) {
        d.exec(QStringLiteral("UPDATE TbMaquinas SET NMaq=?, descricao=?, activa=? WHERE id=?"),
               {r.nmaq, r.descricao, r.activa ? 1 : 0, r.id});
    });
}

// The renumbering closes the gap: after removing id 2 of 1, 2, 3, the old row 3 gets id 2.
void deleteMachineRow(qint64 id)
{
    inTransaction(QStringLiteral("TbMaquinas"), QStringLiteral("NMaq"),
                  [&](db::Db& d) { d.exec(QStringLiteral("DELETE FROM TbMaquinas WHERE id=?"), {id}); });
}

// Compares values, not text, so a stored "07" matches 7. Rows with an unreadable number never
// match.
std::optional<TimerRow> timerWithNumber(const std::vector<TimerRow>& rows, int number, qint64 exceptId)
{
    for (const TimerRow& r : rows) {
        int n = 0;
        if (r.id != exceptId && checkNumber(r.nmesa, INT_MAX, &n) == NumberCheck::Ok && n == number) return r;
    }
    return std::nullopt;
}

std::optional<MachineRow> machineWithNumber(const std::vector<MachineRow>& rows, int number, qint64 exceptId)
{
    for (const MachineRow& r : rows) {
        int n = 0;
        if (r.id != exceptId && checkNumber(r.nmaq, INT_MAX, &n) == NumberCheck::Ok && n == number) return r;
    }
    return std::nullopt;
}

} // namespace zozi::install
