/*
 * Shows the machines as pages of tiles, with the sum of their credits, page buttons and a status
 * line. The tiles are a copy of the shared state in ctx_.state: the free functions at the end
 * change that state first and then have the screen copy it with syncTile or afterInstallationLoad.
 * The page on show lives in the shared state too, so it outlasts the window. The constructor
 * builds the controls at design size, and Form_Load then fits them to the monitor and fills them.
 * Both ways out, the button and the window's close, go through back.
 */
#include "form_maquinas.h"

#include "common/language.h"
#include "common/screenframe.h"
#include "common/vbcolor.h"
#include "link/frame.h"
#include "link/installation.h"
#include "link/state.h"
#include "app/context.h"
#include "app/services.h"
#include "pictures.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <cmath>

namespace zozi {

namespace {
using screenframe::place;
using screenframe::twips;

const Captions kInactiva{"Inactiva", "Disabled", "Apagado", "Inactif"};
// Tile colours stand in the shared state as decimal text, which is why the number is turned into a
// string.
const QString kGrey = QString::number(kBgrGrey);
constexpr quint32 kPanelBgr = 0xFFC0C0;   // RGB(192, 192, 255)
constexpr quint32 kPageBgr = 0xC0FFFF;    // RGB(255, 255, 192)

QFont lettering(const char* family, double points, bool bold)
{
    QFont f{QString::fromLatin1(family)};
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QFrame* shape(QWidget* parent, const char* name, const QRect& r)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::Box);
    // The frame is just an outline: clicks pass through it to whatever lies beneath.
    f->setAttribute(Qt::WA_TransparentForMouseEvents);
    place(f, r);
    return f;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, quint32 bgr, const QRect& r)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setFont(lettering("Calibri", 14.25, true));
    setBackground(b, bgr);
    place(b, r);
    return b;
}

// 15 twips make one pixel, so 480 twips are 32 pixels.
int pixels(double twipsValue) { return int(std::lround(twipsValue / 15.0)); }
} // namespace

Form_maquinas::Form_maquinas(MainContext& ctx, QWidget* parent) : QWidget(parent, Qt::Window), ctx_(ctx)
{
    setObjectName(QString::fromLatin1(kName));
    setWindowTitle(QStringLiteral("Quorvila Zozi - Máquinas"));
    setAutoFillBackground(true);
    setBackground(this, kPanelBgr);
    resize(screenframe::kDesignSize);

    // Created before the tiles, because Qt stacks later children above earlier ones; made after
    // them, the background would cover them.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setPixmap(machines::paleBalls(twips(240, 360, 14700, 8415).size()));
    place(Image1, twips(240, 360, 14700, 8415));
    shape(this, "Shape7", twips(240, 360, 14685, 8415));
    for (int i = 0; i < kMaxMachines; ++i) {
        auto* t = new UserControl2(this);
        t->setObjectName(QStringLiteral("Maq%1").arg(i));
        // A first place at design size. Form_Load moves the tiles again once the real window size
        // is known.
        t->move(tilePlace(i, screenframe::kDesignSize));
        t->setVisible(i < kMachinesPerPage);
        tiles_[std::size_t(i)] = t;
    }
    shape(this, "Shape5", twips(360, 9480, 14235, 1365));
    shape(this, "Shape4", twips(600, 9720, 3765, 855));
    Label1 = new QLabel(QStringLiteral("Total Facturado"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(lettering("Calibri", 14.25, true));
    place(Label1, twips(975, 9960, 1875, 345));
    // Wider than its design box: the sum of the machines' credits needs room for its digits.
    Label_total_facturado = new QLabel(QStringLiteral("0,00"), this);
    Label_total_facturado->setObjectName(QStringLiteral("Label_total_facturado"));
    Label_total_facturado->setFont(lettering("Calibri", 14.25, true));
    place(Label_total_facturado, twips(3240, 9960, 1050, 345));
    shape(this, "Shape6", twips(4920, 9480, 4995, 1365));
    Command_consulta = button(this, "Command_consulta", QStringLiteral("Consultas"), 0x80C0FF, twips(5280, 9720, 1785, 855));
    Command2 = button(this, "Command2", QStringLiteral("Bilhares"), kBgrLightGreen, twips(7680, 9720, 1785, 855));
    Command_anterior = button(this, "Command_anterior", QStringLiteral("<<"), kPageBgr, twips(10560, 9720, 1785, 855));
    Command_seguinte = button(this, "Command_seguinte", QStringLiteral(">>"), kPageBgr, twips(12360, 9720, 1785, 855));
    Command_anterior->setEnabled(false);
    Command_seguinte->setEnabled(false);

    // The widths add up to 1024, the same width tilePlace scales from, so the panels start at 0,
    // 200, 720 and 870 and fill the line.
    const int widths[4] = {200, 520, 150, 154};
    int x = 0;
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("StatusBar1_panel%1").arg(i + 1));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setFont(lettering("Comic Sans MS", 9, false));
        place(l, x, 744, widths[i], 24);
        x += widths[i];
        panels_[std::size_t(i)] = l;
    }
    panels_[0]->setText(QStringLiteral("Quorvila Zozi - Máquinas"));
    panels_[2]->setText(QStringLiteral("Data"));
    panels_[3]->setText(QStringLiteral("Hora"));

    connect(Command_seguinte, &QPushButton::clicked, this, &Form_maquinas::Command_seguinte_Click);
    connect(Command_anterior, &QPushButton::clicked, this, &Form_maquinas::Command_anterior_Click);
    connect(Command_consulta, &QPushButton::clicked, this, &Form_maquinas::Command_consulta_Click);
    connect(Command2, &QPushButton::clicked, this, &Form_maquinas::Command2_Click);

    // Stays last: it uses the tiles, the labels and all four buttons.
    Form_Load();
}

// Seven tiles to a row and two rows to a page, worked out in twips. On 1024 by 768 without the
// offset, tile 1 lies (480 + 2040) / 15 = 168 pixels across and 600 / 15 = 40 down. Any width
// other than the design width also shifts the tiles by about 17 pixels across and 20 down. The
// column comes from i alone, so a page starts at the left edge just as long as kMachinesPerPage is
// a multiple of 7.
QPoint Form_maquinas::tilePlace(int i, QSize px)
{
    const bool offset = px.width() != screenframe::kDesignSize.width();
    const double left = (480 + 2040 * (i % 7)) * double(px.width()) / 1024 + (offset ? 250 : 0);
    const double top = (i % kMachinesPerPage < 7 ? 600 : 4560) * double(px.height()) / 768 + (offset ? 300 : 0);
    return {pixels(left), pixels(top)};
}

void Form_maquinas::Form_Load()
{
    // The machines' clocks are set in the next machines cycle.
    ctx_.state.acertar_relogio_maquinas = true;
    // Must come before the rest: the tile places depend on the size it returns, and the captions
    // are fitted to the widths the controls have after it.
    const QSize px = screenframe::fitToScreen(this, QGuiApplication::primaryScreen());
    for (int i = 0; i < kMaxMachines; ++i) tiles_[std::size_t(i)]->move(tilePlace(i, px));
    // The hall PC may lack Calibri: the captions shrink to their boxes rather than being cut.
    Label1->setFont(screenframe::fitFont(lettering("Calibri", 14.25, true), Label1->text(), Label1->width()));
    for (QPushButton* b : {Command_consulta, Command2, Command_anterior, Command_seguinte}) screenframe::fitCaption(b);
    // The page shown and the tiles come from the shared state: a screen loaded again shows
    // the machines as the installation and the polling left them.
    showPage(std::clamp(ctx_.state.pagina_maquinas, 0, ctx_.state.ultima_pagina_maquinas));
    // Read after showPage has stored the clamped page. A kept page 3 with a last page of 1 becomes
    // page 1, which leaves "back" on and "forward" off.
    Command_anterior->setEnabled(ctx_.state.pagina_maquinas > 0);
    Command_seguinte->setEnabled(ctx_.state.pagina_maquinas < ctx_.state.ultima_pagina_maquinas);
    syncAll();
}

// Copies one machine from the shared state to its tile and then renews the total, which covers the
// machines of all pages and not just the one on show. A position outside the tiles is ignored.
void Form_maquinas::syncTile(int p)
{
    if (p < 0 || p >= kMaxMachines) return;
    const tile_maquina& t = ctx_.state.tiles_maquinas[p];
    UserControl2* tile = tiles_[std::size_t(p)];
    tile->setMaq(t.Maq);
    tile->setTip(t.Tip);
    tile->setDescricao(t.descricao);
    // An empty colour means that none has been set, and the tile keeps the one it has.
    if (!t.Cor.isEmpty()) tile->setCor(t.Cor);
    tile->Actualizar(t.valor);
    // Summed in 64 bits, as many 32-bit amounts in cents could together exceed 32 bits.
    qint64 total = 0;
    for (int i = 0; i < kMaxMachines; ++i) total += ctx_.state.tiles_maquinas[i].valor;
    const QString text = QString::fromStdString(frame::formata_valor(total));
    const int room = Label_total_facturado->width();
    // The width is compared as well as the text, because the font is fitted to it: the same total
    // in a box of another width needs a new fit.
    if (room == totalRoom_ && text == Label_total_facturado->text()) return; // each machine read: mostly unchanged
    totalRoom_ = room;
    Label_total_facturado->setText(text);
    Label_total_facturado->setFont(screenframe::fitFont(lettering("Calibri", 14.25, true), text, room));
}

void Form_maquinas::syncAll()
{
    // The first pass already shows the final total, since syncTile sums the whole shared state;
    // the later ones find it unchanged and leave the label alone.
    for (int p = 0; p < kMaxMachines; ++p) syncTile(p);
}

void Form_maquinas::afterInstallationLoad()
{
    syncAll();
    // Pages count from 0, so a last page above 0 means there is more than one. Unlike Form_Load, a
    // new installation goes back to the first page.
    Command_seguinte->setEnabled(ctx_.state.ultima_pagina_maquinas > 0);
    Command_anterior->setEnabled(false);
    showPage(0);
}

// Stores the page and shows its tiles, and hides the others. The two page buttons are left to the
// callers, which must set them to match.
void Form_maquinas::showPage(int page)
{
    ctx_.state.pagina_maquinas = page;
    for (int i = 0; i < kMaxMachines; ++i) tiles_[std::size_t(i)]->setVisible(i / kMachinesPerPage == page);
}

void Form_maquinas::Command_seguinte_Click()
{
    // A reference, so the test after showPage sees the new page. With a last page of 1, a click on
    // page 0 shows page 1, turns this button off and the other on.
    SharedState& s = ctx_.state;
    if (s.pagina_maquinas >= s.ultima_pagina_maquinas) return;
    showPage(s.pagina_maquinas + 1);
    if (s.pagina_maquinas == s.ultima_pagina_maquinas) Command_seguinte->setEnabled(false);
    Command_anterior->setEnabled(true);
}

void Form_maquinas::Command_anterior_Click()
{
    SharedState& s = ctx_.state;
    // Guards the lower end, as the test in Command_seguinte_Click guards the upper one.
    if (s.pagina_maquinas <= 0) return;
    showPage(s.pagina_maquinas - 1);
    if (s.pagina_maquinas == 0) Command_anterior->setEnabled(false);
    Command_seguinte->setEnabled(true);
}

void Form_maquinas::Command_consulta_Click()
{
    ctx_.destino_consultas = true;
    Screens* screens = ctx_.screens;
    // Without a screen registry or a login screen the click ends here, before anything is shown.
    QWidget* login = screens ? screens->get(QStringLiteral("form_login")) : nullptr;
    if (!login) return;
    // A logo that cannot be read leaves the login without one; the login still opens.
    if (auto* logo = login->findChild<QLabel*>(QStringLiteral("Image4")); logo && ctx_.main)
        logo->setPixmap(QPixmap(ctx_.main->textLogo()));
    login->setWindowTitle(QStringLiteral("Consulta"));
    screens->show(QStringLiteral("form_login"), ctx_.state.usa_monitor2);
}

void Form_maquinas::Command2_Click() { back(); }

void Form_maquinas::closeEvent(QCloseEvent* e)
{
    // The window's close button does what Billiards does.
    if (!leaving_) back();
    // Accepted whether back ran just now or is already under way, so the window is never kept
    // open.
    e->accept();
}

void Form_maquinas::back()
{
    // Both the button and closeEvent lead here, and a close can arrive while the screen is already
    // leaving. The flag lets the first call through and makes later ones do nothing.
    if (leaving_) return;
    leaving_ = true;
    if (ctx_.main) {
        ctx_.main->setHeaderButtonsEnabled(true);
        // Shown before this window is hidden, so that the operator is not left without a window in
        // between.
        ctx_.main->mainWindow()->show();
    }
    hide();
    // Unloads just when the registry holds this very object under the name; otherwise another
    // screen would be removed in its place. It is the last step, so no member is used after it.
    if (ctx_.screens && ctx_.screens->find(QString::fromLatin1(kName)) == this)
        ctx_.screens->unload(QString::fromLatin1(kName));
}

void Form_maquinas::setPanel(int panel, const QString& text)
{
    // Callers count the panels from 1, the array from 0. Other numbers are ignored here and give
    // an empty text in panel.
    if (panel >= 1 && panel <= 4) panels_[std::size_t(panel - 1)]->setText(text);
}

QString Form_maquinas::panel(int panel) const
{
    return (panel >= 1 && panel <= 4) ? panels_[std::size_t(panel - 1)]->text() : QString();
}

Form_maquinas* machinesScreen(MainContext& ctx)
{
    // Gives null without a registry, and also when the screen under that name is of another type,
    // so callers test the result.
    return ctx.screens ? qobject_cast<Form_maquinas*>(ctx.screens->get(QString::fromLatin1(Form_maquinas::kName)))
                       : nullptr;
}

void loadMachineTiles(MainContext& ctx, const InstallationLoad& load)
{
    SharedState& s = ctx.state;
    // Every tile is first reset to the inactive look, so a machine that is gone from the new
    // installation does not keep its old texts. The credits in valor are not touched.
    for (int p = 0; p < kMaxMachines; ++p) {
        tile_maquina& t = s.tiles_maquinas[p];
        t.Cor = kGrey;
        t.descricao = tr4(kInactiva, ctx.idioma);
        t.Maq = t.descricao;
        t.Tip.clear();
    }
    for (const MachineRow& r : load.machines) {
        // Machine numbers start at 1 and tile positions at 0: machine 8 fills position 7.
        tile_maquina& t = s.tiles_maquinas[r.numero - 1];
        t.Tip = QStringLiteral("SN: ") + r.sn;
        t.Maq = QStringLiteral("Maq. ") + QString::number(r.numero);
        t.descricao = r.descricao;
        // Red marks an active machine; an inactive one keeps its number and description but stays
        // grey.
        t.Cor = QString::number(r.activa ? kBgrRed : kBgrGrey);
    }
    if (Form_maquinas* mq = machinesScreen(ctx)) mq->afterInstallationLoad();
}

void showMachineCredits(MainContext& ctx, int position, qint32 cents)
{
    if (position < 0 || position >= kMaxMachines) return;
    // Stored before the screen is asked for, because syncTile reads the amount from the shared
    // state. Without a screen the value is still kept for the next load.
    ctx.state.tiles_maquinas[position].valor = cents;
    if (Form_maquinas* mq = machinesScreen(ctx)) mq->syncTile(position);
}

void greyMachineTile(MainContext& ctx, int position)
{
    if (position < 0 || position >= kMaxMachines) return;
    // Changes the colour alone: the texts and the credits stay, so the machine still counts in the
    // total.
    ctx.state.tiles_maquinas[position].Cor = kGrey;
    if (Form_maquinas* mq = machinesScreen(ctx)) mq->syncTile(position);
}

} // namespace zozi
