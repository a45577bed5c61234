#include "db.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <set>

namespace zozi::db {

namespace {
QAtomicInteger<quint64> g_connections{0};

bool holdsMoney(const QString& file)
{
    return file == QLatin1String(kComunicacao) || file == QLatin1String(kTaloes);
}
} // namespace

DbError::DbError(const QString& f, const QString& d)
    : std::runtime_error((f + QStringLiteral(": ") + d).toStdString()), file(f), detail(d)
{
}

QString DbError::message() const
{
    return QStringLiteral("%1: %2").arg(QFileInfo(file).fileName(), detail);
}

Db::Db(const QString& fileName) : file_(fileName)
{
    connection_ = QStringLiteral("zozi-%1").arg(++g_connections);
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    d.setDatabaseName(fileName);
    d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!d.open()) {
        const QString err = d.lastError().text();
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
        throw DbError(file_, QStringLiteral("cannot be opened (%1)").arg(err));
    }
    // A file that is not a database only shows itself at the first statement.
    QSqlQuery probe(d);
    if (!probe.exec(QStringLiteral("PRAGMA schema_version"))) {
        const QString err = probe.lastError().text();
        probe = QSqlQuery();
        d.close();
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
        throw DbError(file_, QStringLiteral("is not a usable database (%1)").arg(err));
    }
    probe.finish(); // the journal mode cannot change under an open statement
    if (holdsMoney(file_)) {
        QSqlQuery q(d);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    }
}

Db::~Db()
{
    {
        QSqlDatabase d = QSqlDatabase::database(connection_, false);
        if (d.isOpen()) d.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

QSqlQuery Db::exec(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.prepare(sql)) throw DbError(file_, q.lastError().text() + QStringLiteral(" [") + sql + QLatin1Char(']'));
    for (const QVariant& v : binds) q.addBindValue(v);
    if (!q.exec()) throw DbError(file_, q.lastError().text() + QStringLiteral(" [") + sql + QLatin1Char(']'));
    return q;
}

QVariant Db::scalar(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = exec(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

bool Db::hasTable(const QString& table)
{
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                  {table}).toInt() > 0;
}

QStringList Db::columns(const QString& table)
{
    QStringList out;
    QSqlQuery q = exec(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (q.next()) out << q.value(0).toString();
    return out;
}

void Db::begin() { exec(QStringLiteral("BEGIN IMMEDIATE")); }
void Db::commit() { exec(QStringLiteral("COMMIT")); }
void Db::rollback()
{
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.exec(QStringLiteral("ROLLBACK"));
}

void ensureTables(const std::vector<TableDef>& tables)
{
    for (const TableDef& t : tables) {
        Db d(t.file);
        if (!d.hasTable(t.name)) {
            d.begin();
            try {
                d.exec(QStringLiteral("CREATE TABLE \"%1\" (id INTEGER PRIMARY KEY, %2)").arg(t.name, t.ddlColumns));
                QStringList marks;
                for (int i = 0; i < t.insertColumns.size(); ++i) marks << QStringLiteral("?");
                const QString insert = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                           .arg(t.name, t.insertColumns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
                for (const QVariantList& row : t.rows) d.exec(insert, row);
                d.commit();
            } catch (...) {
                d.rollback();
                throw;
            }
            continue;
        }
        const QStringList have = d.columns(t.name);
        std::set<QString> lower;
        for (const QString& c : have) lower.insert(c.toLower());
        for (const QString& c : t.requiredColumns)
            if (!lower.count(c.toLower()))
                throw DbError(t.file, QStringLiteral("table %1 is damaged: field %2 is missing").arg(t.name, c));
    }
}

bool yes(const QVariant& v)
{
    if (v.isNull()) return false;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (ok) return n != 0;
    const QString s = v.toString().trimmed().toLower();
    return s == QLatin1String("true") || s == QLatin1String("yes") || s == QLatin1String("sim");
}

} // namespace zozi::db
