#include "polling.h"

#include "common/crashpoint.h"
#include "common/db.h"
#include "common/failure.h"
#include "common/wait.h"
#include "handover.h"
#include "messageblock.h"

#include <QLoggingCategory>

#include <algorithm>
#include <exception>

namespace zozi {

namespace {
constexpr std::uint8_t reg_chamada_empregado = 35;
constexpr std::uint8_t reg_subtotal = 40;
constexpr std::uint8_t reg_valor_jogo = 37;
constexpr std::uint8_t reg_pago = 185;
constexpr std::uint8_t reg_modo_programacao = 186;
constexpr std::uint8_t reg_modo_gratis = 191;
constexpr std::uint8_t reg_numero_jogos = 72;
constexpr std::uint8_t reg_display_estado = 4;
constexpr std::uint8_t reg_creditos = 61;
constexpr std::uint8_t estado_livre = 6;
constexpr std::uint8_t estado_parado = 0;
constexpr std::uint8_t estado_a_jogar = 1;
constexpr std::uint8_t estado_chamada = 5;
const QString kGrey = QStringLiteral("12632256");

// The bytes of a write, built outside the coroutines: GCC 12 cannot keep a braced list's array
// in a coroutine frame.
template <typename... T>
std::vector<std::uint8_t> bytes(T... v)
{
    return {std::uint8_t(v)...};
}

Q_LOGGING_CATEGORY(lcPolling, "zozi.polling")

} // namespace

Poller::Poller(SharedState& state, Link& link, PollingHost& host, QObject* parent)
    : QObject(parent), s_(state), link_(link), host_(host)
{
    timer_.setInterval(15);
    connect(&timer_, &QTimer::timeout, this, &Poller::tick);
    resume_.setSingleShot(true);
    connect(&resume_, &QTimer::timeout, this, [this] {
        updateTimer();
        tick();
    });
}

// The tick goes on past a failing step, whatever it threw: the polling must never be lost.
// What failed is logged, once for a run of the same failure, so a fault that repeats at
// every tick does not flood the log.
template <typename F>
QCoro::Task<> Poller::guarded(const char* step, const F& f)
{
    // The device is the one the step last addressed: none when it sent nothing.
    const double sentBefore = link_.contador_tramas();
    std::exception_ptr failure;
    try {
        co_await f();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    const QString what = escapedText(failure);
    const std::string& sent = link_.trama_envio();
    const QString device = link_.contador_tramas() != sentBefore && sent.size() > 7
                               ? QString::fromLatin1(sent.data() + 1, 7)
                               : QString();
    const QString key = QLatin1String(step) + QLatin1Char('|') + device + QLatin1Char('|') + what;
    if (key == lastFailure_) {
        ++repeatedFailures_;
        co_return;
    }
    if (repeatedFailures_ > 0)
        qCWarning(lcPolling).noquote() << "the previous failure repeated" << repeatedFailures_ << "more times";
    lastFailure_ = key;
    repeatedFailures_ = 0;
    qCWarning(lcPolling).noquote() << "polling step" << step << "failed at device"
                                   << (device.isEmpty() ? QStringLiteral("(none)") : device) << "-" << what;
}

void Poller::setEnabled(bool on)
{
    enabled_ = on;
    if (!on) pollingBroken_ = true;
    updateTimer();
}

void Poller::hold(const QString& who)
{
    holds_.insert(who);
    pollingBroken_ = true;
    updateTimer();
}

void Poller::release(const QString& who)
{
    holds_.remove(who);
    updateTimer();
}

void Poller::stopTicks()
{
    stopping_ = true;
    pollingBroken_ = true;
    updateTimer();
    if (!inTick_) emit ticksStopped();
}

void Poller::updateTimer()
{
    if (running() && !stopping_) {
        // Not while a tick runs: every shot would only find it busy. tickEnded starts it again.
        if (!inTick_ && !timer_.isActive() && !resume_.isActive()) timer_.start();
    } else {
        timer_.stop();
        resume_.stop();
    }
}

void Poller::tickEnded()
{
    inTick_ = false;
    if (!running() || stopping_ || timer_.isActive() || resume_.isActive()) return;
    // The next tick starts where the timer, left running, would have started it.
    const qint64 period = timer_.interval();
    resume_.start(int(period - tickClock_.elapsed() % period));
}

std::string Poller::clockPayload()
{
    const QDateTime now = clock_();
    const QDate d = now.date();
    const QTime t = now.time();
    const std::array<std::uint8_t, 6> b{std::uint8_t(t.minute()), std::uint8_t(t.hour()),
                                        std::uint8_t(d.dayOfWeek() % 7 + 1), // 1 = Sunday
                                        std::uint8_t(d.day()), std::uint8_t(d.month()),
                                        std::uint8_t(d.year() - 2000)};
    return frame::encodePayload(b);
}

QCoro::Task<bool> Poller::writeBytes(QString address, std::uint8_t reg, std::vector<std::uint8_t> bytes)
{
    // Only the bytes written change; the rest of the payload keeps what it held.
    std::string chars;
    for (std::uint8_t b : bytes) chars += frame::encodeByte(b);
    link_.setPayload(chars);
    co_return co_await link_.ENVIATRAMA(address, frame::cmd_escrever, reg, std::uint8_t(bytes.size())) == 1;
}

void Poller::tick()
{
    if (inTick_ || !running() || stopping_) return;
    inTick_ = true;
    timer_.stop();
    tickClock_.start();
    cycle(); // runs on by itself; inTick_ says when it has ended
}

QCoro::Task<> Poller::cycle()
{
    {
        // In turn with the screens' runs: a run that took the line first ends before this starts.
        LineLease line = co_await link_.acquire(this);
        if (running() && !stopping_) {
            ++ticks_;
            // Frames of other runs since the last tick may have been anything to the timers.
            if (pollingBroken_ || link_.contador_tramas() != framesAtTickEnd_) forgetAllGames();
            pollingBroken_ = false;
            link_.setPayload(std::string(frame::kPayloadChars, '0'));
            s_.modo_mesas = true;
            // Each step is named before it is awaited: no callable is made inside a co_await.
            const auto subtotalsStep = [this] { return subtotals(); };
            const auto lampsStep = [this] { return lampReads(); };
            const auto machinesStep = [this] { return machines(); };
            const auto lightStep = [this] { return lightCommand(false); };
            if (pedido_subtotal_) co_await guarded("sub-totals", subtotalsStep);
            if (s_.ler_luzes) co_await guarded("lamp reads", lampsStep);
            for (int r = 0; r < kMaxTables; ++r) {
                const auto rowStep = [this, r] { return rowWork(r); };
                co_await guarded("table row", rowStep);
            }
            if (s_.ciclo_maquinas == 10) {
                co_await guarded("machines", machinesStep);
                // Cleared once a machines cycle has served it: a request made between two cycles (the
                // machines screen loaded again) would otherwise be dropped by the next tick.
                s_.acertar_relogio_maquinas = false;
            }
            if (s_.ciclo_maquinas > 0 && --s_.ciclo_maquinas == 0) s_.ciclo_maquinas = 10;
            co_await guarded("light command", lightStep);
            link_.passEnded();
            storeUnsavedReceived();
            framesAtTickEnd_ = link_.contador_tramas();
        } else {
            tickEnded();
            if (stopping_) emit ticksStopped();
            co_return;
        }
    }
    // The line is given back: the requests' runs take it again themselves.
    const auto requestsStep = [this] { return requests(); };
    if (!stopping_) co_await guarded("requests", requestsStep);
    tickEnded();
    emit tickFinished();
    if (stopping_) emit ticksStopped();
}

QCoro::Task<> Poller::rowWork(int r)
{
    registo_mesa& m = s_.mesas[r];
    bool numbered = false;
    const int k = m.numero.toInt(&numbered) - 1;
    numbered = numbered && k >= 0 && k < kMaxTables;
    if (!m.activo) {
        if (numbered) {
            host_.tileCor(k, kGrey);
            forgetGames(k);
        }
        co_return;
    }
    timeoutsSeen_ = link_.contador_tout();
    s_.mesa_actual = r;
    const QString addr = m.endereco;
    s_.endereco_actual = addr;

    // A booking whose paid flag was not checked (the program ended first): checked before the
    // flag is read as the truth about the game now in the timer.
    if (numbered && s_.conferir_pago[k].activo) co_await checkHandedOver(k, addr);

    if (m.acertar_relogio) {
        m.acertar_relogio = false;
        link_.setPayload(clockPayload());
        const bool ok1 = co_await link_.ENVIATRAMA(addr, frame::cmd_acertar_relogio_contador, std::uint8_t(clock_().time().second()), 0);
        if (!ok1)
            m.acertar_relogio = true;
        if (!m.acertar_relogio) {
            const bool ok2 = co_await link_.ENVIATRAMA(addr, frame::cmd_ler, reg_pago, 1);
            if (ok2 && !(numbered && s_.conferir_pago[k].activo)) {
                // A payment still waiting for its hand-over is paid, whatever the timer says yet.
                if (numbered) s_.mesas[k].jogo_pago = link_.replyData()[0] != 0 || !s_.pagamento_enviado[k];
            } else {
                m.acertar_relogio = true;
            }
        }
        if (m.activo_disp && !m.acertar_relogio) {
            s_.endereco_actual = m.endereco_disp;
            link_.setPayload(clockPayload());
            const bool ok3 = co_await link_.ENVIATRAMA(m.endereco_disp, frame::cmd_acertar_relogio, std::uint8_t(clock_().time().second()), 0);
            if (!ok3)
                m.acertar_relogio = true;
        }
    }
    s_.endereco_actual = addr;

    if (numbered && !s_.pagamento_enviado[k]) co_await handOver(k, addr);

    bool livre = false;
    const bool ok4 = co_await link_.ENVIATRAMA(addr, frame::cmd_ler, reg_modo_gratis, 1);
    if (ok4) livre = link_.replyData()[0] == 1;

    const bool ok5 = m.pedido_confirmacao && co_await link_.ENVIATRAMA(addr, frame::cmd_confirmar, 0, 0);
    if (ok5) m.pedido_confirmacao = false;

    const bool ok6 = co_await link_.ENVIATRAMA(addr, frame::cmd_ler, reg_chamada_empregado, 5);
    if (!ok6 && numbered) forgetGames(k);
    if (ok6) {
        const auto d = link_.replyData();
        const std::uint8_t chamada = d[0];
        std::uint8_t estado = d[1];
        const qint32 valor = qint32(frame::littleEndian(d, 2, 3));
        if (numbered && estado == estado_a_jogar) pagoVisto_[std::size_t(k)] = -1;
        if (numbered) {
            if (!ok4) forgetGames(k);
            lookedAt(k, estado, valor);
            // An unpaid stopped game is named by its amount and the games count read after it:
            // a game cannot start and end within that one exchange.
            IdentidadeJogo visto;
            if (estado == estado_parado && valor > 0) visto.valor = valor;
            if (visto.valor > 0 && !livre && !s_.mesas[k].jogo_pago) visto.jogos = co_await gamesOf(k, addr, valor);
            s_.jogo_visto[k] = visto;
        }
        if (numbered && estado == estado_parado && valor > 0) co_await checkStoppedGame(k, addr, valor);
        if (numbered) s_.estado_contador[k] = estado;
        if (livre) estado = estado_livre;
        m.estado_jogo = estado;
        if (numbered) {
            host_.tileModoDeJogo(k, chamada == 0 ? estado : estado_chamada);
            host_.tileActualizar(k, valor);
        }
        if (numbered && m.activo_disp) {
            s_.endereco_actual = m.endereco_disp;
            if (!s_.valor_enviado_display[k]) {
                const quint32 shown = quint32(valor) % 100000u;
                const bool ok7 = co_await writeBytes(m.endereco_disp, reg_display_estado, bytes(s_.modo_display[k], shown & 0xFF, (shown >> 8) & 0xFF));
                if (ok7)
                    s_.valor_enviado_display[k] = true;
            }
            const bool ok8 = !s_.modo_display_enviado[k] && co_await sendMessageBlock(k, m.endereco_disp) && co_await writeBytes(m.endereco_disp, reg_display_estado, bytes(s_.modo_display[k]));
            if (ok8)
                s_.modo_display_enviado[k] = true;
        }
    }
    co_await lightCommand(true);
}

QCoro::Task<qint32> Poller::readGames(QString addr)
{
    const bool ok = co_await link_.ENVIATRAMA(addr, frame::cmd_ler, reg_numero_jogos, 2);
    co_return ok ? qint32(frame::littleEndian(link_.replyData(), 0, 2)) : -1;
}

QCoro::Task<qint32> Poller::gamesOf(int k, QString addr, qint32 valor)
{
    IdentidadeJogo& seguido = jogoSeguido_[std::size_t(k)];
    if (seguido.valor == valor && seguido.jogos >= 0) co_return seguido.jogos;
    const qint32 jogos = co_await readGames(addr);
    if (jogos < 0) forgetGames(k);
    else if (seguido.valor == valor) seguido.jogos = jogos;
    co_return jogos;
}

void Poller::lookedAt(int k, std::uint8_t estado, qint32 valor)
{
    IdentidadeJogo& seguido = jogoSeguido_[std::size_t(k)];
    // A device of the row that did not answer since the last look breaks the run of looks.
    if (link_.contador_tout() != timeoutsSeen_) {
        timeoutsSeen_ = link_.contador_tout();
        seguido = {};
    }
    if (estado == estado_parado && valor == seguido.valor) return; // still the same game
    seguido = {};
    if (estado == estado_parado) seguido.valor = valor;
}

QCoro::Task<Poller::PaidGame> Poller::lookAtPaidGame(int k, QString addr, bool countNow)
{
    const bool ok = co_await link_.ENVIATRAMA(addr, frame::cmd_ler, reg_chamada_empregado, 5);
    if (!ok) {
        forgetGames(k);
        co_return PaidGame::NoReply;
    }
    const auto d = link_.replyData();
    const std::uint8_t estado = d[1];
    const qint32 valor = qint32(frame::littleEndian(d, 2, 3));
    lookedAt(k, estado, valor);
    if (estado == estado_parado && valor == s_.valor_jogo_pago[k]) {
        // The same amount may be the next game's: the games count tells them apart.
        if (s_.jogos_jogo_pago[k] < 0) co_return PaidGame::Same;
        if (countNow) jogoSeguido_[std::size_t(k)].jogos = -1;
        const qint32 jogos = co_await gamesOf(k, addr, valor);
        if (jogos < 0) co_return PaidGame::NoReply;
        co_return jogos == s_.jogos_jogo_pago[k] ? PaidGame::Same : PaidGame::Gone;
    }
    if (estado == estado_a_jogar || estado == estado_parado) co_return PaidGame::Gone;
    co_return PaidGame::Wait; // an alarm: wait until the timer shows its game again
}

QCoro::Task<> Poller::handOver(int k, QString addr)
{
    // The timer is looked at first: by now the game that was paid may have made way for the
    // next one, whose amount must not be wiped out nor shown as paid. Its games count is read
    // now, not taken from the looks before: the next game may have been played wholly between
    // two of them, at the same amount. It is looked at again right before each write, so that a
    // game can only start within one exchange of it.
    PaidGame seen = co_await lookAtPaidGame(k, addr, true);
    if (seen == PaidGame::NoReply || seen == PaidGame::Wait) co_return; // next tick
    crashPoint("handover-before-paid-flag");
    const bool flagged = seen == PaidGame::Same;
    if (seen == PaidGame::Same) {
        if (!co_await writeBytes(addr, reg_modo_programacao, bytes(1))) forgetGames(k);
        seen = co_await lookAtPaidGame(k, addr);
        if (seen == PaidGame::NoReply || seen == PaidGame::Wait) co_return;
    }
    if (seen == PaidGame::Same) {
        const bool ok10 = co_await writeBytes(addr, reg_pago, bytes(s_.estado_pagamento[k]));
        if (!ok10) {
            forgetGames(k);
            co_return;
        }
        crashPoint("handover-after-paid-flag");
    }
    const qint32 handed = s_.valor_pago[k];
    // Whatever was seen, the flag may sit on a game started since (written now, or by a hand-over
    // cut short before): the check is kept with the booking until it is done.
    const PaidFlagCheck check{k + 1, s_.valor_jogo_pago[k], s_.jogos_jogo_pago[k]};
    try {
        s_.total_recebido = completeHandover(k + 1, handed, &check) + s_.recebido_por_guardar;
    } catch (const db::DbError& e) {
        // Nothing was booked; the whole hand-over is tried again next tick.
        host_.databaseProblem(e.message());
        co_return;
    }
    s_.conferir_pago[k] = {true, {check.jogo, check.jogos}};
    crashPoint("handover-after-booking");
    s_.valor_pago[k] -= handed;
    s_.pagamento_enviado[k] = s_.valor_pago[k] == 0;
    if (seen == PaidGame::Same) {
        s_.mesas[k].jogo_pago = true;
        // Booked: a look that cannot tell leaves the paid amount, which is not owed.
        seen = co_await lookAtPaidGame(k, addr);
    }
    bool cleared = false;
    if (seen == PaidGame::Same) {
        crashPoint("handover-after-last-look");
        // A failure leaves a paid amount: not owed.
        if (!co_await writeBytes(addr, reg_valor_jogo, bytes(0, 0, 0))) forgetGames(k);
        else if (jogoSeguido_[std::size_t(k)].valor == s_.valor_jogo_pago[k]) jogoSeguido_[std::size_t(k)].valor = 0; // cleared
        cleared = true;
    } else if (seen == PaidGame::Gone) {
        s_.mesas[k].jogo_pago = false; // the game after the paid one is owed once it ends
    }
    s_.conferir_pago[k].limpo = flagged && cleared;
    co_await checkHandedOver(k, addr);
}

QCoro::Task<> Poller::checkHandedOver(int k, QString addr)
{
    // A game that started within the last exchanges, or ended while the program was down, may
    // have got the paid flag or the clear. Until this is settled the check stays stored.
    const bool ok = co_await link_.ENVIATRAMA(addr, frame::cmd_ler, reg_chamada_empregado, 5);
    if (!ok) {
        forgetGames(k);
        co_return;
    }
    const auto d = link_.replyData();
    const std::uint8_t estado = d[1];
    const qint32 valor = qint32(frame::littleEndian(d, 2, 3));
    lookedAt(k, estado, valor);
    const IdentidadeJogo pago = s_.conferir_pago[k].jogo;
    bool outro = estado == estado_a_jogar;
    if (estado == estado_parado && pago.jogos >= 0) {
        const qint32 jogos = co_await gamesOf(k, addr, valor);
        if (jogos < 0) co_return;
        outro = jogos != pago.jogos;
    } else if (estado != estado_a_jogar && estado != estado_parado) {
        co_return; // an alarm: looked at again once the timer shows its game
    }
    if (outro) {
        if (s_.conferir_pago[k].limpo && estado == estado_a_jogar) host_.clearLandedInPlay(k, valor);
        s_.mesas[k].jogo_pago = false;
        const bool ok2 = co_await link_.ENVIATRAMA(addr, frame::cmd_ler, reg_pago, 1);
        if (!ok2) {
            forgetGames(k);
            co_return;
        }
        if (link_.replyData()[0] != 0) {
            // Unpaid: the next look at the stopped game must ask for it.
            if (!co_await writeBytes(addr, reg_modo_programacao, bytes(1))) forgetGames(k);
            crashPoint("handover-before-repair");
            if (!co_await writeBytes(addr, reg_pago, bytes(0))) {
                forgetGames(k);
                co_return;
            }
        }
    }
    try {
        paidFlagChecked(k + 1);
        s_.conferir_pago[k] = {};
    } catch (const db::DbError& e) {
        // Checked again next tick: the flag is 0 by now, so nothing more is written.
        host_.databaseProblem(e.message());
    }
}

QCoro::Task<> Poller::checkStoppedGame(int k, QString addr, qint32 valor)
{
    // A stopped timer with an amount and no payment on its way: either a game that ended
    // unseen (the timer silent, the polling held), which is owed, or a paid game whose amount
    // stayed (its clearing failed). The paid flag tells them apart; a paid amount is asked once.
    if (!s_.pagamento_enviado[k] || !s_.mesas[k].jogo_pago || pagoVisto_[std::size_t(k)] == valor) co_return;
    if (s_.valor_jogo_gratis[k] == valor) co_return; // a free game: its flag is never set
    const bool ok11 = co_await link_.ENVIATRAMA(addr, frame::cmd_ler, reg_pago, 1);
    if (!ok11) co_return;
    if (link_.replyData()[0] == 0) s_.mesas[k].jogo_pago = false;
    else pagoVisto_[std::size_t(k)] = valor;
}

void Poller::storeUnsavedReceived()
{
    // Only what is kept unsaved: an amount its tile still holds in memory is kept by the tile first.
    if (s_.recebido_a_parte <= 0) return;
    if (retryClock_.isValid() && retryClock_.elapsed() < 2000) return;
    retryClock_.start();
    try {
        qint64 stored = 0;
        int receipts = 0;
        const qint32 total = storeUnsaved(&stored, &receipts);
        crashPoint("unsaved-stored");
        s_.recebido_a_parte = qint32(std::max<qint64>(0, s_.recebido_a_parte - stored));
        s_.recebido_por_guardar = qint32(std::max<qint64>(0, s_.recebido_por_guardar - stored));
        s_.total_recebido = total + s_.recebido_por_guardar;
        if (receipts > 0) host_.receiptsStored();
    } catch (const db::DbError& e) {
        host_.databaseProblem(e.message());
    }
}

QCoro::Task<bool> Poller::sendMessageBlock(int, QString address)
{
    // Always an active block; the advertising text shares the personal message's place.
    const msgblock::Block block = msgblock::buildBlock(s_.mensagem_publicitaria.toStdString(), true);
    for (int f = 0; f < msgblock::kFrames; ++f) {
        const msgblock::FramePart part = msgblock::framePart(f);
        link_.setPayload(msgblock::framePayload(block, f));
        const bool ok12 = co_await link_.ENVIATRAMA(address, frame::cmd_escrever, std::uint8_t(msgblock::reg_mensagem_personalizada + part.offset), std::uint8_t(part.count));
        if (!ok12)
            co_return false;
    }
    co_return true;
}

QCoro::Task<> Poller::lampReads()
{
    s_.ler_luzes = false;
    for (int i = 0; i < kMaxTables; ++i) {
        registo_mesa& m = s_.mesas[i];
        if (!m.activo_luz || m.luz_lida) continue;
        host_.lightButtonEnabled(i, true);
        s_.mesa_actual = i;
        s_.endereco_actual = m.endereco_luz;
        // pedido_luz is left alone: a light command waiting there must survive the read.
        const bool ok13 = co_await link_.ENVIATRAMA(m.endereco_luz, frame::cmd_ler_luz, 0, 1);
        if (ok13) {
            host_.lightButtonLamp(i, link_.replyData()[0] == 1);
            m.luz_lida = true;
            m.timeouts_luz = 0;
        } else {
            s_.ler_luzes = true;
        }
    }
}

QCoro::Task<> Poller::lightCommand(bool afterRow)
{
    if (!host_.lightingEnabled() || s_.pedido_luz == 0) co_return;
    const int n = s_.pedido_luz;
    registo_mesa& m = s_.mesas[n - 1];
    if (!m.activo_luz) co_return;
    s_.endereco_actual = m.endereco_luz;
    const bool ok14 = co_await link_.ENVIATRAMA(m.endereco_luz, frame::cmd_comutar_luz, 0, s_.comandos_luz[n].estado);
    if (ok14) {
        host_.lightButtonEnabled(n - 1, true);
        if (afterRow) m.timeouts_luz = 0;
        if (s_.pedido_luz == n) s_.pedido_luz = 0;
    }
}

QCoro::Task<> Poller::subtotals()
{
    std::array<qint64, 49> cents{};
    std::array<bool, 49> failed{};
    int last = 0;
    for (int r = 0; r < kMaxTables; ++r) {
        const registo_mesa& m = s_.mesas[r];
        if (!m.activo) continue;
        bool ok = false;
        const int k = m.numero.toInt(&ok) - 1;
        if (!ok || k < 0 || k >= kMaxTables) continue;
        last = k;
        s_.mesa_actual = r;
        s_.endereco_actual = m.endereco;
        bool anyRead = false;
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (attempt > 0) co_await espera(subtotalPauseMs_, this);
            const bool ok15 = co_await link_.ENVIATRAMA(m.endereco, frame::cmd_ler, reg_subtotal, 3);
            if (ok15) {
                anyRead = true;
                cents[std::size_t(k)] = frame::littleEndian(link_.replyData(), 0, 3);
            }
            if (cents[std::size_t(k)] != 0) break;
        }
        failed[std::size_t(k)] = !anyRead;
    }
    pedido_subtotal_ = false;
    host_.showSubtotals(cents, failed, last);
}

QCoro::Task<> Poller::machines()
{
    s_.modo_mesas = false;
    for (int q = 0; q < kMaxMachines; ++q) {
        const registo_maquina& mq = s_.maquinas[q];
        if (!mq.activa) continue;
        s_.maquina_actual = q;
        s_.endereco_actual = mq.endereco;
        if (s_.acertar_relogio_maquinas) {
            link_.setPayload(clockPayload());
            co_await link_.ENVIATRAMA(mq.endereco, frame::cmd_acertar_relogio, std::uint8_t(clock_().time().second()), 0);
        }
        const bool ok16 = co_await link_.ENVIATRAMA(mq.endereco, frame::cmd_ler, reg_creditos, 2);
        if (ok16) {
            bool ok = false;
            const int p = mq.numero.toInt(&ok) - 1;
            if (ok && p >= 0 && p < kMaxMachines)
                host_.machineActualizar(p, qint32(frame::littleEndian(link_.replyData(), 0, 2)) * 50);
        }
    }
}

QCoro::Task<> Poller::requests()
{
    if (s_.pedido_fecho) {
        const auto cashUpStep = [this] { return host_.runCashUp(); };
        co_await guarded("cash-up", cashUpStep);
        s_.pedido_fecho = false;
    }
    // A message request is taken when it is served: one that fails is not run again at
    // every tick, and one made while it runs waits for the next tick.
    if (s_.pedido_envio_mensagens) {
        s_.pedido_envio_mensagens = false;
        const auto sendStep = [this] { return host_.runMessageSend(); };
        co_await guarded("message send", sendStep);
        setEnabled(true);
    }
    if (s_.pedido_leitura_mensagens) {
        s_.pedido_leitura_mensagens = false;
        const auto readStep = [this] { return host_.runMessageRead(); };
        co_await guarded("message read", readStep);
        setEnabled(true);
    }
    if (s_.pedido_iluminacao) {
        s_.pedido_iluminacao = false;
        host_.closeAguarde();
        // The lighting entry reads every lamp afresh; the polling is not left stopped for good.
        for (int i = 0; i < kMaxTables; ++i) s_.mesas[i].luz_lida = false;
        s_.ler_luzes = true;
    }
    if (s_.janela_config != janela_nenhuma) {
        setEnabled(false);
        const auto openStep = [this]() -> QCoro::Task<> {
            host_.openConfigScreen(s_.janela_config);
            co_return;
        };
        co_await guarded("configuration screen", openStep);
    }
    if (s_.pedido_ler) {
        const auto reloadStep = [this]() -> QCoro::Task<> {
            host_.reloadInstallation();
            co_return;
        };
        co_await guarded("installation reload", reloadStep);
        pollingBroken_ = true; // tables may have moved to other addresses
        co_await espera(reloadPauseMs_, this);
        s_.pedido_ler = false;
    }
}

void Poller::retoma_leitura()
{
    setEnabled(true);
    s_.janela_config = janela_nenhuma;
    s_.ler_luzes = true;
    if (!s_.contador_a_recarregar) s_.pedido_ler = true;
    host_.resumed();
}

} // namespace zozi
