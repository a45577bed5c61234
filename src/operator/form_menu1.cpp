/*
 * Builds the configuration menu window and answers its buttons. The constructor creates the
 * widgets, has setCaptions fill them from the language and flags in ctx_, then starts the clock
 * timer and connects the slots. A button either opens another screen, in two cases after putting a
 * code in ctx_.state.janela_config, or flips a shared flag and repaints itself. Command13_Click
 * ends the visit: header buttons enabled, code cleared, polling on, window hidden and unloaded.
 * closeEvent takes the same path while the window is visible.
 */
#include "form_menu1.h"

#include "common/language.h"
#include "common/screenframe.h"
#include "common/vbcolor.h"
#include "lighting.h"
#include "link/polling.h"
#include "app/context.h"
#include "app/services.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace zozi {

using screenframe::place;

namespace {

// The Load captions are used when the window is built and the Press ones after a click on
// Command14. They differ in the Portuguese text alone, so new wording in another language has to
// go into both sets.
const Captions kSubtotaisShownLoad{"A Mostrar Subtotais", "Showing Sub Totals", "Mostrando Sub Totales",
                                   "Montrent les sous-totaux"};
const Captions kSubtotaisHiddenLoad{"Ocultar Subtotais", "Hiding Sub Totals", "Ocultando Sub Totales",
                                    "Cacher les sous-totaux"};
const Captions kSubtotaisShownPress{"A Mostrar Valores", "Showing Sub Totals", "Mostrando Sub Totales",
                                    "Montrent les sous-totaux"};
const Captions kSubtotaisHiddenPress{"A Ocultar Valores", "Hiding Sub Totals", "Ocultando Sub Totales",
                                     "Cacher les sous-totaux"};
const Captions kLightingOnLoad{"Iluminação Activada", "Lighting Enabled", "Lámparas Habilitadas", "Eclairage Activé"};
const Captions kLightingOffLoad{"Iluminação Desactivada", "Lighting Disabled", " Lámparas Deshabilitadas",
                                "Eclairage Inactif"};

// x and y count from the parent's corner, so a button in a frame takes frame coordinates. The
// parent owns the button and deletes it.
QPushButton* menuButton(QWidget* parent, const char* name, quint32 bgr, int x, int y, int w, int h, double points = 9.75)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(true);
    b->setFont(f);
    setBackground(b, bgr);
    place(b, x, y, w, h);
    return b;
}

QGroupBox* groupFrame(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* f = new QGroupBox(parent);
    f->setObjectName(QLatin1String(name));
    f->setAutoFillBackground(true);
    setBackground(f, kBgrLightYellow);
    place(f, x, y, w, h);
    return f;
}

} // namespace

Form_menu1::Form_menu1(MainContext& ctx, QWidget* parent) : QWidget(parent, Qt::Window), ctx_(ctx)
{
    setObjectName(QStringLiteral("Form_menu1"));
    setWindowTitle(QStringLiteral("Quorvila Zozi - Bilhares"));
    setAutoFillBackground(true);
    setBackground(this, kBgrLightBlue);

    screenframe::MainFrameCopy::mirror(this, ctx_.main);
    Label_horas_menu = screenframe::clockLabel(this, QStringLiteral("Label_horas_menu"), screenframe::mainPlace::Label_horas,
                                               screenframe::Lettering::Plain);
    Label1 = screenframe::totalLabel(this, QStringLiteral("Label1"), screenframe::mainPlace::Label6,
                                     screenframe::Lettering::Plain);

    Frame1 = groupFrame(this, "Frame1", 64, 160, 889, 193);
    Command17 = menuButton(Frame1, "Command17", kBgrLightBlue, 24, 32, 233, 57);
    Command15 = menuButton(Frame1, "Command15", kBgrLightBlue, 320, 32, 233, 57);
    Command6 = menuButton(Frame1, "Command6", kBgrRed, 608, 32, 233, 57);
    Command7 = menuButton(Frame1, "Command7", kBgrLightBlue, 24, 112, 233, 57);
    Command14 = menuButton(Frame1, "Command14", kBgrRed, 608, 112, 233, 57);
    // A child of the window, not of Frame1, yet it lies over it: 64 + 320 = 384 and 160 + 112 =
    // 272 put it in the column of Command15 and the row of Command7. Being created after Frame1 it
    // is stacked above it; created earlier it would be covered.
    Command2 = menuButton(this, "Command2", kBgrLightBlue, 384, 272, 233, 57);
    Frame2 = groupFrame(this, "Frame2", 64, 416, 281, 121);
    Command8 = menuButton(Frame2, "Command8", kBgrLightBlue, 24, 40, 233, 57);
    Command13 = menuButton(this, "Command13", kBgrLightGreen, 768, 416, 185, 132, 12);
    Command_menu2 = menuButton(this, "Command_menu2", kBgrLightBlue, 384, 440, 233, 57);
    Frame3 = groupFrame(this, "Frame3", 64, 576, 600, 90);
    int y = 14;
    // The lines land at y 14, 38 and 62, and the last ends at 84, inside the frame's height of 90.
    // ZOZI_VERSION is joined to the text at compile time, so it must be a string literal.
    for (const char* line : {"Quorvila Zozi", "Gestão de bilhares e salas de jogos", "Versão " ZOZI_VERSION}) {
        auto* l = new QLabel(QString::fromUtf8(line), Frame3);
        place(l, 16, y, 560, 22);
        y += 24;
    }

    setCaptions();
    screenframe::fitToScreen(this, QGuiApplication::primaryScreen());
    // Over the main screen; the login moves it to the second monitor when that is in use.
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().topLeft());

    // The first tick comes a second after the start; until then Label_horas_menu shows the word
    // setCaptions gave it.
    Timer2.setInterval(1000);
    connect(&Timer2, &QTimer::timeout, this, &Form_menu1::Timer2_Timer);
    Timer2.start();

    connect(Command17, &QPushButton::clicked, this, &Form_menu1::Command17_Click);
    connect(Command15, &QPushButton::clicked, this, &Form_menu1::Command15_Click);
    connect(Command8, &QPushButton::clicked, this, &Form_menu1::Command8_Click);
    connect(Command7, &QPushButton::clicked, this, &Form_menu1::Command7_Click);
    connect(Command2, &QPushButton::clicked, this, &Form_menu1::Command2_Click);
    connect(Command6, &QPushButton::clicked, this, &Form_menu1::Command6_Click);
    connect(Command14, &QPushButton::clicked, this, &Form_menu1::Command14_Click);
    connect(Command13, &QPushButton::clicked, this, &Form_menu1::Command13_Click);
    connect(Command_menu2, &QPushButton::clicked, this, &Form_menu1::Command_menu2_Click);
}

// Runs once, from the constructor, so a later change of ctx_.idioma does not reach an open menu.
void Form_menu1::setCaptions()
{
    const int i = ctx_.idioma;
    // This class creates no Command1 of its own, so the button is looked up by name and passed
    // over when there is none.
    if (auto* b = findChild<QPushButton*>(QStringLiteral("Command1"), Qt::FindDirectChildrenOnly))
        b->setText(tr4({"Fecho do Dia", "Cash-Up", "Cierre de Caja", "Cash-Up"}, i));
    Label_horas_menu->setText(tr4({"Horas", "Time", "Fecha", "Heure"}, i));
    Frame1->setTitle(tr4({"Configuração", "Configuration", "Configuración", "Configuration"}, i));
    Frame2->setTitle(tr4({"Programação", "Programming", "Programación", "Programmation"}, i));
    Command17->setText(tr4({"Comunicação", "Communication", "Comunicación", "Communication"}, i));
    Command7->setText(tr4({"Password / Mensagem / Modo Grátis / Talões / Idioma",
                           "Password / Message / Free Mode / Cash Ticket / Language",
                           "Contraseña / Mensaje / Modo Gratis / Ticket de Pago / Idioma",
                           "Mot de passe / Message / Mode Libre / Ticket de Caisse / Langue"},
                          i));
    screenframe::fitCaption(Command7);
    Command15->setText(tr4({"Contadores", "Pool Timers", "Contadores de Billar", "Compteur de Billard"}, i));
    // Any value but 0 counts as shown. Green stands for on and red for off, here and for the
    // lighting below.
    const bool shown = ctx_.mostra_valores != 0;
    Command14->setText(tr4(shown ? kSubtotaisShownLoad : kSubtotaisHiddenLoad, i));
    setBackground(Command14, shown ? kBgrLightGreen : kBgrRed);
    Command6->setText(tr4(ctx_.luzes ? kLightingOnLoad : kLightingOffLoad, i));
    setBackground(Command6, ctx_.luzes ? kBgrLightGreen : kBgrRed);
    Command8->setText(tr4({"Contadores", "Pool Timers", "Contadores de Billar", "Compteur de Billard"}, i));
    Command13->setText(tr4({"Voltar", "Back", "Volver", "Retourner"}, i));
    Command2->setText(tr4({"Configurar TV", "TV Configuration", "Configuración de TV", "Configuration TV"}, i));
    Command_menu2->setText(tr4({"Máquinas / Mensagens", "Machines / Messages", "Máquinas / Mensajes",
                                "Machines / Messages"}, i));
    screenframe::fitCaption(Command_menu2);
}

// Finds a button on the main window by object name, among its direct children and not inside
// nested frames. Returns null without a main screen, a main window or such a button, so the caller
// has to check.
QPushButton* Form_menu1::mainButton(const char* name) const
{
    QWidget* main = ctx_.main ? ctx_.main->mainWindow() : nullptr;
    return main ? main->findChild<QPushButton*>(QLatin1String(name), Qt::FindDirectChildrenOnly) : nullptr;
}

void Form_menu1::openTarget(const QString& name, qint16 code)
{
    Screens* screens = ctx_.screens;
    QWidget* target = screens ? screens->get(name) : nullptr;
    // No code without its screen: the polling would stop with nothing to restart it.
    if (!target) return;
    if (auto* logo = target->findChild<QLabel*>(QStringLiteral("Image4")); logo && ctx_.main)
        logo->setPixmap(QPixmap(ctx_.main->textLogo()));
    // Stored before the screen is shown. janela_nenhuma here means leave janela_config as it is,
    // not reset it; the reset is done in Command13_Click.
    if (code != janela_nenhuma) ctx_.state.janela_config = code;
    screens->show(name, ctx_.state.usa_monitor2);
}

void Form_menu1::Command17_Click() { openTarget(QStringLiteral("Form_comunicacao"), janela_comunicacao); }
void Form_menu1::Command15_Click() { openTarget(QStringLiteral("Form_contador"), janela_contador); }
void Form_menu1::Command8_Click() { openTarget(QStringLiteral("Form_prog_contadores"), janela_nenhuma); }

// This screen and the two below are shown directly: no code is stored, no logo is copied and the
// monitor setting is not passed.
void Form_menu1::Command7_Click()
{
    if (ctx_.screens) ctx_.screens->show(QStringLiteral("Form_palavra_passe"));
}

void Form_menu1::Command2_Click()
{
    if (ctx_.screens) ctx_.screens->show(QStringLiteral("Form_menu_tv"));
}

void Form_menu1::Command_menu2_Click()
{
    if (ctx_.screens) ctx_.screens->show(QStringLiteral("Form_menu"));
}

void Form_menu1::Command6_Click()
{
    // When the toggle reports false the button keeps its caption and colour. The look is worked
    // out after the toggle, from ctx_.luzes as it then stands.
    if (!toggleLighting(ctx_, LightingFrom::ConfigMenu)) return;
    const LightingLook look = lightingLook(LightingFrom::ConfigMenu, ctx_.luzes, ctx_.idioma);
    Command6->setText(look.menuCaption);
    setBackground(Command6, look.menuColour);
}

void Form_menu1::Command14_Click()
{
    // Any non-zero value turns to 0, and 0 turns to 1. The flag, the colour, the caption and the
    // main window's command_leiturax button follow this one value, so they change together.
    const bool show = ctx_.mostra_valores == 0;
    ctx_.mostra_valores = show ? 1 : 0;
    setBackground(Command14, show ? kBgrLightGreen : kBgrRed);
    if (QPushButton* b = mainButton("command_leiturax")) b->setEnabled(show);
    Command14->setText(tr4(show ? kSubtotaisShownPress : kSubtotaisHiddenPress, ctx_.idioma));
}

void Form_menu1::Command13_Click()
{
    if (ctx_.main) ctx_.main->setHeaderButtonsEnabled(true);
    // What loading and unloading the serial settings gives: an open one closes unsaved,
    // the code goes back to 0.
    if (Screens* screens = ctx_.screens; screens && screens->isLoaded(QStringLiteral("Form_comunicacao"))) {
        screens->find(QStringLiteral("Form_comunicacao"))->close();
        screens->unload(QStringLiteral("Form_comunicacao"));
    }
    // Set after the close above, so the code ends at janela_nenhuma whatever closing that screen
    // does to it.
    ctx_.state.janela_config = janela_nenhuma;
    // Only the polling timer: the reply timer starts with an exchange and nothing else.
    if (ctx_.main) ctx_.main->polling().setEnabled(true);
    // Hidden before the unload: closeEvent tests isVisible, so a close event that the unload may
    // cause is just accepted and does not run this method a second time.
    hide();
    if (ctx_.screens) ctx_.screens->unload(QStringLiteral("Form_menu1"));
}

void Form_menu1::Timer2_Timer() { Label_horas_menu->setText(screenframe::timeText()); }

void Form_menu1::closeEvent(QCloseEvent* e)
{
    if (isVisible()) Command13_Click();
    e->accept();
}

} // namespace zozi
