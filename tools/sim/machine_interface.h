#pragma once
#include "device.h"

namespace zozi::sim {

namespace machine_reg {
constexpr int kHappyHour = 29;   // weekday d (0 = Sunday): 29 + 3d start hour, +1 end hour, +2 active
constexpr int kCredits = 61;     // 2 bytes, since the last cash-up; one credit is 50 cents
constexpr int kTotal = 88;       // 2 bytes, never cleared
constexpr int kBandTotal = 90;   // 5 x 2 bytes: 90, 92, 94, 96, 98
constexpr int kProgramming = 190;
} // namespace machine_reg

class MachineInterface : public Device {
public:
    explicit MachineInterface(std::string serial);

    // Coins in: credits since the cash-up, the grand total and the band of the device's clock.
    void addCredits(int credits, const QDateTime& now);
    QJsonObject describe(const QDateTime& now) const override;

protected:
    std::optional<Data> command(const frame::Request& r, const QDateTime& now) override;
};

} // namespace zozi::sim
