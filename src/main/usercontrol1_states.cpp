// The tile's game states, payment prompt, special-price button, alarm and waiter call.
#include "usercontrol1.h"

#include "common/language.h"
#include "common/media.h"
#include "common/vbcolor.h"
#include "sound.h"

#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

namespace zozi {

namespace {

constexpr quint32 kLegendaEspecial = 0x00C0C0;   // olive: playing on the special price
constexpr quint32 kLegendaJogo = 0x0000FF;       // red: playing on the normal price
constexpr quint32 kLegendaParado = 0x00C000;     // green: stopped
constexpr quint32 kLegendaLivre = 0xC00000;      // blue: free mode

const QString kMesaActiva = QStringLiteral("imagens/bilhar_activo.jpg");
const QString kMesaParada = QStringLiteral("imagens/bilhar_inactivo.jpg");

void liga(QTimer* t)
{
    // Re-applied on every tick: restarting would push the first tick out for ever.
    if (!t->isActive()) t->start();
}

// Playing time of a WAV file from its header; 0 when it cannot be read.
qint64 duracaoWav(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray h = f.read(4096);
    if (h.size() < 12 || !h.startsWith("RIFF") || h.mid(8, 4) != "WAVE") return 0;
    auto u32 = [&](int at) {
        return quint32(quint8(h[at])) | quint32(quint8(h[at + 1])) << 8 | quint32(quint8(h[at + 2])) << 16
               | quint32(quint8(h[at + 3])) << 24;
    };
    quint32 porSegundo = 0;
    for (int at = 12; at + 8 <= h.size();) {
        const QByteArray id = h.mid(at, 4);
        const quint32 tamanho = u32(at + 4);
        if (id == "fmt " && at + 16 <= h.size()) porSegundo = u32(at + 16);
        if (id == "data") return porSegundo ? qint64(tamanho) * 1000 / porSegundo : 0;
        at += 8 + int(tamanho + (tamanho & 1));
    }
    return 0;
}

} // namespace

void UserControl1::estado_a_jogar()
{
    const int n = numero_mesa();
    if (n == 0) return;
    SharedState& s = ctx_.state;

    // Light on, once per game, when the single light slot is free.
    if (s.luz_por_ligar[n] && s.pedido_luz == 0) {
        s.luz_por_ligar[n] = false;
        valor_a_pagar = QLocale().toString(0.05);
        QPushButton* luz = botao_luz(n);
        if (ctx_.luzes && luz && luz->isEnabled()) {
            s.pedido_luz = std::uint8_t(n);
            s.comandos_luz[n].mesa = std::uint8_t(n);
            luz->setEnabled(false);
            s.comandos_luz[n].estado = 1;
            setBackground(luz, kBgrRed);
        }
        s.luz_ligada_jogo[n] = true;
    }
    carrega_imagem(z, kMesaActiva);
    pinta_legenda(s.tarifa_esp_activa_mesa[numero_registo()] ? kLegendaEspecial : kLegendaJogo);
    Command_preco_esp->hide();
    Timer_alarme->stop();
    Label_mesa->show();

    if (pagamento_em_aberto || !Command_pagar->isHidden()) conta_jogo_por_pagar();

    Timer_euro->stop();
    z->show();
    vez_do_som = 0;
    s.mesas[n - 1].jogo_pago = false;
    s.jogo_iniciado[n - 1] = true;
}

void UserControl1::estado_parado()
{
    const int n = numero_mesa();
    if (n == 0) return;
    SharedState& s = ctx_.state;

    s.luz_por_ligar[n] = true;
    Label_mesa->setVisible(Image_empregado->isHidden());
    pinta_legenda(kLegendaParado);
    carrega_imagem(z, kMesaParada);

    // Light off, once per game; the lighting switch is not asked here.
    if (s.luz_ligada_jogo[n] && s.pedido_luz == 0) {
        s.luz_ligada_jogo[n] = false;
        QPushButton* luz = botao_luz(n);
        if (luz && luz->isEnabled()) {
            s.pedido_luz = std::uint8_t(n);
            s.comandos_luz[n].mesa = std::uint8_t(n);
            s.comandos_luz[n].estado = 0;
            setBackground(luz, kBgrGreen);
        }
    }
    valor_a_pagar = QStringLiteral("0");
    Timer_alarme->stop();

    if (a_pagar(n)) {
        pede_pagamento(n);
    } else {
        Timer_euro->stop();
        oferece_preco_especial();
    }
}

void UserControl1::pede_pagamento(int n)
{
    SharedState& s = ctx_.state;
    Command_pagar->setEnabled(true);
    Command_preco_esp->hide();
    if (Image_empregado->isHidden()) liga(Timer_euro);
    if (s.jogo_iniciado[n - 1]) {
        s.modo_display[n - 1] = 3;
        s.modo_display_enviado[n - 1] = false;
        s.jogo_iniciado[n - 1] = false;
    }
}

void UserControl1::segue_jogo()
{
    const int n = numero_mesa();
    if (n == 0) return;
    const std::uint8_t jogo = estado_do_jogo();
    const bool livre = modo_ == kFreeMode;
    if (jogo == kPlaying) {
        // A start under free mode makes a free game, to its end even if free mode ends first.
        if (!em_jogo_) jogo_gratis_ = livre;
        ctx_.state.valor_jogo_gratis[n - 1] = 0;
        em_jogo_ = true;
        jogo_de_antes_ = false;
    } else if (jogo == kStopped) {
        if (!jogo_visto_) jogo_gratis_ = jogo_de_antes_ = livre;
        em_jogo_ = false;
    } else {
        return; // an alarm or a waiter call hides the game: followed once the timer shows it
    }
    jogo_visto_ = true;
}

bool UserControl1::a_pagar(int n)
{
    SharedState& s = ctx_.state;
    if (jogo_de_antes_) {
        // Only the prompt stores a debt, so a stored one of this amount is this game, caught mid-way.
        if (!divida_lida_) return false;
        jogo_de_antes_ = false;
        jogo_gratis_ = !divida_ || divida_->valor != s.jogo_visto[n - 1].valor;
    }
    // Settled as a paid game is: the timer's paid flag says nothing of a free game.
    s.valor_jogo_gratis[n - 1] = jogo_gratis_ ? s.jogo_visto[n - 1].valor : 0;
    if (jogo_gratis_) s.mesas[n - 1].jogo_pago = true;
    return !s.mesas[n - 1].jogo_pago;
}

std::uint8_t UserControl1::estado_do_jogo() const
{
    const int n = numero_mesa();
    return modo_ == kFreeMode && n != 0 ? ctx_.state.estado_contador[n - 1] : modo_;
}

void UserControl1::oferece_preco_especial()
{
    const SharedState& s = ctx_.state;
    const int k = numero_registo();
    // A table on the special price, or on its way to it, is not offered it again.
    if (s.tarifa_esp_activa_mesa[k] || s.programar_tarifa_especial[k])
        Command_preco_esp->hide();
    else if (ctx_.usa_dupla_tarifa)
        Command_preco_esp->show();
}

void UserControl1::estado_alarme()
{
    liga(Timer_alarme);
    Command_pagar->setEnabled(false);
    Command_pagar->setText(QStringLiteral(" Alarme!"));
    Timer_euro->stop();
    if (!Image_empregado->isHidden()) {
        Image_empregado->show();
        z->hide();
    } else {
        z->show();
    }
}

void UserControl1::estado_chamar_empregado()
{
    toca_chamada();
    if (!Command_pagar->isHidden()) {
        pagar_escondido = true;
        Command_pagar->hide();
        Timer_euro->stop();
    }
    for (QLabel* p : {Picture1, Picture2, Picture3, Picture4, Picture5, Picture6, Picture7}) p->hide();
    Image_empregado->show();
}

void UserControl1::toca_chamada()
{
    // The call is applied on every polling tick; the sound is started again only once the
    // last one has ended, so the call rings in full instead of stuttering.
    if (chamada_tocada_.isValid() && chamada_tocada_.elapsed() < duracao_chamada_ms_) return;
    const QString som = QStringLiteral("chamar_empregado");
    Sound::play(som);
    duracao_chamada_ms_ = duracaoWav(media::soundPath(som));
    if (duracao_chamada_ms_ <= 0) duracao_chamada_ms_ = 1000;
    chamada_tocada_.start();
}

void UserControl1::estado_modo_livre()
{
    // Free mode hides the game, not its money: a game it caught mid-way that ends owing is asked
    // for, and one started over it counts that amount as received, as outside free mode. A game
    // started under free mode is never asked for.
    const int n = numero_mesa();
    if (n != 0 && estado_do_jogo() == kPlaying) {
        if (pagamento_em_aberto || !Command_pagar->isHidden()) conta_jogo_por_pagar();
    } else if (n != 0 && estado_do_jogo() == kStopped && a_pagar(n)) {
        pede_pagamento(n);
    }
    carrega_imagem(z, kMesaActiva);
    Label_mesa->setVisible(Image_empregado->isHidden());
    pinta_legenda(kLegendaLivre);
    valor_a_pagar = QStringLiteral("9999");
}

void UserControl1::Timer_euro_Timer()
{
    SharedState& s = ctx_.state;
    if (vez_do_som == 0) {
        jogo_pedido_ = {valor_ant, jogos_de(valor_ant)};
        guarda_divida();
        Sound::play(QStringLiteral("euro"));
        const int n = numero_registo();
        num_contador_mudar_tarifa = qint16(n);
        // A special price not yet in the timer was meant for the game that just ended.
        s.programar_tarifa_especial[n] = false;
        if (s.tarifa_esp_activa_mesa[n]) {
            // The stored flag and tarifa_esp_activa_mesa follow once the timer has the prices.
            s.programar_tarifa_normal[n] = true;
            if (servicos()) servicos()->openProgramaTarifas();
        }
    }
    vez_do_som = vez_do_som == 20 ? 1 : std::uint8_t(vez_do_som + 1);
    z->hide();
    if (ctx_.idioma == 0) Command_pagar->setText(QStringLiteral("Efectue Pagamento"));
    else if (ctx_.idioma == 1) Command_pagar->setText(QStringLiteral("Make Payment"));
    Command_pagar->show();
    pagamento_em_aberto = true;
    carrega_imagem(Command_pagar, vez_do_som % 2 ? QStringLiteral("imagens/euro1.bmp") : QStringLiteral("imagens/euro2.bmp"));
}

void UserControl1::Command_preco_esp_Click()
{
    if (ctx_.aguardeVisible) return;
    SharedState& s = ctx_.state;
    Command_preco_esp->hide();
    const int n = numero_registo();
    if (n == 0) return;
    num_contador_mudar_tarifa = qint16(n);
    // The newer wish wins; the flags and lista_contadores change once the timer has the prices.
    s.programar_tarifa_normal[n] = false;
    s.programar_tarifa_especial[n] = true;
    if (servicos()) servicos()->openProgramaTarifas();
}

void UserControl1::Timer_alarme_Timer()
{
    if (vez_do_som == 0 || vez_do_som == 20) {
        Sound::play(QStringLiteral("beep"));
        vez_do_som = 0;
    }
    Command_pagar->hide();
    ++vez_do_som;
    Label_mesa->setVisible(Label_mesa->isHidden());
}

void UserControl1::Image_empregado_Click()
{
    if (pagar_escondido) {
        Command_pagar->show();
        liga(Timer_euro);
        pagar_escondido = false;
    }
    Sound::play(QStringLiteral("responder_empregado"));
    Image_empregado->hide();
    if (valor_ant > 999) Picture2->show();
    if (valor_ant > 9999) Picture1->show();
    for (QLabel* p : {Picture3, Picture4, Picture5, Picture6, Picture7}) p->show();
    pic1_vis = !Picture1->isHidden();
    pic2_vis = !Picture2->isHidden();
}

void UserControl1::z_Click()
{
    // The picture is disabled during the pause after a payment.
    if (!z->isEnabled()) return;
    const int n = numero_mesa();
    if (n == 0) return;
    if (cor_legenda_ == kLegendaEspecial || cor_legenda_ == kLegendaParado) ctx_.state.mesas[n - 1].pedido_confirmacao = true;
}

} // namespace zozi
