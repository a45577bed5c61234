#pragma once
#include "clock.h"
#include "device.h"
#include "frame_log.h"
#include "frame_reader.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace zozi::sim {

class PtyLine;
class TableTimer;
class MachineInterface;
class Demo;

enum class MemorySpace { Registers, Messages };

// What the devices made of one request.
struct Outcome {
    std::string reply;   // as it goes on the line, faults applied; empty: no reply
    qint64 delayMs = 0;  // extra delay from a delay fault
    QString fault;       // faults applied, comma-separated
    QString note;        // why there is no reply
};

// Serial numbers of one table's devices in a loaded hall.
struct HallTable {
    int number = 0;
    QString timer, display, light; // display and light empty when not created
};
struct HallMachine {
    int number = 0;
    QString serial;
};

// The whole simulated hall: devices, the line to the program, faults, the log and the clock.
// Everything the control socket can do is a method here, so tests drive it in-process.
class Simulator : public QObject {
    Q_OBJECT
public:
    // Line rate meaning "whatever the program set on its end".
    static constexpr int kFollowClient = -1;

    explicit Simulator(QObject* parent = nullptr);
    ~Simulator() override;

    // --- line
    bool openLink(const QString& linkPath, QString* error = nullptr);
    void closeLink();
    QString linkPath() const;
    int clientBaud() const;
    // 0: replies go out at once in one write. Otherwise each reply waits for the request's
    // and its own wire time at baud (10 bits a character) and goes out one character at a time.
    void setLineRate(int baud) { lineRate_ = baud; }
    int lineRate() const { return lineRate_; }
    int effectiveLineRate() const;
    quint64 skippedBytes() const { return reader_.skipped(); }
    const PtyLine* line() const { return line_.get(); }

    // --- devices (by 7-character serial, or by frame address)
    Device* addDevice(const QString& serial, QString* error = nullptr);
    bool removeDevice(const QString& serialOrAddress);
    Device* device(const QString& serialOrAddress) const;
    std::vector<Device*> devices() const;
    TableTimer* timer(const QString& serialOrAddress) const;
    MachineInterface* machine(const QString& serialOrAddress) const;
    QJsonObject describe(const QString& serialOrAddress);

    // Tables with a timer, a display and a light each, and machines. Serials follow the
    // numbers: table n is A(100000+n), D(200000+n), F(300000+n); machine n is B(400000+n).
    // Devices already present are kept. false with error when a number is out of 1..999.
    bool loadHall(const QList<int>& tables, const QList<int>& machines, bool displays = true,
                  bool lights = true, QString* error = nullptr);
    const std::vector<HallTable>& hallTables() const { return hallTables_; }
    const std::vector<HallMachine>& hallMachines() const { return hallMachines_; }
    static QString tableTimerSerial(int table);
    static QString tableDisplaySerial(int table);
    static QString tableLightSerial(int table);
    static QString machineSerial(int machine);

    // --- memory; false (with error) for an unknown device, space or range
    std::optional<std::vector<std::uint8_t>> readMemory(const QString& device, MemorySpace space, int first,
                                                        int count, QString* error = nullptr);
    bool writeMemory(const QString& device, MemorySpace space, int first, std::span<const std::uint8_t> bytes,
                     QString* error = nullptr);

    // --- faults
    bool setFault(const QString& device, const Fault& fault);
    // All devices when device is empty.
    bool clearFaults(const QString& device = {});

    // --- games and coins; false for a device of another type or a game in the wrong state
    bool startGame(const QString& timer);
    bool stopGame(const QString& timer);
    bool setAmount(const QString& timer, std::uint32_t cents);
    bool setWaiterCall(const QString& timer, bool on);
    bool setAlarm(const QString& timer, bool on);
    // Whether the timer meters its games in free mode too (off by default).
    bool setMetersInFreeMode(const QString& timer, bool on);
    // As the acknowledge command: answers the waiter call and the alarm.
    bool acknowledge(const QString& timer);
    bool addCredits(const QString& machine, int credits);
    // A game that starts or stops at a chosen frame: once, on the next request to the timer
    // with this command and p2 (the register), just before it is handled or just after.
    // false for a device that is not a timer. Arming again replaces the one armed.
    enum class At { Before, After };
    bool armGame(const QString& timer, bool start, At at, int command, int reg);
    // Whether a game armed on the timer is still waiting for its frame.
    bool gameArmed(const QString& timer) const;

    // --- clock
    QDateTime now() const { return clock_.now(); }
    void advance(qint64 ms);
    void setNow(const QDateTime& t);
    void freezeClock(bool on);
    bool clockFrozen() const { return clock_.frozen(); }

    // --- demo: games start and stop by themselves, seeded so that runs repeat
    void setDemo(bool on, quint32 seed = 1);
    bool demo() const { return demo_ != nullptr; }

    // --- log
    const FrameLog& log() const { return log_; }
    void clearLog() { log_.clear(); }

    // One request as if it came over the line (without the '$'): faults applied, logged,
    // and for a vanish fault the device removed. The reply is returned, not sent.
    Outcome respond(std::string_view frame29);

    // Brings every device and the demo up to the simulation's time.
    void tick();

    void requestQuit() { emit quitRequested(); }

signals:
    void quitRequested();

private:
    void onReceived(const QByteArray& bytes);
    Outcome decide(std::string_view frame29);
    void logIn(std::string_view frame29, const Outcome& o);
    std::vector<std::unique_ptr<Device>>::const_iterator find(const QString& serialOrAddress) const;

    std::vector<std::unique_ptr<Device>> devices_;
    std::unique_ptr<PtyLine> line_;
    FrameReader reader_;
    FrameLog log_;
    SimClock clock_;
    int lineRate_ = 0;
    std::unique_ptr<Demo> demo_;
    QTimer demoTimer_;
    std::vector<HallTable> hallTables_;
    std::vector<HallMachine> hallMachines_;
    struct ArmedGame {
        std::string address;
        bool start = false;
        At at = At::Before;
        int command = 0;
        int reg = 0;
    };
    std::vector<ArmedGame> armed_;
};

} // namespace zozi::sim
