#include "startup.h"

#include "cashup/report_tables.h"
#include "cashup/tables.h"
#include "install/tables.h"
#include "link/handover.h"
#include "link/owed.h"
#include "link/tables.h"
#include "livetv/tables.h"
#include "main/tables.h"
#include "operator/tables.h"
#include "program.h"
#include "common/language.h"
#include "tariffs/tables.h"
#include "tournament/tables.h"


#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <memory>

namespace zozi {

namespace {
// Changes to tables that halls already have, one step per schema version (see db::kSchemaVersion):
// e.g. {2, file, [](db::Db& d) { db::addColumn(d, QStringLiteral("Table"), QStringLiteral("col INTEGER NOT NULL DEFAULT 0")); }}.
// Version 1 only brought tables (their TableDef::since). Version 2: MesasEmDivida holds amounts
// counted beside the asked one.
std::vector<db::SchemaStep> schemaSteps()
{
    return owedSchemaSteps();
}
} // namespace

QString prepareDatabases(db::Notices* notices)
{
    std::vector<db::TableDef> all;
    for (auto part : {linkTables, handoverTables, owedTables, installTables, operatorTables, tariffTables, mainTables, cashupTables,
                      cashup::reportTables, tournament::tournamentTables})
        for (auto& t : part()) all.push_back(std::move(t));
    // The live screen's database goes its own way: when it cannot be used, the live screen
    // starts with empty lists and the log says why; the counter screen is not held up.
    livetv::prepareDatabase();
    // A folder the program has used before is never silently made new again.
    const bool existing = db::folderHoldsDatabases({QString::fromLatin1(db::kConfig), QString::fromLatin1(db::kComunicacao),
                                                    QString::fromLatin1(db::kTarifas), QString::fromLatin1(db::kTaloes)});
    try {
        db::ensureTables(all, existing, notices, schemaSteps());
        cashup::ensureReportIndexes();
        // A full disk shows itself only at the first write: said now, once, naming the file.
        // The hall still runs; money is kept until it can be stored.
        db::checkWritable(QString::fromLatin1(db::kComunicacao));
    } catch (const db::DbError& e) {
        return e.message();
    }
    return {};
}

int runProgram(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    ProgramOptions options;
    QString text;
    // Help, version and mistakes need no display: answered before the application starts.
    switch (ProgramOptions::parse(args, &options, &text)) {
    case ProgramOptions::Parsed::Help:
    case ProgramOptions::Parsed::Version:
        std::fprintf(stdout, "%s\n", qPrintable(text));
        return 0;
    case ProgramOptions::Parsed::Error:
        std::fprintf(stderr, "quorvila-zozi: %s\n", qPrintable(text));
        return 2;
    case ProgramOptions::Parsed::Run: break;
    }
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("quorvila-zozi"));
    app.setApplicationVersion(programVersion());
    QString error;
    auto owned = std::make_unique<Program>(options);
    Program& program = *owned;
    if (!program.start(&error)) {
        std::fprintf(stderr, "quorvila-zozi: %s\n", qPrintable(error));
        // Shown by the program's own event loop, which ends when the box is closed.
        QMessageBox box(QMessageBox::Critical, tr4({"Erro", "Error", "Error", "Erreur"}, programIdioma()), error,
                        QMessageBox::Ok);
        QObject::connect(&box, &QMessageBox::finished, &app, [&app] { app.exit(1); });
        box.open();
        app.exec();
        return 1;
    }
    // Left by exit: a quit would ask every window first, and the players' screen refuses.
    QObject::connect(&program, &Program::ended, &app, [] { QCoreApplication::exit(0); });
    const int code = app.exec();
    // Screens, port and databases closed, in order. A read still held by a share that does not
    // answer is on a thread nobody joins: the process leaves without it.
    owned.reset();
    return code;
}

} // namespace zozi
