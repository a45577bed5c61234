#include "tariffruns.h"

#include "common/failure.h"
#include "common/wait.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "link/polling.h"

#include <QLoggingCategory>

#include <utility>

namespace zozi {

namespace {
const QString kHold = QStringLiteral("Form_prog_contadores");
const std::string kZeros(frame::kPayloadChars, '0');
Q_LOGGING_CATEGORY(lcTariffRuns, "zozi.tariffs")
} // namespace

TariffRuns::TariffRuns(SharedState& state, Link* link, Poller* poller, QObject* parent)
    : QObject(parent), s_(state), link_(link), poller_(poller)
{
    if (link) exchange_ = timerprog::exchangeOn(*link);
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
    current_ = targets_.value(0);
    broken_ = false;
    read_ = {};
    if (poller_ && !held_) {
        held_ = true;
        poller_->hold(kHold);
    }
    run();
}

QCoro::Task<bool> TariffRuns::exchange(QString endereco, std::uint8_t command, std::uint8_t reg, std::uint8_t count,
                                       std::string dados, int tries)
{
    for (int i = 0; i < tries && link_; ++i) {
        const timerprog::Answer a = co_await exchange_(endereco, command, reg, count, dados);
        if (a == timerprog::Answer::Accepted) co_return true;
    }
    co_return false;
}

QCoro::Task<std::optional<int>> TariffRuns::readPrice(Target t, int n)
{
    int zeros = 0;
    for (int i = 0; i < kTries && link_; ++i) {
        const timerprog::Answer a = co_await exchange_(t.endereco, frame::cmd_ler, prices::reg_tarifa(n), 2, kZeros);
        if (a != timerprog::Answer::Accepted) continue;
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
    const timerprog::Line line{exchange_, {}, this};
    const timerprog::Retries retries{kTries, kModePauseMs, kTries, kOpenPauseMs, true};
    const timerprog::Target target{t.endereco, t.endereco_disp, t.activo_disp};
    const timerprog::Outcome o = co_await timerprog::programTimer(line, retries, target, cents_);
    *f = {t, Step::ModeOn, o.price};
    switch (o.step) {
    case timerprog::Step::None: co_return true;
    case timerprog::Step::ModeOn: f->step = Step::ModeOn; break;
    case timerprog::Step::TimerPrice: f->step = Step::TimerPrice; break;
    case timerprog::Step::DisplayOpen: f->step = Step::DisplayOpen; break;
    case timerprog::Step::DisplayPrice: f->step = Step::DisplayPrice; break;
    case timerprog::Step::DisplayClose: f->step = Step::DisplayClose; break;
    case timerprog::Step::ModeOff: f->step = Step::ModeOff; break;
    }
    co_return false;
}

QCoro::Task<> TariffRuns::run()
{
    // The line is the run's from its first frame to its last: no tick, free-mode or other run
    // writes between the retries on a timer. The run's end (this object's) drops it with the line.
    // Whatever escapes is logged and the run still ends through finish(): the screen is told,
    // the hold and the line are given back.
    try {
        if (link_) {
            LineLease line = co_await link_->acquire(this);
            if (kind_ == Kind::Read) co_await readAll();
            else co_await programAll();
        }
    } catch (...) {
        qCWarning(lcTariffRuns).noquote() << "tariff run broke off at"
                                          << QString::fromStdString(frame::endereco_para_sn(current_.endereco.toStdString())) << "-"
                                          << escapedText(std::current_exception());
        broken_ = true;
    }
    finish();
}

QCoro::Task<> TariffRuns::readAll()
{
    const Target t = targets_.value(0);
    current_ = t;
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
    current_ = t;
    s_.mesa_actual = all_ ? t.record : kMaxTables;
    const bool ok8 = co_await exchange(t.endereco, frame::cmd_ler, prices::reg_estado_jogo, 1, kZeros, kTries);
    // The link may be gone by now: then the state is not known.
    if (!ok8 || !link_)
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
        current_ = t;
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
    if (broken_) {
        // Told as a failure of the timer it was at, never as a success.
        readOk_ = false;
        inPlay_.clear();
        failures_ << Failure{current_, Step::Unexpected, 0};
    }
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
