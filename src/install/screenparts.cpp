/*
 * Gives the configuration screens their common frame, their message boxes and their hold on the
 * polling. Boxes open without blocking, so an answer arrives later through a callback tied to the
 * box's life. The hold remembers whether it was taken, which keeps its calls to the poller in
 * pairs.
 */
#include "screenparts.h"

#include "common/messagebox.h"
#include "common/vbcolor.h"
#include "link/polling.h"
#include "app/context.h"
#include "app/services.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

namespace zozi::install {

namespace {
bool offscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

// The screen's own look, before the copy goes on it.
QWidget* dressed(QWidget* screen)
{
    screen->setAutoFillBackground(true);
    setBackground(screen, kBgrLightBlue);
    screen->resize(screenframe::kDesignSize);
    return screen;
}
} // namespace

namespace {
QMessageBox* openBox(QWidget* parent, const Notice& n, QMessageBox::StandardButtons buttons)
{
    // Opened window-modal over the screen that asks: it goes with that screen.
    return messagebox::make(parent, n.icon, n.title, n.text, buttons, messagebox::Parent::Asker);
}
} // namespace

void Notices::tell(QWidget* parent, const Notice& n)
{
    // Recorded before the platform test, so lastText also works where no box is shown.
    shown << n;
    if (offscreen()) return;
    openBox(parent, n, QMessageBox::Ok)->open();
}

void Notices::confirm(QWidget* parent, const Notice& n, std::function<void()> onYes)
{
    shown << n;
    // With ask set, no box opens on any platform and onYes runs before confirm returns; with a box
    // it runs later, from the event loop.
    if (ask) {
        if (ask(n) && onYes) onYes();
        return;
    }
    if (offscreen()) return;
    QMessageBox* box = openBox(parent, n, QMessageBox::Yes | QMessageBox::No);
    // The box is the parent's child: when the parent goes, so does the box and this answer.
    QObject::connect(box, &QMessageBox::finished, box, [onYes = std::move(onYes)](int answer) {
        if (answer == QMessageBox::Yes && onYes) onYes();
    });
    box->open();
}

void PollingHold::take()
{
    // A second take does nothing, so one give is enough. Without a poller the hold stays untaken.
    if (taken_ || !poller_) return;
    taken_ = true;
    poller_->hold(who_);
}

void PollingHold::give()
{
    if (!taken_) return;
    taken_ = false;
    // The poller may have gone since take; the guarded pointer is then null and there is nothing
    // to release.
    if (poller_) poller_->release(who_);
}

Poller* pollerOf(MainContext& ctx) { return ctx.main ? &ctx.main->polling() : nullptr; }

// dressed runs while the base's argument is evaluated, so the screen has its background and design
// size before MainFrameCopy starts on it.
ConfigFrame::ConfigFrame(QWidget* screen, const QRect& clockDesign) : MainFrameCopy(dressed(screen))
{
    using namespace screenframe;
    Label6 = totalLabel(screen, QStringLiteral("Label6"), mainPlace::Label6, Lettering::Plain);
    Label_horas = clockLabel(screen, QStringLiteral("Label_horas"), clockDesign, Lettering::Large);
    keepTime(Label_horas);
}

void ConfigFrame::setCaptions(int i, const Captions& consulta)
{
    command_leiturax->setText(tr4({"Total Facturado", "Sub Total", "Sub Total", "Sous-Total"}, i));
    Label_horas->setText(tr4({"Horas", "Time", "Hora", "Heure"}, i));
    Command1->setText(tr4({"Fecho do Dia", "Cash-Up", "Cierre de Caja", "Cash-Up"}, i));
    Command_consulta->setText(tr4(consulta, i));
    Command_menu->setText(tr4({"Menu", "Menu", "Menú", "Menu"}, i));
    Command_sair->setText(tr4({"Desligar Computador", "Turn Off Computer", "Apagar Ordenador",
                               "Déconnecter l'ordinateur"}, i));
}

} // namespace zozi::install
