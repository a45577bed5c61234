#pragma once
// The tariff screen's device runs: reading a timer's ten prices, and programming ten prices
// into one timer or every active timer (and their active displays). A run holds the polling
// from start to end, waits for the line to be idle before each timer, bounds every repeat and
// reports each timer that failed, by step; the other timers go on.
#include "prices.h"
#include "link/state.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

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
    enum class Step { StateRead, ModeOn, TimerPrice, DisplayOpen, DisplayPrice, DisplayClose, ModeOff, PriceRead };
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

signals:
    // ok: all ten prices read (a zero only when read twice).
    void readDone(bool ok, const prices::Set& cents, const QList<TariffRuns::Failure>& failures);
    // InPlay: the timers named in failures are in play and nothing was written.
    void programDone(TariffRuns::End end, const QList<TariffRuns::Target>& programmed,
                     const QList<TariffRuns::Failure>& failures);

private:
    enum class Kind { None, Read, Program };
    void begin(Kind k);
    void step();
    void finish();
    bool exchange(const QString& endereco, std::uint8_t command, std::uint8_t reg, std::uint8_t count,
                  const std::string& dados, int tries, int pauseMs);
    std::optional<int> readPrice(const Target& t, int n);
    // The whole sequence for one timer; false with the failing step in *f.
    bool programOne(const Target& t, Failure* f);

    SharedState& s_;
    QPointer<Link> link_;
    QPointer<Poller> poller_;
    QTimer step_;
    bool held_ = false;
    Kind kind_ = Kind::None;
    QList<Target> targets_;
    prices::Set cents_{};
    bool all_ = false;
    // Programming: the game states are read first (phase 0), then the timers are written.
    int phase_ = 0;
    int next_ = 0;
    QList<Target> ready_;
    QList<Target> programmed_;
    QList<Failure> failures_;
    QList<Failure> inPlay_;
    bool readOk_ = false;
    prices::Set read_{};
};

} // namespace zozi
