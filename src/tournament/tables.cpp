/*
 * Defines the tournament's two tables with their starting rows, runs the queries on them and finds
 * the photos to display. Seats hold entry ids, not names, so a row from tables() is resolved
 * through entry(). The database functions make their own db::Db on each call, and most writers
 * tell from the number of affected rows whether their target existed. New entry numbers also
 * depend on the counter in the live settings, which addEntry() moves after its insert.
 */
#include "tables.h"

#include "common/media.h"
#include "common/picturecache.h"
#include "liveconfig.h"

#include <QDir>
#include <QFileInfo>
#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSqlQuery>

namespace zozi::tournament {

namespace {
const char* const kNoPhoto = "jogadores/no_photo.jpg";

QString file() { return QString::fromLatin1(kCampeonato); }

bool validMesa(int mesa) { return mesa >= 1 && mesa <= kMesas; }

// Reads by position, so the query must select exactly the columns of kEntryFields in that order.
Entry entryFrom(const QSqlQuery& q)
{
    Entry e;
    e.id = q.value(0).toInt();
    e.nome = q.value(1).toString();
    e.jogador1 = q.value(2).toString();
    e.contacto1 = q.value(3).toString();
    e.email1 = q.value(4).toString();
    e.jogador2 = q.value(5).toString();
    e.contacto2 = q.value(6).toString();
    e.email2 = q.value(7).toString();
    e.foto = q.value(8).toString();
    e.equipa = db::yes(q.value(9));
    return e;
}

// This order is shared by entryFrom(), entryValues() and the insert in addEntry(); a new column
// has to be added to all of them and to the UPDATE in updateEntry().
const char* const kEntryFields = "id, nome_a_apresentar, jogador1, contacto1, email1, jogador2, contacto2, email2, foto, equipa";

// Leaves the id out because its position differs: addEntry() puts it in front, updateEntry()
// appends it for the WHERE clause.
QVariantList entryValues(const Entry& e)
{
    return {e.nome, e.jogador1, e.contacto1, e.email1, e.jogador2, e.contacto2, e.email2, e.foto, e.equipa ? 1 : 0};
}
} // namespace

std::vector<db::TableDef> tournamentTables()
{
    db::TableDef torneio{file(), QStringLiteral("torneio"),
                         QStringLiteral("Mesa INTEGER NOT NULL UNIQUE, jogador1 INTEGER NOT NULL DEFAULT 1, "
                                        "jogador2 INTEGER NOT NULL DEFAULT 2, sets TEXT DEFAULT '0', "
                                        "pontos1 TEXT DEFAULT '0', pontos2 TEXT DEFAULT '0', activo INTEGER DEFAULT 0"),
                         {QStringLiteral("Mesa"), QStringLiteral("jogador1"), QStringLiteral("jogador2"), QStringLiteral("sets"),
                          QStringLiteral("pontos1"), QStringLiteral("pontos2"), QStringLiteral("activo")},
                         {QStringLiteral("Mesa"), QStringLiteral("jogador1"), QStringLiteral("jogador2"), QStringLiteral("sets"),
                          QStringLiteral("pontos1"), QStringLiteral("pontos2"), QStringLiteral("activo")},
                         {}};
    // One row for each table number from the start, because the setters only update and never
    // insert. Both seats begin with the fallback entries.
    for (int m = 1; m <= kMesas; ++m)
        torneio.rows.push_back({m, kFallback1, kFallback2, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), 0});
    // The table's own key is the entry number ID (SQLite names are not case-sensitive).
    db::TableDef jogadores{file(), QStringLiteral("jogadores"),
                           QStringLiteral("nome_a_apresentar TEXT, jogador1 TEXT, contacto1 TEXT, email1 TEXT, jogador2 TEXT, "
                                          "contacto2 TEXT, email2 TEXT, foto TEXT, equipa INTEGER DEFAULT 0"),
                           {QStringLiteral("nome_a_apresentar"), QStringLiteral("jogador1"), QStringLiteral("contacto1"),
                            QStringLiteral("email1"), QStringLiteral("jogador2"), QStringLiteral("contacto2"),
                            QStringLiteral("email2"), QStringLiteral("foto"), QStringLiteral("equipa")},
                           {QStringLiteral("ID"), QStringLiteral("nome_a_apresentar"), QStringLiteral("jogador1"),
                            QStringLiteral("foto"), QStringLiteral("equipa")},
                           {}};
    // An empty photo shows the default photo wherever the data folder is.
    jogadores.rows.push_back({kFallback1, QStringLiteral("Jogador 1"), QStringLiteral("Jogador 1"), QString(), 0});
    // The values follow the shorter column list that starts with ID, so the contact columns and
    // the second player are not given here.
    jogadores.rows.push_back({kFallback2, QStringLiteral("Jogador 2"), QStringLiteral("Jogador 2"), QString(), 0});
    return {torneio, jogadores};
}

namespace campeonato {

// A table without a row is absent from the result, so use the mesa field and not the position in
// the vector.
std::vector<TableRow> tables()
{
    db::Db d(file());
    QSqlQuery q = d.exec(QStringLiteral("SELECT Mesa, jogador1, jogador2, sets, pontos1, pontos2, activo FROM torneio "
                                        "WHERE Mesa BETWEEN 1 AND ? ORDER BY Mesa"),
                         {kMesas});
    std::vector<TableRow> rows;
    while (q.next()) {
        TableRow r;
        r.mesa = q.value(0).toInt();
        r.jogador1 = q.value(1).toInt();
        r.jogador2 = q.value(2).toInt();
        r.sets = q.value(3).toString();
        r.pontos1 = q.value(4).toString();
        r.pontos2 = q.value(5).toString();
        r.activo = db::yes(q.value(6));
        rows.push_back(r);
    }
    return rows;
}

bool setActivo(int mesa, bool on)
{
    if (!validMesa(mesa)) return false;
    db::Db d(file());
    // SQLite counts a matched row as affected even when the value stays the same, so setting the
    // present state again still returns true.
    return d.exec(QStringLiteral("UPDATE torneio SET activo=? WHERE Mesa=?"), {on ? 1 : 0, mesa}).numRowsAffected() > 0;
}

bool setScore(int mesa, Score field, const QString& text)
{
    if (!validMesa(mesa)) return false;
    // A column name cannot be bound as a parameter, so it is picked from these fixed names; the
    // text itself is bound.
    const char* column = field == Score::Pontos1 ? "pontos1" : field == Score::Pontos2 ? "pontos2" : "sets";
    db::Db d(file());
    return d.exec(QStringLiteral("UPDATE torneio SET %1=? WHERE Mesa=?").arg(QLatin1String(column)), {text, mesa})
               .numRowsAffected()
        > 0;
}

bool setPlace(int mesa, int place, int id)
{
    if (!validMesa(mesa) || (place != 1 && place != 2)) return false;
    db::Db d(file());
    // The seat columns declare no foreign key, so this lookup is what keeps an unknown id out of a
    // seat.
    if (!d.scalar(QStringLiteral("SELECT 1 FROM jogadores WHERE id=?"), {id}).isValid()) return false;
    return d.exec(QStringLiteral("UPDATE torneio SET %1=? WHERE Mesa=?").arg(place == 1 ? QLatin1String("jogador1") : QLatin1String("jogador2")),
                  {id, mesa})
               .numRowsAffected()
        > 0;
}

std::optional<Entry> entry(int id)
{
    db::Db d(file());
    QSqlQuery q = d.exec(QStringLiteral("SELECT %1 FROM jogadores WHERE id=?").arg(QLatin1String(kEntryFields)), {id});
    if (!q.next()) return std::nullopt;
    return entryFrom(q);
}

std::vector<std::pair<int, QString>> sortedNames(int idioma)
{
    db::Db d(file());
    QSqlQuery q = d.exec(QStringLiteral("SELECT id, nome_a_apresentar FROM jogadores ORDER BY id"));
    std::vector<std::pair<int, QString>> names;
    while (q.next()) names.emplace_back(q.value(0).toInt(), q.value(1).toString());
    // As a person reads a list of names: "ana" beside "Ana", "Álvaro" among the A's.
    static const char* const kLocales[] = {"pt_PT", "en_GB", "es_ES", "fr_FR"};
    // A language outside 0 to 3 sorts by the Portuguese rules.
    QCollator c{QLocale(QString::fromLatin1(kLocales[(idioma >= 0 && idioma < 4) ? idioma : 0]))};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as numbers, so "Jogador 2" comes before "Jogador 10".
    c.setNumericMode(true);
    // The stable sort keeps the query's id order among names that compare equal.
    std::stable_sort(names.begin(), names.end(), [&c](const auto& a, const auto& b) {
        return c.compare(a.second, b.second) < 0;
    });
    return names;
}

int addEntry(Entry e)
{
    db::Db d(file());
    // The counter may lag behind entries that a failed write left: never reuse a number.
    const int highest = d.scalar(QStringLiteral("SELECT MAX(id) FROM jogadores")).toInt();
    // MAX over an empty table is NULL and reads as 0. With the counter at 7 and the highest id at
    // 9 the next number is 10; with the counter at 12 it is 13, so numbers of removed entries are
    // not issued again.
    const int next = std::max(liveconfig::numJogador(), highest) + 1;
    // Gaps below the highest number are not filled, so a counter at 32767 ends the numbering even
    // after removals.
    if (next > kMaxId) return 0;
    QVariantList values{next};
    values << entryValues(e);
    d.exec(QStringLiteral("INSERT INTO jogadores (%1) VALUES (?,?,?,?,?,?,?,?,?,?)").arg(QLatin1String(kEntryFields)), values);
    // Moved only once the entry is stored. If this write fails, the entry stays and the MAX above
    // steps over its number next time.
    liveconfig::setNumJogador(next);
    return next;
}

// Writes every field except the id, so start from an entry that was read; a field left empty
// clears what was stored.
bool updateEntry(const Entry& e)
{
    db::Db d(file());
    QVariantList values = entryValues(e);
    values << e.id;
    return d.exec(QStringLiteral("UPDATE jogadores SET nome_a_apresentar=?, jogador1=?, contacto1=?, email1=?, jogador2=?, "
                                 "contacto2=?, email2=?, foto=?, equipa=? WHERE id=?"),
                  values)
               .numRowsAffected()
        > 0;
}

// Changes the photo alone and gives no sign when the id does not exist.
void setPhoto(int id, const QString& path)
{
    db::Db d(file());
    d.exec(QStringLiteral("UPDATE jogadores SET foto=? WHERE id=?"), {path, id});
}

bool removeEntry(int id)
{
    // Seats are pointed at these two entries below, so they have to remain.
    if (id == kFallback1 || id == kFallback2) return false;
    db::Db d(file());
    // The deletion and both seat updates form one transaction, so no seat is left holding the id
    // of a deleted entry.
    d.begin();
    try {
        const bool gone = d.exec(QStringLiteral("DELETE FROM jogadores WHERE id=?"), {id}).numRowsAffected() > 0;
        // Each seat has its own fallback: entry 7 in the second seat of a table is replaced by
        // entry 2, not 1. This also runs when the entry itself was already gone.
        d.exec(QStringLiteral("UPDATE torneio SET jogador1=? WHERE jogador1=?"), {kFallback1, id});
        d.exec(QStringLiteral("UPDATE torneio SET jogador2=? WHERE jogador2=?"), {kFallback2, id});
        d.commit();
        return gone;
    } catch (...) {
        d.rollback();
        throw;
    }
}

} // namespace campeonato

// Resolved against the working directory on each call, so that has to be the data folder.
QString defaultPhoto() { return QDir::current().absoluteFilePath(QString::fromLatin1(kNoPhoto)); }

QString photoOrDefault(const QString& stored)
{
    if (!stored.isEmpty() && QFileInfo(stored).isFile()) return stored;
    return defaultPhoto();
}

// Reads and decodes the file on every call; cachedPhoto() is the one for code that must not wait.
QPixmap photoPixmap(const QString& path)
{
    QPixmap p;
    if (!path.isEmpty() && QFileInfo(path).isFile()) p.load(path);
    // The shipped picture, drawn again when its file is gone.
    if (p.isNull()) p = media::picture(QString::fromLatin1(kNoPhoto));
    return p;
}

// Tries the photo, then the default photo, both from the cache, and last a picture drawn in
// memory, so a caller has something to show at once.
QPixmap cachedPhoto(const QString& path, QSize box)
{
    PictureCache& cache = PictureCache::instance();
    QImage img = cache.get(path, box);
    // When the default photo itself was asked for, a second request for it would bring nothing
    // new.
    if (img.isNull() && path != defaultPhoto()) img = cache.get(defaultPhoto(), box);
    if (img.isNull()) {
        // Drawn in memory, once per size.
        static QHash<QString, QPixmap> drawn;
        // One drawn picture is kept per box size, under a key such as "150x156", and stays for the
        // rest of the run.
        const QString k = QString::number(box.width()) + QLatin1Char('x') + QString::number(box.height());
        if (!drawn.contains(k))
            drawn.insert(k, QPixmap::fromImage(media::drawPicture(QString::fromLatin1(kNoPhoto))
                                                   .scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        return drawn.value(k);
    }
    return QPixmap::fromImage(img);
}

} // namespace zozi::tournament
