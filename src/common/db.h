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
};

// Creates each missing file and table with its shipped rows and checks the columns of the
// ones that exist. Throws DbError naming the first file that cannot be used.
void ensureTables(const std::vector<TableDef>& tables);

// Yes/No fields: any non-zero value reads as yes.
bool yes(const QVariant& v);

} // namespace zozi::db
