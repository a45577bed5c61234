#pragma once
// One billiard table on the main screen: caption, table picture, amount on digit pictures,
// pay button, special-price button and waiter-call icon. It talks to no device itself:
// the polling drives it through modo_de_jogo and Actualizar, and it leaves what the devices
// must be told in the shared per-table slots.
// Child controls carry their names as objectName(); a picture control notes the file it
// shows in the dynamic property "imagem", a digit picture its digit in "digito".
#include "app/context.h"
#include "main/tileservices.h"
#include "link/handover.h"
#include "link/owed.h"

#include <QElapsedTimer>
#include <QString>
#include <QVariantMap>
#include <QCoro/QCoroTask>
#include <QWidget>
#include <cstdint>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;

namespace zozi {

class UserControl1 : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Pagar_Enable READ Pagar_Enable WRITE setPagar_Enable)
    Q_PROPERTY(QString Mesa READ Mesa WRITE setMesa)
    Q_PROPERTY(QString Cor READ Cor WRITE setCor)
    Q_PROPERTY(QString Tip READ Tip WRITE setTip)

public:
    // The special-price button takes its caption from ctx.idioma when the settings are
    // restored (here and in ReadProperties): set the language before creating tiles.
    explicit UserControl1(MainContext& ctx, QWidget* parent = nullptr);

    // The tile's public variables, read and written directly by the screens.
    bool pic1_vis = false;
    bool pic2_vis = false;
    qint32 valor_ant = 99999;            // cents last drawn; 99999 makes the first Actualizar draw
    std::uint8_t vez_do_som = 0;         // tick counter of the payment prompt and the alarm
    QString valor_a_pagar;               // the amount as text, for the live screen
    qint16 num_contador_mudar_tarifa = 0;

    void apaga_but_preco_especial();
    // Shows an amount in cents; does nothing while it equals valor_ant.
    void Actualizar(qint32 valor);
    bool Pagar_Enable() const;
    void setPagar_Enable(bool New_Pagar_Enable);
    // 1 playing, 0 stopped, 4 alarm, 5 waiter call, 6 free mode; anything else is ignored.
    void modo_de_jogo(std::uint8_t Mode);
    // Resumes the awaiting coroutine after Tempo ms; polling, timers and clicks go on meanwhile.
    QCoro::Task<> Sleep(int Tempo);
    QString Mesa() const;
    void setMesa(const QString& New_Mesa);
    // Caption colour as the decimal text of a BGR colour number ("255" is red).
    QString Cor() const;
    void setCor(const QString& New_Cor);
    QString Tip() const;
    void setTip(const QString& New_Tip);
    void BilharActivo(bool val);

    // The receipt's wait before the job ends and the pause after a payment (1000 and 2000 ms);
    // tests shorten them.
    void setPaymentWaits(int receiptMs, int pauseMs);

    // The kept settings of a placed tile. Only values that differ from their saving
    // default are kept; a missing one comes back as its restoring default, so a caption
    // "Mesa X" is not kept and comes back as "Inactivo". The constructor restores from nothing.
    void ReadProperties(const QVariantMap& kept);
    QVariantMap WriteProperties() const;

protected:
    // Handlers of the game states, applied on every polling tick (each call re-applies its
    // state; once-per-game actions are guarded by the shared per-table flags).
    virtual void estado_a_jogar();           // 1
    virtual void estado_parado();            // 0
    virtual void estado_alarme();            // 4
    virtual void estado_chamar_empregado();  // 5
    virtual void estado_modo_livre();        // 6

    // Table number 1..48 from the caption's last two characters, 0 when there is none.
    int numero_mesa() const;
    // Caption colour as a BGR number.
    quint32 cor_legenda() const { return cor_legenda_; }
    void pinta_legenda(quint32 bgr);

    MainContext& ctx_;
    std::uint8_t modo_ = 0;   // last state handed in; the handlers must not depend on it
    // The timer's game states the tile's money follows.
    static constexpr std::uint8_t kStopped = 0;
    static constexpr std::uint8_t kPlaying = 1;
    static constexpr std::uint8_t kFreeMode = 6;

protected slots:
    void Command_pagar_Click();
    void Command_preco_esp_Click();
    void Timer_euro_Timer();
    void Timer_alarme_Timer();
    void Image_empregado_Click();
    void z_Click();
    void Timer_sleep_Timer();
    void Timer1_Timer();

protected:
    QPushButton* Command_preco_esp;
    QTimer* Timer1;
    QLabel* Picture7;
    QLabel* Picture1;
    QLabel* Picture2;
    QLabel* Picture3;
    QLabel* Picture4;
    QLabel* Picture5;
    QLabel* Picture6;
    QTimer* Timer_euro;
    QTimer* Timer_sleep;
    QTimer* Timer_alarme;
    QPushButton* Command_pagar;
    QWidget* Shape1;
    QLabel* Image_empregado;
    QLabel* Label_mesa;
    QLabel* z;

    bool fim_espera = false;        // set by Timer1: the receipt's one-second wait is over
    bool pagar_escondido = false;   // a waiter call hid the pay button
    // The pay button was shown for an amount that is neither paid nor counted yet. An alarm or a
    // waiter call may hide the button meanwhile; the amount is still owed.
    bool pagamento_em_aberto = false;

private:
    void despacha_modo();
    // One pass of Actualizar after the comparison; false when a step failed.
    bool desenha_valor(qint32 valor);
    // Loads a picture into a control and notes its path in the control's "imagem" property.
    bool carrega_imagem(QWidget* control, const QString& relativePath);
    bool mostra_digito(QLabel* picture, int digito);

    // Game states and payment.
    TileServices* servicos() const { return ctx_.services; }
    QPushButton* botao_luz(int n) const;
    // The table number stored in the tile's record: the key of the special-price flags.
    int numero_registo() const;
    void oferece_preco_especial();
    // The game's state as its timer shows it: under free mode, the state free mode stands for.
    std::uint8_t estado_do_jogo() const;
    // The owed game's prompt, on every stopped call until it is paid or counted.
    void pede_pagamento(int n);
    // Free mode's own games owe nothing, whatever amount the timer shows: a game is payable only
    // when the tile saw it in play outside free mode (free mode may catch it mid-way), or when it
    // was first seen stopped and a run before stored it as owed. segue_jogo follows the timer's
    // game on every call; a_pagar says whether the stopped game is to be asked for, settling a
    // free one as paid (false too while the stored debt that may claim it is not read yet).
    void segue_jogo();
    bool a_pagar(int n);
    // A game that ended at 0 cents owes nothing: it is not asked for.
    void nada_a_pagar(qint32 valor);
    void conta_jogo_por_pagar() { conta_jogo_por_pagar(valor_ant); }
    void conta_jogo_por_pagar(qint32 valor);
    // An amount owed survives a restart (usercontrol1_owed.cpp): stored when the pay prompt
    // shows, and held against the first amounts the timer shows after a start.
    void guarda_divida();
    void divida_de_antes(qint32 valor);
    // The receipt of an amount: numerado when it was numbered with its money (then it is marked
    // printed when its job ends), otherwise numbered here.
    void talao(qint32 centimos, const NumberedReceipt* numerado);
    // Receipts numbered before this payment's are offered; a receipt file that cannot be used is told once.
    void talaoPorNumerar(const std::vector<NumberedReceipt>& numerados, const QString& semNumero);
    void imprime_talao(qint32 numero, qint32 centimos, const QDateTime& quando, bool marcar);
    void avisa(const QString& titulo, const QString& texto);
    void toca_chamada();

    bool em_jogo_ = false;        // the last look at the timer's game found it in play
    bool jogo_visto_ = false;     // the timer's game was looked at this run
    bool jogo_gratis_ = false;    // the timer's game started under free mode
    bool jogo_de_antes_ = false;  // first seen stopped under free mode: free unless stored as owed
    bool divida_lida_ = false;       // the stored debt, if any, was looked at
    bool divida_resolvida_ = false;  // and settled against what the timer showed
    std::optional<OwedGame> divida_;
    // Money the tile holds that the disk has not taken yet, tried again at every look until it
    // has (guarda_retido): amounts counted as received that neither Tbrecebido nor the places
    // of unsaved money took, oldest first, and the amount asked for while its row is not stored.
    // A restart before that counts what a stored asked row keeps, with a receipt of its own.
    std::vector<UnsavedAmount> por_guardar_;
    bool divida_por_guardar_ = false;
    // The amount the table's stored asked row holds, 0 when none.
    qint32 divida_guardada_ = 0;
    bool avisou_retido_ = false;     // the disk's refusal was logged
    // Keeps everything above (the amount asked for only comPedido) in one transaction. Throws
    // db::DbError when the disk refused it.
    void guarda_retido(bool comPedido = true);
    // The same; false when the disk refused it.
    bool tenta_guardar_retido();
    // Before a payment settles the asked row: every amount counted before it goes into
    // RecebidoPorGuardar. Throws db::DbError when it cannot.
    void guarda_a_parte();
    // The game the pay prompt asks for: a stopped game under another games count is the next
    // one, ended while the polling could not see it.
    IdentidadeJogo jogo_pedido_;
    // The games count read with valor (-1 when it was not).
    qint32 jogos_de(qint32 valor) const;
    quint32 cor_legenda_ = 0;
    int espera_talao_ms_ = 1000;
    int pausa_pagamento_ms_ = 2000;
    QElapsedTimer chamada_tocada_;   // the waiter-call sound is repeated only once it has ended
    qint64 duracao_chamada_ms_ = 0;
};

} // namespace zozi
