// The real program, started by its own main, with an operator who ends it one way once the hall
// is polled and the players' screen is up on the second monitor (with its player running when
// the data folder plays videos). ZOZI_END_WAY says how:
//   yes: "Desligar Computador" then "Sim"     shift: Shift-click on "Desligar Computador"
//   x: the "x" label    window: the window's close    clock: the players' screen's clock
// It prints "player <pid>" for a running player, then "ending" as it asks. It ends with 3 when
// the program is still running 20 s after that.
#include "livetv/form_livetv.h"
#include "livetv/media.h"
#include "main/form_contadores.h"
#include "program/startup.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdio>

using namespace zozi;

namespace {

template <typename T>
T* topLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w)) return t;
    return nullptr;
}

void say(const QByteArray& line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

void endTheProgram(Form_contadores& main, Form_livetv& live)
{
    const QByteArray way = qgetenv("ZOZI_END_WAY");
    say("ending");
    QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(3); });
    if (way == "yes") {
        main.modifiers = [] { return Qt::NoModifier; };
        main.Command_sair->click();
        QMessageBox* box = main.findChild<QMessageBox*>();
        if (!box) QCoreApplication::exit(5);
        else box->button(QMessageBox::Yes)->click();
    } else if (way == "shift") {
        main.modifiers = [] { return Qt::ShiftModifier; };
        main.Command_sair->click();
    } else if (way == "x") {
        QTest::mouseClick(main.Label4, Qt::LeftButton);
    } else if (way == "window") {
        main.close();
    } else if (way == "clock") {
        QTest::mouseClick(live.findChild<QWidget*>(QStringLiteral("Label_relogio")), Qt::LeftButton);
    } else {
        QCoreApplication::exit(2);
    }
}

void operatorAtTheCounter()
{
    auto* watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, qApp, [watch] {
        Form_contadores* main = topLevel<Form_contadores>();
        Form_livetv* live = topLevel<Form_livetv>();
        if (!main || !live || !main->isVisible() || !live->isVisible() || main->poller().ticks() < 2) return;
        if (QGuiApplication::screenAt(live->geometry().center()) != QGuiApplication::screens().value(1)) return;
        const bool videos = live->displayMode() == Form_livetv::Medium::Videos;
        if (videos && !(live->player() && live->player()->processId() > 0)) return;
        watch->stop();
        // The power-off command leaves a mark instead of turning the computer off.
        main->powerOffProgram = QStringLiteral("touch");
        main->powerOffArguments = {QString::fromLocal8Bit(qgetenv("ZOZI_POWER_OFF_MARK"))};
        if (videos) say("player " + QByteArray::number(live->player()->processId()));
        endTheProgram(*main, *live);
    });
    watch->start(50);
}

} // namespace

// Before the program's own start-up: the watch begins once the event loop runs.
static void startWatch() { QTimer::singleShot(0, qApp, operatorAtTheCounter); }
Q_COREAPP_STARTUP_FUNCTION(startWatch)

int main(int argc, char** argv) { return runProgram(argc, argv); }
