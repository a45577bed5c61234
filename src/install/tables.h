#pragma once
#include "common/db.h"

namespace zozi {

// Parametros (link and operator fields), the installation tables and the serial-port paths.
std::vector<db::TableDef> installTables();

} // namespace zozi
