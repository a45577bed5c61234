#pragma once
// The report databases: what the day report and the receipts query last listed, kept for
// printing and for anything else that reads them.
#include "common/db.h"

namespace zozi::cashup {

inline constexpr const char* kRptContadores = "rptcontadores.db";
inline constexpr const char* kReports = "reports.db";

// rptcontadores.db: TbContadores (tables report) and TbMaquinas (machines report);
// reports.db: taloes and valores (receipts report).
std::vector<db::TableDef> reportTables();

// The report tables only hold what the day tables and the receipts already keep: a power cut
// while they are written costs nothing but the next report, so they are not synced to disk.
void scratch(db::Db& d);

// The indexes that keep the report and the query quick on years of rows. Missing tables are
// left alone. Throws db::DbError.
void ensureReportIndexes();

} // namespace zozi::cashup
