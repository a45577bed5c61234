/*
 * The question before a cash-up and the wait during it share this one screen. Command2_Click turns
 * the question into the waiting view and leaves a request in ctx_.state.pedido_fecho; the cash-up
 * itself is not run here. Command3_Click gives the header buttons back and unloads the screen.
 * Once waiting_ is set, both answers and a window close have no effect, while closing_ lets a
 * close through. Timer2 drives the clock from the start, Timer1 the row of dots once the wait has
 * begun.
 */
#include "form_fecho.h"

#include "common/language.h"
#include "common/screenframe.h"
#include "common/vbcolor.h"
#include "app/context.h"
#include "app/services.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace zozi {

using screenframe::place;

namespace {

// The bytes run blue, green, red, so FF in the top byte is full blue; fromBgr turns the value into
// a QColor.
constexpr quint32 kBgrBlue = 0xFF0000;

QLabel* panel(QWidget* parent, const char* name, quint32 bgr, const QRect& r, const char* border = "black")
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    // The rule names the label by its id because the panels are nested: without the selector a
    // panel's border and colour would pass down to the panels inside it.
    l->setStyleSheet(QStringLiteral("QLabel#%1 { background-color: %2; border: 3px solid %3; }")
                         .arg(QLatin1String(name), fromBgr(bgr).name(), QLatin1String(border)));
    place(l, r);
    return l;
}

QLabel* text(QWidget* parent, const char* name, const QRect& r)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(14.25);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color: black; background-color: %1;").arg(fromBgr(kBgrLightYellow).name()));
    place(l, r);
    return l;
}

QPushButton* answer(QWidget* parent, const char* name, const QRect& r)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(12);
    f.setBold(true);
    b->setFont(f);
    setBackground(b, kBgrLightOrange);
    b->setAutoDefault(false);
    b->setDefault(false);
    place(b, r);
    return b;
}

} // namespace

Form_fecho::Form_fecho(MainContext& ctx, QWidget* parent) : QWidget(parent, Qt::Window), ctx_(ctx)
{
    setObjectName(QLatin1String(kName));
    setWindowTitle(QStringLiteral("Quorvila Zozi - Bilhares"));
    setAutoFillBackground(true);
    setBackground(this, kBgrLightBlue);

    auto frame = screenframe::MainFrameCopy::mirror(this, ctx_.main);
    if (!frame) screenframe::MainFrameCopy copy(this);
    Label_horas = screenframe::clockLabel(this, QStringLiteral("Label_horas"), screenframe::mainPlace::Label_horas,
                                          screenframe::Lettering::Plain);
    screenframe::totalLabel(this, QStringLiteral("Label6"), screenframe::mainPlace::Label6, screenframe::Lettering::Plain);

    QLabel* outer = panel(this, "Shape10", kBgrLightYellow, {16, 105, 987, 488});
    // A panel's place counts from its parent's corner: 16 + 72 and 105 + 63 put this one at 88,
    // 168 on the screen, and the inner one lands at 152, 224.
    QLabel* middle = panel(outer, "Shape1", kBgrLightBlue, {72, 63, 840, 365});
    QLabel* inner = panel(middle, "Shape3", kBgrLightYellow, {64, 56, 704, 245});
    // Texts, buttons and dots at their places on the screen, above the panels.
    Label5 = text(this, "Label5", {240, 288, 525, 22});
    Label1 = text(this, "Label1", {360, 304, 283, 22});
    Label2 = text(this, "Label2", {360, 344, 283, 22});
    Label1->hide();
    Label2->hide();
    // Label2 shares its place with the two buttons, and Label1 overlaps Label5, so the question
    // and the waiting texts must not show together; Command2_Click swaps them.
    Command2 = answer(this, "Command2", {360, 352, 97, 49});
    Command3 = answer(this, "Command3", {552, 352, 97, 49});
    for (int i = 0; i < 10; ++i) {
        auto* dot = new QLabel(this);
        dot->setObjectName(QStringLiteral("Shape7_%1").arg(i));
        dot->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 4px;").arg(fromBgr(kBgrBlue).name()));
        place(dot, 424 + 16 * i, 416, 9, 9);
        Shape7[std::size_t(i)] = dot;
    }
    Q_UNUSED(inner);
    for (QWidget* w : std::initializer_list<QWidget*>{Label5, Label1, Label2, Command2, Command3}) w->raise();

    setCaptions();
    Timer2_Timer();
    screenframe::fitToScreen(this, QGuiApplication::primaryScreen());
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().topLeft());

    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &Form_fecho::Timer1_Timer);
    Timer2.setInterval(1000);
    connect(&Timer2, &QTimer::timeout, this, &Form_fecho::Timer2_Timer);
    Timer2.start();
    connect(Command2, &QPushButton::clicked, this, &Form_fecho::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form_fecho::Command3_Click);
}

void Form_fecho::setCaptions()
{
    const int i = ctx_.idioma;
    Label5->setText(tr4({"Tem a certeza que pretende fazer o fecho?", "Are you sure you want to cash-up?",
                         "Seguro que desea Cerrar Caja?", "Etes-vous sûr que vous voulez cash-up?"}, i));
    Command2->setText(tr4({"Sim", "Yes", "Si", "Oui"}, i));
    Command3->setText(tr4({"Não", "No", "No", "Non"}, i));
    Label1->setText(tr4({"Fecho em curso...", "Cashing up...", "Cerrando Caja...", "Cashing up..."}, i));
    Label2->setText(tr4({"Aguarde por favor!", "Wait please!", "Por Favor espere!", "Attendre s'il vous plait!"}, i));
    // These are the main screen's header buttons as repeated in this window: found by name among
    // the direct children, captioned and switched off, since they are only for show here. A name
    // that is not found is skipped.
    auto copy = [this](const char* name, const Captions& c) {
        if (auto* b = findChild<QPushButton*>(QLatin1String(name), Qt::FindDirectChildrenOnly)) {
            b->setText(tr4(c, ctx_.idioma));
            b->setEnabled(false);
        }
    };
    copy("command_leiturax", {"Total Facturado", "Sub Total", "Sub Total", "Sous-Total"});
    copy("Command1", {"Fecho do Dia", "Cash-Up", "Cobrar/Cobrado", "Cash-Up"});
    copy("Command_consulta", {"Consultas", "Queries", "Consultas", "Recherche"});
    copy("Command_menu", {"Menu", "Menu", "Menu", "Menu"});
    copy("Command_sair", {"Desligar Computador", "Turn Off Computer", "Apagar Ordenador", "Déconnecter l'ordinateur"});
    copy("Command_anterior", {"<<", "<<", "<<", "<<"});
    copy("Command_seguinte", {">>", ">>", ">>", ">>"});
}

void Form_fecho::Command2_Click()
{
    if (waiting_) return;
    waiting_ = true;
    // The table buttons on the main window go off before the request is made; numbers without a
    // button are passed over. Nothing in this class turns them on again.
    if (QWidget* main = ctx_.main ? ctx_.main->mainWindow() : nullptr)
        for (int i = 0; i < kMaxTables; ++i)
            if (auto* b = main->findChild<QPushButton*>(QStringLiteral("Command_mesa%1").arg(i))) b->setEnabled(false);
    Label5->hide();
    Command2->hide();
    Command3->hide();
    Label1->show();
    Label2->show();
    Timer1.start();
    ctx_.state.pedido_fecho = true;
}

void Form_fecho::Command3_Click()
{
    if (waiting_) return;
    // Also when a running cash-up asked anew: its end enables them once more.
    if (ctx_.main) ctx_.main->setHeaderButtonsEnabled(true);
    // Has to come before close(), because closeEvent refuses a close while this is false.
    closing_ = true;
    close();
    if (ctx_.screens) ctx_.screens->unload(QLatin1String(kName));
}

void Form_fecho::Timer1_Timer()
{
    if (led_actual >= 9) {
        // Ten ticks of 100 ms make one sweep, then the state flips. During "apagado" the dots
        // appear one after another, during "aceso" they vanish in the same order. After dot 9 in
        // "apagado" the next tick turns to "aceso", goes back to 0 and hides dot 0. led_actual
        // must stay within 0 to 9, the range of Shape7.
        estado_leds = estado_leds == QLatin1String("apagado") ? QStringLiteral("aceso") : QStringLiteral("apagado");
        led_actual = 0;
    } else {
        ++led_actual;
    }
    Shape7[std::size_t(led_actual)]->setVisible(estado_leds == QLatin1String("apagado"));
}

void Form_fecho::Timer2_Timer() { Label_horas->setText(screenframe::timeText()); }

void Form_fecho::closeEvent(QCloseEvent* e)
{
    // Once confirmed the cash-up closes this screen; before that the close is "Não".
    if (closing_) {
        QWidget::closeEvent(e);
        return;
    }
    e->ignore();
    // During the wait the close is simply refused, since this screen has no way to take the
    // request back.
    if (!waiting_) Command3_Click();
}

} // namespace zozi
