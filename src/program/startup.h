#pragma once
#include <QString>
#include <QStringList>

namespace zozi {

// Creates every missing database of the data folder with its shipped rows.
// Returns an empty string, or the operator's message naming the file that cannot be used.
QString prepareDatabases();

int runProgram(int argc, char** argv);

} // namespace zozi
