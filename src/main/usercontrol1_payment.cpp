// The tile's payment, the unpaid amount of a game started over it, and the receipt.
#include "usercontrol1.h"

#include "common/db.h"
#include "common/language.h"
#include "link/frame.h"
#include "link/handover.h"
#include "receipt.h"
#include "sound.h"

#include <QApplication>
#include <QEventLoop>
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
    "O pagamento de %1 € da %2 é entregue ao contador, mas não ficou guardado (%3).",
    "The payment of %1 € of %2 is handed to the timer, but it was not saved (%3).",
    "El pago de %1 € de %2 se entrega al contador, pero no se guardó (%3).",
    "Le paiement de %1 € de %2 est transmis au compteur, mais n'a pas été enregistré (%3)."};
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
    // Disabled first: nothing that runs during the waits below can pay this game again.
    if (!Command_pagar->isEnabled()) return;
    const int n = numero_mesa();
    if (n == 0) return;
    Command_pagar->setEnabled(false);
    SharedState& s = ctx_.state;

    Timer_euro->stop();
    z->show();
    Sound::play(QStringLiteral("responder_empregado"));
    vez_do_som = 0;

    // The money is put aside before anything can wait or fail: the slots and the stored row
    // in one run, so the polling never finds half a hand-over and a restart loses nothing.
    const qint32 valor = valor_ant;
    QString naoGuardado;
    try {
        db::Db d(QString::fromLatin1(db::kComunicacao));
        storePendingHandover(d, PendingHandover{n, 1, valor});
    } catch (const db::DbError& e) {
        naoGuardado = e.message();
    }
    s.estado_pagamento[n - 1] = 1;
    s.pagamento_enviado[n - 1] = false;
    s.modo_display[n - 1] = 0;
    s.modo_display_enviado[n - 1] = false;
    s.mesas[n - 1].jogo_pago = true;
    // A payment still waiting for its hand-over keeps its amount: the stored row adds up too.
    s.valor_pago[n - 1] += valor;
    pagamento_em_aberto = false;
    pagar_escondido = false;

    // Idle look at once, so a game start meanwhile finds nothing to count.
    Command_pagar->hide();
    Image_empregado->hide();
    z->show();
    Label_mesa->show();
    if (ctx_.usa_dupla_tarifa) oferece_preco_especial();

    if (!naoGuardado.isEmpty())
        avisa(tr4(kAtencao, ctx_.idioma), tr4(kPagamentoNaoGuardado, ctx_.idioma).arg(euros(valor), Mesa(), naoGuardado));

    QPointer<UserControl1> vivo(this);
    if (ctx_.epson_tm220 == 1) talao(valor);
    if (!vivo) return;

    z->setEnabled(false);
    Sleep(pausa_pagamento_ms_);
    if (!vivo) return;
    z->setEnabled(true);
}

void UserControl1::conta_jogo_por_pagar()
{
    // A new game started while the last one was still to be paid: that amount counts as
    // received. The button goes first, so later ticks and the waits below cannot count it again.
    SharedState& s = ctx_.state;
    const qint32 valor = valor_ant;
    const QString mesa = Label_mesa->text();
    const QString a = euros(valor);
    QString texto;   // French keeps the window's design text
    switch (ctx_.idioma) {
    case 0: texto = QStringLiteral("A ") + mesa + QStringLiteral(" tem ") + a + QStringLiteral("€ por pagar!"); break;
    case 1: texto = QStringLiteral("The ") + mesa + QStringLiteral(" has ") + a + QStringLiteral("€ to pay!"); break;
    case 2: texto = QStringLiteral("El ") + mesa + QStringLiteral(" tiene ") + a + QStringLiteral("€ por pagar!"); break;
    default: break;
    }
    if (servicos()) servicos()->showAviso(texto);
    Timer_euro->stop();
    Command_pagar->hide();
    pagamento_em_aberto = false;
    pagar_escondido = false;

    // Counted before the receipt: a printer that fails cannot leave it uncounted.
    try {
        s.total_recebido = addReceived(valor);
    } catch (const db::DbError& e) {
        s.total_recebido += valor;
        avisa(tr4(kAtencao, ctx_.idioma), tr4(kRecebidoNaoGuardado, ctx_.idioma).arg(a, mesa, e.message()));
    }

    QPointer<UserControl1> vivo(this);
    if (ctx_.epson_tm220 == 1) talao(valor);
    if (!vivo) return;
    QApplication::beep();
}

void UserControl1::talao(qint32 centimos)
{
    TileServices* sv = servicos();
    const QString titulo = tr4(kAtencao, ctx_.idioma);
    if (!ctx_.numtalValid) {
        if (sv && !sv->receiptPrinter().avisouSemNumero) {
            sv->receiptPrinter().avisouSemNumero = true;
            avisa(titulo, tr4(kSemNumero, ctx_.idioma));
        }
        return;
    }
    const QDateTime agora = QDateTime::currentDateTime();
    qint32 numero = 0;
    QString espelho;
    try {
        numero = numberReceipt(ctx_.numtal, centimos, agora, &espelho);
    } catch (const db::DbError& e) {
        avisa(titulo, tr4(kSemTalao, ctx_.idioma).arg(euros(centimos), e.message()));
        return;
    }
    ctx_.numtal = numero;
    if (!espelho.isEmpty()) avisa(titulo, espelho);
    if (!sv) return;

    QPointer<UserControl1> vivo(this);
    auto espera = [this, vivo] {
        // Screen events and polling ticks go on while the job is held open.
        if (!vivo) return;
        fim_espera = false;
        QEventLoop ciclo;
        connect(Timer1, &QTimer::timeout, &ciclo, &QEventLoop::quit);
        connect(Timer1, &QObject::destroyed, &ciclo, &QEventLoop::quit);
        Timer1->start(espera_talao_ms_);
        while (vivo && !fim_espera) ciclo.exec();
        if (vivo) Timer1->stop();
    };
    ReceiptPrinter& impressora = sv->receiptPrinter();
    QString erro;
    const auto r = impressora.print(receiptLines(readReceiptHeader(), centimos, numero, agora),
                                    QStringLiteral("talao-%1").arg(numero), espera, &erro);
    if (!vivo) return;
    if (r == ReceiptPrinter::Result::NoPrinter) {
        if (!impressora.avisouSemImpressora) {
            impressora.avisouSemImpressora = true;
            avisa(titulo, tr4(kSemImpressora, ctx_.idioma));
        }
    } else if (r == ReceiptPrinter::Result::Failed) {
        avisa(titulo, tr4(kFalhaImpressao, ctx_.idioma).arg(numero).arg(erro));
    }
}

} // namespace zozi
