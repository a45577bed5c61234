#pragma once
#include <QString>
#include <QStringList>

namespace zozi {

// The one folder that holds everything the program keeps. It becomes the current folder,
// so the program folder and the current folder are the same place.
// Returns the folder; an empty string and *error when it cannot be made or entered.
QString enterDataFolder(const QString& requested, QString* error);

} // namespace zozi
