#pragma once
#include "device.h"

namespace zozi::sim {

// The lamp state lives in register 0: command 11 stores its p3 there, command 12 answers
// it in data byte 0 (1 on, anything else off).
constexpr int kLampRegister = 0;

class LightInterface : public Device {
public:
    using Device::Device;

    bool lampOn() const { return registers().at(kLampRegister) == 1; }
    QJsonObject describe(const QDateTime& now) const override;

protected:
    std::optional<Data> command(const frame::Request& r, const QDateTime& now) override;
};

} // namespace zozi::sim
