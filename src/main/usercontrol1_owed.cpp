// The amount of an unpaid game kept across restarts: stored when the pay prompt shows, settled
// with the payment or the count that ends it, and held against the timer after a start.
#include "usercontrol1.h"

#include "common/crashpoint.h"
#include "link/owed.h"

#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>

namespace zozi {

namespace {
Q_LOGGING_CATEGORY(lcOwed, "zozi.owed")
} // namespace

qint32 UserControl1::jogos_de(qint32 valor) const
{
    const int n = numero_mesa();
    if (n == 0) return -1;
    const IdentidadeJogo& visto = ctx_.state.jogo_visto[n - 1];
    return visto.valor == valor ? visto.jogos : -1;
}

void UserControl1::guarda_divida()
{
    const int n = numero_mesa();
    // Only an amount the timer showed this run: valor_ant starts as a placeholder.
    if (n == 0 || !divida_lida_ || valor_ant <= 0) return;
    divida_por_guardar_ = true;
    tenta_guardar_retido();
}

void UserControl1::guarda_retido(bool comPedido)
{
    const int n = numero_mesa();
    comPedido = comPedido && divida_por_guardar_;
    if (n == 0 || (por_guardar_.empty() && !comPedido)) return;
    std::optional<OwedGame> pedido;
    if (comPedido) pedido = OwedGame{jogo_pedido_.valor, jogo_pedido_.jogos};
    keepUnsaved(n, por_guardar_, pedido);
    const bool contados = !por_guardar_.empty();
    for (const UnsavedAmount& c : por_guardar_) ctx_.state.recebido_a_parte += c.valor;
    por_guardar_.clear();
    if (pedido) {
        divida_por_guardar_ = false;
        divida_guardada_ = pedido->valor;
    }
    if (contados) crashPoint("unsaved-kept");
    if (pedido) crashPoint("owed-stored");
}

bool UserControl1::tenta_guardar_retido()
{
    try {
        guarda_retido();
    } catch (const db::DbError& e) {
        // Kept in this run, and tried again at the next look; a restart before then forgets it.
        if (!avisou_retido_)
            qCWarning(lcOwed) << "table" << numero_mesa() << "holds money the disk did not take yet:" << e.message();
        avisou_retido_ = true;
        return false;
    }
    avisou_retido_ = false;
    return true;
}

void UserControl1::guarda_a_parte()
{
    guarda_retido(false);
    if (const int n = numero_mesa()) moveBesideToUnsaved(n);
}

void UserControl1::divida_de_antes(qint32 valor)
{
    const int n = numero_mesa();
    if (n == 0) return;
    // What the disk refused so far is tried again at every look.
    tenta_guardar_retido();
    const std::uint8_t jogo = estado_do_jogo();
    if (pagamento_em_aberto && jogo_pedido_.valor > 0 && jogo == kStopped) {
        // The game asked for was followed by another that ended unseen (the polling held or
        // the timer silent, or both within one look): that one is counted as received, and the
        // new one is asked for. Only a new game takes an unpaid amount off a stopped timer.
        const qint32 jogos = jogos_de(valor);
        if (valor == 0 || (jogo_pedido_.jogos >= 0 && jogos >= 0 && jogos != jogo_pedido_.jogos)) {
            const qint32 antes = jogo_pedido_.valor;
            jogo_pedido_ = {};
            vez_do_som = 0;
            conta_jogo_por_pagar(antes);
        }
    }
    if (divida_resolvida_) return;
    if (!divida_lida_) {
        divida_lida_ = true;
        try {
            divida_ = owedGame(n);
        } catch (const db::DbError& e) {
            qCWarning(lcOwed) << "the amount table" << n << "owed before the start cannot be read:" << e.message();
            divida_resolvida_ = true;
            return;
        }
    }
    if (!divida_) {
        divida_resolvida_ = true;
        return;
    }
    divida_guardada_ = divida_->valor;
    const qint32 devido = divida_->valor;
    const SharedState& s = ctx_.state;
    if (jogo == kStopped) {
        // A timer back at 0 under the debt had a game started over it (and ended at nothing, or
        // cleared at the device): counted, as a running program counts it under an open prompt.
        if (valor == 0) {
            divida_resolvida_ = true;
            conta_jogo_por_pagar(devido);
            return;
        }
        const qint32 jogos = jogos_de(valor);
        // The games count of an unpaid game is read with its amount: a tick that missed it waits.
        if (valor == devido && divida_->jogos >= 0 && jogos < 0 && !s.mesas[n - 1].jogo_pago) return;
        // Of two games of one amount, the later one ended under another games count.
        const bool mesmoJogo = divida_->jogos < 0 || jogos < 0 || jogos == divida_->jogos;
        if (valor == devido && mesmoJogo) {
            // The same game: the prompt asks for it again, unless the timer was told it is paid.
            divida_resolvida_ = true;
            if (s.mesas[n - 1].jogo_pago && s.pagamento_enviado[n - 1]) {
                try {
                    clearOwed(n);
                    divida_guardada_ = 0;
                } catch (const db::DbError&) {
                }
            }
            return;
        }
    } else if (jogo != kPlaying) {
        return; // an alarm or a waiter call: the game is told once the timer shows it
    }
    // Another game was started over it while the program was down: counted as the running
    // program counts one, with the unpaid-game notice.
    divida_resolvida_ = true;
    conta_jogo_por_pagar(devido);
}

void UserControl1::nada_a_pagar(qint32 valor)
{
    const int n = numero_mesa();
    SharedState& s = ctx_.state;
    if (n == 0 || valor != 0 || estado_do_jogo() != kStopped || s.mesas[n - 1].jogo_pago) return;
    // Settled as a paid game is, before the prompt's first blink: no button, no receipt of 0,00.
    s.mesas[n - 1].jogo_pago = true;
    Timer_euro->stop();
    Command_pagar->hide();
    pagamento_em_aberto = false;
    pagar_escondido = false;
    jogo_pedido_ = {};
    divida_por_guardar_ = false;
    vez_do_som = 0;
}

} // namespace zozi
