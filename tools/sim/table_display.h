#pragma once
#include "device.h"

namespace zozi::sim {

namespace display_reg {
constexpr int kState = 4;           // mode byte, then the amount shown (2 bytes, cents)
constexpr int kWelcome = 10;        // 80-byte message block
constexpr int kPersonal = 93;       // 80-byte block: personal or advertising text
constexpr int kShowTariff = 234;
constexpr int price(int n) { return 2 * n + 233; } // n = 1..10, as the timer's prices
} // namespace display_reg

// Message memory (commands 13, 14): three 80-byte blocks at 0, 80 and 160.
constexpr int kMessageBlock = 80;

// Text of an 80-byte block: byte 0 the length, characters in bytes 1..79 (Latin-1 here).
QString blockText(const Memory& m, int start);
bool blockActive(const Memory& m, int start);
void writeBlock(Memory& m, int start, const QByteArray& text);

class TableDisplay : public Device {
public:
    explicit TableDisplay(std::string serial);

    Memory* messages() override { return &messages_; }
    bool programming() const { return programming_; }

    QJsonObject describe(const QDateTime& now) const override;

protected:
    std::optional<Data> command(const frame::Request& r, const QDateTime& now) override;

private:
    Memory messages_;
    bool programming_ = false;
};

} // namespace zozi::sim
