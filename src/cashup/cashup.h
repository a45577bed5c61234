#pragma once
// The daily cash-up run: refusal, reads of every active device, the journal, the clearing
// writes, one booking, the workbook, the tickets and the end steps. It runs inside the polling
// tick's press of the cash-up request, with the polling held.
#include "counters.h"
#include "journal.h"
#include "ticket.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QDateTime>
#include <functional>
#include <memory>
#include <optional>

namespace zozi {

class Link;
class Poller;
struct SharedState;

namespace cashup {

class WorkbookWriter;

// The device side, so that tests may script it; lineFor binds it to ENVIATRAMA.
class CashUpLine {
public:
    virtual ~CashUpLine() = default;
    virtual QCoro::Task<std::optional<quint64>> read(Kind k, int indice, QString endereco, std::uint8_t reg, int bytes) = 0;
    virtual QCoro::Task<bool> write(Kind k, int indice, QString endereco, std::uint8_t reg, int bytes, quint64 value) = 0;
};

// What the cash-up needs of the screens around it.
struct CashUpHost {
    int idioma = 0;
    std::function<void(const QString& title, const QString& text)> message;
    std::function<void(qint64 cents)> showDaySum;        // the main screen's amount display
    std::function<void()> showConfirmation;              // the confirmation screen loaded and shown
    std::function<void()> closeConfirmation;             // and unloaded
    std::function<void()> lightingBack;                  // light buttons as the lighting setting says
    std::function<void()> resumePolling;                 // after a refusal: resume with a re-read
    std::function<void(bool)> headerButtons;
    // Null without a receipt printer. Ends with an empty text, or what went wrong; beforeEnd is
    // awaited before the job ends.
    std::function<QCoro::Task<QString>(QList<TicketLine>, QString job, std::function<QCoro::Task<>()> beforeEnd)> printTicket;
    std::function<QCoro::Task<>(int ms)> pause;
    std::function<QDateTime()> clock;
    QString dataFolder;                                   // where the workbook goes
    WorkbookWriter* workbook = nullptr;                   // rewrites it after each booking; none: not written
};

struct CashUpTiming {
    int startPauseMs = 2500;   // the devices settle after the polling stopped
    int maxRestarts = 3;       // attempts given up after a failed read before the cash-up stops
    int writeTries = 3;        // tries of one clearing write before it is read back
    int retryPauseMs = 10;
    int ticketWaitMs = 1000;   // the ticket's wait before its job ends
};

// How a run ended, for tests and the benchmark.
enum class Ending { Refused, ReadsFailed, GameStarted, Booked, DatabaseFailed };

class CashUp {
public:
    CashUp(SharedState& s, CashUpLine& line, CashUpHost& host, CashUpTiming timing = {});
    // Command_fecho_Click: the whole cash-up. false when it refused before touching anything.
    QCoro::Task<bool> run();
    Ending ending() const { return ending_; }
    // Start-up: an open journal is resolved and booked without clearing anything more.
    // Returns what the operator is told, empty when there was nothing to recover.
    QCoro::Task<QStringList> recover();

private:
    bool refused() const;
    void refusal();
    std::vector<DeviceReading> activeDevices() const;
    QCoro::Task<bool> readDevice(DeviceReading& r);
    struct PlayCheck {
        std::optional<QString> refusal;
        bool failedRead = false;
    };
    // What the hand-over looks at: a game in play, or a stopped one still owed.
    enum class Look { Clear, InPlay, Owed, Unknown };
    QCoro::Task<Look> lookAt(const DeviceReading& d);
    // The refusal, the tables that hold the cash-up on a line of their own, and what to do about
    // an owed game in free mode: found names the one device seen in play or owing, else every
    // table in the state that plays, owes or has a payment on its way.
    QString refusalText(const DeviceReading* found, bool foundOwes) const;
    QCoro::Task<PlayCheck> playCheck(const std::vector<DeviceReading>& devices);
    // The clearing writes of one device: which counters it acknowledged, and which are unknown.
    QCoro::Task<std::pair<int, int>> clearDevice(const JournalDevice& dev);
    QCoro::Task<bool> writeUntilAcknowledged(const JournalDevice& dev, std::uint8_t reg, int bytes, quint64 value);
    QCoro::Task<> pause(int ms);
    QCoro::Task<> resolveUncertain(Journal& j);
    // Bounded read-backs of the clears left uncertain, right after the clearing.
    QCoro::Task<> settleUncertain(Journal& j);
    QCoro::Task<QStringList> resolveAndBook();
    QCoro::Task<> printTickets(const Booking& b, QStringList& problems);
    QCoro::Task<> afterBooking(const Booking& b, QStringList& problems);
    void endSteps();
    void tell(const QStringList& problems);
    QString carimbo() const;

    SharedState& s_;
    CashUpLine& line_;
    CashUpHost& host_;
    CashUpTiming timing_;
    Ending ending_ = Ending::Refused;
};

// ENVIATRAMA behind the line interface; the reply timeout counts against the device's record.
std::unique_ptr<CashUpLine> lineFor(Link& link, SharedState& s);

} // namespace cashup
} // namespace zozi
