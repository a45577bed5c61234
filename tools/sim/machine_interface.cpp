/*
 * Simulates a machine's coin counters. addCredits() raises three counters in the registers, where
 * the general read command finds them; the clock command shifts the device's time and with it the
 * band that later coins count towards.
 */
#include "machine_interface.h"

namespace zozi::sim {

MachineInterface::MachineInterface(std::string serial) : Device(std::move(serial))
{
    // Happy hour 18-20 on Friday and Saturday, the other days set up but off.
    for (int d = 0; d < 7; ++d) {
        registers().set(machine_reg::kHappyHour + 3 * d, 18);
        registers().set(machine_reg::kHappyHour + 3 * d + 1, 20);
        registers().set(machine_reg::kHappyHour + 3 * d + 2, (d == 5 || d == 6) ? 1 : 0);
    }
}

void MachineInterface::addCredits(int credits, const QDateTime& now)
{
    auto& m = registers();
    // Two bytes hold up to 65535, so the mask makes a counter roll over: 65535 plus 2 gives 1.
    auto add = [&](int reg) { m.setLe(reg, 2, (m.le(reg, 2) + std::uint32_t(credits)) & 0xFFFF); };
    add(machine_reg::kCredits);
    add(machine_reg::kTotal);
    // At 13:30 on the device's clock the band is 2, so the counter at 90 + 2 * 2 = 94 goes up.
    add(machine_reg::kBandTotal + 2 * bandOf(deviceTime(now).time()));
}

std::optional<Data> MachineInterface::command(const frame::Request& r, const QDateTime& now)
{
    if (r.command == frame::cmd_acertar_relogio) return setClock(r, now);
    return Device::command(r, now);
}

QJsonObject MachineInterface::describe(const QDateTime& now) const
{
    QJsonObject o = Device::describe(now);
    o.insert(QStringLiteral("credits"), qint64(registers().le(machine_reg::kCredits, 2)));
    o.insert(QStringLiteral("total"), qint64(registers().le(machine_reg::kTotal, 2)));
    o.insert(QStringLiteral("programming"), registers().at(machine_reg::kProgramming));
    return o;
}

} // namespace zozi::sim
