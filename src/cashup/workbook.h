#pragma once
// The day-value workbook: sheets "Contadores" and "Máquinas", a header row each and one row per
// device per cash-up, rebuilt from the day tables after every booking.
#include <QString>

namespace zozi::cashup {

inline constexpr const char* kWorkbook = "ValoresDiarios.xlsx";

// Writes the workbook into a temporary file of folder and renames it over the old one, so that
// a crash never leaves half a workbook. Returns an empty text, or what went wrong.
QString writeWorkbook(const QString& folder);

} // namespace zozi::cashup
