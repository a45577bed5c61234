#include "tariffruns.h"

#include "common/wait.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "link/polling.h"

namespace zozi {

namespace {
const QString kHold = QStringLiteral("Form_prog_contadores");
constexpr int kLineWaitMs = 20;
const std::string kZeros(frame::kPayloadChars, '0');
} // namespace

TariffRuns::TariffRuns(SharedState& state, Link* link, Poller* poller, QObject* parent)
    : QObject(parent), s_(state), link_(link), poller_(poller)
{
    step_.setSingleShot(true);
    connect(&step_, &QTimer::timeout, this, &TariffRuns::step);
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
    phase_ = 0;
    next_ = 0;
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
    step_.start(0);
}

bool TariffRuns::exchange(const QString& endereco, std::uint8_t command, std::uint8_t reg, std::uint8_t count,
                          const std::string& dados, int tries, int pauseMs)
{
    QPointer<TariffRuns> vivo(this);
    for (int i = 0; i < tries && vivo && link_; ++i) {
        if (i > 0 && pauseMs > 0) {
            espera(pauseMs);
            if (!vivo || !link_) return false;
        }
        link_->setPayload(dados);
        if (link_->ENVIATRAMA(endereco, command, reg, count) == 1) return true;
    }
    return false;
}

std::optional<int> TariffRuns::readPrice(const Target& t, int n)
{
    QPointer<TariffRuns> vivo(this);
    int zeros = 0;
    for (int i = 0; i < kTries && vivo && link_; ++i) {
        link_->setPayload(kZeros);
        if (link_->ENVIATRAMA(t.endereco, frame::cmd_ler, prices::reg_tarifa(n), 2) != 1) continue;
        if (!vivo || !link_) return std::nullopt;
        const int c = prices::centsFromReply(link_->replyData());
        if (c != 0) return c;
        // A zero is taken only once a second read confirms it.
        if (++zeros == 2) return 0;
    }
    return std::nullopt;
}

bool TariffRuns::programOne(const Target& t, Failure* f)
{
    QPointer<TariffRuns> vivo(this);
    f->target = t;
    std::string dados = kZeros;
    dados[0] = '1';
    // A lost reply may hide a timer that did go into programming mode: it is still taken out below.
    bool ok = exchange(t.endereco, frame::cmd_escrever, prices::reg_modo_programacao, 1, dados, kTries, kModePauseMs);
    if (!ok) f->step = Step::ModeOn;
    if (!vivo) return false;
    bool aberto = false;
    for (int n = 1; n <= prices::kPrices && ok && vivo; ++n) {
        dados = prices::payload(cents_[std::size_t(n - 1)]);
        if (!exchange(t.endereco, frame::cmd_escrever, prices::reg_tarifa(n), 2, dados, kTries, 0)) {
            *f = {t, Step::TimerPrice, n};
            ok = false;
            break;
        }
        if (!vivo || !t.activo_disp) continue;
        if (!aberto) {
            if (!exchange(t.endereco_disp, frame::cmd_abrir_programacao, 0, 0, kZeros, kTries, kOpenPauseMs)) {
                *f = {t, Step::DisplayOpen, n};
                ok = false;
                break;
            }
            aberto = true;
        }
        if (!exchange(t.endereco_disp, frame::cmd_escrever, prices::reg_display_tarifa(n), 2, dados, kTries, 0)) {
            *f = {t, Step::DisplayPrice, n};
            ok = false;
        }
    }
    if (!vivo) return false;
    // Whatever happened, the display and the timer are taken out of programming when they can be:
    // a timer left in programming mode would not meter its games.
    if (aberto && !exchange(t.endereco_disp, frame::cmd_fechar_programacao, 0, 0, kZeros, kTries, kModePauseMs)) {
        if (ok) *f = {t, Step::DisplayClose, 0};
        ok = false;
    }
    if (!vivo) return false;
    // Characters 2 and 3 keep the high byte of the last price, as the buffer holds it.
    dados[0] = '0';
    dados[1] = '0';
    if (!exchange(t.endereco, frame::cmd_escrever, prices::reg_modo_programacao, 1, dados, kTries, kModePauseMs)) {
        if (ok) *f = {t, Step::ModeOff, 0};
        ok = false;
    }
    return ok;
}

void TariffRuns::step()
{
    if (!link_) {
        finish();
        return;
    }
    if (poller_ && !poller_->lineIdle()) {
        step_.start(kLineWaitMs);
        return;
    }
    QPointer<TariffRuns> vivo(this);
    if (kind_ == Kind::Read) {
        const Target t = targets_.value(0);
        // Charged to no table: the search leaves the index past the last record.
        s_.mesa_actual = kMaxTables;
        readOk_ = true;
        for (int n = 1; n <= prices::kPrices; ++n) {
            const std::optional<int> c = readPrice(t, n);
            if (!vivo) return;
            if (!c) {
                readOk_ = false;
                failures_ << Failure{t, Step::PriceRead, n};
                break;
            }
            read_[std::size_t(n - 1)] = *c;
        }
        finish();
        return;
    }

    if (phase_ == 0) {
        // Every game state is read before anything is written.
        if (next_ < targets_.size()) {
            const Target t = targets_.at(next_++);
            s_.mesa_actual = all_ ? t.record : kMaxTables;
            const bool ok = exchange(t.endereco, frame::cmd_ler, prices::reg_estado_jogo, 1, kZeros, kTries, 0);
            if (!vivo) return;
            if (!ok || !link_)
                failures_ << Failure{t, Step::StateRead, 0};
            else if (link_->replyData()[0] == prices::estado_em_jogo)
                inPlay_ << Failure{t, Step::StateRead, 0};
            else
                ready_ << t;
            step_.start(0);
            return;
        }
        if (!inPlay_.isEmpty()) {
            finish();
            return;
        }
        phase_ = 1;
        next_ = 0;
    }
    if (next_ < ready_.size()) {
        const Target t = ready_.at(next_++);
        s_.mesa_actual = all_ ? t.record : kMaxTables;
        Failure f;
        const bool ok = programOne(t, &f);
        if (!vivo) return;
        if (ok)
            programmed_ << t;
        else
            failures_ << f;
        step_.start(0);
        return;
    }
    finish();
}

void TariffRuns::finish()
{
    step_.stop();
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
