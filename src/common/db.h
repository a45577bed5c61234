#pragma once
// SQLite access: every action opens its file in the data folder, works and closes it again.
// Values always travel as bound parameters.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>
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
};

// Creates each missing file and table with its shipped rows, adds columns later versions
// need and checks the columns of the ones that exist. A table that shipped with exactly one
// row gets it back when it has none, unless the table is kept. In a data folder that already
// holds the program's files (existingFolder), a kept table that is missing or emptied stops
// everything. Throws DbError naming the first file that cannot be used, in the operator's words.
// A shipped row given back to an existing table is named in *restored, once per table.
void ensureTables(const std::vector<TableDef>& tables, bool existingFolder = false, QStringList* restored = nullptr);

// Writes to the file without changing it. Throws DbError when it cannot be written (a full
// disk, a read-only file), which reads alone would not show.
void checkWritable(const QString& file);

// Whether the current folder already holds any of the program's database files.
bool folderHoldsDatabases(const QStringList& files);

// Yes/No fields: any non-zero value reads as yes.
bool yes(const QVariant& v);

} // namespace zozi::db
