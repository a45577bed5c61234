#pragma once
#include <QDateTime>
#include <map>
#include <random>
#include <string>

namespace zozi::sim {

class Simulator;

// Lets the hall live by itself for a demonstration: each table plays games of a few minutes
// with pauses between them and the odd waiter call; machines take coins now and then. Each
// device draws from its own generator seeded by the seed and its serial, so a run repeats.
class Demo {
public:
    explicit Demo(quint32 seed) : seed_(seed) {}
    // Plays every event due up to now, each at its own moment.
    void step(Simulator& sim, const QDateTime& now);

private:
    struct Plan {
        std::mt19937 rng;
        QDateTime next;
        QDateTime callOn, callOff;
        QDateTime stoppedAt;
    };
    Plan& plan(const std::string& serial, const QDateTime& now);
    static qint64 seconds(Plan& p, int from, int to);

    quint32 seed_;
    std::map<std::string, Plan> plans_;
};

} // namespace zozi::sim
