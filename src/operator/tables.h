#pragma once
#include "common/db.h"

namespace zozi {

// user1: the operator's settings, one row.
std::vector<db::TableDef> operatorTables();

} // namespace zozi
