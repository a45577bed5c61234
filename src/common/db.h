#pragma once
// SQLite access: every action opens its file in the data folder, works and closes it again.
// Values always travel as bound parameters.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace zozi::db {

// Database file names inside the data folder.
inline constexpr const char* kConfig = "config.db";
inline constexpr const char* kComunicacao = "comunicacao.db";
inline constexpr const char* kTarifas = "tarifas.db";
inline constexpr const char* kTaloes = "taloes.db";

class DbError : public std::runtime_error {
public:
    DbError(const QString& file, const QString& detail);
    QString file;
    QString detail;
    // The operator's message: names the file and what went wrong.
    QString message() const;
    // The operator's words for a failed statement: what it means and what to do, naming the
    // file; the SQL text is left out.
    static QString plain(const QString& file, const QString& sqliteError);
};

class Db {
public:
    // Opens fileName relative to the current folder (the data folder). Throws DbError.
    explicit Db(const QString& fileName);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    QSqlQuery exec(const QString& sql, const QVariantList& binds = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    bool hasTable(const QString& table);
    QStringList columns(const QString& table);

    void begin();
    void commit();
    void rollback();

    QString fileName() const { return file_; }

private:
    // Opens the connection and reads the schema; withoutIndex keeps a log's index in memory.
    bool openAndProbe(bool withoutIndex, QString* error);
    QString file_;
    QString connection_;
};

// A table as the program ships it: created with its rows when missing.
struct TableDef {
    QString file;
    QString name;
    QString ddlColumns;                 // body of CREATE TABLE, after the "id INTEGER PRIMARY KEY"
    QStringList requiredColumns;        // checked at start-up; a missing one means a broken table
    QStringList insertColumns;          // columns of the shipped rows
    std::vector<QVariantList> rows;     // shipped rows
    // Money or the installation itself: once the data folder holds the program's files, a
    // missing table or a lost shipped row is never made afresh (the start stops instead).
    bool kept = false;
    // Columns later versions added ("name TYPE ..."), added to a table that lacks them.
    QStringList addedColumns = {};
    // The schema version that brought the table (0: every data folder in use before versions
    // were kept may hold it).
    int since = 0;
    // What the table brings, in the operator's words (Portuguese, English, Spanish, French), for
    // the notice to a folder from before it; tables of one feature share the words.
    std::array<const char*, 4> about = {};
};

// The schema version every file carries (PRAGMA user_version); files made before versions were
// kept read 0. Each change of the schema takes the next number and raises this one:
//  - a new table gets `since` = that number; a file below it gets the table made and one notice,
//    unless the other tables of that number are there (then it was lost, and the start stops);
//  - a change to tables halls already have (a new column) is a SchemaStep of that number in
//    schemaSteps() (src/program/startup.cpp), written to run on a file that may already hold
//    part of it (addColumn checks).
// Version 1: the cash-up tables; the games-count columns of the payment tables came with it
// (addedColumns gives them to any file that lacks them). Version 2: the owed amounts' table
// takes more than one row per table (an amount counted and not stored, beside the asked one).
inline constexpr int kSchemaVersion = 2;

// What a start tells the operator that is no fault.
struct Notices {
    QStringList restored;   // a shipped row given back to a table that had lost it
    QString added;          // what this version added to an older folder, in words; empty when nothing
};

struct SchemaStep {
    int version;                        // the version the step brings its file to
    QString file;
    std::function<void(Db&)> change;    // run in one transaction on a file below version
};

// Adds the column ("name TYPE ...") unless the table already has it or is not there (a table
// made afresh gets it from its own definition).
void addColumn(Db& d, const QString& table, const QString& columnDef);

// Creates each missing file and table with its shipped rows, runs the steps the files' versions
// lack, adds columns later versions need and checks the columns of the ones that exist, then
// stamps every usable file with `version`. A table that shipped with exactly one row gets it back
// when it has none, unless the table is kept. In a data folder that already holds the program's
// files (existingFolder), a kept table that the file's version says it had, missing or emptied,
// stops everything. Throws DbError naming the first file that cannot be used, in the operator's
// words. A shipped row given back to an existing table, and the tables newer than their file's
// version that were made, are told in *notices (the new tables in one notice).
void ensureTables(const std::vector<TableDef>& tables, bool existingFolder = false, Notices* notices = nullptr,
                  const std::vector<SchemaStep>& steps = {}, int version = kSchemaVersion);

// Writes to the file without changing it. Throws DbError when it cannot be written (a full
// disk, a read-only file), which reads alone would not show.
void checkWritable(const QString& file);

// Whether the current folder already holds any of the program's database files.
bool folderHoldsDatabases(const QStringList& files);

// Runs work() in one transaction on d: committed when it returns, rolled back and rethrown when
// it throws. Returns what work() returns.
template <typename F>
auto transaction(Db& d, F&& work) -> decltype(work())
{
    d.begin();
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            d.commit();
        } else {
            auto r = work();
            d.commit();
            return r;
        }
    } catch (...) {
        d.rollback();
        throw;
    }
}

// Yes/No fields: any non-zero value reads as yes.
bool yes(const QVariant& v);

} // namespace zozi::db
