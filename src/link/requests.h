#pragma once
// Long work that the end of a polling tick starts and awaits: the display-message send and
// read-back, and the cash-up. The wait always ends and the polling always comes back.
#include <QCoro/QCoroTask>

#include <functional>

class QObject;

namespace zozi {

class Link;
class Poller;
struct SharedState;

enum class WorkOutcome { Done, Failed, TimedOut };

using WorkDone = std::function<void(WorkOutcome)>;
// Starts the work; the work calls done once, at once or later from the event loop.
using WorkStart = std::function<void(WorkDone done)>;

// Starts the work and ends when it reports its outcome, when boundMs have passed (TimedOut),
// or when owner (when given) is destroyed (Failed). A start that throws is Failed. A report
// after the wait has ended is ignored. Nothing is held meanwhile: the screens stay live.
// context is the awaiting side: once it is gone, the wait is never resumed.
QCoro::Task<WorkOutcome> waitForWork(WorkStart start, int boundMs, const QObject* owner, QObject* context);

// What the display-messages screen offers the end of the tick: its send to the table
// displays and its read-back from one, each reporting when it has ended.
class DisplayMessageRuns {
public:
    virtual ~DisplayMessageRuns() = default;
    virtual void startSend(WorkDone done) = 0;
    virtual void startRead(WorkDone done) = 0;
    // The longest a run may take; the tick stops waiting after it, and the run stops too.
    virtual int runBoundMs() const = 0;
    virtual void stopRun() = 0;
};

// The cash-up's frame: the polling held, the line taken from the arbiter and no device switched
// off while work runs; after it, whatever it did (a throw included), the line and the polling
// are given back and the installation re-read. work ends with false when it refused before
// touching anything: then nothing is re-read. Rethrows what work threw, once the frame is undone.
QCoro::Task<> runCashUpHeld(SharedState& s, Poller& poller, Link& link, std::function<QCoro::Task<bool>()> work);

} // namespace zozi
