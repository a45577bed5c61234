/*
 * Holds what the simulated devices share: serial rules, registers, clock and JSON description. A
 * request enters through handle(), which brings the device up to now and passes it to the virtual
 * command(), where a type can take its own commands before falling back on Device::command(). The
 * clock is kept as an offset from the simulation's time, so it runs on by itself.
 */
#include "device.h"

#include "light_interface.h"
#include "machine_interface.h"
#include "table_display.h"
#include "table_timer.h"

#include <QJsonArray>
#include <array>

namespace zozi::sim {

namespace {
constexpr std::array kTypeNames{
    std::pair{DeviceType::Timer, "timer"},
    std::pair{DeviceType::Display, "display"},
    std::pair{DeviceType::Light, "light"},
    std::pair{DeviceType::Machine, "machine"},
};
constexpr std::array kBandStartHours{0, 8, 12, 15, 20};

// Compares with ASCII '0' to '9' because QChar::isDigit() would also let digits of other scripts
// through.
bool sixDigits(const QString& s)
{
    if (s.size() != 6) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}
} // namespace

std::optional<DeviceType> deviceTypeFromName(const QString& name)
{
    // Both comparisons are case-sensitive: "light" and "F" match, "Light" and "f" do not.
    for (const auto& [type, text] : kTypeNames)
        if (name == QLatin1String(text) || name == QChar(char(type))) return type;
    return std::nullopt;
}

QString deviceTypeName(DeviceType t)
{
    for (const auto& [type, text] : kTypeNames)
        if (type == t) return QString::fromLatin1(text);
    return {};
}

std::optional<std::string> normaliseSerial(const QString& text, std::optional<DeviceType> type)
{
    // A full serial brings its own letter, which must agree with type when one is given: "A123456"
    // with Display is refused.
    if (text.size() == 7) {
        const auto letter = deviceTypeFromName(text.left(1));
        if (!letter || (type && *type != *letter) || !sixDigits(text.mid(1))) return std::nullopt;
        return text.toStdString();
    }
    if (!type || !sixDigits(text)) return std::nullopt;
    std::string serial(1, char(*type));
    serial += text.toStdString();
    return serial;
}

int bandOf(const QTime& t)
{
    int band = 0;
    // The last start hour reached wins, so the hours must stay in ascending order: 13:30 passes 0,
    // 8 and 12 and gives band 2.
    for (std::size_t i = 0; i < kBandStartHours.size(); ++i)
        if (t.hour() >= kBandStartHours[i]) band = int(i);
    return band;
}

QDateTime nextBandStart(const QDateTime& t)
{
    const int band = bandOf(t.time());
    // 13:30 is in band 2, so the next band starts at 15:00 the same day; from 20:00 on it is
    // midnight of the following day.
    if (band + 1 < int(kBandStartHours.size()))
        return QDateTime(t.date(), QTime(kBandStartHours[std::size_t(band + 1)], 0), t.timeSpec());
    return QDateTime(t.date().addDays(1), QTime(0, 0), t.timeSpec());
}

Device::Device(std::string serial) : serial_(std::move(serial)), address_(frame::sn_para_endereco(serial_)) {}

std::optional<Data> Device::handle(const frame::Request& r, const QDateTime& now)
{
    // The time-driven state has to be current before the command reads or changes it.
    advance(now);
    return command(r, now);
}

std::optional<Data> Device::command(const frame::Request& r, const QDateTime& now)
{
    (void)now;
    if (r.p3 > frame::kDataBytes) return std::nullopt; // no device reads or writes more than six
    switch (r.command) {
    case frame::cmd_ler: return registers_.read(r.p2, r.p3);
    case frame::cmd_escrever: registers_.write(r.p2, r.p3, r.payload); return Data{};
    default: return std::nullopt;
    }
}

// A setting of 12:05:00 that arrives at 12:00:00 stores an offset of 300000 ms, which deviceTime()
// adds to each later time.
Data Device::setClock(const frame::Request& r, const QDateTime& now)
{
    const auto& p = r.payload;
    ClockSetting c{r.p2, p[0], p[1], p[2], p[3], p[4], 2000 + p[5], false};
    const QDate date(c.year, c.month, c.day);
    const QTime time(c.hour, c.minute, c.second);
    c.valid = date.isValid() && time.isValid() && c.weekday >= 1 && c.weekday <= 7;
    // A bad date still answers (the device cannot refuse), but its clock stays as it was.
    if (c.valid) clockOffsetMs_ = now.msecsTo(QDateTime(date, time, now.timeSpec()));
    // Kept even when invalid, so that describe() can show what the last command carried.
    clock_ = c;
    return Data{};
}

QJsonObject Device::describe(const QDateTime& now) const
{
    QJsonObject o{
        {QStringLiteral("serial"), QString::fromStdString(serial_)},
        {QStringLiteral("address"), QString::fromStdString(address_)},
        {QStringLiteral("type"), deviceTypeName(type())},
        {QStringLiteral("clock"), deviceTime(now).toString(Qt::ISODate)},
    };
    // "clockSet" appears only after a first clock command; until then the offset is 0 and "clock"
    // equals the simulation's time.
    if (clock_) {
        o.insert(QStringLiteral("clockSet"), QJsonObject{
            {QStringLiteral("second"), clock_->second}, {QStringLiteral("minute"), clock_->minute},
            {QStringLiteral("hour"), clock_->hour}, {QStringLiteral("weekday"), clock_->weekday},
            {QStringLiteral("day"), clock_->day}, {QStringLiteral("month"), clock_->month},
            {QStringLiteral("year"), clock_->year}, {QStringLiteral("valid"), clock_->valid},
        });
    }
    QJsonArray faults;
    for (const auto& f : faults_.armed()) faults.append(describeFault(f));
    o.insert(QStringLiteral("faults"), faults);
    return o;
}

std::unique_ptr<Device> makeDevice(const std::string& serial)
{
    // The serial must not be empty, since front() reads its first character. A letter outside the
    // enum matches no case and ends in nullptr.
    switch (DeviceType(serial.front())) {
    case DeviceType::Timer: return std::make_unique<TableTimer>(serial);
    case DeviceType::Display: return std::make_unique<TableDisplay>(serial);
    case DeviceType::Light: return std::make_unique<LightInterface>(serial);
    case DeviceType::Machine: return std::make_unique<MachineInterface>(serial);
    }
    return nullptr;
}

} // namespace zozi::sim
