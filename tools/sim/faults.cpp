/*
 * Names the faults, keeps those armed on a device and shapes reply text by them. arm() keeps one
 * entry per kind, and take() hands it out and counts down a limited one. applyFault() then alters
 * a finished reply for the checksum, echo, start and length kinds; the other kinds leave the text
 * as it is.
 */
#include "faults.h"

#include "link/frame.h"

#include <algorithm>
#include <array>

namespace zozi::sim {

namespace {
struct Named {
    FaultKind kind;
    const char* name;
};
constexpr std::array kNames{
    Named{FaultKind::Silent, "silent"},
    Named{FaultKind::CorruptChecksum, "corrupt-checksum"},
    Named{FaultKind::WrongEcho, "wrong-echo"},
    Named{FaultKind::BadStart, "bad-start"},
    Named{FaultKind::Short, "short"},
    Named{FaultKind::Delay, "delay"},
    Named{FaultKind::Vanish, "vanish"},
};

void rewriteChecksum(std::string& r, std::uint8_t sum)
{
    // The two checksum characters sit at 26 and 27, just before the last of the reply's 29
    // characters.
    r.replace(26, 2, frame::encodeByte(sum));
}
} // namespace

QString faultName(FaultKind k)
{
    for (const auto& n : kNames)
        if (n.kind == k) return QString::fromLatin1(n.name);
    return {};
}

std::optional<FaultKind> faultKindFromName(const QString& name)
{
    for (const auto& n : kNames)
        if (name == QLatin1String(n.name)) return n.kind;
    return std::nullopt;
}

QString describeFault(const Fault& f, bool withCount)
{
    QString s = faultName(f.kind);
    if (f.kind == FaultKind::Delay) s += QStringLiteral(" %1ms").arg(f.delayMs);
    if (f.kind == FaultKind::Short) s += QStringLiteral(" %1").arg(f.length);
    if (withCount && f.remaining >= 0) s += QStringLiteral(" x%1").arg(f.remaining);
    return s;
}

void FaultSet::arm(const Fault& f)
{
    // Arming a kind again replaces its entry: with 3 left, arming 2 gives 2, not 5, and arming 0
    // just removes it.
    std::erase_if(faults_, [&](const Fault& g) { return g.kind == f.kind; });
    if (f.remaining != 0) faults_.push_back(f);
}

std::optional<Fault> FaultSet::take(FaultKind k)
{
    auto it = std::find_if(faults_.begin(), faults_.end(), [&](const Fault& f) { return f.kind == k; });
    if (it == faults_.end()) return std::nullopt;
    Fault used = *it;
    // A count of 1 drops to 0 and the entry goes; -1 is not counted down and stays armed.
    if (it->remaining > 0 && --it->remaining == 0) faults_.erase(it);
    return used;
}

std::string applyFault(const Fault& f, std::string r)
{
    // The fixed positions written below rely on the full length, so a reply of another length is
    // returned unchanged.
    if (r.size() != std::size_t(frame::kLength)) return r;
    switch (f.kind) {
    case FaultKind::CorruptChecksum:
        rewriteChecksum(r, std::uint8_t(frame::checksum(r) + 1));
        break;
    case FaultKind::WrongEcho:
        // Another device's address: the last address character changes, the sum follows it.
        r[7] = r[7] == '0' ? '1' : '0';
        rewriteChecksum(r, frame::checksum(r));
        break;
    case FaultKind::BadStart:
        r[0] = '#';
        break;
    case FaultKind::Short:
        r.resize(std::size_t(std::clamp(f.length, 0, frame::kLength - 1)));
        break;
    default: break;
    }
    return r;
}

} // namespace zozi::sim
