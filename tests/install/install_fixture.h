#pragma once
// The real program on a fresh data folder, polling a simulated hall on a pseudo-terminal.
#include "install/form_comunicacao.h"
#include "install/form_contador.h"
#include "install/form_maquina.h"
#include "install/installrows.h"
#include "install/requests.h"
#include "main/form_contadores.h"
#include "program/program.h"
#include "support/hall_fixture.h"

#include <QApplication>
#include <QPointer>
#include <memory>

namespace zozi::testing {

struct RunningHall {
    SimHall hall;
    QTemporaryDir data;
    std::unique_ptr<Program> program;

    RunningHall(const QList<int>& simTables, const QList<int>& simMachines) : hall(simTables, simMachines) {}

    ~RunningHall()
    {
        // The configuration screens are top-level windows of their own: gone before the program.
        for (const char* name : {"Form_comunicacao", "Form_contador", "Form_maquina", "Form_mensagens"})
            delete program->screens().find(QLatin1String(name));
        program.reset();
        QList<QPointer<QWidget>> strays;
        for (QWidget* w : QApplication::topLevelWidgets()) strays << w;
        for (const QPointer<QWidget>& w : strays) delete w.data();
    }

    bool start(int tables, int machines = 0)
    {
        ProgramOptions o;
        o.dataFolder = data.path();
        o.splashMs = 0;
        o.devicePaths = {{1, hall.link}};
        o.demoTables = tables;
        o.demoMachines = machines;
        program = std::make_unique<Program>(o);
        program->link().timing().replyTimeoutMs = 150;
        program->link().timing().afterWaitMs = 0;
        QString error;
        if (!program->start(&error)) return false;
        if (!QTest::qWaitFor([this] { return main() && main()->isVisible(); }, 30000)) return false;
        // The hooks the main screen gives the end of the tick.
        MainContext& c = ctx();
        main()->onConfigScreen = [&c](int code) { showConfigScreen(c, code); };
        Form_contadores* m = main();
        main()->onMessageSend = [&c, m]() -> QCoro::Task<> { co_await serveMessageRequest(c, MessageRun::Send, m); };
        main()->onMessageRead = [&c, m]() -> QCoro::Task<> { co_await serveMessageRequest(c, MessageRun::Read, m); };
        return waitTicks(2);
    }

    Form_contadores* main() { return program->mainScreen(); }
    MainContext& ctx() { return program->context(); }
    SharedState& state() { return program->state(); }
    Poller& poller() { return main()->poller(); }

    bool waitTicks(int n)
    {
        const quint64 until = poller().ticks() + quint64(n);
        return QTest::qWaitFor([&] { return poller().ticks() >= until; }, 10000);
    }

    template <typename T> T* open()
    {
        return qobject_cast<T*>(program->screens().show(QLatin1String(T::kName)));
    }
    template <typename T> T* find() { return qobject_cast<T*>(program->screens().find(QLatin1String(T::kName))); }

    // Requests that reached a device since the log was last cleared.
    int framesTo(const QString& serial) const
    {
        const QString address = addressOf(serial);
        int n = 0;
        for (const sim::LogEntry& e : hall.sim.log().entries())
            if (!e.out && e.address == address) ++n;
        return n;
    }
    int frames() const { return int(hall.requests().size()); }

    // Waits until no tick or exchange runs, then checks that none can start: the polling is
    // stopped and no tick is due.
    bool pollingStaysStopped()
    {
        if (!QTest::qWaitFor([this] { return poller().lineIdle(); }, 10000)) return false;
        return !poller().running() && !poller().scheduled() && poller().lineIdle();
    }
};

inline QString timerSn(int n) { return sim::Simulator::tableTimerSerial(n); }
inline QString displaySn(int n) { return sim::Simulator::tableDisplaySerial(n); }
inline QString lightSn(int n) { return sim::Simulator::tableLightSerial(n); }
inline QString machineSn(int n) { return sim::Simulator::machineSerial(n); }

// Stored rows as text, to compare before and after.
inline QStringList storedTimers()
{
    QStringList out;
    for (const install::TimerRow& r : install::readTimerRows())
        out << QStringList{QString::number(r.id), r.sn, r.nmesa, r.sn_disp, r.sn_Luz, QString::number(r.activo),
                           QString::number(r.activo_disp), QString::number(r.activo_Luz)}
                   .join(QLatin1Char('|'));
    return out;
}

inline QStringList storedMachines()
{
    QStringList out;
    for (const install::MachineRow& r : install::readMachineRows())
        out << QStringList{QString::number(r.id), r.sn, r.nmaq, r.descricao, QString::number(r.activa)}.join(QLatin1Char('|'));
    return out;
}

} // namespace zozi::testing
