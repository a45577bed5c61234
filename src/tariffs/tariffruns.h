#pragma once
// The tariff screen's device runs: reading a timer's ten prices, and programming ten prices
// into one timer or every active timer (and their active displays). A run holds the polling
// from start to end, takes the line for the whole run, bounds every repeat and
// reports each timer that failed, by step; the other timers go on.
#include "prices.h"
#include "timerprogramming.h"
#include "link/state.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QCoro/QCoroTask>
#include <optional>

namespace zozi {

class Link;
class Poller;

class TariffRuns : public QObject {
    Q_OBJECT
public:
    struct Target {
        int record = -1;          // index in mesas
        QString numero;
        QString endereco;         // timer
        QString endereco_disp;    // display
        bool activo_disp = false;
    };
    // Unexpected: the run broke off on an error of its own (logged).
    enum class Step { StateRead, InPlay, ModeOn, TimerPrice, DisplayOpen, DisplayPrice, DisplayClose, ModeOff, PriceRead,
                      Unexpected };
    struct Failure {
        Target target;
        Step step = Step::StateRead;
        int price = 0;            // 1..10 for the price steps
    };
    enum class End { Done, InPlay, Failed };

    TariffRuns(SharedState& state, Link* link, Poller* poller, QObject* parent = nullptr);
    ~TariffRuns() override;

    bool running() const { return kind_ != Kind::None; }
    // False when a run is going already.
    bool read(const Target& t);
    bool program(const QList<Target>& targets, const prices::Set& cents, bool all);

    // Attempts of one exchange that must land (a read, a bracket or display command, a price).
    static constexpr int kTries = 3;
    // Pauses between attempts, as the devices expect them.
    static constexpr int kModePauseMs = 10;
    static constexpr int kOpenPauseMs = 20;

    // Every exchange of the runs goes through this; tests may fake it.
    void setExchange(timerprog::Exchange e) { exchange_ = std::move(e); }

signals:
    // ok: all ten prices read (a zero only when read twice).
    void readDone(bool ok, const prices::Set& cents, const QList<TariffRuns::Failure>& failures);
    // InPlay: the timers named in failures are in play and nothing was written.
    void programDone(TariffRuns::End end, const QList<TariffRuns::Target>& programmed,
                     const QList<TariffRuns::Failure>& failures);

private:
    enum class Kind { None, Read, Program };
    void begin(Kind k);
    QCoro::Task<> run();
    QCoro::Task<> readAll();
    QCoro::Task<> programAll();
    // The timer's game state: in play or not; nothing when it could not be read.
    QCoro::Task<std::optional<bool>> inPlay(Target t);
    void finish();
    QCoro::Task<bool> exchange(QString endereco, std::uint8_t command, std::uint8_t reg, std::uint8_t count,
                               std::string dados, int tries);
    QCoro::Task<std::optional<int>> readPrice(Target t, int n);
    // The whole sequence for one timer; false with the failing step in *f.
    QCoro::Task<bool> programOne(Target t, Failure* f);

    SharedState& s_;
    QPointer<Link> link_;
    QPointer<Poller> poller_;
    timerprog::Exchange exchange_;
    bool held_ = false;
    Kind kind_ = Kind::None;
    QList<Target> targets_;
    prices::Set cents_{};
    bool all_ = false;
    QList<Target> ready_;
    QList<Target> programmed_;
    QList<Failure> failures_;
    QList<Failure> inPlay_;
    bool readOk_ = false;
    Target current_;   // the timer being worked on
    bool broken_ = false;
    prices::Set read_{};
};

} // namespace zozi
