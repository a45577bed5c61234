#include "datafolder.h"

#include <QDir>
#include <QStandardPaths>

namespace zozi {

QString enterDataFolder(const QString& requested, QString* error)
{
    QString folder = requested;
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty()) folder = QDir::home().filePath(QStringLiteral(".quorvila-zozi"));
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("Cannot create the data folder %1").arg(folder);
        return {};
    }
    const QString abs = dir.absolutePath();
    if (!QDir::setCurrent(abs)) {
        if (error) *error = QStringLiteral("Cannot enter the data folder %1").arg(abs);
        return {};
    }
    return abs;
}

} // namespace zozi
