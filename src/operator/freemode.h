#pragma once
// The table timers' free mode (register 191): one read of a chosen timer, or a write to one
// timer or to every active timer, inside the programming bracket (register 186 on, then off).
// A run holds the polling from its start to its end and takes the line for the whole run, so
// no polling or other run's frame comes between its frames.
#include "link/state.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QCoro/QCoroTask>

namespace zozi {

class Link;
class Poller;

class FreeModeRuns : public QObject {
    Q_OBJECT
public:
    struct Target {
        int record = -1;   // index in mesas
        QString numero;
        QString endereco;  // frame address of the timer
    };

    FreeModeRuns(SharedState& state, Link* link, Poller* poller, QObject* parent = nullptr);
    ~FreeModeRuns() override;

    bool running() const { return kind_ != Kind::None; }
    // False when a run is going already.
    bool read(const Target& t);
    // all: the "all" form for each target (a pair of free-mode frames, repeated up to kPairs).
    bool write(const QList<Target>& targets, bool on, bool all);

    // Attempts of each programming-mode frame and of the single free-mode frame.
    static constexpr int kTries = 3;
    // Pairs of free-mode frames in the "all" form before a timer is given up.
    static constexpr int kPairs = 3;

    static constexpr std::uint8_t reg_modo_programacao = 186;
    static constexpr std::uint8_t reg_modo_gratis = 191;

signals:
    // ok false: the timer gave no valid reply, and on means nothing.
    void readDone(bool ok, bool on);
    // The targets whose free mode was not written.
    void writeDone(const QList<FreeModeRuns::Target>& notDone);

private:
    enum class Kind { None, Read, Write };
    void begin(Kind k);
    QCoro::Task<> run();
    void finish();
    // One write of one byte; true when acknowledged within tries attempts.
    QCoro::Task<bool> writeByte(QString endereco, std::uint8_t reg, std::uint8_t value, int tries);
    QCoro::Task<bool> writeOne(Target t);

    SharedState& s_;
    QPointer<Link> link_;
    QPointer<Poller> poller_;
    bool held_ = false;
    Kind kind_ = Kind::None;
    QList<Target> targets_;
    bool on_ = false;
    bool all_ = false;
    QList<Target> notDone_;
    bool readOk_ = false;
    bool readOn_ = false;
};

} // namespace zozi
