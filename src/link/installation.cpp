#include "installation.h"

#include "common/db.h"
#include "common/language.h"
#include "frame.h"
#include "handover.h"
#include "owed.h"

#include <array>
#include <optional>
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

registo_mesa unusedTable()
{
    registo_mesa m;
    m.jogo_pago = true;
    return m;
}

// Only what the rows change is reset. A record keeps what the run knows of its devices (a game
// in play or owed, an acknowledge to send, lamps read, timeouts) while its row names the same
// devices; the active flags always come from the row, which undoes a switch-off by the reply
// timeout. Another timer at the table is a new device and starts afresh; so does a display or a
// lighting interface of its own. A record no row fills is cleared, so a removed device is
// never polled again.
void applyTables(SharedState& s, const std::vector<TableRow>& rows)
{
    std::array<const TableRow*, kTableRecords> rowOf{};
    for (const TableRow& r : rows) rowOf[std::size_t(r.numero - 1)] = &r;
    for (int i = 0; i < kTableRecords; ++i) {
        registo_mesa& m = s.mesas[i];
        const TableRow* r = rowOf[std::size_t(i)];
        if (!r) {
            m = unusedTable();
            continue;
        }
        const QString numero = QString::number(r->numero);
        const QString endereco = addressOf(r->sn);
        if (m.numero != numero || m.endereco != endereco) m = unusedTable();
        m.numero = numero;
        m.endereco = endereco;
        m.activo = r->activo;
        m.acertar_relogio = true; // every load sets each table's clock again

        const QString disp = r->sn_disp.isEmpty() ? QString() : addressOf(r->sn_disp);
        if (disp != m.endereco_disp) m.timeouts_disp = 0;
        m.endereco_disp = disp;
        m.activo_disp = r->activo_disp;

        const QString luz = r->sn_Luz.isEmpty() ? QString() : addressOf(r->sn_Luz);
        // A lighting interface that is new, or back from a switch-off, has its lamp read again.
        if (luz != m.endereco_luz || (r->activo_luz && !m.activo_luz)) {
            m.timeouts_luz = 0;
            m.luz_lida = false;
        }
        m.endereco_luz = luz;
        m.activo_luz = r->activo_luz;
    }
}

// Machine records follow the stored order, so a machine keeps its timeouts by its address. The
// credits a tile shows go when another machine, or none, answers to its number.
void applyMachines(SharedState& s, const std::vector<MachineRow>& rows)
{
    std::array<registo_maquina, kMachineRecords> before;
    for (int i = 0; i < kMachineRecords; ++i) before[std::size_t(i)] = s.maquinas[i];
    std::array<QString, kMaxMachines> addressBefore;
    for (const registo_maquina& old : before) {
        bool ok = false;
        const int m = old.numero.toInt(&ok);
        if (ok && m >= 1 && m <= kMaxMachines) addressBefore[std::size_t(m - 1)] = old.endereco;
    }
    std::array<QString, kMaxMachines> addressNow;
    for (int j = 0; j < kMachineRecords; ++j) {
        registo_maquina& r = s.maquinas[j];
        r = registo_maquina{};
        if (j >= int(rows.size())) continue;
        const MachineRow& row = rows[std::size_t(j)];
        r.numero = QString::number(row.numero);
        r.endereco = addressOf(row.sn);
        r.descricao = row.descricao;
        r.activa = row.activa;
        for (const registo_maquina& old : before)
            if (!old.endereco.isEmpty() && old.endereco == r.endereco) {
                r.timeouts = old.timeouts;
                break;
            }
        addressNow[std::size_t(row.numero - 1)] = r.endereco;
    }
    for (int p = 0; p < kMaxMachines; ++p)
        if (addressNow[std::size_t(p)] != addressBefore[std::size_t(p)]) s.tiles_maquinas[p].valor = 0;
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

    // Everything is read before a record changes: a database fault midway leaves the records,
    // the hand-over slots and the polling as they were.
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
        TableRow t{n, sn, activo, {}, {}};
        t.sn_disp = q.value(3).toString().trimmed();
        t.activo_disp = !t.sn_disp.isEmpty() && db::yes(q.value(4));
        t.sn_Luz = q.value(5).toString().trimmed();
        t.activo_luz = !t.sn_Luz.isEmpty() && db::yes(q.value(6));
        if (activo && n > out.highestActiveTable) out.highestActiveTable = n;
        out.tables.push_back(t);
    }
    q = QSqlQuery();

    QSqlQuery mq = d.exec(QStringLiteral("SELECT NMaq, sn, descricao, activa FROM TbMaquinas ORDER BY id"));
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
        const bool activa = db::yes(mq.value(3));
        if (activa && m > out.highestActiveMachine) out.highestActiveMachine = m;
        out.machines.push_back({m, sn, mq.value(2).toString(), activa});
    }
    mq = QSqlQuery();

    // A value that is not whole cents is reported, never read as 0; the rest still loads.
    std::optional<qint32> recebido;
    try {
        recebido = readReceived(d);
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

    // Money counted before a restart that could not be stored yet: the polling stores it.
    std::optional<qint32> diario;
    try {
        diario = qint32(unsavedTotal(d));
    } catch (const db::DbError& e) {
        out.problems << e.message();
    }

    // A payment taken but not yet handed to its timer survives the re-read; an unsound row
    // is set aside and named instead.
    PendingLoad pending = loadPendingHandovers(d, [&](int n) { return seen.count(n) > 0; });
    out.problems << pending.problems;

    applyTables(s, out.tables);
    applyMachines(s, out.machines);
    if (diario) {
        s.recebido_por_guardar += *diario - s.recebido_a_parte;
        s.recebido_a_parte = *diario;
    }
    if (recebido) s.total_recebido = *recebido + s.recebido_por_guardar;
    for (int k = 0; k < kMaxTables; ++k) {
        s.pagamento_enviado[k] = true;
        s.valor_pago[k] = 0;
    }
    for (const PendingHandover& p : pending.rows) {
        const int k = p.mesa - 1;
        s.pagamento_enviado[k] = false;
        s.estado_pagamento[k] = std::uint8_t(p.estado);
        s.valor_pago[k] = p.valor;
        s.valor_jogo_pago[k] = p.jogo;
        s.jogos_jogo_pago[k] = p.jogos;
    }
    // A booking whose paid flag was not yet checked: checked before the flag is trusted.
    for (int k = 0; k < kMaxTables; ++k) s.conferir_pago[k] = {};
    try {
        for (const PaidFlagCheck& c : paidFlagChecks(d))
            if (seen.count(c.mesa)) s.conferir_pago[c.mesa - 1] = {true, {c.jogo, c.jogos}};
    } catch (const db::DbError& e) {
        out.problems << e.message();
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
