#pragma once
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace zozi::sim {

enum class FaultKind {
    Silent,          // the request is ignored: no effect, no reply
    CorruptChecksum, // the reply's checksum is one off
    WrongEcho,       // the reply echoes another address (checksum made to match)
    BadStart,        // the reply starts with '#' instead of '!'
    Short,           // only the first `length` characters of the reply go out
    Delay,           // the reply goes out `delayMs` late
    Vanish,          // the request takes effect, then the device leaves the line unanswered
};

struct Fault {
    FaultKind kind = FaultKind::Silent;
    int remaining = -1; // requests still affected; -1 for every request until cleared
    int delayMs = 0;    // Delay
    int length = 28;    // Short: characters sent, 0..28
};

QString faultName(FaultKind k);
std::optional<FaultKind> faultKindFromName(const QString& name);
// "silent", "delay 1500ms x2", ... for the device listing; without the count for the log.
QString describeFault(const Fault& f, bool withCount = true);

// The faults armed on one device, at most one per kind.
class FaultSet {
public:
    void arm(const Fault& f);
    void clear() { faults_.clear(); }
    const std::vector<Fault>& armed() const { return faults_; }
    // Uses up one request's worth of the fault of kind k; nullopt when none is armed.
    std::optional<Fault> take(FaultKind k);

private:
    std::vector<Fault> faults_;
};

// Shapes a well-formed 29-character reply by a reply fault (checksum, echo, start, short).
std::string applyFault(const Fault& f, std::string reply);

} // namespace zozi::sim
