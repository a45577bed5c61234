/*
 * Describes the four tables of the communication database that hold the link settings, the
 * installed devices and the serial-port paths. Each definition carries its column text, lists of
 * column names and any starting rows; the two device tables start without rows.
 */
#include "tables.h"

#include "linksettings.h"

namespace zozi {

std::vector<db::TableDef> installTables()
{
    const QString file = QString::fromLatin1(db::kComunicacao);
    // The Parametros row begins with 0, 1 and 10, the same defaults as LinkSettings: port 1, 19200
    // bit/s and the fastest receive.
    std::vector<db::TableDef> t;
    // No password ships: pwd_por_definir makes the first login ask the owner to choose one.
    t.push_back({file, QStringLiteral("Parametros"),
                 QStringLiteral("Porta INTEGER, baudrate INTEGER, Vel INTEGER, pwd TEXT, mensagem TEXT, luzes INTEGER, "
                                "pwd_por_definir INTEGER DEFAULT 0"),
                 {QStringLiteral("Porta"), QStringLiteral("baudrate"), QStringLiteral("Vel"), QStringLiteral("pwd"),
                  QStringLiteral("mensagem"), QStringLiteral("luzes")},
                 {QStringLiteral("Porta"), QStringLiteral("baudrate"), QStringLiteral("Vel"), QStringLiteral("pwd"),
                  QStringLiteral("mensagem"), QStringLiteral("luzes"), QStringLiteral("pwd_por_definir")},
                 {{0, 1, 10, QVariant(), QStringLiteral("Bem-vindo"), 1, 1}}});
    t.push_back({file, QStringLiteral("TbContadores"),
                 QStringLiteral("sn TEXT, NMESA TEXT, descricao TEXT, activo INTEGER DEFAULT 0, sn_disp TEXT, "
                                "activo_disp INTEGER DEFAULT 0, sn_Luz TEXT, activo_Luz INTEGER DEFAULT 0, "
                                "total_acu INTEGER DEFAULT 0, total_00 INTEGER DEFAULT 0, total_08 INTEGER DEFAULT 0, "
                                "total_12 INTEGER DEFAULT 0, total_15 INTEGER DEFAULT 0, total_20 INTEGER DEFAULT 0, "
                                "N_jogos INTEGER DEFAULT 0, N_resets INTEGER DEFAULT 0, N_prog INTEGER DEFAULT 0, "
                                "Ultima_act TEXT"),
                 {QStringLiteral("sn"), QStringLiteral("NMESA"), QStringLiteral("activo"), QStringLiteral("sn_disp"),
                  QStringLiteral("activo_disp"), QStringLiteral("sn_Luz"), QStringLiteral("activo_Luz"),
                  QStringLiteral("total_acu")},
                 {}, {}});
    // Applies to the definition pushed last, so this line must stay directly behind TbContadores;
    // another push in between would mark the wrong table.
    t.back().kept = true; // the installation itself
    t.push_back({file, QStringLiteral("TbMaquinas"),
                 QStringLiteral("sn TEXT, NMaq TEXT, descricao TEXT, activa INTEGER DEFAULT 0, "
                                "total_acu INTEGER DEFAULT 0, total_00 INTEGER DEFAULT 0, total_08 INTEGER DEFAULT 0, "
                                "total_12 INTEGER DEFAULT 0, total_15 INTEGER DEFAULT 0, total_20 INTEGER DEFAULT 0, "
                                "Ultima_act TEXT"),
                 {QStringLiteral("sn"), QStringLiteral("NMaq"), QStringLiteral("descricao"), QStringLiteral("activa")},
                 {}, {}});
    // UNIQUE is needed by the ON CONFLICT(Porta) statements that store device paths: SQLite
    // refuses them without a unique constraint on that column.
    db::TableDef ports{file, QStringLiteral("PortasSerie"), QStringLiteral("Porta INTEGER UNIQUE, caminho TEXT"),
                       {QStringLiteral("Porta"), QStringLiteral("caminho")},
                       {QStringLiteral("Porta"), QStringLiteral("caminho")}, {}};
    // Rows go by port number, from 1 with /dev/ttyS0 to 4 with /dev/ttyUSB1, whereas Porta in
    // Parametros is a position from 0. Raising kPortCount alone would add rows with an empty path,
    // since defaultDevicePath knows four ports.
    for (int n = 1; n <= kPortCount; ++n) ports.rows.push_back({n, defaultDevicePath(n)});
    // push_back copies the definition, so its rows have to be complete by now.
    t.push_back(ports);
    return t;
}

} // namespace zozi
