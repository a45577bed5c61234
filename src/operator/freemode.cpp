#include "freemode.h"

#include "common/failure.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "link/polling.h"

#include <QLoggingCategory>
#include <utility>

namespace zozi {

namespace {
Q_LOGGING_CATEGORY(lcFreeMode, "zozi.operator.freemode")
const QString kHold = QStringLiteral("Form_palavra_passe.modo");
} // namespace

FreeModeRuns::FreeModeRuns(SharedState& state, Link* link, Poller* poller, QObject* parent)
    : QObject(parent), s_(state), link_(link), poller_(poller)
{
}

FreeModeRuns::~FreeModeRuns()
{
    if (held_ && poller_) poller_->release(kHold);
}

bool FreeModeRuns::read(const Target& t)
{
    if (running()) return false;
    targets_ = {t};
    begin(Kind::Read);
    return true;
}

bool FreeModeRuns::write(const QList<Target>& targets, bool on, bool all)
{
    if (running()) return false;
    targets_ = targets;
    on_ = on;
    all_ = all;
    begin(Kind::Write);
    return true;
}

void FreeModeRuns::begin(Kind k)
{
    kind_ = k;
    notDone_.clear();
    readOk_ = readOn_ = false;
    // Held first, then the run takes the line in its turn, after the tick or run in flight.
    if (poller_ && !held_) {
        held_ = true;
        poller_->hold(kHold);
    }
    run();
}

QCoro::Task<> FreeModeRuns::run()
{
    // The line is the run's until its last frame: no other run writes between its retries. The
    // run's end with its page (this object's) drops it with the line.
    try {
        if (link_) {
            LineLease line = co_await link_->acquire(this);
            for (const Target& t : std::as_const(targets_)) {
                // The program is closing: the timer before was taken out of programming, no other starts.
                if (!link_ || link_->windingDown()) {
                    notDone_ << t;
                    readOk_ = false;
                    continue;
                }
                if (kind_ == Kind::Read) {
                    link_->setPayload(std::string(frame::kPayloadChars, '0'));
                    // Only a validated reply is decoded: its echo proves it came from this timer for this read.
                    const bool ok = co_await link_->ENVIATRAMA(t.endereco, frame::cmd_ler, reg_modo_gratis, 1) == 1;
                    readOk_ = ok && link_;
                    readOn_ = readOk_ && link_->replyData()[0] != 0;
                } else {
                    if (all_) s_.mesa_actual = t.record;
                    const bool ok1 = co_await writeOne(t);
                    if (!ok1) notDone_ << t;
                }
            }
        } else {
            notDone_ = targets_;
        }
    } catch (...) {
        qCWarning(lcFreeMode).noquote() << "free mode run failed:" << escapedText(std::current_exception());
        notDone_ = targets_;
        readOk_ = false;
    }
    finish();
}

QCoro::Task<bool> FreeModeRuns::writeByte(QString endereco, std::uint8_t reg, std::uint8_t value, int tries)
{
    for (int i = 0; i < tries && link_; ++i) {
        link_->setPayload(frame::encodeByte(value) + std::string(frame::kPayloadChars - 2, '0'));
        const bool ok2 = co_await link_->ENVIATRAMA(endereco, frame::cmd_escrever, reg, 1) == 1;
        if (ok2) co_return true;
    }
    co_return false;
}

QCoro::Task<bool> FreeModeRuns::writeOne(Target t)
{
    const std::uint8_t value = on_ ? 1 : 0;
    bool done = false;
    // Without programming mode the timer would not take the free mode: it is not sent then.
    const bool ok3 = co_await writeByte(t.endereco, reg_modo_programacao, 1, kTries);
    if (ok3) {
        if (all_) {
            // The second frame of a pair is the one that counts.
            for (int pair = 0; pair < kPairs && !done && link_; ++pair) {
                co_await writeByte(t.endereco, reg_modo_gratis, value, 1);
                done = co_await writeByte(t.endereco, reg_modo_gratis, value, 1);
            }
        } else {
            done = co_await writeByte(t.endereco, reg_modo_gratis, value, kTries);
        }
    }
    // Programming mode is always turned off again, whatever happened before.
    const bool closed = co_await writeByte(t.endereco, reg_modo_programacao, 0, kTries);
    co_return done && closed;
}

void FreeModeRuns::finish()
{
    const Kind k = kind_;
    kind_ = Kind::None;
    if (k == Kind::Write && all_) s_.mesa_actual = kMaxTables;
    if (held_) {
        held_ = false;
        if (poller_) poller_->release(kHold);
    }
    if (k == Kind::Read)
        emit readDone(readOk_, readOn_);
    else if (k == Kind::Write)
        emit writeDone(notDone_);
}

} // namespace zozi
