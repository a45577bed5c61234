#include "program.h"

#include "common/datafolder.h"
#include "common/db.h"
#include "common/media.h"
#include "main/form_inicio.h"
#include "install/linksettings.h"
#include "livetv/form_livetv.h"
#include "operator/form_aguarde.h"
#include "operator/settings.h"
#include "startup.h"
#include "main/usercontrol1.h"

#include <QGuiApplication>
#include <QScreen>

namespace zozi {

// Every subsystem's screens by name; each registers its own (see the register*.cpp files).
void registerScreens(MainContext& ctx, Screens& screens)
{
    for (auto reg : screenRegistrations()) reg(ctx, screens);
}

ProgramOptions ProgramOptions::fromArguments(const QStringList& args, QString* error)
{
    ProgramOptions o;
    o.dataFolder = dataFolderArgument(args);
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        auto value = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == QLatin1String("--serial-device")) {
            // N=PATH: which device path the port number N stands for.
            const QString v = value();
            const int eq = int(v.indexOf(QLatin1Char('=')));
            bool ok = false;
            const int n = v.left(eq).toInt(&ok);
            if (eq < 0 || !ok || n < 1 || n > kPortCount) {
                if (error) *error = QStringLiteral("--serial-device takes N=PATH with N from 1 to 4");
                return o;
            }
            o.devicePaths[n] = v.mid(eq + 1);
        } else if (a == QLatin1String("--demo-tables")) {
            o.demoTables = std::clamp(value().toInt(), 0, kMaxTables);
        } else if (a == QLatin1String("--demo-machines")) {
            o.demoMachines = std::clamp(value().toInt(), 0, kMaxMachines);
        } else if (a == QLatin1String("--splash-ms")) {
            o.splashMs = std::max(0, value().toInt());
        }
    }
    return o;
}

QString demoSerial(char letter, int number)
{
    static const QMap<char, int> base{{'A', 100000}, {'D', 200000}, {'F', 300000}, {'B', 400000}};
    return QString(QLatin1Char(letter)) + QString::number(base.value(letter) + number);
}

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
    delete live_;
    delete main_;
    delete splash_;
}

bool Program::start(QString* fatal)
{
    folder_ = enterDataFolder(options_.dataFolder, fatal);
    if (folder_.isEmpty()) return false;
    media::ensureAssets(folder_);
    if (const QString problem = prepareDatabases(); !problem.isEmpty()) problems_ << problem;
    try {
        convertOlderPassword();
    } catch (const db::DbError& e) {
        problems_ << e.message();
    }
    try {
        for (auto it = options_.devicePaths.cbegin(); it != options_.devicePaths.cend(); ++it)
            setDevicePath(it.key(), it.value());
        if (options_.demoTables > 0 || options_.demoMachines > 0)
            seedDemoInstallation(options_.demoTables, options_.demoMachines);
    } catch (const db::DbError& e) {
        problems_ << e.message();
    }

    splash_ = new Form_inicio;
    if (const QString problem = splash_->Form_Load(); !problem.isEmpty()) problems_ << problem;
    ctx_.idioma = splash_->idioma();
    state_.usa_monitor2 = splash_->monitor2();
    connect(splash_, &Form_inicio::Timer1_Timer, this, &Program::showMainScreen);
    splash_->show();
    splash_->start(options_.splashMs);
    return true;
}

void Program::showMainScreen()
{
    main_ = new Form_contadores(ctx_, *link_);
    main_->onCloseAguarde = [this] { closeAguarde(screens_); };
    for (const QString& p : problems_) main_->showMessage(QStringLiteral("Erro"), p);
    report_ = main_->Form_Load();
    if (splash_ && splash_->monitor2()) main_->move(main_->x() + main_->width(), main_->y());
    main_->show();
    if (splash_) splash_->deleteLater();
    if (report_.databasesOk) {
        LiveHost host;
        host.tableCount = [this] { return ctx_.n_contadores_existentes; };
        host.valorAPagar = [this](int i) { return main_->Mesa(i)->valor_a_pagar; };
        host.endProgram = [this] { main_->requestEnd(); };
        live_ = new Form_livetv(std::move(host));
        // Beyond the primary screen's right edge: the second monitor, whatever the setting.
        if (const QScreen* s = QGuiApplication::primaryScreen()) live_->move(s->geometry().width(), 0);
        live_->show();
        // The list editors and the tournament reach the running live screen by its name.
        screens_.add(QString::fromLatin1(Form_livetv::kName), [this]() -> QWidget* { return live_; });
    }
    emit mainScreenShown();
}

} // namespace zozi
