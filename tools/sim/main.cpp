// zozi-sim: the hall's devices on a pseudo-terminal, for development, demos and tests.
#include "control_server.h"
#include "hall.h"
#include "simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

using namespace zozi::sim;

namespace {

// The socket pair that carries a signal into the event loop: the handler writes to [1], the
// notifier watches [0]. It is global because a signal handler gets nothing but the signal number.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    // write() may be called from a signal handler, QCoreApplication::quit() may not, so the
    // handler only sends a byte. A failed write cannot be handled here.
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

// SIGINT and SIGTERM end the event loop, so that the link and the socket are removed.
void quitOnSignals(QCoreApplication& app)
{
    // Without the pair no handler is installed, and the signals keep the action they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    auto* n = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(n, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    // The handlers come last, once signalPipe holds open descriptors and the notifier is there to
    // read them.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

// main() returns this value directly, so a refused option or a link that does not open ends the
// process with status 2.
int fail(const QString& why)
{
    QTextStream(stderr) << "zozi-sim: " << why << '\n';
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zozi-sim"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Simulated table timers, displays, lights and machine counters."));
    cli.addHelpOption();
    const QCommandLineOption link(QStringLiteral("link"), QStringLiteral("Symlink to create for the serial port."), QStringLiteral("path"));
    const QCommandLineOption control(QStringLiteral("control"), QStringLiteral("Local socket for JSON-line control."), QStringLiteral("path"));
    const QCommandLineOption tables(QStringLiteral("tables"), QStringLiteral("Tables to create, e.g. 1-6 or 1,3,5-7."), QStringLiteral("list"));
    const QCommandLineOption machines(QStringLiteral("machines"), QStringLiteral("Machines to create, e.g. 1-3."), QStringLiteral("list"));
    const QCommandLineOption noDisplays(QStringLiteral("no-displays"), QStringLiteral("Tables get no display."));
    const QCommandLineOption noLights(QStringLiteral("no-lights"), QStringLiteral("Tables get no lighting interface."));
    const QCommandLineOption rate(QStringLiteral("rate"), QStringLiteral("Pace replies at this line rate (0: at once; client: the rate the program set)."), QStringLiteral("baud"), QStringLiteral("0"));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Games start and stop by themselves."));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the demo."), QStringLiteral("n"), QStringLiteral("1"));
    cli.addOptions({link, control, tables, machines, noDisplays, noLights, rate, demo, seed});
    // process() ends the program itself on --help or an unknown option, so the code below sees
    // only options that parsed.
    cli.process(app);

    if (!cli.isSet(link) || !cli.isSet(control)) return fail(QStringLiteral("--link and --control are required"));

    Simulator sim;
    // An option left out leaves its list empty, whereas one given with an empty value is refused
    // by parseNumberList().
    QList<int> tableList, machineList;
    if (cli.isSet(tables)) {
        const auto l = parseNumberList(cli.value(tables), 1, 999);
        if (!l) return fail(QStringLiteral("bad --tables list: %1").arg(cli.value(tables)));
        tableList = *l;
    }
    if (cli.isSet(machines)) {
        const auto l = parseNumberList(cli.value(machines), 1, 999);
        if (!l) return fail(QStringLiteral("bad --machines list: %1").arg(cli.value(machines)));
        machineList = *l;
    }
    sim.loadHall(tableList, machineList, !cli.isSet(noDisplays), !cli.isSet(noLights));

    // The word is tested before the number is parsed, as toInt() would refuse it.
    if (cli.value(rate) == QLatin1String("client")) {
        sim.setLineRate(Simulator::kFollowClient);
    } else {
        bool ok = false;
        const int baud = cli.value(rate).toInt(&ok);
        if (!ok || baud < 0) return fail(QStringLiteral("bad --rate: %1").arg(cli.value(rate)));
        sim.setLineRate(baud);
    }

    QString error;
    if (!sim.openLink(cli.value(link), &error)) return fail(error);
    ControlServer server(sim);
    if (!server.listen(cli.value(control), &error)) return fail(error);
    // Queued, so that quit() runs on a later pass of the event loop and the code that emitted the
    // signal can finish first.
    QObject::connect(&sim, &Simulator::quitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    quitOnSignals(app);

    // The seed is read only together with --demo; it defaults to 1, so a plain --demo uses the
    // same seed each time.
    if (cli.isSet(demo)) {
        bool ok = false;
        const quint32 s = cli.value(seed).toUInt(&ok);
        if (!ok) return fail(QStringLiteral("bad --seed: %1").arg(cli.value(seed)));
        sim.setDemo(true, s);
    }

    QTextStream out(stdout);
    for (const auto& t : sim.hallTables())
        out << "table " << t.number << ": timer " << t.timer << (t.display.isEmpty() ? "" : " display ") << t.display
            << (t.light.isEmpty() ? "" : " light ") << t.light << '\n';
    for (const auto& m : sim.hallMachines()) out << "machine " << m.number << ": " << m.serial << '\n';
    // Printed once the link and the control socket are open, so a script can wait for this line
    // before it connects. Qt::endl also flushes; with '\n' alone the text could stay in the buffer
    // while exec() runs.
    out << "ready link " << sim.linkPath() << " control " << server.path() << Qt::endl;

    const int rc = app.exec();
    // Reached after a signal as well as after quitRequested, since both only end exec().
    sim.closeLink();
    return rc;
}
