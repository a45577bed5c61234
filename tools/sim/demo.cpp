/*
 * Drives timers and machines from a schedule kept per device. step() looks up each device's Plan
 * by serial, creating it on first sight, and plays the events whose moment has come; each event
 * then sets the time of the next, mostly by a draw from the plan's own generator.
 */
#include "demo.h"

#include "machine_interface.h"
#include "simulator.h"
#include "table_timer.h"

#include <vector>

namespace zozi::sim {

namespace {
constexpr int kWaitForPaymentS = 600; // an unpaid table starts its next game after ten minutes
} // namespace

qint64 Demo::seconds(Plan& p, int from, int to)
{
    return std::uniform_int_distribution<int>(from, to)(p.rng);
}

Demo::Plan& Demo::plan(const std::string& serial, const QDateTime& now)
{
    auto it = plans_.find(serial);
    if (it == plans_.end()) {
        // The serial is condensed to one 32-bit word and mixed with the seed, so a device's draws
        // do not depend on which other devices exist.
        std::seed_seq seq(serial.begin(), serial.end());
        std::vector<std::uint32_t> mixed(1);
        seq.generate(mixed.begin(), mixed.end());
        Plan p{std::mt19937(mixed[0] ^ seed_), {}, {}, {}, {}};
        p.next = now.addSecs(seconds(p, 2, 40));
        it = plans_.emplace(serial, std::move(p)).first;
    }
    return it->second;
}

void Demo::step(Simulator& sim, const QDateTime& now)
{
    for (Device* d : sim.devices()) {
        Plan& p = plan(d->serial(), now);
        if (auto* t = dynamic_cast<TableTimer*>(d)) {
            if (p.callOn.isValid() && p.callOn <= now) {
                t->setWaiterCall(true);
                p.callOn = {};
            }
            if (p.callOff.isValid() && p.callOff <= now) {
                t->setWaiterCall(false);
                p.callOff = {};
            }
            // Catches up event by event: after a long gap a game due to stop at 10:00 is stopped
            // at 10:00, not at now.
            while (p.next <= now) {
                const QDateTime at = p.next;
                t->advance(at);
                if (t->playing()) {
                    t->stopGame(at);
                    t->setWaiterCall(false);
                    // Otherwise a call planned for this game could still come on after its end.
                    p.callOn = p.callOff = {};
                    p.stoppedAt = at;
                    p.next = at.addSecs(seconds(p, 30, 180));
                } else if (t->registers().at(timer_reg::kPaid) != 0 || !p.stoppedAt.isValid()
                           || p.stoppedAt.secsTo(at) >= kWaitForPaymentS) {
                    t->startGame(at);
                    const qint64 length = seconds(p, 180, 1200);
                    p.next = at.addSecs(length);
                    if (seconds(p, 1, 4) == 1) {
                        p.callOn = at.addSecs(length / 2);
                        p.callOff = p.callOn.addSecs(40);
                    }
                } else {
                    // Still unpaid: a table stopped at 10:00 is looked at every 30 s and starts
                    // again at the first look from 10:10 on.
                    p.next = at.addSecs(30);
                }
            }
        } else if (auto* m = dynamic_cast<MachineInterface*>(d)) {
            while (p.next <= now) {
                m->addCredits(int(seconds(p, 1, 4)), p.next);
                p.next = p.next.addSecs(seconds(p, 20, 150));
            }
        }
    }
}

} // namespace zozi::sim
