/*
 * Lets the operator choose the serial port, its device path and the receive speed, and keeps the
 * choice only if the new port opens and the settings can be stored. The constructor builds the
 * widgets and ends in Form_Load, which fills them from the stored settings and the shared state.
 * Command_ok_Click waits on waitLine_ until the poller reports the line idle, and then
 * applySettings swaps the port. The polling hold is taken when the screen is shown and given back
 * in Form_Unload, which every close passes through. paths_ is the working copy of the device paths
 * shared by the port list, the path field and the saving.
 */
#include "form_comunicacao.h"

#include "common/db.h"
#include "common/vbcolor.h"
#include "common/clickable.h"
#include "link/exchange.h"
#include "link/polling.h"
#include "linksettings.h"
#include "app/context.h"
#include "app/services.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyledItemDelegate>

namespace zozi {

using screenframe::place;

namespace {
const Captions kConsulta{"Consultas", "Queries", "Histórico de Cajas", "Recherche"};
const Captions kErroTitulo{"Erro na comunicação", "Communication error", "Error de comunicación",
                           "Erreur de communication"};
const Captions kErroTexto{"Porta não disponivel!", "COM not available!", "COM no disponible!", "COM non disponible!"};

// The port list keeps its stored items "1" to "4"; its drop-down shows each one's device path too.
class PortWithPath : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Changes only the text being painted; the item itself keeps its number, which leadingNumber
    // has to read. The base call fills option->text, so it must come first. Item "2" with the path
    // "/dev/ttyS1" is drawn as "2   /dev/ttyS1", and an item with no path is drawn as it is.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString path = index.data(Qt::UserRole).toString();
        if (!path.isEmpty()) option->text += QStringLiteral("   ") + path;
    }
};

QPixmap serialPicture()
{
    QPixmap p(200, 150);
    p.fill(Qt::white);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(QColor(70, 90, 140));
    g.setPen(Qt::NoPen);
    g.drawRoundedRect(30, 45, 140, 60, 18, 18);
    g.setBrush(QColor(230, 200, 90));
    // The upper row has its pins at x 58, 79, 100, 121 and 142, the lower one at 68, 89, 110 and
    // 131, so each lower pin falls between two upper ones.
    for (int i = 0; i < 5; ++i) g.drawEllipse(QPointF(58 + i * 21, 65), 5, 5);
    for (int i = 0; i < 4; ++i) g.drawEllipse(QPointF(68 + i * 21, 86), 5, 5);
    return p;
}
} // namespace

// The signals are connected before Form_Load runs, so a port index set there already goes through
// the lambda that fills the path field.
Form_comunicacao::Form_comunicacao(MainContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window), ctx_(ctx), hold_(QString::fromLatin1(kName), install::pollerOf(ctx))
{
    setObjectName(QString::fromLatin1(kName));
    setWindowTitle(QStringLiteral("Quorvila Zozi"));
    frame = std::make_unique<install::ConfigFrame>(this, screenframe::mainPlace::Label_horas);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(serialPicture());
    Image1->setScaledContents(true);
    place(Image1, {120, 150, 200, 150});
    onClick(Image1, [this] { Image1_Click(); });

    Combo_porta = new QComboBox(this);
    Combo_porta->setObjectName(QStringLiteral("Combo_porta"));
    Combo_porta->addItems(portItems());
    Combo_porta->setItemDelegate(new PortWithPath(Combo_porta));
    place(Combo_porta, {120, 330, 70, 26});
    Label_porta = new QLabel(QStringLiteral("COM"), this);
    Label_porta->setObjectName(QStringLiteral("Label_porta"));
    place(Label_porta, {196, 330, 50, 26});
    Text_caminho = new QLineEdit(this);
    Text_caminho->setObjectName(QStringLiteral("Text_caminho"));
    place(Text_caminho, {250, 330, 260, 26});
    Combo_baudrate = new QComboBox(this);
    Combo_baudrate->setObjectName(QStringLiteral("Combo_baudrate"));
    Combo_baudrate->addItems(rateItems());
    // The rate is shown but cannot be changed here. applySettings still reads this index, so the
    // stored rate is used to open the port and is written back unchanged.
    Combo_baudrate->setEnabled(false);
    place(Combo_baudrate, {120, 370, 110, 26});
    Label_baudrate = new QLabel(QStringLiteral("Baudrate"), this);
    Label_baudrate->setObjectName(QStringLiteral("Label_baudrate"));
    place(Label_baudrate, {236, 370, 80, 26});
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    place(Label1, {120, 420, 60, 26});
    Slider_vel_comm = new QSlider(Qt::Horizontal, this);
    Slider_vel_comm->setObjectName(QStringLiteral("Slider_vel_comm"));
    Slider_vel_comm->setRange(0, 10);
    Slider_vel_comm->setSingleStep(1);
    Slider_vel_comm->setPageStep(1);
    Slider_vel_comm->setTickPosition(QSlider::TicksBelow);
    place(Slider_vel_comm, {185, 416, 240, 34});
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    place(Label2, {432, 420, 70, 26});

    Check_est = new QCheckBox(this);
    Check_est->setObjectName(QStringLiteral("Check_est"));
    place(Check_est, {620, 300, 240, 26});
    Check_led = new QCheckBox(QStringLiteral("Led COM"), this);
    Check_led->setObjectName(QStringLiteral("Check_led"));
    place(Check_led, {620, 332, 240, 26});
    Command_cancelar = new QPushButton(this);
    Command_cancelar->setObjectName(QStringLiteral("Command_cancelar"));
    place(Command_cancelar, {620, 400, 140, 64});
    Command_ok = new QPushButton(this);
    Command_ok->setObjectName(QStringLiteral("Command_ok"));
    place(Command_ok, {776, 400, 140, 64});

    connect(Check_est, &QCheckBox::clicked, this, &Form_comunicacao::Check_est_Click);
    connect(Check_led, &QCheckBox::clicked, this, &Form_comunicacao::Check_led_Click);
    connect(Command_ok, &QPushButton::clicked, this, &Form_comunicacao::Command_ok_Click);
    connect(Command_cancelar, &QPushButton::clicked, this, &Form_comunicacao::Command_cancelar_Click);
    connect(Combo_porta, &QComboBox::currentIndexChanged, this,
            [this](int i) { Text_caminho->setText(paths_.value(leadingNumber(Combo_porta->itemText(i)))); });
    // textEdited fires for typing only, not for the setText done when another port is chosen, so
    // switching ports never writes a path back under the wrong number.
    connect(Text_caminho, &QLineEdit::textEdited, this, [this](const QString& path) {
        paths_[leadingNumber(Combo_porta->currentText())] = path.trimmed();
        showPaths();
    });
    // Named, so that its looks can be counted.
    waitLine_.setParent(this);
    waitLine_.setObjectName(QStringLiteral("waitLine"));
    waitLine_.setInterval(20);
    connect(&waitLine_, &QTimer::timeout, this, [this] {
        // With no poller there is nothing to wait for, and the settings are applied at the first
        // timeout.
        Poller* p = hold_.poller();
        if (p && !p->lineIdle()) return;
        // Stopped before applying, because okPending reads this timer: left running, it would
        // apply the settings again and block the next OK.
        waitLine_.stop();
        applySettings();
    });

    Form_Load();
}

Form_comunicacao::~Form_comunicacao()
{
    // Destroyed without being closed: the polling is still given back, when it still exists.
    if (Poller* p = hold_.poller(); p && !unloaded_) {
        // Form_Unload has already done both of these when the screen was closed, hence the test of
        // unloaded_.
        p->setEnabled(true);
        ctx_.state.janela_config = janela_nenhuma;
    }
}

void Form_comunicacao::Form_Load()
{
    const int i = ctx_.idioma;
    frame->setCaptions(i, kConsulta);
    Label1->setText(tr4({"Lenta", "Slow", "Lento", "Lente"}, i));
    Label2->setText(tr4({"Rápida", "Fast", "Rápido", "Rapide"}, i));
    Check_est->setText(tr4({"Mostrar Estatística", "Show Statistics", "Mostrar Estadísticas", "Afficher Statistiques"}, i));
    Command_cancelar->setText(tr4({"Cancelar", "Cancel", "Cancelar", "Annuler"}, i));
    Command_ok->setText(QStringLiteral("OK"));
    screenframe::fitToScreen(this);
    frame->follow(ctx_.main);

    try {
        const LinkSettings stored = readLinkSettings();
        // The paths come before the port index, since setting the index looks its path up in
        // paths_. After a database error the screen still opens, with what had been read by then.
        for (int n = 1; n <= kPortCount; ++n) paths_[n] = devicePath(n);
        Combo_porta->setCurrentIndex(stored.porta);
        Combo_baudrate->setCurrentIndex(stored.baudrate);
    } catch (const db::DbError& e) {
        notices.tell(this, {tr4(kErroTitulo, i), e.message(), QMessageBox::Warning});
    }
    // Needed even after setCurrentIndex: the combo starts on index 0, so a stored index of 0 is no
    // change, emits no signal and would leave the field empty.
    Text_caminho->setText(paths_.value(leadingNumber(Combo_porta->currentText())));
    showPaths();
    // The speed shown is the one in use now, from the shared state, not the value just read with
    // the stored settings.
    Slider_vel_comm->setValue(ctx_.state.velocidade_com);

    Check_est->setChecked(ctx_.state.mostra_estatistica);
    // setChecked does not emit clicked, so the handler is called by hand to bring the status bar
    // in line with the box.
    Check_est_Click();
    QWidget* led = mainLed();
    Check_led->setChecked(led && led->isVisible());
    if (led) Check_led_Click();
    Check_est->hide();
    Check_led->hide();
}

// Copies the paths into the item role that PortWithPath reads. It has to run after each change to
// paths_, or the drop-down shows the old path.
void Form_comunicacao::showPaths()
{
    for (int k = 0; k < Combo_porta->count(); ++k)
        Combo_porta->setItemData(k, paths_.value(leadingNumber(Combo_porta->itemText(k))), Qt::UserRole);
}

// Collects by name prefix, at any depth below the main window, so several widgets may answer.
// Without a main window the list is empty and the callers do nothing.
QList<QWidget*> Form_comunicacao::mainStatusBar() const
{
    QList<QWidget*> out;
    if (!ctx_.main) return out;
    for (QWidget* w : ctx_.main->mainWindow()->findChildren<QWidget*>())
        if (w->objectName().startsWith(QLatin1String("StatusBar1"))) out << w;
    return out;
}

QWidget* Form_comunicacao::mainLed() const
{
    return ctx_.main ? ctx_.main->mainWindow()->findChild<QWidget*>(QStringLiteral("Shape_led")) : nullptr;
}

// Both boxes follow the state of Check_est, so they appear and disappear together.
void Form_comunicacao::Image1_Click()
{
    const bool show = Check_est->isHidden();
    Check_est->setVisible(show);
    Check_led->setVisible(show);
}

// Takes effect at once and is kept in the shared state, without waiting for OK.
void Form_comunicacao::Check_est_Click()
{
    ctx_.state.mostra_estatistica = Check_est->isChecked();
    for (QWidget* w : mainStatusBar()) w->setVisible(Check_est->isChecked());
}

void Form_comunicacao::Check_led_Click()
{
    if (QWidget* led = mainLed()) led->setVisible(Check_led->isChecked());
}

bool Form_comunicacao::okPending() const { return waitLine_.isActive(); }

// While a wait is running, further clicks are ignored. The button stays disabled until
// applySettings enables it again.
void Form_comunicacao::Command_ok_Click()
{
    if (okPending()) return;
    // The port is only touched once no tick and no exchange can be using it.
    Poller* p = hold_.poller();
    if (p && !p->lineIdle()) {
        Command_ok->setEnabled(false);
        waitLine_.start();
        return;
    }
    applySettings();
}

void Form_comunicacao::applySettings()
{
    Command_ok->setEnabled(true);
    const int i = ctx_.idioma;
    Link* link = ctx_.link;
    if (!link) return;
    // Read before closePort, as the fallback below needs the path and rate of the port that was in
    // use.
    const QString oldPath = link->portPath();
    const qint32 oldBaud = link->baudRate();
    const bool wasOpen = link->isOpen();

    LinkSettings chosen;
    chosen.porta = Combo_porta->currentIndex();
    chosen.baudrate = Combo_baudrate->currentIndex();
    chosen.vel = Slider_vel_comm->value();
    const QString path = paths_.value(leadingNumber(Combo_porta->currentText())).trimmed();

    link->closePort();
    // The tests run left to right: no port chosen (-1) or an empty path never reaches openPort.
    // Opening comes before storing, so a path that does not open is never saved.
    bool ok = chosen.porta >= 0 && !path.isEmpty() && link->openPort(path, baudFor(chosen.baudrate));
    if (ok) {
        try {
            storeLinkSettings(chosen, paths_);
        } catch (const db::DbError&) {
            ok = false;
            // The new port did open, but it is closed again so that the old one can be reopened
            // below.
            link->closePort();
        }
    }
    if (!ok) {
        // Nothing was stored: the hall goes on with the port it had.
        if (wasOpen) link->openPort(oldPath, oldBaud);
        notices.tell(this, {tr4(kErroTitulo, i), tr4(kErroTexto, i), QMessageBox::Warning});
        return;
    }
    // The shared speed changes only after both opening and storing have succeeded. The slider runs
    // from 0 to 10, so the value fits in the byte.
    ctx_.state.velocidade_com = std::uint8_t(chosen.vel);
    if (ctx_.main) {
        ctx_.main->setHeaderButtonsEnabled(true);
        ctx_.main->retomaLeitura();
    }
    close();
}

// Stopping the timer also drops an OK that is still waiting for the line, which would otherwise
// apply the settings after the operator had cancelled.
void Form_comunicacao::Command_cancelar_Click()
{
    waitLine_.stop();
    if (ctx_.main) {
        ctx_.main->setHeaderButtonsEnabled(true);
        ctx_.main->retomaLeitura();
    }
    close();
}

void Form_comunicacao::Form_Unload()
{
    // Makes a second close event harmless and tells the destructor that the polling has already
    // been given back.
    if (unloaded_) return;
    unloaded_ = true;
    waitLine_.stop();
    if (Poller* p = hold_.poller()) p->setEnabled(true);
    ctx_.state.janela_config = janela_nenhuma;
    hold_.give();
    if (ctx_.screens) ctx_.screens->unload(QString::fromLatin1(kName));
}

void Form_comunicacao::showEvent(QShowEvent* e)
{
    hold_.take();
    QWidget::showEvent(e);
}

void Form_comunicacao::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    QWidget::closeEvent(e);
}

} // namespace zozi
