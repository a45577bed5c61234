#pragma once
// The real program, started in-process on a fresh data folder against a simulated hall.
#include "hall_fixture.h"
#include "main/form_contadores.h"
#include "program/program.h"

#include <QSignalSpy>
#include <functional>
#include <memory>

namespace zozi::testing {

struct ProgramRun {
    SimHall hall;
    QTemporaryDir data;
    std::unique_ptr<Program> program;
    std::function<void(ProgramOptions&)> options; // changes to the options start() uses

    ProgramRun(const QList<int>& tables, const QList<int>& machines) : hall(tables, machines) {}

    // beforeShown runs when the main screen has loaded, before its first polling tick.
    bool start(int demoTables, int demoMachines, std::function<void(Program&)> beforeShown = {},
               const QString& portPath = {})
    {
        ProgramOptions o;
        o.dataFolder = data.path();
        o.splashMs = 0;
        o.devicePaths = {{1, portPath.isEmpty() ? hall.link : portPath}};
        o.demoTables = demoTables;
        o.demoMachines = demoMachines;
        if (options) options(o);
        program = std::make_unique<Program>(o);
        if (beforeShown)
            QObject::connect(program.get(), &Program::mainScreenShown, program.get(),
                             [this, beforeShown] { beforeShown(*program); });
        QString error;
        if (!program->start(&error)) return false;
        return QTest::qWaitFor([this] { return program->mainScreen() != nullptr; }, 30000);
    }

    Form_contadores& main() { return *program->mainScreen(); }
    SharedState& state() { return program->state(); }

    // Waits for n whole polling ticks.
    bool ticks(int n, int timeoutMs = 20000)
    {
        QSignalSpy spy(&main().poller(), &Poller::tickFinished);
        return QTest::qWaitFor([&] { return spy.count() >= n; }, timeoutMs);
    }

    // Requests to the device with serial sn wait timeoutMs for their reply; every other device
    // keeps the full reply timeout, so that a healthy device answering late on a busy machine is
    // never taken for a silent one.
    void shortTimeoutFor(const QString& sn, int timeoutMs)
    {
        const QByteArray to = addressOf(sn).toLatin1();
        Link& link = program->link();
        const int full = link.timing().replyTimeoutMs;
        // frameSent comes right before the reply timeout starts.
        QObject::connect(&link, &Link::frameSent, program.get(), [&link, to, full, timeoutMs](const QByteArray& f) {
            link.timing().replyTimeoutMs = f.mid(1).startsWith(to) ? timeoutMs : full;
        });
    }

    // See shortTimeoutForUnanswered below.
    void shortTimeoutForUnanswered(int timeoutMs);

    // Requests received by the devices, decoded: "A:1/35" (letter, command, register).
    QStringList traffic() const
    {
        QStringList out;
        for (const QString& f : hall.requests()) {
            const auto r = frame::parseRequest(f.toStdString());
            if (!r) continue;
            const QString head = QStringLiteral("%1:%2").arg(QChar(QLatin1Char(r->address[0]))).arg(r->command);
            // Clock, acknowledge and lamp commands carry no register.
            const bool registerless = r->command == 5 || r->command == 6 || r->command == 11 || r->command == 12;
            out << (registerless ? head : head + QStringLiteral("/%1").arg(r->p2));
        }
        return out;
    }
};

// Requests the simulator is to leave without a whole reply (no such device, or a silent,
// vanishing or short reply armed) wait timeoutMs for it; every other request, a delayed reply's
// too, keeps the link's full reply timeout, so that a device answering late on a busy machine is
// never taken for a silent one. A fault that a later slot of frameSent arms for the frame being
// sent counts from the next frame on: that one frame only waits longer. Ends with context.
inline void shortTimeoutForUnanswered(Link& link, sim::Simulator& sim, QObject* context, int timeoutMs)
{
    const int full = link.timing().replyTimeoutMs;
    // frameSent comes right before the reply timeout starts.
    QObject::connect(&link, &Link::frameSent, context, [&link, &sim, full, timeoutMs](const QByteArray& f) {
        sim::Device* d = sim.device(QString::fromLatin1(f.mid(1, frame::kAddressChars)));
        bool unanswered = !d;
        for (const sim::Fault& fault : d ? d->faults().armed() : std::vector<sim::Fault>{})
            unanswered = unanswered || fault.kind == sim::FaultKind::Silent || fault.kind == sim::FaultKind::Vanish
                         || fault.kind == sim::FaultKind::Short;
        link.timing().replyTimeoutMs = unanswered ? timeoutMs : full;
    });
}

inline void ProgramRun::shortTimeoutForUnanswered(int timeoutMs)
{
    testing::shortTimeoutForUnanswered(program->link(), hall.sim, program.get(), timeoutMs);
}

// Takes the line for owner in its turn, as a run does; the lease is held once it is granted.
inline QCoro::Task<> takeLine(Link& link, QObject* owner, LineLease* lease)
{
    *lease = co_await link.acquire(owner);
}

} // namespace zozi::testing
