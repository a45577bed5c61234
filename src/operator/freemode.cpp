#include "freemode.h"

#include "link/exchange.h"
#include "link/frame.h"
#include "link/polling.h"

namespace zozi {

namespace {
const QString kHold = QStringLiteral("Form_palavra_passe.modo");
constexpr int kLineWaitMs = 20;
} // namespace

FreeModeRuns::FreeModeRuns(SharedState& state, Link* link, Poller* poller, QObject* parent)
    : QObject(parent), s_(state), link_(link), poller_(poller)
{
    step_.setSingleShot(true);
    connect(&step_, &QTimer::timeout, this, &FreeModeRuns::step);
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
    next_ = 0;
    notDone_.clear();
    readOk_ = readOn_ = false;
    // Held first, then the run waits by timer for the tick or exchange in flight to end.
    if (poller_ && !held_) {
        held_ = true;
        poller_->hold(kHold);
    }
    step_.start(0);
}

void FreeModeRuns::step()
{
    if (!link_) {
        // The program is closing: nothing can be sent any more.
        notDone_ = targets_.mid(next_);
        readOk_ = false;
        finish();
        return;
    }
    if (poller_ && !poller_->lineIdle()) {
        step_.start(kLineWaitMs);
        return;
    }
    if (next_ >= targets_.size()) {
        finish();
        return;
    }
    QPointer<FreeModeRuns> vivo(this);
    const Target t = targets_.at(next_++);
    if (kind_ == Kind::Read) {
        link_->setPayload(std::string(frame::kPayloadChars, '0'));
        // Only a validated reply is decoded: its echo proves it came from this timer for this read.
        const bool ok = link_->ENVIATRAMA(t.endereco, frame::cmd_ler, reg_modo_gratis, 1) == 1;
        if (!vivo) return;
        readOk_ = ok && link_;
        readOn_ = readOk_ && link_->replyData()[0] != 0;
    } else {
        if (all_) s_.mesa_actual = t.record;
        const bool ok = writeOne(t);
        if (!vivo) return;
        if (!ok) notDone_ << t;
    }
    step_.start(0);
}

bool FreeModeRuns::writeByte(const QString& endereco, std::uint8_t reg, std::uint8_t value, int tries)
{
    for (int i = 0; i < tries && link_; ++i) {
        link_->setPayload(frame::encodeByte(value) + std::string(frame::kPayloadChars - 2, '0'));
        if (link_->ENVIATRAMA(endereco, frame::cmd_escrever, reg, 1) == 1) return true;
    }
    return false;
}

bool FreeModeRuns::writeOne(const Target& t)
{
    QPointer<FreeModeRuns> vivo(this);
    const std::uint8_t value = on_ ? 1 : 0;
    bool done = false;
    // Without programming mode the timer would not take the free mode: it is not sent then.
    if (writeByte(t.endereco, reg_modo_programacao, 1, kTries)) {
        if (!vivo) return false;
        if (all_) {
            // The second frame of a pair is the one that counts.
            for (int pair = 0; pair < kPairs && !done && vivo && link_; ++pair) {
                writeByte(t.endereco, reg_modo_gratis, value, 1);
                if (!vivo) return false;
                done = writeByte(t.endereco, reg_modo_gratis, value, 1);
            }
        } else {
            done = writeByte(t.endereco, reg_modo_gratis, value, kTries);
        }
    }
    if (!vivo) return false;
    // Programming mode is always turned off again, whatever happened before.
    const bool closed = writeByte(t.endereco, reg_modo_programacao, 0, kTries);
    return done && closed;
}

void FreeModeRuns::finish()
{
    step_.stop();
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
