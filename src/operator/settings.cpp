/*
 * Reads and writes the program's settings and the operator password in two databases, config and
 * comunicacao. Each table is used through its lowest-id row, which firstRow reads and kFirstRow
 * selects for updates. The simple writers go through writeField, while the password functions look
 * at the row with passwordRow first, since the pwd_por_definir column may be absent. Nothing is
 * cached here: each call opens the database again, and a table without rows makes the reads throw
 * DbError.
 */
#include "settings.h"

#include "common/language.h"
#include "password.h"

#include <QSqlRecord>
#include <cmath>

namespace zozi {

namespace {

// Picks the same row as firstRow: with ids 3 and 7, both use row 3. Its %1 is filled separately
// from the statement it is joined to, as both number their placeholders from 1.
const QString kFirstRow = QStringLiteral("WHERE id=(SELECT min(id) FROM %1)");
const QString kToChoose = QStringLiteral("pwd_por_definir");

QSqlRecord firstRow(db::Db& d, const QString& table)
{
    QSqlQuery q = d.exec(QStringLiteral("SELECT * FROM %1 ORDER BY id LIMIT 1").arg(table));
    if (!q.next()) throw db::DbError(d.fileName(), tr4({"a tabela %1 não tem linhas", "table %1 has no row", "la tabla %1 no tiene filas",
                                                           "la table %1 n'a pas de ligne"},
                                                          programIdioma()).arg(table));
    return q.record();
}

// Table and field names are pasted into the statement, so they must be constants of the program.
// Only the value is bound.
void writeField(const char* file, const QString& table, const QString& field, const QVariant& value)
{
    db::Db d(QString::fromLatin1(file));
    d.exec(QStringLiteral("UPDATE %1 SET %2=? ").arg(table, field) + kFirstRow.arg(table), {value});
}

// Exact codes only: "en" or " EN" are not English.
int languageIndex(const QVariant& v)
{
    static const char* codes[] = {"PT", "EN", "ES", "FR"};
    if (v.isNull()) return -1;
    for (int i = 0; i < 4; ++i)
        if (v.toString() == QLatin1String(codes[i])) return i;
    return -1;
}

// Returns 0 for anything unusable, which cannot be mistaken for a valid time because the range
// starts at 1. "5" and "5.0" give 5; "2.5", null, plain text and values above kTmpTotaisMax give
// 0.
int wholeSeconds(const QVariant& v)
{
    bool ok = false;
    const double s = v.isNull() ? 0 : v.toString().toDouble(&ok);
    return (ok && s == std::floor(s) && s >= 1 && s <= kTmpTotaisMax) ? int(s) : 0;
}

struct PasswordRow {
    QVariant pwd;
    bool toChoose = false;
    bool hasFlag = false;
};

PasswordRow passwordRow(db::Db& d)
{
    const QSqlRecord r = firstRow(d, QStringLiteral("Parametros"));
    PasswordRow p;
    p.pwd = r.value(QStringLiteral("pwd"));
    // Without the column the flag must stay out of the SQL, so writers check this before naming
    // it.
    p.hasFlag = r.indexOf(kToChoose) >= 0;
    // A flag left set beside an existing password does not count: the password must also be null.
    p.toChoose = p.hasFlag && db::yes(r.value(kToChoose)) && p.pwd.isNull();
    return p;
}

} // namespace

// An unusable language or totals time is replaced by a default instead of stopping the start. Only
// the totals time is reported, and only when the caller passes a list.
OperatorSettings readOperatorSettings(QStringList* problems)
{
    OperatorSettings s;
    {
        db::Db d(QString::fromLatin1(db::kConfig));
        const QSqlRecord r = firstRow(d, QStringLiteral("user1"));
        const QVariant code = r.value(QStringLiteral("idioma"));
        const int lang = languageIndex(code);
        // Any other text starts the program in Portuguese, without a word.
        s.idioma = lang < 0 ? 0 : lang;
        s.monitor2 = db::yes(r.value(QStringLiteral("monitor2")));
        s.dupla_tarifa = db::yes(r.value(QStringLiteral("dupla_tarifa")));
        s.logo = r.value(QStringLiteral("logo")).toString();
        s.epsontm220 = db::yes(r.value(QStringLiteral("epsontm220")));
        bool ok = false;
        // Text that is no number gives 0 here, so num_talaoValid is what tells it from a real 0. A
        // negative number is kept but marked invalid.
        s.num_talao = r.value(QStringLiteral("num_talao")).toInt(&ok);
        s.num_talaoValid = ok && s.num_talao >= 0;
        const QVariant secs = r.value(QStringLiteral("tmp_totais"));
        s.tmp_totais = wholeSeconds(secs);
        // The language has to be read before this point, because the message is written in it.
        if (s.tmp_totais == 0) {
            s.tmp_totais = kTmpTotaisDefault;
            if (problems)
                *problems << tr4({"config.db: tempo dos totais \"%1\" fora de 1 a 65 segundos; usados 5 s.",
                                  "config.db: totals time \"%1\" is not 1 to 65 seconds; 5 s used.",
                                  "config.db: tiempo de los totales \"%1\" fuera de 1 a 65 segundos; usados 5 s.",
                                  "config.db: durée des totaux \"%1\" hors de 1 à 65 secondes; 5 s utilisées."},
                                 s.idioma)
                                 .arg(secs.toString());
        }
    }
    db::Db d(QString::fromLatin1(db::kComunicacao));
    const QSqlRecord r = firstRow(d, QStringLiteral("Parametros"));
    s.mensagem = r.value(QStringLiteral("mensagem")).toString();
    s.luzes = db::yes(r.value(QStringLiteral("luzes")));
    return s;
}

// The stored code must be one that languageIndex matches exactly, or the next read falls back to
// Portuguese.
void writeIdioma(int idioma)
{
    writeField(db::kConfig, QStringLiteral("user1"), QStringLiteral("idioma"), codeFromIdioma(idioma));
}
void writeMonitor2(bool on) { writeField(db::kConfig, QStringLiteral("user1"), QStringLiteral("monitor2"), on ? 1 : 0); }
void writeDuplaTarifa(bool on)
{
    writeField(db::kConfig, QStringLiteral("user1"), QStringLiteral("dupla_tarifa"), on ? 1 : 0);
}
// An out-of-range time is refused before the database is opened, which keeps the stored value
// within what wholeSeconds accepts.
bool writeTmpTotais(int seconds)
{
    if (seconds < 1 || seconds > kTmpTotaisMax) return false;
    writeField(db::kConfig, QStringLiteral("user1"), QStringLiteral("tmp_totais"), seconds);
    return true;
}
void writeMensagem(const QString& text)
{
    writeField(db::kComunicacao, QStringLiteral("Parametros"), QStringLiteral("mensagem"), text);
}
void writeLuzes(bool on)
{
    writeField(db::kComunicacao, QStringLiteral("Parametros"), QStringLiteral("luzes"), on ? 1 : 0);
}

// A null password without the flag also reports Set, although password::matches accepts no entry
// for it.
PasswordState operatorPasswordState()
{
    db::Db d(QString::fromLatin1(db::kComunicacao));
    return passwordRow(d).toChoose ? PasswordState::ToChoose : PasswordState::Set;
}

bool checkOperatorPassword(const QString& typed)
{
    // The value is copied out so that the Db object is gone before the deliberately slow hash
    // verification starts.
    QVariant stored;
    {
        db::Db d(QString::fromLatin1(db::kComunicacao));
        stored = passwordRow(d).pwd;
    }
    return password::matches(stored, typed);
}

// Replaces the password whatever the row holds; checking the old one is left to the caller. "Abc"
// is stored as the hash of "abc", the form that password::matches compares with. Hashing comes
// first, so a failure leaves the row untouched.
bool storeOperatorPassword(const QString& text)
{
    const QString h = password::hash(text.toLower());
    if (h.isEmpty()) return false;
    db::Db d(QString::fromLatin1(db::kComunicacao));
    const QString set = passwordRow(d).hasFlag ? QStringLiteral("pwd=?, %1=0").arg(kToChoose) : QStringLiteral("pwd=?");
    d.exec(QStringLiteral("UPDATE Parametros SET %1 ").arg(set) + kFirstRow.arg(QStringLiteral("Parametros")), {h});
    return true;
}

// Sets a first password only while one is still to be chosen. True means that exactly one row was
// changed, so a caller that lost the race gets false.
bool chooseOperatorPassword(const QString& text)
{
    const QString h = password::hash(text.toLower());
    if (h.isEmpty()) return false;
    db::Db d(QString::fromLatin1(db::kComunicacao));
    // This also covers a table without the flag column, which the statement below could not name.
    if (!passwordRow(d).toChoose) return false;
    // Guarded again in the statement: a password chosen meanwhile is never replaced.
    return d.exec(QStringLiteral("UPDATE Parametros SET pwd=?, %1=0 ").arg(kToChoose)
                      + kFirstRow.arg(QStringLiteral("Parametros"))
                      + QStringLiteral(" AND pwd IS NULL AND %1<>0").arg(kToChoose),
                  {h})
               .numRowsAffected()
        == 1;
}

// Can be run repeatedly: a null or already hashed password gives false and is left alone. If
// hashing fails, the older value stays and still works.
bool convertOlderPassword()
{
    db::Db d(QString::fromLatin1(db::kComunicacao));
    const QVariant pwd = passwordRow(d).pwd;
    if (pwd.isNull() || password::isHashed(pwd.toString())) return false;
    const QString h = password::convertOlder(pwd.toString());
    if (h.isEmpty()) return false;
    // The old value is part of the condition, so a password changed since it was read is not
    // overwritten with the hash of the previous one.
    d.exec(QStringLiteral("UPDATE Parametros SET pwd=? ") + kFirstRow.arg(QStringLiteral("Parametros"))
               + QStringLiteral(" AND pwd=?"),
           {h, pwd});
    return true;
}

} // namespace zozi
