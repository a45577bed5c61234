#include "installation.h"

#include "common/db.h"
#include "frame.h"
#include "handover.h"

#include <set>

namespace zozi {

namespace {
QString addressOf(const QString& sn) { return QString::fromStdString(frame::sn_para_endereco(sn.toStdString())); }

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

InstallationLoad loadInstallation(SharedState& s)
{
    InstallationLoad out;
    db::Db d(QString::fromLatin1(db::kComunicacao));

    // Nothing of an earlier installation may survive: a removed or renumbered row must not
    // leave its addresses behind in another table's record.
    for (int i = 0; i < kTableRecords; ++i) {
        s.mesas[i] = registo_mesa{};
        s.mesas[i].jogo_pago = true;
    }
    for (int i = 0; i < kMachineRecords; ++i) s.maquinas[i] = registo_maquina{};
    for (int k = 0; k < kMaxTables; ++k) s.pagamento_enviado[k] = true;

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
            out.problems << QStringLiteral("Mesa \"%1\" (SN: %2): número fora de 1..48, ignorada")
                                .arg(q.value(0).toString(), sn);
            continue;
        }
        const bool activo = db::yes(q.value(2));
        if (seen.count(n)) {
            if (activo) out.duplicateActive << QString::number(n);
            out.problems << QStringLiteral("Mesa %1 (SN: %2): número repetido, ignorada").arg(n).arg(sn);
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
        if (activo && n > out.highestActiveTable) out.highestActiveTable = n;
        out.tables.push_back(t);
    }

    QSqlQuery mq = d.exec(QStringLiteral("SELECT NMaq, sn, descricao, activa FROM TbMaquinas ORDER BY id"));
    int j = 0;
    int mrow = 0;
    while (mq.next()) {
        if (mrow++ >= kMaxMachines) break;
        bool ok = false;
        const int m = wholeNumber(mq.value(0), &ok);
        const QString sn = mq.value(1).toString();
        if (!ok || m < 1 || m > kMaxMachines) {
            out.problems << QStringLiteral("Máquina \"%1\" (SN: %2): número fora de 1..102, ignorada")
                                .arg(mq.value(0).toString(), sn);
            continue;
        }
        registo_maquina& r = s.maquinas[j++];
        r.activa = db::yes(mq.value(3));
        r.endereco = addressOf(sn);
        r.numero = QString::number(m);
        r.descricao = mq.value(2).toString();
        if (r.activa && m > out.highestActiveMachine) out.highestActiveMachine = m;
        out.machines.push_back({m, sn, r.descricao, r.activa});
    }

    s.total_recebido = d.scalar(QStringLiteral("SELECT valor FROM Tbrecebido ORDER BY id LIMIT 1")).toInt();

    // A payment taken but not yet handed to its timer survives the re-read.
    for (const PendingHandover& p : pendingHandovers(d)) {
        const int k = p.mesa - 1;
        if (k < 0 || k >= kMaxTables) continue;
        s.pagamento_enviado[k] = false;
        s.estado_pagamento[k] = p.estado;
        s.valor_pago[k] = p.valor;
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
