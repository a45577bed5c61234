/*
 * Keeps the live screen's settings and lists in one database file and turns what is stored there
 * into values the screen can use. prepareDatabase comes first: it creates the tables and then
 * draws the sample slides that the stored list names. Each reader opens the file for itself,
 * catches database errors and gives back what it has, reporting through note. The writers work in
 * a transaction, undo it on any failure and pass the error on. Settings go through wholeNumber or
 * millisFromSeconds and then a range check, so a bad entry ends as a start value.
 */
#include "tables.h"

#include "samples.h"

#include <QFile>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

Q_LOGGING_CATEGORY(lcLiveTv, "zozi.livetv")

namespace zozi::livetv {

namespace {

// The order counts. readConfig reports the first five as damage when they are absent, livetvTables
// hands over the first nine and then all ten, and writeConfigValues accepts exactly these names. A
// field put in the middle shifts both cuts.
const QStringList kConfigFields{
    QStringLiteral("Visualizacao"), QStringLiteral("tempo_rotacao"), QStringLiteral("tempo_pub"),
    QStringLiteral("duracao_pub"),  QStringLiteral("pub_activo"),    QStringLiteral("canal_tv"),
    QStringLiteral("tipo_tv"),      QStringLiteral("tempo_competicao"), QStringLiteral("num_jogador"),
    QStringLiteral("endereco_tv")};

// The log gets the text in every case; problems may be null when the caller does not want the
// list.
void note(QStringList* problems, const QString& text)
{
    qCWarning(lcLiveTv).noquote() << text;
    if (problems) problems->append(text);
}

// Opening a missing file would create an empty one; the readers leave that to the start-up.
bool fileThere(QStringList* problems)
{
    if (QFile::exists(QString::fromLatin1(kDbLivetv))) return true;
    note(problems, QStringLiteral("%1 is missing: the live screen starts with empty lists").arg(kDbLivetv));
    return false;
}

std::vector<QVariantList> sampleRows()
{
    std::vector<QVariantList> rows;
    for (const QString& f : sampleSlides()) rows.push_back({f});
    return rows;
}

} // namespace

std::vector<db::TableDef> livetvTables()
{
    const QString file = QString::fromLatin1(kDbLivetv);
    // NUMERIC affinity: a number typed as text ("5") is kept as a number; other text as text.
    db::TableDef config{file, QStringLiteral("config"),
                        QStringLiteral("Visualizacao TEXT, tempo_rotacao NUMERIC, tempo_pub NUMERIC, duracao_pub NUMERIC, "
                                       "pub_activo NUMERIC, canal_tv TEXT, tipo_tv INTEGER, tempo_competicao NUMERIC, "
                                       "num_jogador INTEGER, endereco_tv TEXT"),
                        kConfigFields.mid(0, 9), kConfigFields,
                        {{QString::fromLatin1(kModoImagens), 5, 5, 10, QStringLiteral("False"), QString(), 0, 30, 0,
                          QString()}}};
    // The three lists with a link and the one with messages differ just in names and first rows,
    // so one TEXT column serves as both field lists of the definition.
    auto list = [&](const QString& name, const QString& field, std::vector<QVariantList> rows = {}) {
        return db::TableDef{file, name, field + QStringLiteral(" TEXT"), {field}, {field}, std::move(rows)};
    };
    return {config,
            list(QStringLiteral("Videos"), QStringLiteral("link")),
            list(QStringLiteral("imagens"), QStringLiteral("link"), sampleRows()),
            list(QStringLiteral("publicidade"), QStringLiteral("link")),
            list(QStringLiteral("Mensagens"), QStringLiteral("mensagem"),
                 {{QStringLiteral("Bem-vindos ao nosso salão de jogos!")},
                  {QStringLiteral("Pergunte ao balcão pelas mesas livres e pelos torneios da semana.")}}),
            db::TableDef{file, QStringLiteral("tv"), QStringLiteral("nome TEXT, link TEXT, TIPO TEXT"),
                         {QStringLiteral("nome"), QStringLiteral("link"), QStringLiteral("TIPO")}, {}, {}}};
}

QString prepareDatabase()
{
    try {
        // The tables must exist before the slides: readList asks the imagens table which pictures
        // are still wanted, and on a new file that table gets its sample rows here.
        db::ensureTables(livetvTables());
        ensureSampleSlides(readList(List::Imagens));
    } catch (const db::DbError& e) {
        qCWarning(lcLiveTv).noquote() << "live screen database not usable:" << e.message();
        return e.message();
    }
    return {};
}

QString tableName(List which)
{
    switch (which) {
    case List::Videos: return QStringLiteral("Videos");
    case List::Imagens: return QStringLiteral("imagens");
    case List::Publicidade: return QStringLiteral("publicidade");
    case List::Mensagens: return QStringLiteral("Mensagens");
    }
    return {};
}

QString fieldName(List which)
{
    // Must agree with the column names given in livetvTables, since readList and writeList build
    // their statements from it.
    return which == List::Mensagens ? QStringLiteral("mensagem") : QStringLiteral("link");
}

// Integers are returned as they are, and the rest goes through text. "2,5" becomes 2.5 and rounds
// to 2, "3,5" gives 4, and "1,000" is read as 1, because the comma is taken as the decimal sign
// and not as a thousands mark.
std::optional<qint64> wholeNumber(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return std::nullopt;
    bool ok = false;
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
        const qint64 n = v.toLongLong(&ok);
        if (ok) return n;
    }
    QString s = v.toString().trimmed();
    if (s.isEmpty()) return std::nullopt;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    const double d = QLocale::c().toDouble(s, &ok);
    // 9e15 lies just under 2^53, so a double still holds each whole number exactly and the cast to
    // qint64 cannot overflow.
    if (!ok || !std::isfinite(d) || std::fabs(d) > 9e15) return std::nullopt;
    // The default rounding mode takes halves to the even number.
    return qint64(std::nearbyint(d));
}

std::optional<qint64> millisFromSeconds(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return std::nullopt;
    QString s = v.toString().trimmed();
    if (s.isEmpty()) return std::nullopt;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = QLocale::c().toDouble(s, &ok);
    // The limit is a thousand times lower than in wholeNumber, as the value is still to be
    // multiplied by 1000.
    if (!ok || !std::isfinite(d) || std::fabs(d) > 9e12) return std::nullopt;
    // Cuts towards zero and does not round: "1,2345" gives 1234 ms.
    return qint64(std::trunc(d * 1000.0));
}

// Starts from the defaults of LiveConfig and overwrites them field by field, so every early return
// and every caught error still leaves a usable result.
LiveConfig readConfig(QStringList* problems)
{
    LiveConfig c;
    if (!fileThere(problems)) return c;
    try {
        db::Db d(QString::fromLatin1(kDbLivetv));
        // The row with the lowest rowid is the one writeConfigValues updates; further rows are
        // ignored.
        QSqlQuery q = d.exec(QStringLiteral("SELECT * FROM config ORDER BY rowid LIMIT 1"));
        if (!q.next()) {
            note(problems, QStringLiteral("%1: config has no row: start values").arg(kDbLivetv));
            return c;
        }
        const QSqlRecord r = q.record();
        QStringList absent;
        // Just the first five fields are reported when absent. The later ones fall back without a
        // word.
        for (const QString& f : kConfigFields.mid(0, 5))
            if (r.indexOf(f) < 0) absent << f;
        if (!absent.isEmpty())
            note(problems, QStringLiteral("%1: config is damaged, missing %2: start values for those")
                               .arg(kDbLivetv, absent.join(QStringLiteral(", "))));
        auto field = [&](const char* name) -> QVariant {
            // An absent column gives an invalid QVariant, which both converters turn into nullopt,
            // so it ends as a start value like an empty field.
            const int i = r.indexOf(QLatin1String(name));
            return i < 0 ? QVariant() : q.value(i);
        };
        // A value outside its range is taken as its start value, and said so in the log.
        auto ranged = [&](const char* name, std::optional<qint64> v, const SettingRange& range, int scale) -> int {
            // An empty or null field is an ordinary "not set" and takes the start value silently;
            // text that is no number is reported as well.
            if (!v) {
                if (!field(name).isNull() && !field(name).toString().trimmed().isEmpty())
                    note(problems, QStringLiteral("%1: config.%2 \"%3\" is not a number: %4 taken")
                                       .arg(kDbLivetv, QLatin1String(name), field(name).toString())
                                       .arg(range.fallback));
                return range.fallback * scale;
            }
            // The range is in the setting's own unit while v may be in thousandths. "3600,5" is
            // 3600500, which divides to 3600 and passes with its half second kept. "-0,5" is -500,
            // which divides to 0 and would pass too, hence the separate test of the sign.
            if (!range.contains(*v / scale) || (*v < 0)) {
                note(problems, QStringLiteral("%1: config.%2 %3 lies outside %4..%5: %6 taken")
                                   .arg(kDbLivetv, QLatin1String(name), field(name).toString())
                                   .arg(range.min)
                                   .arg(range.max)
                                   .arg(range.fallback));
                return range.fallback * scale;
            }
            return int(*v);
        };
        c.Visualizacao = field("Visualizacao").toString();
        c.tempoRotacaoMs = ranged("tempo_rotacao", millisFromSeconds(field("tempo_rotacao")), kTempoRotacaoS, 1000);
        c.tempo_pub = ranged("tempo_pub", wholeNumber(field("tempo_pub")), kTempoPubMin, 1);
        c.duracao_pub = ranged("duracao_pub", wholeNumber(field("duracao_pub")), kDuracaoPubS, 1);
        c.pub_activo = db::yes(field("pub_activo"));
        c.canal_tv = field("canal_tv").toString();
        c.tipo_tv = int(wholeNumber(field("tipo_tv")).value_or(0));
        c.endereco_tv = field("endereco_tv").toString();
        c.tempo_competicao =
            ranged("tempo_competicao", wholeNumber(field("tempo_competicao")), kTempoCompeticaoS, 1);
        // Clamped while still 64 bits wide, so that the cast to int cannot wrap: 5000000000
        // becomes 1000000000.
        c.num_jogador = int(std::clamp<qint64>(wholeNumber(field("num_jogador")).value_or(0), 0, 1000000000));
    } catch (const db::DbError& e) {
        note(problems, QStringLiteral("settings not read: %1").arg(e.message()));
    }
    return c;
}

// Null rows are skipped, so a position in the result can be lower than the row's position in the
// table. After an error partway, the entries read so far are returned.
QStringList readList(List which, QStringList* problems)
{
    QStringList out;
    if (!fileThere(problems)) return out;
    try {
        db::Db d(QString::fromLatin1(kDbLivetv));
        QSqlQuery q = d.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(fieldName(which), tableName(which)));
        while (q.next())
            if (!q.value(0).isNull()) out << q.value(0).toString();
    } catch (const db::DbError& e) {
        note(problems, QStringLiteral("list %1 not read: %2").arg(tableName(which), e.message()));
    }
    return out;
}

std::vector<TvChannel> readTvChannels(QStringList* problems)
{
    std::vector<TvChannel> out;
    if (!fileThere(problems)) return out;
    try {
        db::Db d(QString::fromLatin1(kDbLivetv));
        QSqlQuery q = d.exec(QStringLiteral("SELECT nome, link, TIPO FROM tv ORDER BY rowid"));
        while (q.next()) out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    } catch (const db::DbError& e) {
        note(problems, QStringLiteral("TV channels not read: %1").arg(e.message()));
    }
    return out;
}

QString tvAddress(const LiveConfig& config, QStringList* problems)
{
    // Without a chosen channel the tv table is not read at all.
    if (!config.canal_tv.isEmpty())
        for (const TvChannel& ch : readTvChannels(problems))
            if (ch.nome == config.canal_tv) {
                // The first channel of that name decides. If its link is blank the search stops
                // there, a later channel of the same name is not tried, and endereco_tv is used.
                if (!ch.link.trimmed().isEmpty()) return ch.link.trimmed();
                break;
            }
    return config.endereco_tv.trimmed();
}

QString tvChannelName(const LiveConfig& config)
{
    return config.canal_tv;
}

void writeList(List which, const QStringList& entries)
{
    db::Db d(QString::fromLatin1(kDbLivetv));
    d.begin();
    // Deleting and inserting belong together: if one insert fails, the rollback brings the old
    // list back and the caller gets the error.
    try {
        // The table is emptied first, so SQLite gives the new rows rising rowids in the order of
        // entries, and readList returns them in that order.
        d.exec(QStringLiteral("DELETE FROM %1").arg(tableName(which)));
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(tableName(which), fieldName(which));
        // An empty entry is stored as empty text: a null field would drop it from the list.
        for (const QString& e : entries) d.exec(insert, {e.isNull() ? QStringLiteral("") : e});
        d.commit();
    } catch (...) {
        d.rollback();
        throw;
    }
}

void writeConfigValue(const QString& field, const QVariant& value) { writeConfigValues({{field, value}}); }

void writeConfigValues(const std::vector<std::pair<QString, QVariant>>& values)
{
    // The field names go into the statements: only the known ones pass.
    for (const auto& [field, value] : values)
        if (!kConfigFields.contains(field))
            throw db::DbError(QString::fromLatin1(kDbLivetv), QStringLiteral("config has no field %1").arg(field));
    // Reached once every name has passed, so an unknown field throws before the file is opened and
    // nothing is written.
    db::Db d(QString::fromLatin1(kDbLivetv));
    d.begin();
    try {
        // An UPDATE on an empty table changes no row and raises no error, so the row has to exist
        // first.
        if (d.scalar(QStringLiteral("SELECT count(*) FROM config")).toInt() == 0)
            d.exec(QStringLiteral("INSERT INTO config DEFAULT VALUES"));
        for (const auto& [field, value] : values)
            d.exec(QStringLiteral("UPDATE config SET %1 = ? WHERE rowid = (SELECT min(rowid) FROM config)").arg(field),
                   {value});
        d.commit();
    } catch (...) {
        d.rollback();
        throw;
    }
}

} // namespace zozi::livetv
