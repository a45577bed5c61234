/*
 * Reads and writes two values in the live screen's settings, the time with its own query and the
 * rest through the livetv helpers.
 */
#include "liveconfig.h"

#include "common/db.h"
#include "livetv/tables.h"

namespace zozi::tournament::liveconfig {

std::optional<QString> tempoCompeticao()
{
    try {
        db::Db d(QString::fromLatin1(livetv::kDbLivetv));
        const QVariant v = d.scalar(QStringLiteral("SELECT tempo_competicao FROM config ORDER BY rowid LIMIT 1"));
        // A missing row and a NULL column both count as no stored time.
        if (v.isNull() || !v.isValid()) return std::nullopt;
        return v.toString();
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

void setTempoCompeticao(const QString& seconds) { livetv::writeConfigValue(QStringLiteral("tempo_competicao"), seconds); }

// A negative stored number counts as 0.
int numJogador() { return std::max(0, livetv::readConfig().num_jogador); }

void setNumJogador(int n) { livetv::writeConfigValue(QStringLiteral("num_jogador"), n); }

} // namespace zozi::tournament::liveconfig
