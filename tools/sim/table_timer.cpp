/*
 * Simulates a table timer that turns elapsed playing time into money held in device registers.
 * startGame clears the meter, advance adds the cost of the time since the last call, and stopGame
 * books the result into the running totals. The registers hold what is reported, while the cents
 * per band and the unfinished fraction of a cent stay in private members until the stop. The alarm
 * and the running game are separate flags merged into one state register.
 */
#include "table_timer.h"

#include <algorithm>

namespace zozi::sim {

namespace {
constexpr qint64 kMsPerHour = 3'600'000;
constexpr std::uint32_t kMaxAmount = 0xFFFFFF;
// Cents per hour: night, morning, lunch, afternoon, evening; weekend a little dearer.
constexpr std::array<std::uint16_t, 10> kDefaultPrices{600, 500, 600, 800, 900, 700, 600, 700, 900, 1000};
} // namespace

TableTimer::TableTimer(std::string serial) : Device(std::move(serial))
{
    for (int n = 1; n <= 10; ++n) registers().setLe(timer_reg::price(n), 2, kDefaultPrices[std::size_t(n - 1)]);
    // Nothing is due at power-up; a 0 here would make the program ask for a payment.
    registers().set(timer_reg::kPaid, 1);
}

// Weekend prices sit five places after the weekday ones. Saturday 13:00 is band 2, so n = 2 + 1 +
// 5 = 8, which is register 18 and 700 cents by default.
int TableTimer::hourlyPrice(const QDateTime& t) const
{
    const bool weekend = t.date().dayOfWeek() >= 6;
    return int(registers().le(timer_reg::price(bandOf(t.time()) + 1 + (weekend ? 5 : 0)), 2));
}

void TableTimer::advance(const QDateTime& now)
{
    // Not playing, or the clock was set back: metering (re)starts from now.
    if (!playing_ || !meteredUntil_.isValid() || now < meteredUntil_) meteredUntil_ = now;
    if (now == meteredUntil_) return;
    // Read once per call, so the mode found now applies to the whole stretch since the last
    // advance. Free time still moves meteredUntil_ on and is not charged later.
    const bool free = registers().at(timer_reg::kFreeMode) == 1 && !metersFree_;
    QDateTime t = meteredUntil_;
    while (t < now) {
        // The minimum of 1 ms keeps the loop moving even if the band boundary comes out as zero or
        // negative.
        const QDateTime local = deviceTime(t);
        // One band at a time, so that a game across 12:00 is charged at both prices.
        const qint64 ms = std::max<qint64>(1, std::min(local.msecsTo(nextBandStart(local)), t.msecsTo(now)));
        if (!free) {
            // The remainder carries over, so frequent short calls lose nothing. At 600 cents an
            // hour, 7000 ms gives 4,200,000: one cent, with 600,000 left for the next step.
            centMillis_ += hourlyPrice(local) * ms;
            const auto cents = std::uint32_t(centMillis_ / kMsPerHour);
            centMillis_ %= kMsPerHour;
            gameBandCents_[std::size_t(bandOf(local.time()))] += cents;
            registers().setLe(timer_reg::kAmount, 3, std::min(amount() + cents, kMaxAmount));
        }
        t = t.addMSecs(ms);
    }
    meteredUntil_ = now;
}

bool TableTimer::startGame(const QDateTime& now)
{
    if (playing_) return false;
    playing_ = true;
    meteredUntil_ = now;
    centMillis_ = 0;
    gameBandCents_ = {};
    setAmount(0);
    // The new game is owed until the program hands its payment over, even across a restart.
    registers().set(timer_reg::kPaid, 0);
    showState();
    return true;
}

bool TableTimer::stopGame(const QDateTime& now)
{
    if (!playing_) return false;
    // Must run before playing_ is cleared, since advance charges nothing once the game is over.
    advance(now);
    playing_ = false;
    auto& m = registers();
    std::uint32_t game = 0;
    for (std::size_t b = 0; b < gameBandCents_.size(); ++b) {
        const int reg = timer_reg::kBandTotal + 3 * int(b);
        // Totals wrap to 0 past 0xFFFFFF, whereas the amount register stops at that value. Takings
        // come from gameBandCents_, so setAmount does not alter them.
        m.setLe(reg, 3, (m.le(reg, 3) + gameBandCents_[b]) & kMaxAmount);
        game += gameBandCents_[b];
    }
    m.setLe(timer_reg::kTotal, 3, (m.le(timer_reg::kTotal, 3) + game) & kMaxAmount);
    m.setLe(timer_reg::kSubtotal, 3, (m.le(timer_reg::kSubtotal, 3) + game) & kMaxAmount);
    m.setLe(timer_reg::kGames, 2, (m.le(timer_reg::kGames, 2) + 1) & 0xFFFF);
    showState();
    return true;
}

void TableTimer::setAmount(std::uint32_t cents)
{
    registers().setLe(timer_reg::kAmount, 3, std::min(cents, kMaxAmount));
}

void TableTimer::setWaiterCall(bool on) { registers().set(timer_reg::kCall, on ? 1 : 0); }

void TableTimer::setAlarm(bool on)
{
    alarm_ = on;
    showState();
}

void TableTimer::acknowledge()
{
    setWaiterCall(false);
    setAlarm(false);
}

void TableTimer::showState()
{
    // The alarm hides the playing state but does not stop the metering. Clearing it brings back 1
    // or 0 from playing_.
    registers().set(timer_reg::kState,
                    alarm_ ? game_state::kAlarm : playing_ ? game_state::kPlaying : game_state::kStopped);
}

std::optional<Data> TableTimer::command(const frame::Request& r, const QDateTime& now)
{
    switch (r.command) {
    case frame::cmd_acertar_relogio_contador: return setClock(r, now);
    case frame::cmd_confirmar: acknowledge(); return Data{};
    default: return Device::command(r, now);
    }
}

QJsonObject TableTimer::describe(const QDateTime& now) const
{
    QJsonObject o = Device::describe(now);
    o.insert(QStringLiteral("playing"), playing_);
    o.insert(QStringLiteral("alarm"), alarm_);
    o.insert(QStringLiteral("state"), registers().at(timer_reg::kState));
    o.insert(QStringLiteral("call"), registers().at(timer_reg::kCall));
    o.insert(QStringLiteral("amount"), qint64(amount()));
    o.insert(QStringLiteral("paid"), registers().at(timer_reg::kPaid));
    o.insert(QStringLiteral("freeMode"), registers().at(timer_reg::kFreeMode));
    o.insert(QStringLiteral("metersFree"), metersFree_);
    o.insert(QStringLiteral("programming"), registers().at(timer_reg::kProgramming));
    o.insert(QStringLiteral("subtotal"), qint64(registers().le(timer_reg::kSubtotal, 3)));
    o.insert(QStringLiteral("games"), qint64(registers().le(timer_reg::kGames, 2)));
    return o;
}

} // namespace zozi::sim
