/*
 * Opens SQLite files through Qt, runs statements on them and brings their tables up to date at
 * start. Each Db owns one connection under its own name, and a statement that fails in Db::exec
 * leaves as a DbError worded by DbError::plain in the program's language. ensureTables builds on
 * these calls in a fixed order: it notes each file's version, runs the schema steps, checks the
 * columns, makes missing tables and raises the version last. A table marked kept that ought to be
 * there and is not stops its file with an error; other missing tables are made again.
 */
#include "db.h"

#include "language.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace zozi::db {

namespace {
// Qt keeps connections in one list for the whole process, and adding a name twice replaces the
// first connection. The counter is atomic because a Db may be made on any thread.
QAtomicInteger<quint64> g_connections{0};

// Compares the name exactly as it was passed, so the same file given with a folder in front does
// not match.
bool holdsMoney(const QString& file)
{
    return file == QLatin1String(kComunicacao) || file == QLatin1String(kTaloes);
}
} // namespace

// what() carries the file as it was given, folder included; message() shortens it to the bare name
// for the operator.
DbError::DbError(const QString& f, const QString& d)
    : std::runtime_error((f + QStringLiteral(": ") + d).toStdString()), file(f), detail(d)
{
}

QString DbError::message() const
{
    return QStringLiteral("%1: %2").arg(QFileInfo(file).fileName(), detail);
}

namespace {
// The database's words in the program's language.
QString say(const Captions& c) { return tr4(c, programIdioma()); }
} // namespace

// Sorts SQLite's English error text by the words in it; the first match wins, so the order of the
// tests counts. "database or disk is full" matches "full" and loses its original wording, while
// the less certain cases keep it in brackets through %1.
QString DbError::plain(const QString& file, const QString& e)
{
    const QString low = e.toLower();
    if (low.contains(QLatin1String("readonly")) || low.contains(QLatin1String("read-only")))
        return say({"só pode ser lido; dê ao programa permissão de escrita neste ficheiro e na sua pasta.",
                    "can only be read; give the program write permission on this file and its folder.",
                    "sólo se puede leer; dé al programa permiso de escritura en este fichero y en su carpeta.",
                    "est en lecture seule ; donnez au programme le droit d'écrire dans ce fichier et son dossier."});
    if (low.contains(QLatin1String("full")))
        return say({"o disco está cheio; liberte espaço no disco.", "the disk is full; free some space on it.",
                    "el disco está lleno; libere espacio en el disco.", "le disque est plein ; libérez de la place."});
    if (low.contains(QLatin1String("malformed")) || low.contains(QLatin1String("not a database"))
        || low.contains(QLatin1String("corrupt")))
        return say({"está danificado; reponha-o a partir da cópia de segurança.", "is damaged; restore it from the backup.",
                    "está dañado; restáurelo desde la copia de seguridad.",
                    "est endommagé ; restaurez-le depuis la sauvegarde."});
    if (low.contains(QLatin1String("locked")) || low.contains(QLatin1String("busy")))
        return say({"está a ser usado por outro programa; feche-o e tente de novo.",
                    "is in use by another program; close it and try again.",
                    "lo está usando otro programa; ciérrelo e inténtelo de nuevo.",
                    "est utilisé par un autre programme ; fermez-le et réessayez."});
    if (low.contains(QLatin1String("no such table")) || low.contains(QLatin1String("no such column")))
        return say({"falta-lhe uma tabela ou um campo (%1); reponha-o a partir da cópia de segurança.",
                    "a table or a field is missing (%1); restore it from the backup.",
                    "le falta una tabla o un campo (%1); restáurelo desde la copia de seguridad.",
                    "il lui manque une table ou un champ (%1) ; restaurez-le depuis la sauvegarde."})
            .arg(e.trimmed());
    if (low.contains(QLatin1String("unable to open")) || low.contains(QLatin1String("disk i/o")))
        return say({"não se pode abrir ou ler (%1); verifique o disco e as permissões da pasta de dados.",
                    "cannot be opened or read (%1); check the disk and the data folder's permissions.",
                    "no se puede abrir ni leer (%1); compruebe el disco y los permisos de la carpeta de datos.",
                    "ne peut être ouvert ni lu (%1) ; vérifiez le disque et les droits du dossier de données."})
            .arg(e.trimmed());
    Q_UNUSED(file);
    return say({"falhou (%1).", "failed (%1).", "falló (%1).", "a échoué (%1)."}).arg(e.trimmed());
}

namespace {
// Below this a write-ahead log cannot get its shared-memory index (32 KiB) and a page or two.
constexpr qint64 kDiskFullBytes = 64 * 1024;

// A bare file name is resolved against the current folder to find its disk. When the disk cannot
// be queried the answer is false, so the caller reports the error it already has.
bool diskFull(const QString& file)
{
    const QStorageInfo disk(QFileInfo(file).absolutePath());
    return disk.isValid() && disk.bytesAvailable() < kDiskFullBytes;
}

// What a failed open on a full disk leaves: an index that was never made (a live one is
// 32 KiB or more) and an empty log. Nothing of the data is in them.
void removeStubbornIndex(const QString& file)
{
    const QFileInfo shm(file + QStringLiteral("-shm"));
    const QFileInfo wal(file + QStringLiteral("-wal"));
    // A log with anything in it may hold committed transactions that are not yet in the database,
    // so it is left in place, and the index with it.
    if (!shm.exists() || shm.size() >= 32 * 1024 || (wal.exists() && wal.size() > 0)) return;
    QFile::remove(shm.filePath());
    QFile::remove(wal.filePath());
}
} // namespace

// On success the connection stays registered under connection_ for the other methods to look up.
// On failure it is removed again, so that the constructor can make a second attempt under the same
// name.
bool Db::openAndProbe(bool withoutIndex, QString* error)
{
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    d.setDatabaseName(file_);
    // Milliseconds that SQLite keeps trying while another connection holds the lock, before it
    // gives up with a "locked" or "busy" error.
    d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!d.open()) {
        *error = d.lastError().text();
        // Qt wants no handle or query left on a connection when it is removed, so the local handle
        // is emptied first. The failed probe further down is dropped for the same reason.
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
        return false;
    }
    // A file that is not a database only shows itself at the first statement.
    QSqlQuery probe(d);
    // Held alone, the log keeps its index in memory: the file can still be read on a full disk
    // (writes then fail as "disk full", and are kept by their callers until space is back).
    if ((withoutIndex && !probe.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")))
        || !probe.exec(QStringLiteral("PRAGMA schema_version"))) {
        *error = probe.lastError().text();
        probe = QSqlQuery();
        d.close();
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
        return false;
    }
    probe.finish(); // the journal mode cannot change under an open statement
    return true;
}

// Opens the file or throws; a finished Db is one whose first statement worked. The second attempt
// is only for a money file on a full disk, where reading the takings is still worth having.
Db::Db(const QString& fileName) : file_(fileName)
{
    connection_ = QStringLiteral("zozi-%1").arg(++g_connections);
    QString err;
    if (!openAndProbe(false, &err)) {
        // On a full disk the log's index cannot be made, and SQLite may call that an I/O error
        // instead of a full disk. Both wordings are therefore accepted, and diskFull() then
        // confirms the cause.
        const bool io = err.contains(QLatin1String("disk I/O"), Qt::CaseInsensitive)
                        || err.contains(QLatin1String("full"), Qt::CaseInsensitive);
        if (!io || !holdsMoney(file_) || !diskFull(file_)) throw DbError(file_, DbError::plain(file_, err));
        removeStubbornIndex(file_);
        QString again;
        // The free space has already been measured, so the operator is told that the disk is full
        // whatever the second attempt reported.
        if (!openAndProbe(true, &again)) throw DbError(file_, DbError::plain(file_, QStringLiteral("database or disk is full")));
    }
    QSqlDatabase d = QSqlDatabase::database(connection_, false);
    // WAL lets readers go on while a booking is written, and FULL syncs the log at each commit, so
    // that a committed amount outlives a power cut. The journal mode is stored in the file, but
    // synchronous belongs to the connection and has to be set at each opening. A failure of either
    // does not stop the opening.
    if (holdsMoney(file_)) {
        QSqlQuery q(d);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    }
}

Db::~Db()
{
    {
        // The inner block ends the handle's life before removeDatabase. Queries returned by exec()
        // must likewise be gone before their Db is destroyed.
        QSqlDatabase d = QSqlDatabase::database(connection_, false);
        if (d.isOpen()) d.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

// Runs one statement, with binds filling its question marks from left to right. Both a statement
// that cannot be prepared and one that fails while running throw, so a returned query has run.
// Like the connection, it must be used on the thread that made the Db.
QSqlQuery Db::exec(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.prepare(sql)) throw DbError(file_, DbError::plain(file_, q.lastError().databaseText()));
    for (const QVariant& v : binds) q.addBindValue(v);
    if (!q.exec()) throw DbError(file_, DbError::plain(file_, q.lastError().databaseText()));
    return q;
}

// Gives the first column of the first row, or a null value when there is no row, which toInt()
// then turns into 0.
QVariant Db::scalar(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = exec(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

bool Db::hasTable(const QString& table)
{
    // SQLite ignores case in table names, so a table written in other capitals has to count as
    // present.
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

// IMMEDIATE takes the write lock at once. Another writer is thus waited for here, before any work
// is done, and not at the first write halfway through.
void Db::begin() { exec(QStringLiteral("BEGIN IMMEDIATE")); }
void Db::commit() { exec(QStringLiteral("COMMIT")); }
// Does not throw: it is called from catch blocks, where a second error would hide the first. With
// no transaction open the statement fails and nothing happens.
void Db::rollback()
{
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.exec(QStringLiteral("ROLLBACK"));
}

// Writes the version number back unchanged, which needs real write access but alters nothing.
// Throws DbError when the file cannot be written.
void checkWritable(const QString& file)
{
    Db d(file);
    const qint64 version = d.scalar(QStringLiteral("PRAGMA user_version")).toLongLong();
    d.exec(QStringLiteral("PRAGMA user_version=%1").arg(version));
}

// Existence is enough here; an empty file counts too.
bool folderHoldsDatabases(const QStringList& files)
{
    for (const QString& f : files)
        if (QFileInfo::exists(f)) return true;
    return false;
}

namespace {
// Inside the caller's transaction.
void createTable(Db& d, const TableDef& t)
{
    // id is SQLite's own row number, so it grows as rows are added and ordering by it gives the
    // order of insertion.
    d.exec(QStringLiteral("CREATE TABLE \"%1\" (id INTEGER PRIMARY KEY, %2)").arg(t.name, t.ddlColumns));
    QStringList marks;
    // One question mark per insert column: two columns give "VALUES (?,?)". Each row in t.rows
    // must hold as many values, in the same order.
    for (int i = 0; i < t.insertColumns.size(); ++i) marks << QStringLiteral("?");
    const QString insert = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                               .arg(t.name, t.insertColumns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    for (const QVariantList& row : t.rows) d.exec(insert, row);
}

// With table true the table itself is missing; with false it is there but its single row is not.
QString lostWhat(const TableDef& t, bool table)
{
    return (table ? say({"a tabela %1 desapareceu", "table %1 has gone", "la tabla %1 ha desaparecido", "la table %1 a disparu"})
                   : say({"a tabela %1 perdeu a sua linha", "table %1 has lost its row", "la tabla %1 perdió su fila",
                          "la table %1 a perdu sa ligne"}))
               .arg(t.name)
           + say({". Não foi criada de novo, para não perder o dinheiro recebido nem a instalação: "
                  "reponha este ficheiro a partir da cópia de segurança e volte a iniciar o programa.",
                  ". It was not made again, so that neither the money received nor the installation is lost: "
                  "restore this file from the backup and start the program again.",
                  ". No se creó de nuevo, para no perder el dinero recibido ni la instalación: "
                  "restaure este fichero desde la copia de seguridad y vuelva a iniciar el programa.",
                  ". Elle n'a pas été recréée, pour ne perdre ni l'argent reçu ni l'installation : "
                  "restaurez ce fichier depuis la sauvegarde et relancez le programme."});
}

// Expects at least one table. A single one gets the singular wording of lostWhat.
QString lostTables(const std::vector<const TableDef*>& lost)
{
    if (lost.size() == 1) return lostWhat(*lost.front(), true);
    QStringList names;
    for (const TableDef* t : lost) names << t->name;
    return say({"as tabelas %1 desapareceram. Não foram criadas de novo, para não perder o dinheiro recebido nem a "
                "instalação: reponha este ficheiro a partir da cópia de segurança e volte a iniciar o programa.",
                "tables %1 have gone. They were not made again, so that neither the money received nor the "
                "installation is lost: restore this file from the backup and start the program again.",
                "las tablas %1 han desaparecido. No se crearon de nuevo, para no perder el dinero recibido ni la "
                "instalación: restaure este fichero desde la copia de seguridad y vuelva a iniciar el programa.",
                "les tables %1 ont disparu. Elles n'ont pas été recréées, pour ne perdre ni l'argent reçu ni "
                "l'installation : restaurez ce fichier depuis la sauvegarde et relancez le programme."})
        .arg(names.join(QStringLiteral(", ")));
}

// The notice to a folder from an older version: what was added, in words, and that nothing it
// held was touched.
QString madeNewer(const std::vector<std::pair<QString, const TableDef*>>& made)
{
    QStringList what;
    std::map<QString, QStringList> unnamed; // tables with no words of their own, by file
    for (const auto& [file, t] : made) {
        // Tables brought in together can share one description, as the five cash-up tables do; it
        // is then listed once. A table without a description is listed by name under its file.
        if (t->about[0]) {
            const QString words = say(t->about);
            if (!what.contains(words)) what << words;
        } else {
            unnamed[QFileInfo(file).fileName()] << t->name;
        }
    }
    for (const auto& [file, names] : unnamed)
        what << say({"as tabelas %1 de %2", "tables %1 of %2", "las tablas %1 de %2", "les tables %1 de %2"})
                    .arg(names.join(QStringLiteral(", ")), file);
    return say({"Os dados desta casa vinham de uma versão anterior do programa; esta versão juntou-lhes %1. "
                "Nada do que já tinham se perdeu nem mudou.",
                "This hall's data came from an earlier version of the program; this version added %1 to it. "
                "Nothing it already held was lost or changed.",
                "Los datos de este local venían de una versión anterior del programa; esta versión les añadió %1. "
                "No se perdió ni cambió nada de lo que ya tenían.",
                "Les données de la salle venaient d'une version antérieure du programme ; cette version y a ajouté %1. "
                "Rien de ce qu'elles contenaient n'a été perdu ni modifié."})
        .arg(what.join(QStringLiteral("; ")));
}
} // namespace

// Can be run again without harm: a missing table or a column already present, in whatever
// capitals, leaves the file as it is. The name is the first word of the definition, so "recebido
// INTEGER" looks for recebido. SQLite refuses to add a NOT NULL column without a default.
void addColumn(Db& d, const QString& table, const QString& columnDef)
{
    if (!d.hasTable(table)) return;
    const QString name = columnDef.section(QLatin1Char(' '), 0, 0);
    for (const QString& c : d.columns(table))
        if (c.compare(name, Qt::CaseInsensitive) == 0) return;
    d.exec(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN %2").arg(table, columnDef));
}

// existingFolder says whether the folder held data before this start: if so, a missing kept table
// is a loss, otherwise it is just made. notices may be null. A file that fails drops out of the
// later passes too, so its version is not raised and the next start tries it again.
void ensureTables(const std::vector<TableDef>& tables, bool existingFolder, Notices* notices,
                  const std::vector<SchemaStep>& steps, int version)
{
    // A file that cannot be used stops only its own tables; the others are still made ready.
    // The first problem is thrown at the end.
    std::set<QString> failed;
    std::optional<DbError> first;
    // Only DbError is held back here; an exception of another type ends the whole run at once.
    auto guard = [&](const QString& file, auto&& work) {
        if (failed.count(file)) return;
        try {
            work();
        } catch (const DbError& e) {
            failed.insert(file);
            if (!first) first = e;
        }
    };
    // The files, in the order their tables come.
    QStringList files;
    // Each file is listed once, and a file that only a step names is included as well.
    for (const TableDef& t : tables)
        if (!files.contains(t.file)) files << t.file;
    for (const SchemaStep& s : steps)
        if (!files.contains(s.file)) files << s.file;
    // The version each file had; one that holds nothing yet is made at the current one.
    std::map<QString, int> had;
    std::set<QString> empty;
    // Each file that gets through this pass has an entry in had, so the lookups below do not add a
    // 0 by accident. A missing file has size 0 and is not opened, as opening would create it.
    for (const QString& f : files) guard(f, [&] {
        if (QFileInfo(f).size() > 0) {
            Db d(f);
            if (d.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt() > 0) {
                had[f] = d.scalar(QStringLiteral("PRAGMA user_version")).toInt();
                return;
            }
        }
        empty.insert(f);
        // Steps up to the current version are thereby skipped: the tables of a new file are made
        // in their present form and need no conversion.
        had[f] = version;
    });
    // The steps first: a column they add may be one the checks below require.
    std::vector<const SchemaStep*> ordered;
    for (const SchemaStep& s : steps) ordered.push_back(&s);
    // Lowest version first; steps of the same version keep the order in which they were passed.
    std::stable_sort(ordered.begin(), ordered.end(), [](auto* a, auto* b) { return a->version < b->version; });
    for (const SchemaStep* s : ordered) guard(s->file, [&] {
        // A file at version 1 skips step 1 and runs steps 2 and 3. The version is raised only in
        // the last pass, so a start that stops before then runs the same steps again; a step must
        // therefore bear being repeated, as addColumn does.
        if (had[s->file] >= s->version) return;
        Db d(s->file);
        // The step runs inside this transaction and must not begin one itself, since SQLite does
        // not nest them.
        d.begin();
        try {
            s->change(d);
            d.commit();
        } catch (...) {
            d.rollback();
            throw;
        }
    });
    // Damaged tables are named first: they say more than a missing one elsewhere.
    for (const TableDef& t : tables) guard(t.file, [&] {
        // Opening a missing file would create it; files and tables that are not there are dealt
        // with in the next pass.
        if (!QFileInfo::exists(t.file)) return;
        Db d(t.file);
        if (!d.hasTable(t.name)) return;
        const QStringList have = d.columns(t.name);
        // Compared in lower case, as SQLite does not tell column names apart by capitals.
        std::set<QString> lower;
        for (const QString& c : have) lower.insert(c.toLower());
        for (const QString& c : t.requiredColumns)
            if (!lower.count(c.toLower()))
                throw DbError(t.file, QStringLiteral("a tabela %1 está danificada: falta o campo %2. Reponha o ficheiro "
                                                     "a partir da cópia de segurança.").arg(t.name, c));
        // These columns may be absent without the table being damaged, so they are added whatever
        // the file's version. Existing rows get the column's default, or null: old TbFechoJornal
        // rows have a null recebido.
        for (const QString& added : t.addedColumns) {
            const QString name = added.section(QLatin1Char(' '), 0, 0);
            if (!lower.count(name.toLower()))
                d.exec(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN %2").arg(t.name, added));
        }
    });
    std::vector<std::pair<QString, const TableDef*>> made;
    for (const QString& f : files) guard(f, [&] {
        std::vector<const TableDef*> mine;
        for (const TableDef& t : tables)
            if (t.file == f) mine.push_back(&t);
        // Checked before the Db below is opened, so that a file that has gone is not replaced by
        // an empty one.
        for (const TableDef* t : mine)
            if (existingFolder && t->kept && empty.count(f))
                throw DbError(f, say({"o ficheiro está vazio ou desapareceu. ", "the file is empty or gone. ",
                                      "el fichero está vacío o ha desaparecido. ", "le fichier est vide ou a disparu. "})
                                     + lostWhat(*t, true));
        Db d(f);
        std::set<const TableDef*> missing;
        for (const TableDef* t : mine)
            if (!d.hasTable(t->name)) missing.insert(t);
        // A table newer than the file's version was never there, unless a table of the same
        // version is: then it was lost too.
        auto newer = [&](const TableDef* t) {
            // Take the cash-up tables, with since = 1, in a file at version 0. If none of them is
            // there, they are new. If TBDatas is there but TBValoresDiarios is not, version 1 had
            // already been here and TBValoresDiarios is lost.
            if (t->since <= had[f]) return false;
            for (const TableDef* u : mine)
                if (u->since == t->since && !missing.count(u)) return false;
            return true;
        };
        std::vector<const TableDef*> lost;
        for (const TableDef* t : mine)
            if (missing.count(t) && existingFolder && t->kept && !newer(t)) lost.push_back(t);
        // Thrown before anything is created, so the file stays as it was found and all its lost
        // tables are named together.
        if (!lost.empty()) throw DbError(f, lostTables(lost));
        // All in one: a start cut off halfway must not leave a version's tables in part, which
        // the next start would take for lost ones.
        std::vector<const TableDef*> newOnes;
        if (!missing.empty()) {
            d.begin();
            try {
                // missing is not updated while tables are made, so newer() gives the same answer
                // for the last table of a version as for the first.
                for (const TableDef* t : mine) {
                    if (!missing.count(t)) continue;
                    if (newer(t)) newOnes.push_back(t);
                    createTable(d, *t);
                }
                d.commit();
            } catch (...) {
                d.rollback();
                throw;
            }
        }
        // Filled after the commit, so the notice names only tables that are really in the file.
        for (const TableDef* t : newOnes) made.emplace_back(f, t);
        for (const TableDef* t : mine) {
            // A definition with exactly one starting row is taken as a table that must hold a row.
            // Tables made just now already have theirs, and those with no starting row or several
            // are not checked.
            if (missing.count(t) || t->rows.size() != 1
                || d.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t->name)).toInt() != 0)
                continue;
            // For a kept table the starting values would pass for real ones, so the file is
            // refused; other tables get the row back and a notice.
            if (t->kept) throw DbError(f, lostWhat(*t, false));
            QStringList marks;
            for (int i = 0; i < t->insertColumns.size(); ++i) marks << QStringLiteral("?");
            d.exec(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                       .arg(t->name, t->insertColumns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                   t->rows.front());
            if (notices)
                notices->restored << QStringLiteral("%1: a tabela %2 tinha perdido a sua linha; foi reposta com os valores de "
                                           "origem. Confira a configuração.").arg(QFileInfo(f).fileName(), t->name);
        }
    });
    // Only a file whose tables are all ready says it holds this version's schema.
    for (const QString& f : files) guard(f, [&] {
        if (!QFileInfo::exists(f)) return;
        Db d(f);
        if (d.scalar(QStringLiteral("PRAGMA user_version")).toInt() < version)
            d.exec(QStringLiteral("PRAGMA user_version=%1").arg(version));
    });
    // Set before the throw below, so the caller can still show what was added when another file
    // failed.
    if (notices && !made.empty()) notices->added = madeNewer(made);
    // Problems in further files are not reported now; they show up at a later start, once this one
    // is solved.
    if (first) throw *first;
}

// Reads a flag stored as a number or as a word. "1" and -1 are true and "0" is false; " Sim " is
// trimmed and lowered to "sim" and is true. Null and unknown words are false.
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
