#pragma once
#include "faults.h"
#include "memory.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>

namespace zozi::sim {

enum class DeviceType : char { Timer = 'A', Display = 'D', Light = 'F', Machine = 'B' };

// "timer", "display", "light", "machine" or the letter itself.
std::optional<DeviceType> deviceTypeFromName(const QString& name);
QString deviceTypeName(DeviceType t);

// The 7-character serial ("A123456") from a letter and six decimal digits, or from a full
// serial; nullopt when the text is neither.
std::optional<std::string> normaliseSerial(const QString& text, std::optional<DeviceType> type = {});

// What the last clock command carried.
struct ClockSetting {
    int second = 0, minute = 0, hour = 0, weekday = 0, day = 0, month = 0, year = 0;
    bool valid = false; // the fields make a real date and time; only then the device clock moved
};

class Device {
public:
    explicit Device(std::string serial);
    virtual ~Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    DeviceType type() const { return DeviceType(serial_.front()); }
    const std::string& serial() const { return serial_; }
    const std::string& address() const { return address_; }

    Memory& registers() { return registers_; }
    const Memory& registers() const { return registers_; }
    // The display's message memory; nullptr for the other devices.
    virtual Memory* messages() { return nullptr; }

    FaultSet& faults() { return faults_; }

    // Brings the time-driven state (running games) up to now, the simulation's time.
    virtual void advance(const QDateTime& now) { (void)now; }
    // Reply data for a request addressed to this device, or nullopt when it does not
    // answer such a command. Advances to now first.
    std::optional<Data> handle(const frame::Request& r, const QDateTime& now);

    // The device's own clock: the simulation's time moved by the last clock command.
    QDateTime deviceTime(const QDateTime& simNow) const { return simNow.addMSecs(clockOffsetMs_); }
    const std::optional<ClockSetting>& lastClockSetting() const { return clock_; }

    virtual QJsonObject describe(const QDateTime& now) const;

protected:
    // Commands 1 and 2 on the registers; types add their own commands on top.
    virtual std::optional<Data> command(const frame::Request& r, const QDateTime& now);
    // Commands 5 and 6: p2 the second, payload minute, hour, weekday, day, month, year - 2000.
    Data setClock(const frame::Request& r, const QDateTime& now);

private:
    std::string serial_;
    std::string address_;
    Memory registers_;
    FaultSet faults_;
    qint64 clockOffsetMs_ = 0;
    std::optional<ClockSetting> clock_;
};

std::unique_ptr<Device> makeDevice(const std::string& serial);

// Band of the day a time falls in: 0 for 00-08, 1 for 08-12, 2 for 12-15, 3 for 15-20, 4 for 20-24.
int bandOf(const QTime& t);
// Start of the next band after t (midnight for the last one).
QDateTime nextBandStart(const QDateTime& t);

} // namespace zozi::sim
