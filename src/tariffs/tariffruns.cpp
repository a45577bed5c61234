#include "tariffruns.h"

#include "common/wait.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "link/polling.h"

#include <utility>

namespace zozi {

namespace {
const QString kHold = QStringLiteral("Form_prog_contadores");
const std::string kZeros(frame::kPayloadChars, '0');
} // namespace

TariffRuns::TariffRuns(SharedState& state, Link* link, Poller* poller, QObject* parent)
    : QObject(parent), s_(state), link_(link), poller_(poller)
{
}

TariffRuns::~TariffRuns()
{
    if (held_ && poller_) poller_->release(kHold);
}

bool TariffRuns::read(const Target& t)
{
    if (running()) return false;
    targets_ = {t};
    begin(Kind::Read);
    return true;
}

bool TariffRuns::program(const QList<Target>& targets, const prices::Set& cents, bool all)
{
    if (running()) return false;
    targets_ = targets;
    cents_ = cents;
    all_ = all;
    begin(Kind::Program);
    return true;
}

void TariffRuns::begin(Kind k)
{
    kind_ = k;
    ready_.clear();
    programmed_.clear();
    failures_.clear();
    inPlay_.clear();
    readOk_ = false;
    read_ = {};
    if (poller_ && !held_) {
        held_ = true;
        poller_->hold(kHold);
    }
    run();
}

QCoro::Task<bool> TariffRuns::exchange(QString endereco, std::uint8_t command, std::uint8_t reg, std::uint8_t count,
                                       std::string dados, int tries, int pauseMs)
{
    for (int i = 0; i < tries && link_; ++i) {
        if (i > 0 && pauseMs > 0) co_await espera(pauseMs, this);
        if (!link_) break;
        link_->setPayload(dados);
        const bool ok1 = co_await link_->ENVIATRAMA(endereco, command, reg, count) == 1;
        if (ok1) co_return true;
    }
    co_return false;
}

QCoro::Task<std::optional<int>> TariffRuns::readPrice(Target t, int n)
{
    int zeros = 0;
    for (int i = 0; i < kTries && link_; ++i) {
        link_->setPayload(kZeros);
        const bool ok2 = co_await link_->ENVIATRAMA(t.endereco, frame::cmd_ler, prices::reg_tarifa(n), 2) == 1;
        if (!ok2) continue;
        if (!link_) break;
        const int c = prices::centsFromReply(link_->replyData());
        if (c != 0) co_return c;
        // A zero is taken only once a second read confirms it.
        if (++zeros == 2) co_return 0;
    }
    co_return std::nullopt;
}

QCoro::Task<bool> TariffRuns::programOne(Target t, Failure* f)
{
    f->target = t;
    std::string dados = kZeros;
    dados[0] = '1';
    // A lost reply may hide a timer that did go into programming mode: it is still taken out below.
    bool ok = co_await exchange(t.endereco, frame::cmd_escrever, prices::reg_modo_programacao, 1, dados, kTries, kModePauseMs);
    if (!ok) f->step = Step::ModeOn;
    bool aberto = false;
    for (int n = 1; n <= prices::kPrices && ok; ++n) {
        dados = prices::payload(cents_[std::size_t(n - 1)]);
        const bool ok3 = co_await exchange(t.endereco, frame::cmd_escrever, prices::reg_tarifa(n), 2, dados, kTries, 0);
        if (!ok3) {
            *f = {t, Step::TimerPrice, n};
            ok = false;
            break;
        }
        if (!t.activo_disp) continue;
        if (!aberto) {
            const bool ok4 = co_await exchange(t.endereco_disp, frame::cmd_abrir_programacao, 0, 0, kZeros, kTries, kOpenPauseMs);
            if (!ok4) {
                *f = {t, Step::DisplayOpen, n};
                ok = false;
                break;
            }
            aberto = true;
        }
        const bool ok5 = co_await exchange(t.endereco_disp, frame::cmd_escrever, prices::reg_display_tarifa(n), 2, dados, kTries, 0);
        if (!ok5) {
            *f = {t, Step::DisplayPrice, n};
            ok = false;
        }
    }
    // Whatever happened, the display and the timer are taken out of programming when they can be:
    // a timer left in programming mode would not meter its games.
    const bool ok6 = aberto && !co_await exchange(t.endereco_disp, frame::cmd_fechar_programacao, 0, 0, kZeros, kTries, kModePauseMs);
    if (ok6) {
        if (ok) *f = {t, Step::DisplayClose, 0};
        ok = false;
    }
    // Characters 2 and 3 keep the high byte of the last price, as the buffer holds it.
    dados[0] = '0';
    dados[1] = '0';
    const bool ok7 = co_await exchange(t.endereco, frame::cmd_escrever, prices::reg_modo_programacao, 1, dados, kTries, kModePauseMs);
    if (!ok7) {
        if (ok) *f = {t, Step::ModeOff, 0};
        ok = false;
    }
    co_return ok;
}

QCoro::Task<> TariffRuns::run()
{
    // The line is the run's from its first frame to its last: no tick, free-mode or other run
    // writes between the retries on a timer. The run's end (this object's) drops it with the line.
    if (link_) {
        LineLease line = co_await link_->acquire(this);
        if (kind_ == Kind::Read) co_await readAll();
        else co_await programAll();
    }
    finish();
}

QCoro::Task<> TariffRuns::readAll()
{
    const Target t = targets_.value(0);
    // Charged to no table: the search leaves the index past the last record.
    s_.mesa_actual = kMaxTables;
    readOk_ = true;
    for (int n = 1; n <= prices::kPrices; ++n) {
        const std::optional<int> c = co_await readPrice(t, n);
        if (!c) {
            readOk_ = false;
            failures_ << Failure{t, Step::PriceRead, n};
            break;
        }
        read_[std::size_t(n - 1)] = *c;
    }
}

QCoro::Task<std::optional<bool>> TariffRuns::inPlay(Target t)
{
    s_.mesa_actual = all_ ? t.record : kMaxTables;
    const bool ok8 = co_await exchange(t.endereco, frame::cmd_ler, prices::reg_estado_jogo, 1, kZeros, kTries, 0) || !link_;
    if (!ok8)
        co_return std::nullopt;
    co_return link_->replyData()[0] == prices::estado_em_jogo;
}

QCoro::Task<> TariffRuns::programAll()
{
    // Every game state is read before anything is written.
    for (const Target& t : std::as_const(targets_)) {
        // The program is ending: nothing is written.
        if (link_ && link_->windingDown()) co_return;
        const std::optional<bool> playing = co_await inPlay(t);
        if (!playing) failures_ << Failure{t, Step::StateRead, 0};
        else if (*playing) inPlay_ << Failure{t, Step::StateRead, 0};
        else ready_ << t;
    }
    if (!inPlay_.isEmpty()) co_return;
    for (const Target& t : std::as_const(ready_)) {
        // The program is ending: the timer before was taken out of programming; no other starts.
        if (link_ && link_->windingDown()) break;
        // And again right before each timer of several is written: a game started since the
        // first reads is never re-priced.
        if (targets_.size() > 1) {
            const std::optional<bool> playing = co_await inPlay(t);
            if (!playing || *playing) {
                failures_ << Failure{t, playing ? Step::InPlay : Step::StateRead, 0};
                continue;
            }
        }
        s_.mesa_actual = all_ ? t.record : kMaxTables;
        Failure f;
        const bool ok9 = co_await programOne(t, &f);
        if (ok9) programmed_ << t;
        else failures_ << f;
    }
}

void TariffRuns::finish()
{
    const Kind k = kind_;
    kind_ = Kind::None;
    if (all_ && k == Kind::Program) s_.mesa_actual = kMaxTables;
    if (held_) {
        held_ = false;
        if (poller_) poller_->release(kHold);
    }
    if (k == Kind::Read) {
        emit readDone(readOk_ && link_, read_, failures_);
    } else if (k == Kind::Program) {
        if (!inPlay_.isEmpty())
            emit programDone(End::InPlay, {}, inPlay_);
        else
            emit programDone(failures_.isEmpty() ? End::Done : End::Failed, programmed_, failures_);
    }
}

} // namespace zozi
