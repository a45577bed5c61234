#pragma once
// Helpers shared by the simulator's tests: frames built with the program's codec.
#include "link/frame.h"
#include "sim/simulator.h"

#include <QDateTime>
#include <string>

namespace zozi::sim::testing {

inline std::string request(const std::string& address, int command, int p2, int p3,
                           std::array<std::uint8_t, frame::kDataBytes> payload = {})
{
    return frame::buildRequest(address, std::uint8_t(command), std::uint8_t(p2), std::uint8_t(p3),
                               frame::encodePayload(payload));
}

// Data bytes of a reply the program would accept for this request; empty when it would not.
inline std::optional<std::array<std::uint8_t, frame::kDataBytes>> accepted(const std::string& reply,
                                                                          const std::string& req)
{
    if (frame::validateReply(reply, req) != frame::ReplyVerdict::Ok) return std::nullopt;
    return frame::replyData(reply);
}

// A Wednesday morning, local time; every device clock starts on the simulation's.
inline QDateTime wednesday(int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, 11), QTime(hour, minute));
}

} // namespace zozi::sim::testing
