// The tile's payment, the unpaid amount of a game started over it, and the receipt.
#include "usercontrol1.h"

#include "common/crashpoint.h"
#include "common/db.h"
#include "common/language.h"
#include "link/frame.h"
#include "link/handover.h"
#include "receipt.h"
#include "sound.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace zozi {

namespace {
const Captions kAtencao{"Atenção", "Attention", "Atención", "Attention"};
const Captions kSemImpressora{
    "Não há impressora disponível: os pagamentos são registados, mas os talões não são impressos.",
    "No printer available: payments are recorded, but receipts are not printed.",
    "No hay impresora disponible: los pagos se registran, pero los tickets no se imprimen.",
    "Aucune imprimante disponible : les paiements sont enregistrés, mais les tickets ne sont pas imprimés."};
const Captions kFalhaImpressao{"O talão Nº %1 não foi impresso (%2).", "Receipt no. %1 was not printed (%2).",
                               "El ticket Nº %1 no se imprimió (%2).", "Le ticket nº %1 n'a pas été imprimé (%2)."};
const Captions kSemNumero{
    "O número do último talão não se pode ler: os talões não são numerados nem impressos até ser corrigido.",
    "The last receipt number cannot be read: receipts are not numbered or printed until it is fixed.",
    "El número del último ticket no se puede leer: los tickets no se numeran ni imprimen hasta corregirlo.",
    "Le numéro du dernier ticket est illisible : les tickets ne sont ni numérotés ni imprimés."};
const Captions kSemTalao{"O talão de %1 € não foi registado nem impresso: %2",
                         "The receipt of %1 € was not recorded or printed: %2",
                         "El ticket de %1 € no se registró ni imprimió: %2",
                         "Le ticket de %1 € n'a été ni enregistré ni imprimé : %2"};
const Captions kPagamentoNaoGuardado{
    "O pagamento de %1 € da %2 não ficou guardado (%3). O contador não é avisado e o jogo continua por pagar: "
    "receba-o de novo quando o problema estiver resolvido.",
    "The payment of %1 € of %2 was not saved (%3). The timer is not told and the game stays unpaid: "
    "take it again once the problem is solved.",
    "El pago de %1 € de %2 no se guardó (%3). El contador no es avisado y el juego sigue por pagar: "
    "cóbrelo de nuevo cuando el problema esté resuelto.",
    "Le paiement de %1 € de %2 n'a pas été enregistré (%3). Le compteur n'est pas prévenu et la partie reste "
    "impayée : encaissez-la à nouveau une fois le problème résolu."};
const Captions kHistoricoPorEscrever{
    "O talão Nº %1 é impresso, mas o histórico não foi escrito (%2); será escrito no próximo arranque.",
    "Receipt no. %1 is printed, but the history was not written (%2); it is written at the next start.",
    "El ticket Nº %1 se imprime, pero el historial no se escribió (%2); se escribirá en el próximo arranque.",
    "Le ticket nº %1 est imprimé, mais l'historique n'a pas été écrit (%2) ; il le sera au prochain démarrage."};
const Captions kRecebidoNaoGuardado{
    "%1 € da %2 foram contados como recebidos, mas não ficaram guardados (%3).",
    "%1 € of %2 were counted as received, but not saved (%3).",
    "%1 € de %2 se contaron como recibidos, pero no se guardaron (%3).",
    "%1 € de %2 ont été comptés comme reçus, mais pas enregistrés (%3)."};

QString euros(qint32 cents) { return QString::fromStdString(frame::formata_valor(cents)); }
} // namespace

void UserControl1::avisa(const QString& titulo, const QString& texto)
{
    if (servicos()) servicos()->tellOperator(titulo, texto);
}

void UserControl1::Command_pagar_Click()
{
    // Disabled first: nothing that runs meanwhile can pay this game again.
    if (!Command_pagar->isEnabled()) return;
    const int n = numero_mesa();
    if (n == 0) return;
    Command_pagar->setEnabled(false);
    SharedState& s = ctx_.state;

    // The money is put aside before anything can wait or fail: the stored row (with the receipt
    // number, when receipts are printed) in one transaction, then the slots, so that the polling
    // never finds half a hand-over and a restart loses nothing. A payment that cannot be stored
    // is not handed over: the game stays owed.
    const qint32 valor = valor_ant;
    const bool comTalao = ctx_.epson_tm220 == 1 && ctx_.numtalValid;
    NumberedReceipt recibo;
    std::vector<NumberedReceipt> numeradosAntes;
    QString semNumero;
    try {
        // The payment settles the table's asked row: amounts counted before go into RecebidoPorGuardar first.
        guarda_a_parte();
        if (comTalao) recibo = receiptForPayment(ctx_.numtal, valor, QDateTime::currentDateTime(), &numeradosAntes, &semNumero);
        crashPoint("payment-before-store");
        db::Db d(QString::fromLatin1(db::kComunicacao));
        storePendingHandover(d, PendingHandover{n, 1, valor, valor, jogos_de(valor)}, comTalao ? &recibo : nullptr);
    } catch (const db::DbError& e) {
        Command_pagar->setEnabled(true);
        avisa(tr4(kAtencao, ctx_.idioma), tr4(kPagamentoNaoGuardado, ctx_.idioma).arg(euros(valor), Mesa(), e.message()));
        talaoPorNumerar(numeradosAntes, {});
        return;
    }
    crashPoint("payment-stored");
    if (comTalao) talaoPorNumerar(numeradosAntes, semNumero);

    Timer_euro->stop();
    z->show();
    Sound::play(QStringLiteral("responder_empregado"));
    vez_do_som = 0;
    s.estado_pagamento[n - 1] = 1;
    s.pagamento_enviado[n - 1] = false;
    s.modo_display[n - 1] = 0;
    s.modo_display_enviado[n - 1] = false;
    s.mesas[n - 1].jogo_pago = true;
    // A payment still waiting for its hand-over keeps its amount: the stored row adds up too.
    s.valor_pago[n - 1] += valor;
    s.valor_jogo_pago[n - 1] = valor;
    s.jogos_jogo_pago[n - 1] = jogos_de(valor);
    pagamento_em_aberto = false;
    jogo_pedido_ = {};
    // Its row went with the payment's.
    divida_por_guardar_ = false;
    divida_guardada_ = 0;
    pagar_escondido = false;

    // Idle look at once, so a game start meanwhile finds nothing to count.
    Command_pagar->hide();
    Image_empregado->hide();
    z->show();
    Label_mesa->show();
    if (ctx_.usa_dupla_tarifa) oferece_preco_especial();

    if (ctx_.epson_tm220 == 1) talao(valor, comTalao ? &recibo : nullptr);

    // The pause after a payment runs on its own: the polling goes on meanwhile.
    z->setEnabled(false);
    QPointer<QLabel> mesa(z);
    QTimer::singleShot(pausa_pagamento_ms_, this, [mesa] {
        if (mesa) mesa->setEnabled(true);
    });
}

void UserControl1::conta_jogo_por_pagar(qint32 valor)
{
    // A new game started while the last one was still to be paid: that amount counts as
    // received. The button goes first, so later ticks cannot count it again.
    SharedState& s = ctx_.state;
    const QString mesa = Label_mesa->text();
    const QString a = euros(valor);
    QString texto;
    switch (ctx_.idioma) {
    case 0: texto = QStringLiteral("A ") + mesa + QStringLiteral(" tem ") + a + QStringLiteral("€ por pagar!"); break;
    case 1: texto = QStringLiteral("The ") + mesa + QStringLiteral(" has ") + a + QStringLiteral("€ to pay!"); break;
    case 2: texto = QStringLiteral("El ") + mesa + QStringLiteral(" tiene ") + a + QStringLiteral("€ por pagar!"); break;
    // Named too: the notice lists every table counted while it is up.
    default: texto = QStringLiteral("Le ") + mesa + QStringLiteral(" a ") + a + QStringLiteral("€ à payer!"); break;
    }
    if (servicos()) servicos()->showAviso(texto);
    Timer_euro->stop();
    Command_pagar->hide();
    pagamento_em_aberto = false;
    pagar_escondido = false;

    // Counted, with its receipt number, before anything is printed: a printer that fails
    // cannot leave it uncounted. Money that cannot be stored moves from its asked row to the
    // places of unsaved money, which the polling stores as soon as it can; its receipt is
    // printed then.
    const bool comTalao = ctx_.epson_tm220 == 1 && ctx_.numtalValid;
    NumberedReceipt recibo;
    std::vector<NumberedReceipt> numeradosAntes;
    QString semNumero;
    bool numerado = false;
    bool guardado = true;
    // The table's asked row stands for this amount: the booking settles it.
    const bool linha = divida_guardada_ != 0 && divida_guardada_ == valor;
    divida_guardada_ = 0;
    divida_por_guardar_ = false;
    try {
        if (comTalao) recibo = receiptForPayment(ctx_.numtal, valor, QDateTime::currentDateTime(), &numeradosAntes, &semNumero);
        s.total_recebido = addReceived(valor, comTalao ? &recibo : nullptr, linha ? numero_mesa() : 0) + s.recebido_por_guardar;
        numerado = comTalao;
    } catch (const db::DbError& e) {
        s.recebido_por_guardar += valor;
        s.total_recebido += valor;
        por_guardar_.push_back({valor, ctx_.epson_tm220 == 1, linha});
        guardado = false;
        // Kept in the places of unsaved money now, or at a later look.
        tenta_guardar_retido();
        avisa(tr4(kAtencao, ctx_.idioma), tr4(kRecebidoNaoGuardado, ctx_.idioma).arg(a, mesa, e.message()));
    }
    crashPoint("unpaid-game-booked");
    if (comTalao) talaoPorNumerar(numeradosAntes, numerado ? semNumero : QString());

    if (guardado && ctx_.epson_tm220 == 1) talao(valor, numerado ? &recibo : nullptr);
    QApplication::beep();
}

void UserControl1::talao(qint32 centimos, const NumberedReceipt* numerado)
{
    TileServices* sv = servicos();
    const QString titulo = tr4(kAtencao, ctx_.idioma);
    // It waits for its number in comunicacao.db; the operator was told.
    if (numerado && numerado->numero == 0) return;
    if (!ctx_.numtalValid) {
        if (sv && !sv->receiptPrinter().avisouSemNumero) {
            sv->receiptPrinter().avisouSemNumero = true;
            avisa(titulo, tr4(kSemNumero, ctx_.idioma));
        }
        return;
    }
    QDateTime agora = QDateTime::currentDateTime();
    qint32 numero = 0;
    QString espelho;
    if (numerado) {
        // Numbered with its money already; the history row follows it here, or at the next start.
        numero = numerado->numero;
        agora = numerado->data;
        try {
            recordReceiptHistory(*numerado, &espelho);
        } catch (const db::DbError& e) {
            avisa(titulo, tr4(kHistoricoPorEscrever, ctx_.idioma).arg(numero).arg(e.message()));
        }
    } else {
        try {
            numero = numberReceipt(ctx_.numtal, centimos, agora, &espelho);
        } catch (const db::DbError& e) {
            avisa(titulo, tr4(kSemTalao, ctx_.idioma).arg(euros(centimos), e.message()));
            return;
        }
    }
    ctx_.numtal = std::max(ctx_.numtal, numero);
    if (!espelho.isEmpty()) avisa(titulo, espelho);
    crashPoint("receipt-in-history");
    imprime_talao(numero, centimos, agora, numerado != nullptr);
}

void UserControl1::imprime_talao(qint32 numero, qint32 centimos, const QDateTime& quando, bool marcar)
{
    TileServices* sv = servicos();
    if (!sv) return;
    // The job is held open for the receipt's wait on its own: the polling goes on meanwhile.
    // The tile is the job's context; the main screen that serves it outlives it.
    sv->receiptPrinter().start(
        receiptLines(readReceiptHeader(), centimos, numero, quando), QStringLiteral("talao-%1").arg(numero),
        espera_talao_ms_, this, [this, numero, marcar](ReceiptPrinter::Result r, const QString& erro) {
            TileServices* sv = servicos();
            const QString titulo = tr4(kAtencao, ctx_.idioma);
            if (r == ReceiptPrinter::Result::Printed) {
                if (!marcar) return;
                try {
                    markReceiptPrinted(numero);
                } catch (const db::DbError&) {
                    // Still listed as not printed: the next start offers it again.
                }
            } else if (r == ReceiptPrinter::Result::NoPrinter) {
                if (sv && !sv->receiptPrinter().avisouSemImpressora) {
                    sv->receiptPrinter().avisouSemImpressora = true;
                    avisa(titulo, tr4(kSemImpressora, ctx_.idioma));
                }
            } else {
                avisa(titulo, tr4(kFalhaImpressao, ctx_.idioma).arg(numero).arg(erro));
            }
        });
}

} // namespace zozi
