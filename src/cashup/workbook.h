#pragma once
// The day-value workbook: sheets "Contadores" and "Máquinas", a header row each and one row per
// device per cash-up, rebuilt from the day tables after every booking. Each row ends with its
// stamp again as a date-time cell, after the columns of the day tables.
#include <QDateTime>
#include <QString>

namespace zozi::cashup {

inline constexpr const char* kWorkbook = "ValoresDiarios.xlsx";
inline constexpr const char* kStampColumn = "Data_hora";

// The date and time of a cash-up stamp ("17/12/2026 @ 23:30:05"), read in the locale that wrote
// it or in one of the program's languages; invalid when none reads it.
QDateTime stampDateTime(const QString& carimbo);

// Writes the workbook into a temporary file of folder and renames it over the old one, so that
// a crash never leaves half a workbook. Returns an empty text, or what went wrong.
QString writeWorkbook(const QString& folder);

} // namespace zozi::cashup
