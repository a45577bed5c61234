/*
 * Builds the second menu and routes its buttons: to a screen directly, to a screen behind the
 * login, or to a switch in the shared context. openLogin sets the destination flag the login later
 * reads, and openConfigScreen sets the code for the polling once the screen is known to exist. The
 * lighting display also changes from outside, through showLightingOnSecondMenu, so the button and
 * check mark are repainted from the context instead of keeping a state of their own. Closing only
 * hides the window.
 */
#include "form_menu.h"

#include "common/vbcolor.h"
#include "form_aguarde.h"
#include "lighting.h"
#include "app/context.h"
#include "app/services.h"

#include <QAction>
#include <QGridLayout>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zozi {

namespace {

// The frame must come from groupFrame: its layout is cast to QGridLayout without a check. row and
// col count from 0 within that frame.
QPushButton* menuButton(QGroupBox* frame, const char* name, const QString& text, quint32 bgr, int row, int col)
{
    auto* b = new QPushButton(text, frame);
    b->setObjectName(QLatin1String(name));
    b->setMinimumHeight(40);
    setBackground(b, bgr);
    static_cast<QGridLayout*>(frame->layout())->addWidget(b, row, col);
    return b;
}

QGroupBox* groupFrame(QWidget* parent, const char* name, const QString& caption)
{
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(QLatin1String(name));
    // Constructing the layout with the frame as parent installs it and hands over ownership, so
    // the pointer need not be kept.
    new QGridLayout(f);
    return f;
}

} // namespace

Form_menu::Form_menu(MainContext& ctx, QWidget* parent) : QWidget(parent, Qt::Window), ctx_(ctx)
{
    setObjectName(QStringLiteral("Form_menu"));
    setWindowTitle(QStringLiteral("Menu"));
    auto* root = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    QMenu* menu1 = bar->addMenu(QStringLiteral("Menu"));
    menu1->setObjectName(QStringLiteral("menu1"));
    mnu_luzes = menu1->addAction(QStringLiteral("Luzes"));
    mnu_luzes->setObjectName(QStringLiteral("mnu_luzes"));
    // Qt flips a checkable action's mark before triggered is emitted, so the mark has to be set
    // again from ctx_.luzes after each click.
    mnu_luzes->setCheckable(true);
    root->setMenuBar(bar);

    Frame1 = groupFrame(this, "Frame1", QStringLiteral("Configuração: "));
    Command1 = menuButton(Frame1, "Command1", QStringLiteral("Comunicação"), kBgrLightBlue, 0, 0);
    Command2 = menuButton(Frame1, "Command2", QStringLiteral("Máquinas"), kBgrLightBlue, 0, 1);
    Command3 = menuButton(Frame1, "Command3", QStringLiteral("Contadores"), kBgrLightBlue, 0, 2);
    Command4 = menuButton(Frame1, "Command4", QStringLiteral("Mensagem"), kBgrLightBlue, 1, 0);
    Command5 = menuButton(Frame1, "Command5", QStringLiteral("Password"), kBgrLightBlue, 1, 1);
    Command6 = menuButton(Frame1, "Command6", QStringLiteral("Luzes"), kBgrRed, 1, 2);
    Frame2 = groupFrame(this, "Frame2", QStringLiteral("Programação: "));
    Command8 = menuButton(Frame2, "Command8", QStringLiteral("Contadores"), kBgrLightBlue, 0, 0);
    Command9 = menuButton(Frame2, "Command9", QStringLiteral("Máquinas"), kBgrLightBlue, 0, 1);
    Frame4 = groupFrame(this, "Frame4", QStringLiteral("Diversos: "));
    Command10 = menuButton(Frame4, "Command10", QStringLiteral("Máquinas"), kBgrLightBlue, 0, 0);
    Command7 = menuButton(Frame4, "Command7", QStringLiteral("Modo"), kBgrLightBlue, 0, 1);
    Command11 = menuButton(Frame4, "Command11", QStringLiteral("Iluminação"), kBgrLightBlue, 0, 2);
    Command12 = menuButton(Frame4, "Command12", QStringLiteral("Mensagens"), kBgrLightBlue, 1, 0);
    Command14 = menuButton(Frame4, "Command14", QStringLiteral("A Ocultar Valores"), kBgrRed, 1, 1);
    Frame3 = groupFrame(this, "Frame3", QString());
    int row = 0;
    // ZOZI_VERSION must be a string literal macro, since it is joined to the text at compile time.
    // fromUtf8 keeps the accented letters.
    for (const char* line : {"Quorvila Zozi", "Gestão de bilhares e salas de jogos", "Versão " ZOZI_VERSION})
        static_cast<QGridLayout*>(Frame3->layout())->addWidget(new QLabel(QString::fromUtf8(line), Frame3), row++, 0);
    Command13 = new QPushButton(QStringLiteral("Voltar"), this);
    Command13->setObjectName(QStringLiteral("Command13"));
    Command13->setMinimumHeight(56);
    setBackground(Command13, kBgrLightGreen);
    // The list order is the order from top to bottom, so Frame4 stands above Frame3. The casts
    // give the list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame2), static_cast<QWidget*>(Frame4),
                       static_cast<QWidget*>(Frame3), static_cast<QWidget*>(Command13)})
        root->addWidget(w);

    connect(Command13, &QPushButton::clicked, this, &Form_menu::Command13_Click);
    connect(Command14, &QPushButton::clicked, this, &Form_menu::Command14_Click);
    connect(Command10, &QPushButton::clicked, this, &Form_menu::Command10_Click);
    connect(Command7, &QPushButton::clicked, this, &Form_menu::Command7_Click);
    connect(Command11, &QPushButton::clicked, this, &Form_menu::Command11_Click);
    connect(Command12, &QPushButton::clicked, this, &Form_menu::Command12_Click);
    connect(Command9, &QPushButton::clicked, this, &Form_menu::Command9_Click);
    connect(Command8, &QPushButton::clicked, this, &Form_menu::Command8_Click);
    connect(Command6, &QPushButton::clicked, this, &Form_menu::Command6_Click);
    connect(Command5, &QPushButton::clicked, this, &Form_menu::Command5_Click);
    connect(Command3, &QPushButton::clicked, this, &Form_menu::Command3_Click);
    connect(Command2, &QPushButton::clicked, this, &Form_menu::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &Form_menu::Command1_Click);
    connect(mnu_luzes, &QAction::triggered, this, &Form_menu::mnu_luzes_Click);
    // The switch can change while the menu is closed, so the mark is refreshed just before it
    // opens.
    connect(menu1, &QMenu::aboutToShow, this, [this] { mnu_luzes->setChecked(ctx_.luzes); });

    // Load: the switch as it is now.
    showLighting(ctx_.luzes ? QStringLiteral("Luzes Activadas") : QStringLiteral("Luzes"), ctx_.luzes ? kBgrLightGreen : kBgrRed);
}

// The caption and colour come from the caller but the check mark from ctx_.luzes, so the switch
// must be updated before this is called. setChecked does not emit triggered, so mnu_luzes_Click is
// not entered again.
void Form_menu::showLighting(const QString& caption, quint32 bgr)
{
    mnu_luzes->setChecked(ctx_.luzes);
    Command6->setText(caption);
    setBackground(Command6, bgr);
}

// Hides without destroying, so captions and colours are still there at the next show.
void Form_menu::Command13_Click()
{
    hide();
    if (ctx_.main) ctx_.main->setHeaderButtonsEnabled(true);
}

void Form_menu::Command14_Click()
{
    // The caption names the present state, not what a click will do. Any nonzero value counts as
    // showing: 1 goes to 0, and the next click sets 1 again.
    if (ctx_.mostra_valores != 0) {
        ctx_.mostra_valores = 0;
        Command14->setText(QStringLiteral("A Ocultar Valores"));
        setBackground(Command14, kBgrRed);
    } else {
        ctx_.mostra_valores = 1;
        Command14->setText(QStringLiteral("A Mostrar Valores"));
        setBackground(Command14, kBgrLightGreen);
    }
}

// Shows the new screen before hiding the main window and this one, so the display is not left
// empty in between. It does not go through Command13_Click, so the header buttons stay as they
// are.
void Form_menu::Command10_Click()
{
    if (ctx_.screens) ctx_.screens->show(QStringLiteral("Form_maquinas"));
    if (ctx_.main) ctx_.main->mainWindow()->hide();
    hide();
}

void Form_menu::openLogin(bool MainContext::*destino, const QString& caption)
{
    // The login serves destino_consultas first. Left over as true, it would open Form_consultas in
    // place of the screen chosen here.
    ctx_.destino_consultas = false;
    ctx_.*destino = true;
    if (!ctx_.screens) return;
    // Fetched before it is shown so that the title is already right when the login appears.
    if (QWidget* login = ctx_.screens->get(QStringLiteral("form_login"))) {
        login->setWindowTitle(caption);
        ctx_.screens->show(QStringLiteral("form_login"));
    }
}

// Command7 sets destino_palavra_passe, which the login's table turns into Form_palavra_passe after
// the password is accepted.
void Form_menu::Command7_Click() { openLogin(&MainContext::destino_palavra_passe, QStringLiteral("Modo")); }
void Form_menu::Command9_Click() { openLogin(&MainContext::destino_prog_maquinas, QStringLiteral("Programação")); }
void Form_menu::Command8_Click() { openLogin(&MainContext::destino_prog_contadores, QStringLiteral("Programação")); }

void Form_menu::Command11_Click()
{
    // The polling serves the request at the end of its next tick: it stops and closes the window.
    ctx_.state.pedido_iluminacao = true;
    // Showing the window also raises aguardeVisible, through its showEvent.
    if (ctx_.screens) showAguarde(*ctx_.screens);
}

void Form_menu::Command12_Click()
{
    if (ctx_.screens) ctx_.screens->show(QStringLiteral("Form_mensagens"));
}

void Form_menu::Command6_Click() { toggleLighting(ctx_, LightingFrom::SecondMenu); }
void Form_menu::mnu_luzes_Click()
{
    toggleLighting(ctx_, LightingFrom::SecondMenu);
    mnu_luzes->setChecked(ctx_.luzes); // also when the write failed
}

void Form_menu::Command5_Click()
{
    if (ctx_.screens) ctx_.screens->show(QStringLiteral("Form_palavra_passe"));
}

// get comes first as the test: if Form_contador cannot be had, Command3 leaves janela_config
// untouched. Otherwise the code is stored before the show, so whatever runs during the show
// already sees it.
void Form_menu::openConfigScreen(const QString& name, qint16 code)
{
    // No code without its screen: the polling would stop with nothing to restart it.
    if (!ctx_.screens || !ctx_.screens->get(name)) return;
    ctx_.state.janela_config = code;
    ctx_.screens->show(name);
}

void Form_menu::Command3_Click() { openConfigScreen(QStringLiteral("Form_contador"), janela_contador); }
void Form_menu::Command2_Click() { openConfigScreen(QStringLiteral("Form_maquina"), janela_maquina); }
void Form_menu::Command1_Click() { openConfigScreen(QStringLiteral("Form_comunicacao"), janela_comunicacao); }

void showLightingOnSecondMenu(MainContext& ctx, const QString& caption)
{
    if (!ctx.screens) return;
    // The cast gives null when the menu is not there or is of another type, and nothing is
    // painted. Only the colour is derived here, from ctx.luzes; the caption is taken as given.
    if (auto* menu = qobject_cast<Form_menu*>(ctx.screens->get(QStringLiteral("Form_menu"))))
        menu->showLighting(caption, ctx.luzes ? kBgrLightGreen : kBgrRed);
}

void Form_menu::closeEvent(QCloseEvent* e)
{
    // A close can also arrive while the window is hidden, for instance after Command10_Click; the
    // header buttons must not be enabled then.
    if (isVisible()) Command13_Click();
    e->accept();
}

} // namespace zozi
