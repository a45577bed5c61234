/*
 * Turns the command line into options, then brings the program up in two stages. Program::start()
 * enters the data folder, prepares the databases and shows the splash screen; the splash's timer
 * signal then leads to showMainScreen(), which builds the counter's screen and, when the databases
 * are usable, the players' live screen. Database trouble met on the way does not stop the start:
 * it is gathered in problems_ and told once the main screen exists to show it. The screens share
 * ctx_ and link_, which the constructor wires before registering them.
 */
#include "program.h"

#include "common/datafolder.h"
#include "common/db.h"
#include "common/language.h"
#include "common/messagebox.h"
#include "common/media.h"
#include "common/secondscreen.h"
#include "main/form_inicio.h"
#include "install/linksettings.h"
#include "livetv/form_livetv.h"
#include "operator/form_aguarde.h"
#include "operator/settings.h"
#include "startup.h"
#include "main/usercontrol1.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <cstdio>

namespace zozi {

// Every subsystem's screens by name; each registers its own (see the register*.cpp files).
void registerScreens(MainContext& ctx, Screens& screens)
{
    for (auto reg : screenRegistrations()) reg(ctx, screens);
}

QString programVersion() { return QStringLiteral(ZOZI_VERSION); }

// Writes *options only on Run, and *text only on Help, Version or Error; either pointer may be
// null. Syntax errors win over --help, and --help wins over --version, but the values of the other
// options are checked only after both.
ProgramOptions::Parsed ProgramOptions::parse(const QStringList& args, ProgramOptions* options, QString* text)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Runs a billiard and games hall from the PC at the counter."));
    // Makes "-help" or "-data" read as the long option; by default Qt would take a single dash as
    // a run of one-letter options.
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and ends."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Shows the version and ends."));
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("The data folder: databases, pictures, sounds and what the program "
                                                 "writes (default: the per-user data location)."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption device(QStringLiteral("serial-device"),
                                    QStringLiteral("The device path that port number N (1 to 4, as chosen in the serial "
                                                   "settings) stands for; stored in the data folder. May be given once "
                                                   "per port."),
                                    QStringLiteral("N=PATH"));
    const QCommandLineOption tables(QStringLiteral("demo-tables"),
                                    QStringLiteral("Fills an empty installation with tables 1..N as the device simulator "
                                                   "numbers them (0 to 48)."),
                                    QStringLiteral("N"));
    const QCommandLineOption machines(QStringLiteral("demo-machines"),
                                      QStringLiteral("Fills an empty installation with game machines 1..M as the device "
                                                     "simulator numbers them (0 to 102)."),
                                      QStringLiteral("M"));
    const QCommandLineOption noPowerOff(QStringLiteral("no-power-off"),
                                        QStringLiteral("\"Desligar Computador\" ends the program and leaves the "
                                                       "computer on (for demonstrations)."));
    const QCommandLineOption splash(QStringLiteral("splash-ms"),
                                    QStringLiteral("How long the splash screen shows, in milliseconds (default 1000)."),
                                    QStringLiteral("MS"));
    const QCommandLineOption liveWindow(QStringLiteral("live-window"),
                                        QStringLiteral("With a single monitor, shows the players' live screen in an "
                                                       "ordinary window of its own beside the counter's screen, for "
                                                       "trying it; a second monitor is still used when there is one."));
    p.addOptions({help, version, data, device, tables, machines, noPowerOff, splash, liveWindow});

    auto fail = [&](const QString& why) {
        if (text) *text = why + QStringLiteral("\nTry --help.");
        return Parsed::Error;
    };
    // parse() reports errors by its return value, whereas process() would print and exit by itself
    // and needs an application object.
    if (!p.parse(args)) return fail(p.errorText());
    if (!p.positionalArguments().isEmpty())
        return fail(QStringLiteral("Unexpected argument: %1").arg(p.positionalArguments().constFirst()));
    if (p.isSet(help)) {
        // Qt's usage line names "<executable_name>" before the application exists: ours instead.
        if (text) {
            // The text is kept from its first line break on, so only Qt's usage line is replaced
            // and the description and option list stay.
            const QString qt = p.helpText();
            *text = QStringLiteral("quorvila-zozi %1\nUsage: quorvila-zozi [options]").arg(programVersion())
                    + qt.mid(qt.indexOf(QLatin1Char('\n')));
        }
        return Parsed::Help;
    }
    if (p.isSet(version)) {
        if (text) *text = QStringLiteral("quorvila-zozi %1").arg(programVersion());
        return Parsed::Version;
    }
    // Filled locally, so a later bad value leaves the caller's options untouched.
    ProgramOptions o;
    o.dataFolder = p.value(data);
    // For "2=/dev/ttyS0", eq is 1, the port is 2 and the path is what follows from position 2.
    // Without "=", eq is -1 and left(-1) yields the whole text, so the eq < 0 test is what rejects
    // a bare "2"; "2=" fails on its empty path. A port given twice keeps the last path.
    for (const QString& v : p.values(device)) {
        const int eq = int(v.indexOf(QLatin1Char('=')));
        bool ok = false;
        const int n = v.left(eq).toInt(&ok);
        if (eq < 0 || !ok || n < 1 || n > kPortCount || eq + 1 >= v.size())
            return fail(QStringLiteral("--serial-device takes N=PATH with N from 1 to %1, not \"%2\"").arg(kPortCount).arg(v));
        o.devicePaths[n] = v.mid(eq + 1);
    }
    // True when the option is absent, leaving *out at its default, or when it is a whole number
    // within both limits. For --splash-ms, 0 and 60000 pass while 60001 and "1s" fail. Given more
    // than once, the last value counts.
    auto number = [&](const QCommandLineOption& opt, int low, int high, int* out) {
        if (!p.isSet(opt)) return true;
        bool ok = false;
        const int n = p.value(opt).toInt(&ok);
        if (!ok || n < low || n > high) return false;
        *out = n;
        return true;
    };
    if (!number(tables, 0, kMaxTables, &o.demoTables))
        return fail(QStringLiteral("--demo-tables takes a number from 0 to %1").arg(kMaxTables));
    if (!number(machines, 0, kMaxMachines, &o.demoMachines))
        return fail(QStringLiteral("--demo-machines takes a number from 0 to %1").arg(kMaxMachines));
    if (!number(splash, 0, 60000, &o.splashMs)) return fail(QStringLiteral("--splash-ms takes a number from 0 to 60000"));
    o.noPowerOff = p.isSet(noPowerOff);
    o.liveWindow = p.isSet(liveWindow);
    if (options) *options = o;
    return Parsed::Run;
}

// The letter picks a base and the number is added to it: ('A', 7) gives "A100007" and ('F', 12)
// gives "F300012". A letter outside the map has base 0, so only the number follows it.
QString demoSerial(char letter, int number)
{
    static const QMap<char, int> base{{'A', 100000}, {'D', 200000}, {'F', 300000}, {'B', 400000}};
    return QString(QLatin1Char(letter)) + QString::number(base.value(letter) + number);
}

// Each table is filled only while it has no rows, independently of the other, so repeating the
// options on a used installation adds nothing. Hall table 3 gets the serials A100003, D200003 and
// F300003; machine 2 gets B400002. A db::DbError goes up to the caller.
void seedDemoInstallation(int tables, int machines)
{
    db::Db d(QString::fromLatin1(db::kComunicacao));
    if (d.scalar(QStringLiteral("SELECT count(*) FROM TbContadores")).toInt() == 0)
        for (int n = 1; n <= tables; ++n)
            d.exec(QStringLiteral("INSERT INTO TbContadores (sn, NMESA, descricao, activo, sn_disp, activo_disp, "
                                  "sn_Luz, activo_Luz) VALUES (?, ?, ?, 1, ?, 1, ?, 1)"),
                   {demoSerial('A', n), QString::number(n), QStringLiteral("Mesa %1").arg(n), demoSerial('D', n),
                    demoSerial('F', n)});
    if (d.scalar(QStringLiteral("SELECT count(*) FROM TbMaquinas")).toInt() == 0)
        for (int m = 1; m <= machines; ++m)
            d.exec(QStringLiteral("INSERT INTO TbMaquinas (sn, NMaq, descricao, activa) VALUES (?, ?, ?, 1)"),
                   {demoSerial('B', m), QString::number(m), QStringLiteral("Máquina %1").arg(m)});
}

namespace {
// The language to use before the databases have been prepared. A missing or empty file, a failed
// read and an unknown code all give 0, Portuguese.
int storedIdioma()
{
    // Never creates config.db: an empty folder is told apart from a used one by its files.
    if (QFileInfo(QString::fromLatin1(db::kConfig)).size() <= 0) return 0;
    try {
        db::Db d(QString::fromLatin1(db::kConfig));
        const QString code = d.scalar(QStringLiteral("SELECT idioma FROM user1 ORDER BY id LIMIT 1")).toString();
        // The position in this list is the idioma number used throughout, so the order must match
        // PT 0, EN 1, ES 2, FR 3.
        static const char* codes[] = {"PT", "EN", "ES", "FR"};
        for (int i = 0; i < 4; ++i)
            if (code == QLatin1String(codes[i])) return i;
    } catch (const db::DbError&) {
        // Told by the checks that follow.
    }
    return 0;
}
} // namespace

// ctx_ must be complete before the registrations run. They may also keep a reference to it, as the
// maker of the installation screens' preview tile does, so it has to stay at the same address
// while screens can be made.
Program::Program(ProgramOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), link_(std::make_unique<Link>(state_))
{
    ctx_.link = link_.get();
    ctx_.screens = &screens_;
    registerScreens(ctx_, screens_);
}

Program::~Program()
{
    // Screens opened by name go first: they may still speak to the main screen.
    screens_.unloadAll();
    // Before main_, because the callbacks handed to the live screen call into the main screen.
    delete live_;
    delete main_;
    delete splash_;
    forgetDevicePathsThisRun();
}

// False only when no data folder could be entered. On true just the splash is up: the main screen
// comes later, from the event loop, and problems_ waits for it.
bool Program::start(QString* fatal)
{
    folder_ = enterDataFolder(options_.dataFolder, fatal);
    if (folder_.isEmpty()) return false;
    // The databases' problems are told in the operator's language too.
    followIdioma(storedIdioma());
    media::ensureAssets(folder_);
    db::Notices notices;
    // Has to precede the password conversion and the demo rows below, which both work on tables
    // that must already exist.
    const QString problem = prepareDatabases(&notices);
    problems_ << notices.restored;
    if (!problem.isEmpty()) problems_ << problem;
    upgradeNotice_ = notices.added;
    try {
        // Caught by itself, so that a failure here still lets the device paths, the demo rows and
        // the splash go ahead.
        convertOlderPassword();
    } catch (const db::DbError& e) {
        problems_ << e.message();
    }
    // The paths given are used in this run even when they cannot be stored.
    QString pathProblem;
    for (auto it = options_.devicePaths.cbegin(); it != options_.devicePaths.cend(); ++it) {
        useDevicePathThisRun(it.key(), it.value());
        try {
            setDevicePath(it.key(), it.value());
        } catch (const db::DbError& e) {
            // Only the first failure is kept: several ports failing to store would otherwise bring
            // up a message box each.
            if (pathProblem.isEmpty()) pathProblem = e.message();
        }
    }
    if (!pathProblem.isEmpty()) problems_ << pathProblem;
    try {
        if (options_.demoTables > 0 || options_.demoMachines > 0)
            seedDemoInstallation(options_.demoTables, options_.demoMachines);
    } catch (const db::DbError& e) {
        problems_ << e.message();
    }

    problems_.removeDuplicates(); // a file that cannot be written is named once
    // Form_Load() comes before idioma() and monitor2() are read. The language it gives replaces
    // the early one from storedIdioma().
    splash_ = new Form_inicio;
    if (const QString problem = splash_->Form_Load(); !problem.isEmpty()) problems_ << problem;
    ctx_.idioma = splash_->idioma();
    // Before any screen is made: widgets take the default locale when they are created.
    followIdioma(ctx_.idioma);
    state_.usa_monitor2 = splash_->monitor2();
    // Connected before start() sets the timer going, so even --splash-ms 0 cannot fire unheard.
    connect(splash_, &Form_inicio::Timer1_Timer, this, &Program::showMainScreen);
    // From the first window on: every message goes over the window in front.
    messagebox::track();
    splash_->show();
    splash_->start(options_.splashMs);
    return true;
}

// Second stage of the start, run from the splash's timer signal. The hooks and the end signal are
// set on the main screen before its Form_Load(), so they are in place for whatever loading it
// brings about.
void Program::showMainScreen()
{
    main_ = new Form_contadores(ctx_, *link_);
    main_->onCloseAguarde = [this] { closeAguarde(screens_); };
    for (const QString& p : problems_)
        main_->showMessage(tr4({"Erro na base de dados", "Database Error", "Error de Base de Datos", "Erreur de Base de Données"},
                               ctx_.idioma),
                           p);
    // Replaces the power-off action with the same requestEnd() that the live screen uses to end
    // the program.
    if (options_.noPowerOff)
        main_->powerOff = [this] {
            std::fprintf(stderr, "quorvila-zozi: --no-power-off: the computer stays on; the program ends.\n");
            main_->requestEnd();
        };
    // live_ is still null while the main screen loads, and stays so when the databases are
    // unusable, hence the test. The live screen is closed before ended() is passed on.
    connect(main_, &Form_contadores::programEnded, this, [this] {
        if (live_) live_->closeWithProgram();
        emit ended();
    });
    // With databasesOk false the main screen is still shown, but no cash-up is recovered and no
    // live screen is made.
    report_ = main_->Form_Load();
    // A cash-up cut off by a crash is settled before the polling's first tick.
    if (report_.databasesOk) main_->recoverCashUp();
    // Shifts the window right by its own width: at x 0 and 1024 wide it goes to x 1024. Done
    // before show(), so it does not appear in one place and jump to another.
    if (splash_ && splash_->monitor2()) main_->move(main_->x() + main_->width(), main_->y());
    main_->show();
    // After the start's own questions, and kept above them: it says what they may concern.
    if (!upgradeNotice_.isEmpty())
        main_->showNotice(tr4({"Dados actualizados", "Data upgraded", "Datos actualizados", "Données mises à jour"},
                              ctx_.idioma),
                          upgradeNotice_);
    // Deferred, because this runs inside a signal the splash itself is emitting; deleting it at
    // once would destroy the sender in mid-call.
    if (splash_) splash_->deleteLater();
    if (report_.databasesOk) {
        LiveHost host;
        // Read at each call rather than copied, so the live screen sees the current number of
        // tables. The lambdas hold this, so the live screen must not outlive the Program or its
        // main screen.
        host.tableCount = [this] { return ctx_.n_contadores_existentes; };
        host.valorAPagar = [this](int i) { return main_->Mesa(i)->valor_a_pagar; };
        host.endProgram = [this] { main_->requestEnd(); };
        live_ = new Form_livetv(std::move(host));
        // On a monitor of its own, never over the counter's screen; one connected later is used.
        secondscreen::keepApart(live_, main_, options_.liveWindow);
        // The video player's trouble is told on the status line, with what it concerns in the
        // tooltip: a message box would stop the counter for something the players' screen gets
        // over by itself.
        const auto tellPlayer = [this](const Captions& text, const QString& tip) {
            // Both kinds of player trouble share this panel, so the later one replaces the text
            // and tooltip of the earlier. The language is looked up when the signal arrives, not
            // when it is connected.
            QLabel* panel = main_->StatusBar1[3];
            panel->setText(tr4(text, ctx_.idioma));
            panel->setToolTip(tip);
            panel->show();
        };
        // Its first failure, once.
        connect(live_, &Form_livetv::playerTrouble, main_, [tellPlayer](const QString& item) {
            static const Captions text{"Ecrã TV: o leitor de vídeo falhou", "TV screen: the video player failed",
                                       "Pantalla TV: el reproductor de vídeo falló",
                                       "Écran TV: le lecteur vidéo a échoué"};
            tellPlayer(text, item);
        });
        // A player program that is missing or does not start is no fault of the videos: said
        // as such, with the program's path in the tooltip.
        connect(live_, &Form_livetv::playerUnavailable, main_, [tellPlayer](const QString& why) {
            static const Captions text{"Ecrã TV: o leitor de vídeo não arranca", "TV screen: the video player does not start",
                                       "Pantalla TV: el reproductor de vídeo no arranca",
                                       "Écran TV: le lecteur vidéo ne démarre pas"};
            tellPlayer(text, why);
        });
        // The list editors and the tournament reach the running live screen by its name.
        screens_.add(QString::fromLatin1(Form_livetv::kName), [this]() -> QWidget* { return live_; });
    }
    // Emitted whether or not a live screen was made, so a receiver cannot take it as a sign that
    // the databases are usable.
    emit mainScreenShown();
}

} // namespace zozi
