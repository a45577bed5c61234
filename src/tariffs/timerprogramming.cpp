#include "timerprogramming.h"

#include "common/db.h"
#include "common/wait.h"
#include "link/exchange.h"
#include "link/frame.h"

#include <QPointer>

namespace zozi::timerprog {

namespace {
const std::string kZeros(frame::kPayloadChars, '0');

// One write that must land, tried up to `tries` times, with the line kept between tries.
QCoro::Task<Answer> tried(const Line& line, QString endereco, std::uint8_t comando, std::uint8_t registo,
                          std::uint8_t quantidade, std::string dados, int tries, int pauseMs)
{
    Answer last = Answer::Silent;
    for (int i = 0; i < tries; ++i) {
        if (i > 0 && pauseMs > 0) co_await espera(pauseMs, line.owner);
        last = co_await line.exchange(endereco, comando, registo, quantidade, dados);
        if (last == Answer::Accepted) break;
    }
    co_return last;
}

// The pause after a failed opening. Only before the bracket is known open may a silent timer's
// line be let go: inside it, the line stays until it is closed.
QCoro::Task<Pause> afterOpening(const Line& line, Answer last, int pauseMs)
{
    if (last == Answer::Silent && line.betweenSilentOpenings) co_return co_await line.betweenSilentOpenings(pauseMs);
    if (pauseMs > 0) co_await espera(pauseMs, line.owner);
    co_return Pause::Retry;
}
} // namespace

Exchange exchangeOn(Link& link)
{
    QPointer<Link> lk(&link);
    return [lk](QString endereco, std::uint8_t comando, std::uint8_t registo, std::uint8_t quantidade,
                std::string dados) -> QCoro::Task<Answer> {
        if (!lk) co_return Answer::Silent;
        // A rejected reply is counted: the device heard the request even though no valid reply came.
        const qint64 rejectedBefore = lk->contador_bf();
        lk->setPayload(dados);
        const int r = co_await lk->ENVIATRAMA(endereco, comando, registo, quantidade);
        if (r == 1) co_return Answer::Accepted;
        if (!lk) co_return Answer::Silent;
        co_return lk->contador_bf() != rejectedBefore ? Answer::Refused : Answer::Silent;
    };
}

QCoro::Task<Outcome> programTimer(const Line& line, Retries r, Target t, prices::Set cents)
{
    Outcome out;
    std::string dados = kZeros;
    dados[0] = '1';
    Answer a1 = Answer::Silent;
    Pause next = Pause::Retry;
    for (int i = 0; i < r.modeTries; ++i) {
        if (i > 0) {
            next = co_await afterOpening(line, a1, r.modePauseMs);
            if (next != Pause::Retry) break;
        }
        a1 = co_await line.exchange(t.endereco, frame::cmd_escrever, prices::reg_modo_programacao, 1, dados);
        if (a1 == Answer::Accepted) break;
    }
    bool ok = a1 == Answer::Accepted;
    if (!ok) {
        out.step = Step::ModeOn;
        if (next == Pause::Leave) co_return out;
        // An opening refused, or whose reply was lost, may hide a timer that did go into
        // programming mode: it is taken out below with closeAfterFailure, else by one closing
        // write here, after the same pause as between the openings.
        if (!r.closeAfterFailure) {
            if (next == Pause::Retry) {
                next = co_await afterOpening(line, a1, r.modePauseMs);
                if (next == Pause::Leave) co_return out;
            }
            dados[0] = '0';
            co_await line.exchange(t.endereco, frame::cmd_escrever, prices::reg_modo_programacao, 1, dados);
            co_return out;
        }
    }
    bool aberto = false;
    for (int n = 1; n <= prices::kPrices && ok; ++n) {
        dados = prices::payload(cents[std::size_t(n - 1)]);
        const Answer a2 = co_await tried(line, t.endereco, frame::cmd_escrever, prices::reg_tarifa(n), 2, dados,
                                         r.priceTries, 0);
        if (a2 != Answer::Accepted) {
            out = {Step::TimerPrice, n};
            ok = false;
            break;
        }
        if (!t.display) continue;
        if (!aberto) {
            const Answer a3 = co_await tried(line, t.endereco_disp, frame::cmd_abrir_programacao, 0, 0, kZeros,
                                             r.modeTries, r.openPauseMs);
            if (a3 != Answer::Accepted) {
                out = {Step::DisplayOpen, n};
                ok = false;
                break;
            }
            aberto = true;
        }
        const Answer a4 = co_await tried(line, t.endereco_disp, frame::cmd_escrever, prices::reg_display_tarifa(n), 2,
                                         dados, r.priceTries, 0);
        if (a4 != Answer::Accepted) {
            out = {Step::DisplayPrice, n};
            ok = false;
        }
    }
    if (!ok && !r.closeAfterFailure) co_return out;
    // Whatever happened, the display and the timer are taken out of programming when they can be:
    // a timer left in programming mode would not meter its games.
    if (aberto) {
        const Answer a5 = co_await tried(line, t.endereco_disp, frame::cmd_fechar_programacao, 0, 0, kZeros,
                                         r.modeTries, r.modePauseMs);
        if (a5 != Answer::Accepted && ok) {
            out = {Step::DisplayClose, 0};
            ok = false;
        }
    }
    // Characters 2 and 3 keep the high byte of the last price, as the buffer holds it.
    dados[0] = '0';
    dados[1] = '0';
    const Answer a6 = co_await tried(line, t.endereco, frame::cmd_escrever, prices::reg_modo_programacao, 1, dados,
                                     r.modeTries, r.modePauseMs);
    if (a6 != Answer::Accepted && ok) out = {Step::ModeOff, 0};
    co_return out;
}


} // namespace zozi::timerprog
