#pragma once
// Long work that the end of a polling tick starts and waits for: the display-message send
// and read-back, and the cash-up. The wait always ends and the polling always comes back.
#include <functional>

class QObject;

namespace zozi {

class Poller;
struct SharedState;

enum class WorkOutcome { Done, Failed, TimedOut };

using WorkDone = std::function<void(WorkOutcome)>;
// Starts the work; the work calls done once, at once or later from the event loop.
using WorkStart = std::function<void(WorkDone done)>;

// Starts the work and waits, with screen events going on, until it reports its outcome,
// until boundMs have passed (TimedOut), or until owner (when given) is destroyed (Failed).
// A start that throws is Failed. A report after the wait has ended is ignored.
WorkOutcome waitForWork(const WorkStart& start, int boundMs, const QObject* owner = nullptr);

// What the display-messages screen offers the end of the tick: its send to the table
// displays and its read-back from one, each reporting when it has ended.
class DisplayMessageRuns {
public:
    virtual ~DisplayMessageRuns() = default;
    virtual void startSend(WorkDone done) = 0;
    virtual void startRead(WorkDone done) = 0;
    // The longest a run may take; the tick stops waiting after it.
    virtual int runBoundMs() const = 0;
};

// The cash-up's frame: the polling held and no device switched off while work runs; after
// it, whatever it did (a throw included), the polling is given back and the installation
// re-read. work returns false when it refused before touching anything: then nothing is
// re-read. Rethrows what work threw, once the frame is undone.
void runCashUpHeld(SharedState& s, Poller& poller, const std::function<bool()>& work);

} // namespace zozi
