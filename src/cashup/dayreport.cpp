/*
 * Builds the takings report for a span of cash-ups, for the tables and for the machines. The list
 * of cash-up stamps is read newest first, and two indices into it choose the span, which is
 * narrowed per table to stamps that really have rows there. The query hands back those rows with
 * their first and last id, and the storing step uses the ids to copy the same rows as formatted
 * money text into the report database. The printable documents are then built from that stored
 * text alone, so a report must be stored before it is asked for. Machine amounts are counted in
 * credits and become cents by kCentsPerCredit when shown or stored.
 */
#include "dayreport.h"

#include "common/db.h"
#include "common/language.h"
#include "link/frame.h"
#include "report_tables.h"

#include <QSqlQuery>

namespace zozi::cashup {

namespace {

QString money(qint64 cents) { return QString::fromStdString(frame::formata_valor(cents)); }

// Column names of the stored report, in the order of total_00 to total_20 in the day tables. The
// hyphens are why each field name is quoted in the SQL.
const char* const kBandFields[5] = {"00-08", "08-12", "12-15", "15-20", "20-00"};

// The table name goes in by text because SQL cannot bind an identifier, so callers must pass fixed
// names only.
QSet<QString> stampsIn(db::Db& d, const QString& table)
{
    QSet<QString> out;
    QSqlQuery q = d.exec(QStringLiteral("SELECT DISTINCT Data FROM \"%1\"").arg(table));
    while (q.next()) out.insert(q.value(0).toString());
    return out;
}

// Every row from the first of the start cash-up to the last of the end cash-up, in stored order.
QList<DayRow> rowsBetween(db::Db& d, const QString& table, const QString& numberField, bool machines,
                          const QString& start, const QString& end, QPair<qint64, qint64>* ids)
{
    QList<DayRow> out;
    // One cash-up writes many rows with the same Data, so the span runs from the lowest id of the
    // start stamp to the highest id of the end stamp. Over no rows min and max give NULL, and then
    // the list comes back empty with ids untouched.
    const QVariant lo = d.scalar(QStringLiteral("SELECT min(id) FROM \"%1\" WHERE Data=?").arg(table), {start});
    const QVariant hi = d.scalar(QStringLiteral("SELECT max(id) FROM \"%1\" WHERE Data=?").arg(table), {end});
    if (lo.isNull() || hi.isNull()) return out;
    *ids = {lo.toLongLong(), hi.toLongLong()};
    // Column 2 differs by table, a description for machines and a games count for tables, while
    // the other columns keep their places, so one loop reads both.
    const QString extra = machines ? QStringLiteral("descricao") : QStringLiteral("N_jogos");
    QSqlQuery q = d.exec(QStringLiteral("SELECT Data, %1, %2, total_acu, total_00, total_08, total_12, total_15, total_20 "
                                        "FROM \"%3\" WHERE id BETWEEN ? AND ? ORDER BY id")
                             .arg(numberField, extra, table),
                         {lo, hi});
    while (q.next()) {
        DayRow r;
        r.data = q.value(0).toString();
        r.numero = q.value(1).toString();
        if (machines) r.descricao = q.value(2).toString();
        else r.jogos = q.value(2).toLongLong();
        r.acu = q.value(3).toLongLong();
        for (int b = 0; b < 5; ++b) r.bandas[std::size_t(b)] = q.value(4 + b).toLongLong();
        out << r;
    }
    return out;
}

// Sets holds to false, and leaves ids alone, when the table does not exist or has no rows inside
// the span. Stamps run newest first, so s.a is the older end and is passed as the start.
QList<DayRow> rowsOfRange(db::Db& d, const QString& table, const QString& numberField, bool machines,
                          const QStringList& stamps, int i, int f, bool* holds, QPair<qint64, qint64>* ids)
{
    *holds = false;
    if (!d.hasTable(table)) return {};
    const Span s = findSpan(stamps, i, f, stampsIn(d, table));
    if (!s.holds) return {};
    *holds = true;
    return rowsBetween(d, table, numberField, machines, stamps[s.a], stamps[s.b], ids);
}

} // namespace

// Returns an empty list when TBDatas does not exist. Reading in id order and prepending puts the
// newest cash-up at index 0, the order findSpan relies on.
CashUpList readCashUps()
{
    CashUpList out;
    db::Db d(QString::fromLatin1(db::kComunicacao));
    if (!d.hasTable(QStringLiteral("TBDatas"))) return out;
    QSqlQuery q = d.exec(QStringLiteral("SELECT Data, CONTADOR, MAQUINA FROM TBDatas ORDER BY id"));
    QString previous;
    bool any = false;
    while (q.next()) {
        const QString stamp = q.value(0).toString();
        // Several rows of one cash-up follow each other with the same stamp and count once. The
        // any flag is needed because an empty first stamp would compare equal to the still empty
        // previous.
        if (any && stamp == previous) continue;
        any = true;
        previous = stamp;
        out.stamps.prepend(stamp);
        // Overwritten at each new stamp, so both flags end up describing the newest cash-up, taken
        // from its first row.
        out.contador = db::yes(q.value(1));
        out.maquina = db::yes(q.value(2));
    }
    return out;
}

// Moves each end of the span inwards to the nearest stamp that has rows: the start i towards newer
// ones, the end f towards older ones. With stamps D4, D3, D2, D1, i = 3, f = 0 and rows only for
// D3 and D2, a becomes 2 and b becomes 1, and the span holds.
Span findSpan(const QStringList& stamps, int i, int f, const QSet<QString>& withRows)
{
    Span s;
    const int n = int(stamps.size());
    if (i < 0 || f < 0 || i >= n || f >= n) return s;
    s.a = 0;
    for (int p = i; p >= 0; --p)
        if (withRows.contains(stamps[p])) {
            s.a = p;
            break;
        }
    // n means no stamp with rows was found at or before the end.
    s.b = n;
    for (int p = f; p < n; ++p)
        if (withRows.contains(stamps[p])) {
            s.b = p;
            break;
        }
    // The order of the tests matters: a is below n, so b = n fails the first test and stamps[n] is
    // not read. The start may have stayed at its default 0, hence the check that it has rows too.
    s.holds = s.a >= s.b && withRows.contains(stamps[s.a]) && withRows.contains(stamps[s.b]);
    return s;
}

DayReport queryDayReport(const QStringList& stamps, int i, int f)
{
    DayReport r;
    db::Db d(QString::fromLatin1(db::kComunicacao));
    bool mesas = false, maquinas = false;
    r.mesas = rowsOfRange(d, QStringLiteral("TBValoresDiarios"), QStringLiteral("Mesa"), false, stamps, i, f, &mesas, &r.mesasIds);
    r.maquinas = rowsOfRange(d, QStringLiteral("TBValoresDiariosMaq"), QStringLiteral("Maq"), true, stamps, i, f, &maquinas,
                             &r.maquinasIds);
    // Machines count as run only with rows to show. Tables also count as run when machines do not,
    // so an empty span still yields a table report to carry the message that nothing was found.
    r.maquinasRan = maquinas && !r.maquinas.isEmpty();
    r.mesasRan = (mesas && !r.mesas.isEmpty()) || !r.maquinasRan;
    return r;
}

QStringList tableGridRow(const DayRow& r)
{
    QStringList c{r.data, r.numero, QString::number(r.jogos), money(r.apuro())};
    for (qint64 b : r.bandas) c << money(b);
    c << money(r.acu);
    return c;
}

// The bands and the accumulated count are held in credits, so each is multiplied before it is
// formatted as money.
QStringList machineGridRow(const DayRow& r)
{
    QStringList c{r.data, r.numero, r.descricao, money(r.apuro() * kCentsPerCredit)};
    for (qint64 b : r.bandas) c << money(b * kCentsPerCredit);
    c << money(r.acu * kCentsPerCredit);
    return c;
}

namespace {
const Captions kTotais{"Totais ", "Totals ", "Totales", "Totales"};

// Sums the raw counts and converts once at the end. The cells line up with the grid rows; the
// games cell is blank for machines, and the last one is blank for both because accumulated
// counters are not summed.
QStringList totals(const QList<DayRow>& rows, int idioma, bool machines)
{
    qint64 jogos = 0, apuro = 0;
    std::array<qint64, 5> bandas{};
    for (const DayRow& r : rows) {
        jogos += r.jogos;
        apuro += r.apuro();
        for (int b = 0; b < 5; ++b) bandas[std::size_t(b)] += r.bandas[std::size_t(b)];
    }
    const qint64 k = machines ? kCentsPerCredit : 1;
    QStringList c{QString(), tr4(kTotais, idioma), machines ? QString() : QString::number(jogos), money(apuro * k)};
    for (qint64 b : bandas) c << money(b * k);
    c << QString();
    return c;
}
} // namespace

QStringList tableTotalsRow(const QList<DayRow>& rows, int idioma) { return totals(rows, idioma, false); }
QStringList machineTotalsRow(const QList<DayRow>& rows, int idioma) { return totals(rows, idioma, true); }

// Ten headings in the cell order of tableGridRow; storedDoc also pairs them by position with its
// weights.
QStringList tableHeadings(int idioma)
{
    return {tr4({"Data", "Date", "Fecha", "Date"}, idioma), tr4({"Mesa", "Billiard", "Billar", "Billard"}, idioma),
            tr4({"Aberturas", "N. Games", "N. Juegos", "N. Jeux"}, idioma),
            tr4({"Apuro", "Sub Total", "Sub Total", "Sous Total"}, idioma), QStringLiteral("00-08"), QStringLiteral("08-12"),
            QStringLiteral("12-15"), QStringLiteral("15-20"), QStringLiteral("20-00"),
            tr4({"Acumulado", "Total", "Total", "Total"}, idioma)};
}

QStringList machineHeadings(int idioma)
{
    return {tr4({"Data", "Date", "Fecha", "Date"}, idioma), tr4({"Máquina", "Machine", "Máquina", "Machine"}, idioma),
            tr4({"Descrição", "Description", "Descripción", "Description"}, idioma),
            tr4({"Apuro", "Sub Total", "Sub Total", "Sous Total"}, idioma), QStringLiteral("00-08"), QStringLiteral("08-12"),
            QStringLiteral("12-15"), QStringLiteral("15-20"), QStringLiteral("20-00"),
            tr4({"Acumulado", "Total", "Total", "Total"}, idioma)};
}

// Reads back the money text of the stored report; anything malformed counts as 0. "12,5" gives
// 1250, "12,50" also 1250, and "12" gives 1200.
qint64 centsFromText(const QString& text)
{
    const QString t = text.trimmed();
    const int comma = int(t.indexOf(QLatin1Char(',')));
    const QString euros = comma < 0 ? t : t.left(comma);
    const QString cents = comma < 0 ? QString() : t.mid(comma + 1);
    if (euros.isEmpty() || cents.size() > 2) return 0;
    bool ok = false;
    const qint64 e = euros.toLongLong(&ok);
    if (!ok || euros.startsWith(QLatin1Char('+'))) return 0;
    qint64 c = 0;
    if (!cents.isEmpty()) {
        // Checked digit by digit because toLongLong alone would accept a sign, as in "12,-5".
        for (QChar ch : cents)
            if (!ch.isDigit()) return 0;
        c = cents.toLongLong() * (cents.size() == 1 ? 10 : 1);
    }
    // The sign is looked for in the text as well, since "-0,50" parses its euros as 0 and would
    // otherwise lose the minus; it gives -50.
    return e < 0 || euros.startsWith(QLatin1Char('-')) ? e * 100 - c : e * 100 + c;
}

namespace {

// Twelve fields whose order is a contract: the SELECT of storeOne fills them by position, and
// storedDoc reads the two dates at 10 and 11.
QStringList fieldsOf(bool machines)
{
    QStringList f{QStringLiteral("Data"), machines ? QStringLiteral("Maq") : QStringLiteral("Mesa"),
                  machines ? QStringLiteral("descricao") : QStringLiteral("Aberturas"), QStringLiteral("Apuro")};
    for (const char* b : kBandFields) f << QString::fromLatin1(b);
    f << QStringLiteral("acumulado") << QStringLiteral("Data_inicial") << QStringLiteral("Data_final");
    return f;
}

// Money text as formata_valor writes it, computed by the database so that a year of rows is
// copied in one statement: the sign, whole euros, a comma and two cent digits.
QString moneySql(const QString& cents)
{
    // The sign is written apart from the absolute value so that small negatives keep it: -5 gives
    // "-0,05". The added zero and substr keep two cent digits.
    return QStringLiteral("(CASE WHEN (%1) < 0 THEN '-' ELSE '' END || (abs(%1) / 100) || ',' || "
                          "substr('0' || (abs(%1) % 100), -2))").arg(cents);
}

// Replaces the whole content of one report table. The rows argument only tells whether there is
// anything to copy; the values come from the day table through ids.
void storeOne(db::Db& d, const QString& table, bool machines, bool ran, const QList<DayRow>& rows,
              const QPair<qint64, qint64>& ids, const QString& di, const QString& df)
{
    d.exec(QStringLiteral("DELETE FROM \"%1\"").arg(table));
    if (!ran || rows.isEmpty()) {
        // A row with dates alone keeps the chosen span for the heading; storedDoc recognises it by
        // its empty Data and does not print it.
        d.exec(QStringLiteral("INSERT INTO \"%1\" (Data_inicial, Data_final) VALUES (?, ?)").arg(table), {di, df});
        return;
    }
    const QString k = machines ? QStringLiteral(" * %1").arg(kCentsPerCredit) : QString();
    QStringList select{QStringLiteral("Data"), machines ? QStringLiteral("Maq") : QStringLiteral("Mesa"),
                       machines ? QStringLiteral("descricao") : QStringLiteral("N_jogos"),
                       moneySql(QStringLiteral("(total_00 + total_08 + total_12 + total_15 + total_20)") + k)};
    for (const char* b : {"total_00", "total_08", "total_12", "total_15", "total_20"})
        select << moneySql(QString::fromLatin1(b) + k);
    select << moneySql(QStringLiteral("total_acu") + k) << QStringLiteral("?") << QStringLiteral("?");
    QStringList fields;
    for (const QString& f : fieldsOf(machines)) fields << QLatin1Char('"') + f + QLatin1Char('"');
    // Placeholders bind in text order, so the two dates of the SELECT list come before the two ids
    // of the WHERE.
    d.exec(QStringLiteral("INSERT INTO \"%1\" (%2) SELECT %3 FROM dia.\"%4\" WHERE id BETWEEN ? AND ? ORDER BY id")
               .arg(table, fields.join(QLatin1Char(',')), select.join(QLatin1Char(',')),
                    machines ? QStringLiteral("TBValoresDiariosMaq") : QStringLiteral("TBValoresDiarios")),
           {di, df, ids.first, ids.second});
}

} // namespace

void storeDayReport(const DayReport& r, const QString& dataInicial, const QString& dataFinal)
{
    db::Db d(QString::fromLatin1(kRptContadores));
    scratch(d);
    // The day rows are copied straight from the cash-up's file.
    d.exec(QStringLiteral("ATTACH DATABASE ? AS dia"), {QString::fromLatin1(db::kComunicacao)});
    // One transaction covers both tables, so a failure leaves the previous report whole rather
    // than new tables beside old machines.
    d.begin();
    try {
        storeOne(d, QStringLiteral("TbContadores"), false, r.mesasRan, r.mesas, r.mesasIds, dataInicial, dataFinal);
        storeOne(d, QStringLiteral("TbMaquinas"), true, r.maquinasRan, r.maquinas, r.maquinasIds, dataInicial, dataFinal);
        d.commit();
    } catch (...) {
        d.rollback();
        throw;
    }
    // Has to follow the commit, as SQLite refuses to detach a database inside a transaction.
    d.exec(QStringLiteral("DETACH DATABASE dia"));
}

namespace {

ReportDoc storedDoc(db::Db& d, bool machines, int idioma)
{
    const QString table = machines ? QStringLiteral("TbMaquinas") : QStringLiteral("TbContadores");
    const QStringList fields = fieldsOf(machines);
    QStringList quotedFields;
    for (const QString& f : fields) quotedFields << QLatin1Char('"') + f + QLatin1Char('"');
    QSqlQuery q = d.exec(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY id").arg(quotedFields.join(QLatin1Char(',')), table));
    ReportDoc doc;
    doc.title = machines ? tr4({"Relatório de Máquinas", "Machines Report", "Informe de Máquinas", "Rapport des Machines"}, idioma)
                         : tr4({"Relatório de Bilhares", "Billiards Report", "Informe de Billares", "Rapport des Billards"}, idioma);
    const QStringList heads = machines ? machineHeadings(idioma) : tableHeadings(idioma);
    // Weights: the date and the description need room.
    const int weights[10] = {24, 9, machines ? 22 : 11, 12, 11, 11, 11, 11, 11, 13};
    for (int c = 0; c < heads.size(); ++c) doc.columns << ReportColumn{heads[c], weights[c], Qt::AlignHCenter};
    QString di, df;
    qint64 jogos = 0, apuro = 0;
    std::array<qint64, 5> bandas{};
    while (q.next()) {
        // Taken before the skip below, so that the dates are known even when the only row is the
        // one without data.
        di = q.value(10).toString();
        df = q.value(11).toString();
        if (q.value(0).toString().isEmpty()) continue;
        QStringList row;
        for (int c = 0; c < 10; ++c) row << q.value(c).toString();
        // Grid order: date, number, games or description, sub-total, bands, accumulated.
        doc.rows << QStringList{row[0], row[1], row[2], row[3], row[4], row[5], row[6], row[7], row[8], row[9]};
        if (!machines) jogos += row[2].toLongLong();
        // The stored text is already in cents for machines too, so no credit factor is applied
        // here.
        apuro += centsFromText(row[3]);
        for (int b = 0; b < 5; ++b) bandas[std::size_t(b)] += centsFromText(row[4 + b]);
    }
    doc.lines << tr4({"Data Inicial", "Initial Date", "Fecha de Inicio", "Date Initiale"}, idioma) + QStringLiteral(": ") + di
              << tr4({"Data Final", "Final Date", "Fecha Final", "Date Finale"}, idioma) + QStringLiteral(": ") + df;
    // Without rows there is no totals line, and the document is left with its dates and emptyText.
    if (!doc.rows.isEmpty()) {
        doc.totals = QStringList{QString(), tr4(kTotais, idioma), machines ? QString() : QString::number(jogos), money(apuro)};
        for (qint64 b : bandas) doc.totals << money(b);
        doc.totals << QString();
    }
    doc.emptyText = tr4({"Não existe nenhum registo entre estas datas.", "There are no records among these dates.",
                         "No existen registros entre estas fechas.", "Il n'existe pas de registres entre ces dates."},
                        idioma);
    return doc;
}

} // namespace

// When both are asked for, the machines document comes first.
QList<ReportDoc> storedDayReports(int idioma, bool maquinas, bool mesas)
{
    db::Db d(QString::fromLatin1(kRptContadores));
    QList<ReportDoc> out;
    if (maquinas) out << storedDoc(d, true, idioma);
    if (mesas) out << storedDoc(d, false, idioma);
    return out;
}

} // namespace zozi::cashup
