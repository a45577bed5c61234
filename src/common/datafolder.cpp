#include "datafolder.h"

#include <QDir>
#include <QStandardPaths>

namespace zozi {

QString dataFolderArgument(const QStringList& args)
{
    for (int i = 0; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--data")) return args[i + 1];
    for (const QString& a : args)
        if (a.startsWith(QLatin1String("--data="))) return a.mid(7);
    return {};
}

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
