#pragma once
#include "common/db.h"

namespace zozi {

// lista_contadores: normal and special prices, one row per table in table-number order.
std::vector<db::TableDef> tariffTables();

} // namespace zozi
