#include "screenparts.h"

#include "common/media.h"
#include "common/vbcolor.h"
#include "link/polling.h"
#include "main/context.h"
#include "main/services.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTime>
#include <QWidget>
#include <cmath>

namespace zozi::install {

namespace {
const char* kDesign = "designRect";
constexpr double kDesignW = 1024.0;
constexpr double kDesignH = 768.0;

bool offscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

QPushButton* copyButton(QWidget* parent, const char* name, const QRect& design)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setEnabled(false);
    b->setFocusPolicy(Qt::NoFocus);
    place(b, design);
    return b;
}
} // namespace

void place(QWidget* w, const QRect& design)
{
    w->setGeometry(design);
    w->setProperty(kDesign, design);
}

QRect twips(int left, int top, int width, int height)
{
    auto px = [](int t) { return int(std::lround(t / 15.0)); };
    return {px(left), px(top), px(width), px(height)};
}

void fitToScreen(QWidget* screen)
{
    const QScreen* scr = screen->screen() ? screen->screen() : QGuiApplication::primaryScreen();
    const QSize px = scr ? scr->geometry().size() : QSize(int(kDesignW), int(kDesignH));
    const double fx = px.width() / kDesignW;
    const double fy = px.height() / kDesignH;
    screen->resize(int(std::lround(kDesignW * fx)), int(std::lround(kDesignH * fy)));
    for (QWidget* w : screen->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QVariant r = w->property(kDesign);
        if (!r.isValid()) continue;
        const QRect d = r.toRect();
        w->setGeometry(int(std::lround(d.x() * fx)), int(std::lround(d.y() * fy)), int(std::lround(d.width() * fx)),
                       int(std::lround(d.height() * fy)));
    }
}

void Notices::tell(QWidget* parent, const Notice& n)
{
    shown << n;
    if (offscreen()) return;
    QMessageBox box(n.icon, n.title, n.text, QMessageBox::Ok, parent);
    box.exec();
}

bool Notices::confirm(QWidget* parent, const Notice& n)
{
    shown << n;
    if (ask) return ask(n);
    if (offscreen()) return false;
    QMessageBox box(n.icon, n.title, n.text, QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes;
}

void PollingHold::take()
{
    if (taken_ || !poller_) return;
    taken_ = true;
    poller_->hold(who_);
}

void PollingHold::give()
{
    if (!taken_) return;
    taken_ = false;
    if (poller_) poller_->release(who_);
}

Poller* pollerOf(MainContext& ctx) { return ctx.main ? &ctx.main->polling() : nullptr; }

MenuFrame::MenuFrame(QWidget* screen, const QRect& clockDesign)
{
    Image4 = new QLabel(screen);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->setScaledContents(true);
    place(Image4, {12, 8, 170, 84});
    Image3 = new QLabel(screen);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setScaledContents(true);
    Image3->setPixmap(media::builtin(media::Builtin::Tournament));
    place(Image3, {192, 8, 300, 84});
    Shape_led = new QLabel(screen);
    Shape_led->setObjectName(QStringLiteral("Shape_led"));
    Shape_led->setAutoFillBackground(true);
    Shape_led->setGeometry(464, 70, 14, 14);
    setBackground(Shape_led, 0x008000);

    Command_consulta = copyButton(screen, "Command_consulta", {510, 10, 124, 38});
    Command_menu = copyButton(screen, "Command_menu", {640, 10, 124, 38});
    Command1 = copyButton(screen, "Command1", {770, 10, 124, 38});
    command_leiturax = copyButton(screen, "command_leiturax", {510, 54, 124, 38});
    Command_anterior = copyButton(screen, "Command_anterior", {20, 676, 60, 34});
    Command_anterior->setText(QStringLiteral("<<"));
    Command_seguinte = copyButton(screen, "Command_seguinte", {86, 676, 60, 34});
    Command_seguinte->setText(QStringLiteral(">>"));
    Command_sair = copyButton(screen, "Command_sair", {866, 674, 150, 38});
    Label6 = new QLabel(QStringLiteral("- - -"), screen);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setAlignment(Qt::AlignCenter);
    place(Label6, {900, 54, 116, 38});
    Text1 = new QLineEdit(screen);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setFocusPolicy(Qt::NoFocus);
    Text1->setText(QStringLiteral("Quorvila Zozi"));
    place(Text1, {156, 680, 700, 28});

    Label_horas = new QLabel(screen);
    Label_horas->setObjectName(QStringLiteral("Label_horas"));
    Label_horas->setAlignment(Qt::AlignCenter);
    QFont big = Label_horas->font();
    big.setPointSizeF(14);
    big.setBold(true);
    Label_horas->setFont(big);
    place(Label_horas, clockDesign);
    Timer1 = new QTimer(screen);
    Timer1->setInterval(1000);
    QLabel* clock = Label_horas;
    QObject::connect(Timer1, &QTimer::timeout, clock,
                     [clock] { clock->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))); });
    Timer1->start();
}

void MenuFrame::setCaptions(int i, const Captions& consulta)
{
    command_leiturax->setText(tr4({"Total Facturado", "Sub Total", "Sub Total", "Sous-Total"}, i));
    Label_horas->setText(tr4({"Horas", "Time", "Hora", "Heure"}, i));
    Command1->setText(tr4({"Fecho do Dia", "Cash-Up", "Cierre de Caja", "Cash-Up"}, i));
    Command_consulta->setText(tr4(consulta, i));
    Command_menu->setText(tr4({"Menu", "Menu", "Menú", "Menu"}, i));
    Command_sair->setText(tr4({"Desligar Computador", "Turn Off Computer", "Apagar Ordenador",
                               "Déconnecter l'ordinateur"}, i));
}

void MenuFrame::copyMain(MainContext& ctx)
{
    if (!ctx.main) return;
    const QString logo = ctx.main->textLogo();
    if (!logo.isEmpty()) Image4->setPixmap(QPixmap(logo));
    QWidget* main = ctx.main->mainWindow();
    for (QLabel* mine : {Image3, Image4, Shape_led})
        if (auto* theirs = main->findChild<QWidget*>(mine->objectName())) mine->move(theirs->pos());
}

} // namespace zozi::install
