#pragma once
#include "device.h"

#include <array>

namespace zozi::sim {

// Registers of the table timer the program reads and writes.
namespace timer_reg {
constexpr int kTotal = 32;        // 3 bytes, all takings, never cleared
constexpr int kCall = 35;         // waiter call: 0 none
constexpr int kState = 36;        // 0 stopped, 1 in play, 4 alarm
constexpr int kAmount = 37;       // 3 bytes, cents of the current or last game
constexpr int kSubtotal = 40;     // 3 bytes, takings since the last cash-up
constexpr int kBandTotal = 55;    // 5 x 3 bytes: 55, 58, 61, 64, 67
constexpr int kGames = 72;        // 2 bytes
constexpr int kPaid = 185;        // 0 not paid
constexpr int kProgramming = 186;
constexpr int kFreeMode = 191;    // 1: games are not charged
// Hourly price n (1..10): week 00-08, 08-12, 12-15, 15-20, 20-24, then the weekend's five.
constexpr int price(int n) { return 2 * n + 2; }
} // namespace timer_reg

namespace game_state {
constexpr std::uint8_t kStopped = 0;
constexpr std::uint8_t kPlaying = 1;
constexpr std::uint8_t kAlarm = 4;
} // namespace game_state

// Meters a game under the hourly price of the band and day its own clock shows. The amount
// (register 37) grows in whole cents; a game's cents are booked into the takings when it
// stops, each cent into the band it was earned in.
class TableTimer : public Device {
public:
    explicit TableTimer(std::string serial);

    void advance(const QDateTime& now) override;

    bool playing() const { return playing_; }
    bool alarm() const { return alarm_; }
    std::uint32_t amount() const { return registers().le(timer_reg::kAmount, 3); }

    // false when a game is already running (start) or none is (stop).
    bool startGame(const QDateTime& now);
    bool stopGame(const QDateTime& now);
    void setAmount(std::uint32_t cents);
    void setWaiterCall(bool on);
    void setAlarm(bool on);
    // Off (the default): free mode stops the metering. On: the timer meters in free mode as
    // outside it; what a real timer does there is its own business.
    void setMetersInFreeMode(bool on) { metersFree_ = on; }
    bool metersInFreeMode() const { return metersFree_; }
    // What the acknowledge does: the waiter call and the alarm are answered.
    void acknowledge();

    QJsonObject describe(const QDateTime& now) const override;

protected:
    std::optional<Data> command(const frame::Request& r, const QDateTime& now) override;

private:
    void showState();
    int hourlyPrice(const QDateTime& deviceTime) const;

    bool playing_ = false;
    bool alarm_ = false;
    bool metersFree_ = false;
    QDateTime meteredUntil_;
    qint64 centMillis_ = 0; // price x elapsed ms not yet a whole cent
    std::array<std::uint32_t, 5> gameBandCents_{};
};

} // namespace zozi::sim
