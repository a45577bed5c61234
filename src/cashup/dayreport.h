#pragma once
// The day report over a range of cash-ups: which cash-ups there are, which day rows a range
// takes, their grid texts and totals, and the report tables they are kept in for printing.
#include "report_engine.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>

namespace zozi::cashup {

// The cash-ups of TBDatas, newest first, each stamp once (the first of equal neighbours
// counts), and the flags of the newest: it booked tables, machines.
struct CashUpList {
    QStringList stamps;
    bool contador = true;
    bool maquina = false;
};
CashUpList readCashUps();

// Positions in the newest-first list: a the oldest and b the newest cash-up with rows between
// the chosen first (i) and last (f) one, both included. holds is false when none has rows,
// and when a position is not an entry (-1).
struct Span {
    int a = 0;
    int b = 0;
    bool holds = false;
};
Span findSpan(const QStringList& stamps, int i, int f, const QSet<QString>& withRows);

// One day row; amounts in cents for tables, in credits for machines.
struct DayRow {
    QString data;
    QString numero;       // table or machine number
    QString descricao;    // machines only
    qint64 jogos = 0;     // tables only
    qint64 acu = 0;
    std::array<qint64, 5> bandas{};
    qint64 apuro() const { return bandas[0] + bandas[1] + bandas[2] + bandas[3] + bandas[4]; }
};

inline constexpr int kCentsPerCredit = 50;

struct DayReport {
    bool mesasRan = false;     // the tables report ran (its rows, or its no-rows message)
    bool maquinasRan = false;  // the range holds machine rows
    QList<DayRow> mesas;
    QList<DayRow> maquinas;
    // The keys of the first and last rows taken, for copying them into the report tables.
    QPair<qint64, qint64> mesasIds{0, -1};
    QPair<qint64, qint64> maquinasIds{0, -1};
};

// Reads the rows of the range from TBValoresDiarios and TBValoresDiariosMaq. The tables report
// runs when the range holds table rows or holds no machine rows either. Throws db::DbError.
DayReport queryDayReport(const QStringList& stamps, int i, int f);

// Empties both report tables and writes the report's rows in one transaction; a report
// that did not run, or found nothing, leaves one empty row with the two dates. Throws db::DbError.
void storeDayReport(const DayReport& r, const QString& dataInicial, const QString& dataFinal);

// Grid texts in grid column order. Tables: date, table, games, sub-total, five bands,
// accumulated. Machines: date, machine, description, sub-total, five bands, accumulated.
QStringList tableGridRow(const DayRow& r);
QStringList machineGridRow(const DayRow& r);
// The totals rows: "Totais " and the sums; the accumulated column stays empty.
QStringList tableTotalsRow(const QList<DayRow>& rows, int idioma);
QStringList machineTotalsRow(const QList<DayRow>& rows, int idioma);

QStringList tableHeadings(int idioma);
QStringList machineHeadings(int idioma);

// "12,50" -> 1250; anything that is not euros, a comma and cents reads as 0.
qint64 centsFromText(const QString& text);

// The reports as the report tables hold them now: machines first when they hold rows, then
// the tables. Throws db::DbError.
QList<ReportDoc> storedDayReports(int idioma, bool maquinas, bool mesas);

} // namespace zozi::cashup
