#pragma once
// db_livetv: what the live screen shows besides the tables' own state. One settings row
// (`config`) and five lists (`Videos`, `imagens`, `publicidade`, `Mensagens`, `tv`).
//
// The lists have no key of their own: a row is its position in stored order (rowid order),
// the first row is position 0. Numbers in `config` may be stored as the text the operator
// typed; the readers below convert them.
//
// Readers never throw and never create the file: a missing or damaged file or table gives
// empty lists and start values, with a line in the log (category "zozi.livetv") and the
// problem in *problems. Writers throw db::DbError.
#include "common/db.h"

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcLiveTv)

namespace zozi::livetv {

inline constexpr const char* kDbLivetv = "db_livetv.db";

// The shipped tables with their shipped rows (one `config` row, three sample slides drawn at
// first start, a few ticker messages).
std::vector<db::TableDef> livetvTables();

// Creates what is missing at first start. Never throws: a file that cannot be used is
// logged and returned as a message (empty when all is well).
QString prepareDatabase();

// Allowed range of a numeric setting and the value taken at load when the stored one is
// not a number or lies outside the range. The editing screens refuse values outside the
// range where they are typed. 0 means "never" for every timer.
struct SettingRange {
    int min;
    int max;
    int fallback;
    bool contains(qint64 v) const { return v >= min && v <= max; }
};
inline constexpr SettingRange kTempoRotacaoS{0, 3600, 5};   // seconds between rotation steps
inline constexpr SettingRange kTempoPubMin{0, 1440, 0};     // minutes between sponsor pictures
inline constexpr SettingRange kDuracaoPubS{0, 3600, 0};     // seconds a sponsor picture stays
inline constexpr SettingRange kTempoCompeticaoS{0, 3600, 0}; // seconds per scoreboard table

// Display modes as stored in `Visualizacao`, compared exactly.
inline constexpr const char* kModoVideos = "Videos";
inline constexpr const char* kModoImagens = "Imagens";
inline constexpr const char* kModoTv = "TV";

// The `config` row as the live screen uses it, already converted and range-checked.
struct LiveConfig {
    QString Visualizacao;          // "Videos", "Imagens", "TV" or anything else (no media)
    int tempoRotacaoMs = kTempoRotacaoS.fallback * 1000;
    int tempo_pub = kTempoPubMin.fallback;   // minutes
    int duracao_pub = kDuracaoPubS.fallback; // seconds
    bool pub_activo = false;
    QString canal_tv;              // channel chosen on the TV channels screen (by `tv.nome`)
    int tipo_tv = 0;
    QString endereco_tv;           // the TV address used when no stored channel has one
    int tempo_competicao = kTempoCompeticaoS.fallback; // seconds
    int num_jogador = 0;
};

// The four lists the live screen plays.
enum class List { Videos, Imagens, Publicidade, Mensagens };
QString tableName(List which);
QString fieldName(List which);

struct TvChannel {
    QString nome;
    QString link;
    QString TIPO; // "0" media player, anything else the other kind
};

// Conversions used on `config`:
// a whole number from a stored number or text; text rounds to the nearest (halves to even);
// a decimal comma is accepted. Empty / not a number -> nullopt.
std::optional<qint64> wholeNumber(const QVariant& v);
// seconds (number or text) x 1000, then the whole part: "2,5" -> 2500.
std::optional<qint64> millisFromSeconds(const QVariant& v);

LiveConfig readConfig(QStringList* problems = nullptr);
// Every non-null entry of the list in stored order.
QStringList readList(List which, QStringList* problems = nullptr);
std::vector<TvChannel> readTvChannels(QStringList* problems = nullptr);
// The address TV mode plays: the `link` of the channel named `canal_tv` (first match) when
// it has one, else `endereco_tv`.
QString tvAddress(const LiveConfig& config, QStringList* problems = nullptr);
QString tvChannelName(const LiveConfig& config);

// Replaces a whole list, in one transaction.
void writeList(List which, const QStringList& entries);
// Writes one field of the `config` row (creating the row when the table is empty).
// Only the known field names are accepted; anything else throws DbError.
void writeConfigValue(const QString& field, const QVariant& value);
// Several fields, all or none, in one transaction.
void writeConfigValues(const std::vector<std::pair<QString, QVariant>>& values);

} // namespace zozi::livetv
