/*
 * Reads and edits the stored lists and channels, one SQL statement per call on a db::Db opened for
 * that call, so the functions share no state and need no order. Table and field names are put into
 * the SQL text from the List value, since a placeholder cannot stand for an identifier, while
 * texts and ids are bound. Changes and removals answer from the affected row count, so an id that
 * is gone gives false.
 */
#include "editrows.h"

#include <QSqlQuery>

namespace zozi::livetv::rows {


std::vector<Row> list(List which)
{
    db::Db d(QString::fromLatin1(kDbLivetv));
    QSqlQuery q = d.exec(QStringLiteral("SELECT id, %1 FROM %2 ORDER BY id").arg(fieldName(which), tableName(which)));
    std::vector<Row> out;
    while (q.next()) out.push_back({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

qint64 add(List which, const QString& text)
{
    db::Db d(QString::fromLatin1(kDbLivetv));
    return d.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(tableName(which), fieldName(which)), {text})
        .lastInsertId()
        .toLongLong();
}

bool change(List which, qint64 id, const QString& text)
{
    db::Db d(QString::fromLatin1(kDbLivetv));
    return d.exec(QStringLiteral("UPDATE %1 SET %2=? WHERE id=?").arg(tableName(which), fieldName(which)), {text, id})
               .numRowsAffected()
        > 0;
}

bool remove(List which, qint64 id)
{
    db::Db d(QString::fromLatin1(kDbLivetv));
    return d.exec(QStringLiteral("DELETE FROM %1 WHERE id=?").arg(tableName(which)), {id}).numRowsAffected() > 0;
}

std::vector<Channel> channels()
{
    db::Db d(QString::fromLatin1(kDbLivetv));
    QSqlQuery q = d.exec(QStringLiteral("SELECT id, nome, link, TIPO FROM tv ORDER BY id"));
    std::vector<Channel> out;
    while (q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return out;
}

// Reads the full list through channels() and searches it, so the result is a copy; an unknown id
// gives nullopt.
std::optional<Channel> channel(qint64 id)
{
    for (const Channel& c : channels())
        if (c.id == id) return c;
    return std::nullopt;
}

// The id in c is not used: the database assigns the key, which is returned.
qint64 addChannel(const Channel& c)
{
    db::Db d(QString::fromLatin1(kDbLivetv));
    return d.exec(QStringLiteral("INSERT INTO tv (nome, link, TIPO) VALUES (?,?,?)"), {c.nome, c.link, c.TIPO})
        .lastInsertId()
        .toLongLong();
}

bool changeChannel(const Channel& c)
{
    db::Db d(QString::fromLatin1(kDbLivetv));
    return d.exec(QStringLiteral("UPDATE tv SET nome=?, link=?, TIPO=? WHERE id=?"), {c.nome, c.link, c.TIPO, c.id})
               .numRowsAffected()
        > 0;
}

bool removeChannel(qint64 id)
{
    db::Db d(QString::fromLatin1(kDbLivetv));
    return d.exec(QStringLiteral("DELETE FROM tv WHERE id=?"), {id}).numRowsAffected() > 0;
}

} // namespace zozi::livetv::rows
