#pragma once
// The running program: data folder, databases, splash, main screen and live screen.
#include "app/context.h"
#include "main/form_inicio.h"
#include "main/form_contadores.h"
#include "link/exchange.h"
#include "livetv/form_livetv.h"
#include "link/state.h"
#include "app/services.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <memory>

namespace zozi {



struct ProgramOptions {
    QString dataFolder;            // empty: the per-user data location
    int splashMs = 1000;
    QMap<int, QString> devicePaths; // port number -> device path, stored before start-up
    int demoTables = 0;            // fill an empty installation with this many simulated tables
    int demoMachines = 0;
    bool noPowerOff = false;       // "Desligar Computador" ends the program, the computer stays on
    bool liveWindow = false;       // a single monitor shows the live screen in a window of its own

    // What the command line asks for: run, or only print the help or the version.
    enum class Parsed { Run, Help, Version, Error };
    // args with the program's name first. *text: the help, the version, or what was wrong.
    static Parsed parse(const QStringList& args, ProgramOptions* options, QString* text);
};

// The program's version, as --version prints it.
QString programVersion();

class Program : public QObject {
    Q_OBJECT
public:
    explicit Program(ProgramOptions options, QObject* parent = nullptr);
    ~Program() override;

    // Data folder, pictures and sounds, databases, then the splash. False when the data
    // folder cannot be used (*fatal says why); other problems reach the operator as messages.
    bool start(QString* fatal);

    SharedState& state() { return state_; }
    MainContext& context() { return ctx_; }
    Link& link() { return *link_; }
    Form_contadores* mainScreen() { return main_; }
    Form_livetv* liveScreen() { return live_; }
    Form_inicio* splash() { return splash_; }
    Screens& screens() { return screens_; }
    QString dataFolder() const { return folder_; }
    QStringList startupProblems() const { return problems_; }
    const Form_contadores::LoadReport& loadReport() const { return report_; }

signals:
    void mainScreenShown();
    // The operator ended the program and its windows are closed: the event loop may end.
    void ended();

private:
    void showMainScreen();

    ProgramOptions options_;
    QString folder_;
    SharedState state_;
    MainContext ctx_{state_};
    Screens screens_;
    std::unique_ptr<Link> link_;
    QPointer<Form_inicio> splash_;
    Form_contadores* main_ = nullptr;
    QPointer<Form_livetv> live_;
    QStringList problems_;
    QString upgradeNotice_; // what an older data folder was given
    Form_contadores::LoadReport report_;
};

// Fills an empty installation with tables 1..tables (timer, display and lights) and
// machines 1..machines, with the serials the device simulator gives them.
void seedDemoInstallation(int tables, int machines);
QString demoSerial(char letter, int number);

} // namespace zozi
