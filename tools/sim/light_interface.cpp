/*
 * Answers the two lamp commands from one register and leaves the others to Device, so a general
 * register write to that address changes the lamp state as well.
 */
#include "light_interface.h"

namespace zozi::sim {

std::optional<Data> LightInterface::command(const frame::Request& r, const QDateTime& now)
{
    switch (r.command) {
    case frame::cmd_comutar_luz: registers().set(kLampRegister, r.p3); return Data{};
    case frame::cmd_ler_luz: return registers().read(kLampRegister, 1);
    default: return Device::command(r, now);
    }
}

QJsonObject LightInterface::describe(const QDateTime& now) const
{
    QJsonObject o = Device::describe(now);
    o.insert(QStringLiteral("lamp"), registers().at(kLampRegister));
    return o;
}

} // namespace zozi::sim
