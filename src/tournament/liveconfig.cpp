#include "liveconfig.h"

#include "common/db.h"

namespace zozi::tournament::liveconfig {

namespace {
const char* const kFile = "livetv.db";

QVariant firstRow(const char* field)
{
    db::Db d(QString::fromLatin1(kFile));
    return d.scalar(QStringLiteral("SELECT %1 FROM config ORDER BY id LIMIT 1").arg(QLatin1String(field)));
}

void writeFirstRow(const char* field, const QVariant& v)
{
    db::Db d(QString::fromLatin1(kFile));
    d.exec(QStringLiteral("UPDATE config SET %1=? WHERE id=(SELECT MIN(id) FROM config)").arg(QLatin1String(field)), {v});
}
} // namespace

std::optional<QString> tempoCompeticao()
{
    try {
        const QVariant v = firstRow("tempo_competicao");
        if (v.isNull() || !v.isValid()) return std::nullopt;
        return v.toString();
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

void setTempoCompeticao(const QString& seconds) { writeFirstRow("tempo_competicao", seconds); }

int numJogador()
{
    try {
        bool ok = false;
        const int n = firstRow("num_jogador").toInt(&ok);
        return ok && n > 0 ? n : 0;
    } catch (const db::DbError&) {
        return 0;
    }
}

void setNumJogador(int n) { writeFirstRow("num_jogador", n); }

} // namespace zozi::tournament::liveconfig
