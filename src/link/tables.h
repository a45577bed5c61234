#pragma once
#include "common/db.h"

namespace zozi {

// Tbrecebido: the money received since the last cash-up, one row.
std::vector<db::TableDef> linkTables();

} // namespace zozi
