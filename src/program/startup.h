#pragma once
#include "common/db.h"

#include <QString>
#include <QStringList>

namespace zozi {

// Creates every missing database of the data folder with its shipped rows.
// Returns an empty string, or the operator's message naming the file that cannot be used.
// What was mended on the way (a lost settings row given back) and what an older folder was given
// are told in *notices.
QString prepareDatabases(db::Notices* notices = nullptr);

int runProgram(int argc, char** argv);

} // namespace zozi
