#include "installation.h"

#include "common/db.h"
#include "common/language.h"
#include "frame.h"
#include "handover.h"

#include <array>
#include <set>

namespace zozi {

namespace {
QString addressOf(const QString& sn) { return QString::fromStdString(frame::sn_para_endereco(sn.toStdString())); }

// A device's serial as the installation stores it: its kind's letter and up to six digits, every
// one of which makes its address. Anything else would be turned into some address, possibly
// another device's.
bool soundSerial(const QString& sn, QChar letter)
{
    if (sn.size() < 2 || sn.size() > 7 || sn.front() != letter) return false;
    for (int i = 1; i < sn.size(); ++i)
        if (sn[i] < QLatin1Char('0') || sn[i] > QLatin1Char('9')) return false;
    return true;
}

const Captions kSerieInvalida{"%1 \"%2\": o número de série \"%3\" não é válido; ignorada até ser corrigido na instalação.",
                              "%1 \"%2\": the serial number \"%3\" is not valid; ignored until it is mended in the installation.",
                              "%1 \"%2\": el número de serie \"%3\" no es válido; ignorada hasta corregirlo en la instalación.",
                              "%1 \"%2\" : le numéro de série \"%3\" n'est pas valide ; ignoré jusqu'à sa correction."};

int wholeNumber(const QVariant& v, bool* ok)
{
    const QString text = v.toString().trimmed();
    bool good = false;
    const int n = text.toInt(&good);
    *ok = good;
    return n;
}
} // namespace

int lastPageFor(int highestActive, int perPage)
{
    return highestActive <= 0 ? 0 : (highestActive - 1) / perPage;
}

InstallationLoad loadInstallation(SharedState& s, int idioma)
{
    InstallationLoad out;
    db::Db d(QString::fromLatin1(db::kComunicacao));

    // Nothing of an earlier installation may survive: a removed or renumbered row must not
    // leave its addresses behind in another table's record. What the run learnt of a device
    // that is still there, at the same place, is taken over below; so is a timer's game when the
    // polling had switched the timer off in memory and its row turns it on again. A table the
    // editor turned off starts afresh.
    std::array<registo_mesa, kTableRecords> before;
    for (int i = 0; i < kTableRecords; ++i) before[std::size_t(i)] = s.mesas[i];
    std::array<registo_maquina, kMachineRecords> machinesBefore;
    for (int i = 0; i < kMachineRecords; ++i) machinesBefore[std::size_t(i)] = s.maquinas[i];
    for (int i = 0; i < kTableRecords; ++i) {
        s.mesas[i] = registo_mesa{};
        s.mesas[i].jogo_pago = true;
    }
    for (int i = 0; i < kMachineRecords; ++i) s.maquinas[i] = registo_maquina{};
    for (int k = 0; k < kMaxTables; ++k) {
        s.pagamento_enviado[k] = true;
        s.valor_pago[k] = 0;
    }

    QSqlQuery q = d.exec(QStringLiteral(
        "SELECT NMESA, sn, activo, sn_disp, activo_disp, sn_Luz, activo_Luz FROM TbContadores ORDER BY id"));
    std::set<int> seen;
    int row = 0;
    while (q.next()) {
        ++out.tableRowCount;
        if (row++ >= kMaxTables) continue; // only the first 48 rows are read
        bool ok = false;
        const int n = wholeNumber(q.value(0), &ok);
        const QString sn = q.value(1).toString();
        if (!ok || n < 1 || n > kMaxTables) {
            out.problems << tr4({"Mesa \"%1\" (SN: %2): número fora de 1..48, ignorada",
                                 "Table \"%1\" (SN: %2): number outside 1..48, ignored",
                                 "Mesa \"%1\" (SN: %2): número fuera de 1..48, ignorada",
                                 "Billard \"%1\" (SN: %2) : numéro hors de 1..48, ignoré"},
                                idioma)
                                .arg(q.value(0).toString(), sn);
            continue;
        }
        if (!soundSerial(sn, QLatin1Char('A'))) {
            out.problems << tr4(kSerieInvalida, idioma).arg(tr4({"Mesa", "Table", "Mesa", "Billard"}, idioma))
                                .arg(n).arg(sn);
            continue;
        }
        const bool activo = db::yes(q.value(2));
        if (seen.count(n)) {
            if (activo) out.duplicateActive << QString::number(n);
            out.problems << tr4({"Mesa %1 (SN: %2): número repetido, ignorada", "Table %1 (SN: %2): number repeated, ignored",
                                 "Mesa %1 (SN: %2): número repetido, ignorada",
                                 "Billard %1 (SN: %2) : numéro répété, ignoré"},
                                idioma)
                                .arg(n)
                                .arg(sn);
            continue;
        }
        seen.insert(n);
        registo_mesa& m = s.mesas[n - 1];
        m.numero = QString::number(n);
        m.endereco = addressOf(sn);
        m.activo = activo;
        m.jogo_pago = true;
        m.acertar_relogio = true;
        TableRow t{n, sn, activo, {}, {}};
        const QString disp = q.value(3).toString().trimmed();
        if (!disp.isEmpty()) {
            m.endereco_disp = addressOf(disp);
            m.activo_disp = db::yes(q.value(4));
            t.sn_disp = disp;
        }
        const QString luz = q.value(5).toString().trimmed();
        if (!luz.isEmpty()) {
            m.endereco_luz = addressOf(luz);
            m.activo_luz = db::yes(q.value(6));
            t.sn_Luz = luz;
        }
        const registo_mesa& old = before[std::size_t(n - 1)];
        if (!m.endereco.isEmpty() && old.endereco == m.endereco && (old.activo == m.activo || m.activo)) {
            m.timeouts_contador = old.timeouts_contador;
            m.estado_jogo = old.estado_jogo;
            m.jogo_pago = old.jogo_pago;
            m.pedido_confirmacao = old.pedido_confirmacao;
        }
        if (!m.endereco_disp.isEmpty() && old.endereco_disp == m.endereco_disp && old.activo_disp == m.activo_disp)
            m.timeouts_disp = old.timeouts_disp;
        if (!m.endereco_luz.isEmpty() && old.endereco_luz == m.endereco_luz && old.activo_luz == m.activo_luz) {
            m.timeouts_luz = old.timeouts_luz;
            m.luz_lida = old.luz_lida;
        }
        if (activo && n > out.highestActiveTable) out.highestActiveTable = n;
        out.tables.push_back(t);
    }

    QSqlQuery mq = d.exec(QStringLiteral("SELECT NMaq, sn, descricao, activa FROM TbMaquinas ORDER BY id"));
    int j = 0;
    int mrow = 0;
    std::set<int> seenMachines;
    while (mq.next()) {
        if (mrow++ >= kMaxMachines) break;
        bool ok = false;
        const int m = wholeNumber(mq.value(0), &ok);
        const QString sn = mq.value(1).toString();
        if (!ok || m < 1 || m > kMaxMachines) {
            out.problems << tr4({"Máquina \"%1\" (SN: %2): número fora de 1..102, ignorada",
                                 "Machine \"%1\" (SN: %2): number outside 1..102, ignored",
                                 "Máquina \"%1\" (SN: %2): número fuera de 1..102, ignorada",
                                 "Machine \"%1\" (SN: %2) : numéro hors de 1..102, ignorée"},
                                idioma)
                                .arg(mq.value(0).toString(), sn);
            continue;
        }
        if (!soundSerial(sn, QLatin1Char('B'))) {
            out.problems << tr4(kSerieInvalida, idioma).arg(tr4({"Máquina", "Machine", "Máquina", "Machine"}, idioma))
                                .arg(m).arg(sn);
            continue;
        }
        if (seenMachines.count(m)) {
            out.problems << tr4({"Máquina %1 (SN: %2): número repetido, ignorada",
                                 "Machine %1 (SN: %2): number repeated, ignored",
                                 "Máquina %1 (SN: %2): número repetido, ignorada",
                                 "Machine %1 (SN: %2) : numéro répété, ignorée"},
                                idioma)
                                .arg(m)
                                .arg(sn);
            continue;
        }
        seenMachines.insert(m);
        registo_maquina& r = s.maquinas[j++];
        r.activa = db::yes(mq.value(3));
        r.endereco = addressOf(sn);
        for (const registo_maquina& old : machinesBefore)
            if (old.endereco == r.endereco && old.activa == r.activa && !old.endereco.isEmpty()) {
                r.timeouts = old.timeouts;
                break;
            }
        r.numero = QString::number(m);
        r.descricao = mq.value(2).toString();
        if (r.activa && m > out.highestActiveMachine) out.highestActiveMachine = m;
        out.machines.push_back({m, sn, r.descricao, r.activa});
    }

    // A value that is not whole cents is reported, never read as 0; the rest still loads.
    try {
        s.total_recebido = readReceived(d) + s.recebido_por_guardar;
        // Only the first row is the takings; another one is never added in silently.
        const int rows = d.scalar(QStringLiteral("SELECT count(*) FROM Tbrecebido")).toInt();
        if (rows > 1)
            out.problems << tr4({"comunicacao.db: a tabela Tbrecebido tem %1 linhas em vez de uma; só a primeira conta "
                                 "como dinheiro recebido. Confira as outras e apague-as.",
                                 "comunicacao.db: table Tbrecebido has %1 rows instead of one; only the first counts as "
                                 "money received. Check the others and delete them.",
                                 "comunicacao.db: la tabla Tbrecebido tiene %1 filas en vez de una; solo la primera cuenta "
                                 "como dinero recibido. Revise las otras y bórrelas.",
                                 "comunicacao.db : la table Tbrecebido a %1 lignes au lieu d'une ; seule la première compte "
                                 "comme argent reçu. Vérifiez les autres et supprimez-les."},
                                idioma).arg(rows);
    } catch (const db::DbError& e) {
        out.problems << e.message();
    }

    // A payment taken but not yet handed to its timer survives the re-read; an unsound row
    // is set aside and named instead.
    PendingLoad pending = loadPendingHandovers(d, [&](int n) { return seen.count(n) > 0; });
    out.problems << pending.problems;
    for (const PendingHandover& p : pending.rows) {
        const int k = p.mesa - 1;
        s.pagamento_enviado[k] = false;
        s.estado_pagamento[k] = std::uint8_t(p.estado);
        s.valor_pago[k] = p.valor;
        s.valor_jogo_pago[k] = p.jogo;
    }

    s.mesa_actual = 0;
    s.maquina_actual = 0;
    s.ultima_pagina_mesas = lastPageFor(out.highestActiveTable, kTablesPerPage);
    s.ultima_pagina_maquinas = lastPageFor(out.highestActiveMachine, kMachinesPerPage);
    s.pagina_mesas = 0;
    s.pagina_maquinas = 0;
    return out;
}

} // namespace zozi
