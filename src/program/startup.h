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

// At the end, once the screens are gone: while reads of files are still on their way (a share
// that does not answer), the process exits now with code, its databases closed, rather than
// wait for them; otherwise returns.
void leaveUnlessReading(int code);

} // namespace zozi
