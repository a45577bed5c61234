/*
 * Picks the data folder, makes it if needed and moves the process into it, so that bare file names
 * then resolve there.
 */
#include "datafolder.h"

#include "language.h"

#include <QDir>
#include <QStandardPaths>

namespace zozi {

QString enterDataFolder(const QString& requested, QString* error)
{
    QString folder = requested;
    // An empty request falls back to the platform's place for application data, then to a hidden
    // folder in the home.
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty()) folder = QDir::home().filePath(QStringLiteral(".quorvila-zozi"));
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder)) {
        if (error) *error = tr4({"Não se pode criar a pasta de dados %1", "Cannot create the data folder %1",
                                "No se puede crear la carpeta de datos %1", "Impossible de créer le dossier de données %1"},
                               programIdioma()).arg(folder);
        return {};
    }
    // Taken before setCurrent: a relative name such as "data" could afterwards resolve to
    // data/data.
    const QString abs = dir.absolutePath();
    if (!QDir::setCurrent(abs)) {
        if (error) *error = tr4({"Não se pode entrar na pasta de dados %1", "Cannot enter the data folder %1",
                                "No se puede entrar en la carpeta de datos %1", "Impossible d'entrer dans le dossier de données %1"},
                               programIdioma()).arg(abs);
        return {};
    }
    return abs;
}

} // namespace zozi
