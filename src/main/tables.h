#pragma once
#include "common/db.h"

namespace zozi {

// taloes.db: the receipt history and the header lines printed on every receipt.
std::vector<db::TableDef> mainTables();

} // namespace zozi
