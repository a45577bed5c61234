/*
 * Enters the data folder and then prepares the link and install tables, stopping at the first
 * failure with a message box and exit code 1.
 */
#include "startup.h"

#include "common/datafolder.h"
#include "common/db.h"
#include "install/tables.h"
#include "link/tables.h"

#include <QApplication>
#include <QMessageBox>

namespace zozi {

// Returns an empty string on success, otherwise the DbError's text for the caller to show.
QString prepareDatabases()
{
    std::vector<db::TableDef> all;
    for (auto part : {linkTables, installTables})
        for (auto& t : part()) all.push_back(std::move(t));
    try {
        db::ensureTables(all);
    } catch (const db::DbError& e) {
        return e.message();
    }
    return {};
}

int runProgram(int argc, char** argv)
{
    // Must exist before the checks, since their message boxes need it.
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("quorvila-zozi"));
    QString error;
    if (enterDataFolder(dataFolderArgument(app.arguments()), &error).isEmpty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Erro"), error);
        return 1;
    }
    if (const QString problem = prepareDatabases(); !problem.isEmpty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Erro"), problem);
        return 1;
    }
    return 0;
}

} // namespace zozi
