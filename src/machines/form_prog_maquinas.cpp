/*
 * Reads one machine's weekly happy-hour table into the screen, or writes the screen's table to one
 * machine or to every active one. A click gathers the target records and, for writing, the checked
 * week; begin() then marks the run and starts the coroutine runMachines(). That takes the line
 * once for the whole run and sends each register through exchange(), and finish() reports the
 * failures and frees the buttons. running_ guards the shared lists: while it is set, the click
 * handlers return before touching them. The polling is held from loading until the screen closes
 * or is destroyed, and a close asked for during a run waits for finish().
 */
#include "form_prog_maquinas.h"

#include "common/failure.h"
#include "common/vbcolor.h"
#include "common/wait.h"
#include "link/exchange.h"
#include "link/polling.h"
#include "app/context.h"
#include "app/services.h"
#include "operator/form_aguarde.h"
#include "operator/message.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScreen>

namespace zozi {

namespace happyhour {

// Day 0 is Sunday and an index outside 0..6 is clamped, so 9 gives Saturday. The spaces around the
// names serve the row labels; messages trim them.
QString dayName(int d)
{
    static const char* const names[7] = {" Dom ", " Seg ", " Ter ", " Qua ", " Qui ", " Sex ", " Sab "};
    return QString::fromLatin1(names[std::clamp(d, 0, 6)]);
}

// Gives the whole hour 0..24, or nothing for other text: " 8 " and "08" give 8, "24" passes, while
// "", "25", "7.5" and "007" are refused. weekFromScreen relies on the empty result to spot a day
// that is not filled in.
std::optional<int> hourOf(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 2) return std::nullopt;
    // Only the ASCII digits pass. toInt() alone would also take a sign, so "+5" would count as 5.
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    const int h = t.toInt();
    if (h > 24) return std::nullopt;
    return h;
}

// Builds 23 register writes: programming mode on, three for each of the seven days, programming
// mode off. programMachine depends on the mode writes standing first and last. The narrowing to a
// byte loses nothing for hours that came through hourOf, which stops at 24.
std::vector<std::pair<std::uint8_t, std::uint8_t>> programmingWrites(const Week& week)
{
    std::vector<std::pair<std::uint8_t, std::uint8_t>> w{{reg_modo_programacao, 1}};
    for (int d = 0; d < 7; ++d) {
        const Day& day = week[std::size_t(d)];
        w.push_back({activeRegister(d), day.active ? 1 : 0});
        w.push_back({startRegister(d), std::uint8_t(day.start)});
        w.push_back({endRegister(d), std::uint8_t(day.end)});
    }
    w.push_back({reg_modo_programacao, 0});
    return w;
}

} // namespace happyhour

namespace {
Q_LOGGING_CATEGORY(lcHappyHours, "zozi.machines.happyhours")
using screenframe::place;

const char* const kDayKeys[7] = {"dom", "seg", "ter", "qua", "qui", "sex", "sab"};
const QString kAtencao = QStringLiteral("Atenção");
const QString kEscolha = QStringLiteral("Escolha uma Máquina!");

QFont arial(double points, bool bold = true)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The style is tied to the object's own name, so the border and background do not spread to other
// frames placed inside it. With scaled false the rectangle is used as it stands.
QFrame* panel(QWidget* parent, const char* name, const QRect& r, bool scaled = true)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setAutoFillBackground(true);
    f->setStyleSheet(QStringLiteral("QFrame#%1{background:#ffffc0;border:3px solid black;}").arg(QLatin1String(name)));
    if (scaled) place(f, r);
    else f->setGeometry(r);
    return f;
}

// The payload of a register write: the encoded value first, then ten '0' characters.
std::string byteText(std::uint8_t v) { return frame::encodeByte(v) + std::string(10, '0'); }

// Names a register for the operator by its offset from reg_happy_hour: offset 7 gives day 7 / 3 =
// 2 and field 7 % 3 = 1, so "Ter fim". The offset must lie in 0..20; a negative one would index
// outside the field names.
QString fieldName(std::uint8_t reg)
{
    const int k = reg - happyhour::reg_happy_hour;
    static const char* const fields[3] = {"início", "fim", "activa"};
    return happyhour::dayName(k / 3).trimmed() + QLatin1Char(' ') + QString::fromUtf8(fields[k % 3]);
}
} // namespace

// This text is also the search key: both click handlers compare it with what stands in the
// chooser, so the list and the searches must go on using the same function.
QString Form_prog_maquinas::machineItem(const QString& numero) { return QStringLiteral("Máquina ") + numero; }

// Form_Load comes last because it fills and moves the widgets made here. The signals are connected
// by then, so its changes to the chooser already run the handlers.
Form_prog_maquinas::Form_prog_maquinas(MainContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window), frame(this), ctx_(ctx)
{
    setObjectName(QString::fromLatin1(kName));
    setWindowTitle(QStringLiteral("Quorvila Zozi - Programação de Happy Hours"));
    setAutoFillBackground(true);
    setBackground(this, kBgrLightBlue);
    resize(screenframe::kDesignSize);

    // The copy of the main screen's frame: design captions, nothing behind them.
    frame.command_leiturax->setText(QStringLiteral("Total Facturado"));
    frame.Command1->setText(QStringLiteral("Fecho / Dia"));
    frame.Command_consulta->setText(QStringLiteral("Consultas"));
    frame.Command_menu->setText(QStringLiteral("Menu"));
    frame.Command_sair->setText(QStringLiteral("Desligar Computador"));
    Label_horas = screenframe::clockLabel(this, QStringLiteral("Label_horas"), screenframe::mainPlace::Label_horas,
                                          screenframe::Lettering::Plain);
    Label_horas->setFont(arial(12));

    // The panels are made before the controls because later siblings are stacked above earlier
    // ones; made afterwards, they would cover them.
    panel(this, "Shape10", {16, 104, 987, 489});
    panel(this, "Shape3", {64, 152, 886, 387});
    panel(this, "Shape1", {416, 176, 240, 336}); // round the machine controls only, clear of Frame_hh

    Frame_hh = new QGroupBox(QStringLiteral("Happy Hour"), this);
    Frame_hh->setObjectName(QStringLiteral("Frame_hh"));
    Frame_hh->setFont(arial(12));
    Frame_hh->setAutoFillBackground(true);
    setBackground(Frame_hh, kBgrLightYellow);
    place(Frame_hh, {128, 200, 239, 317});
    auto* ini = new QLabel(QStringLiteral("Início"), Frame_hh);
    ini->setObjectName(QStringLiteral("Label_hh_ini"));
    ini->setFont(arial(14.25));
    place(ini, {62, 22, 70, 24});
    auto* fim = new QLabel(QStringLiteral("Fim"), Frame_hh);
    fim->setObjectName(QStringLiteral("Label_hh_fim"));
    fim->setFont(arial(14.25));
    place(fim, {134, 22, 50, 24});
    // One row per day, 37 design units apart: Saturday's boxes begin at 46 + 37 * 6 = 268 and end
    // at 298, inside the frame's height of 317.
    for (int d = 0; d < 7; ++d) {
        const QString key = QString::fromLatin1(kDayKeys[d]);
        auto* label = new QLabel(happyhour::dayName(d), Frame_hh);
        label->setObjectName(QStringLiteral("Label_") + (d == 0 ? QStringLiteral("Dom") : key));
        label->setFont(arial(14.25));
        place(label, {14, 48 + 37 * d, 56, 24});
        auto box = [&](const QString& name, int left) {
            // The boxes start at "0", a valid hour, so an untouched week passes the check with
            // every day off.
            auto* e = new QLineEdit(QStringLiteral("0"), Frame_hh);
            e->setObjectName(name);
            e->setAlignment(Qt::AlignCenter);
            e->setFont(arial(14.25));
            place(e, {left, 46 + 37 * d, 45, 30});
            return e;
        };
        Text_ini[std::size_t(d)] = box(QStringLiteral("Text_%1_ini").arg(key), 72);
        Text_fim[std::size_t(d)] = box(QStringLiteral("Text_%1_fim").arg(key), 131);
        auto* c = new QCheckBox(Frame_hh);
        c->setObjectName(QStringLiteral("Check_") + key);
        place(c, {d == 4 ? 188 : 192, 50 + 37 * d, 23, 19});
        Check_dia[std::size_t(d)] = c;
    }

    Combo_maquinas = new QComboBox(this);
    Combo_maquinas->setObjectName(QStringLiteral("Combo_maquinas"));
    // A typed text has to equal an item's text exactly to be found. Typing also reaches an
    // inactive machine, which is not in the list but which Command_programar_Click accepts.
    Combo_maquinas->setEditable(true);
    Combo_maquinas->setInsertPolicy(QComboBox::NoInsert);
    Combo_maquinas->setFont(arial(14.25));
    Combo_maquinas->setStyleSheet(QStringLiteral("color:blue;"));
    place(Combo_maquinas, {440, 208, 191, 32});
    // Above the chooser rather than behind it, so that the word can be read.
    Label1 = new QLabel(QStringLiteral("Máquina"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(arial(8.25));
    Label1->setGeometry(440, 190, 80, 16);
    Check_todos = new QCheckBox(QStringLiteral("Todas"), this);
    Check_todos->setObjectName(QStringLiteral("Check_todos"));
    Check_todos->setFont(arial(14.25));
    place(Check_todos, {480, 264, 129, 24});
    auto button = [this](const char* name, const QString& text, quint32 bgr, const QRect& r, double pt) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setFont(arial(pt));
        setBackground(b, bgr);
        place(b, r);
        return b;
    };
    Command_ler = button("Command_ler", QStringLiteral("&Ler"), kBgrLightOrange, {440, 344, 183, 59}, 14.25);
    Command_programar = button("Command_programar", QStringLiteral("&Programar"), kBgrLightOrange, {440, 432, 183, 59}, 14.25);
    Command2 = button("Command2", QStringLiteral("Voltar"), kBgrLightGreen, {736, 400, 161, 89}, 12);

    connect(Combo_maquinas, &QComboBox::editTextChanged, this, &Form_prog_maquinas::Combo_maquinas_Change);
    connect(Combo_maquinas, &QComboBox::activated, this, &Form_prog_maquinas::Combo_maquinas_Change);
    connect(Check_todos, &QCheckBox::toggled, this, &Form_prog_maquinas::Check_todos_Click);
    connect(Command_ler, &QPushButton::clicked, this, &Form_prog_maquinas::Command_ler_Click);
    connect(Command_programar, &QPushButton::clicked, this, &Form_prog_maquinas::Command_programar_Click);
    connect(Command2, &QPushButton::clicked, this, &Form_prog_maquinas::Command2_Click);

    Form_Load();
}

// Covers a screen destroyed without having been closed; after a normal close the hold is already
// given back and this does nothing.
Form_prog_maquinas::~Form_prog_maquinas() { releasePolling(); }

void Form_prog_maquinas::Form_Load()
{
    if (ctx_.main) {
        poller_ = &ctx_.main->polling();
        // The hold is taken under this screen's name, and releasePolling must give it back under
        // the same one. held_ records that there is something to give back.
        poller_->hold(QString::fromLatin1(kName));
        held_ = true;
        frame.Image4->setPixmap(QPixmap(ctx_.main->textLogo()));
    }
    Label_horas->setText(screenframe::timeText());
    // The lamp, the word "Máquina", Shape1 and the header picture keep their design places.
    const QRect led = frame.Shape_led->geometry();
    const QRect picture = frame.Image3->geometry();
    screenframe::fitToScreen(this, QGuiApplication::primaryScreen());
    // Put back from the rectangles read before fitToScreen; read after it, they would hold the
    // fitted places instead.
    frame.Shape_led->setGeometry(led);
    frame.Image3->setGeometry(picture);
    if (ctx_.screens) closeAguarde(*ctx_.screens);
    Combo_maquinas->clear();
    for (int r = 0; r < kMaxMachines; ++r)
        if (ctx_.state.maquinas[r].activa) Combo_maquinas->addItem(machineItem(ctx_.state.maquinas[r].numero));
    Combo_maquinas->setCurrentIndex(-1);
    Combo_maquinas->setEditText(QString());
    // Emptying the chooser can run Combo_maquinas_Change, which disables this button on an empty
    // text, so it has to be enabled after that.
    Command_programar->setEnabled(true); // refused later, with the chooser empty, by its own message
}

// May be called more than once: held_ is cleared first, so the close and the destructor together
// release the polling a single time.
void Form_prog_maquinas::releasePolling()
{
    if (!held_) return;
    held_ = false;
    if (poller_) poller_->release(QString::fromLatin1(kName));
}

// During a programming run the button stays off whatever is typed, and finish() enables it again.
// During a read it may come on, but a click is then refused by running().
void Form_prog_maquinas::Combo_maquinas_Change()
{
    if (running_ == Run::Program) return;
    Command_programar->setEnabled(!Combo_maquinas->currentText().isEmpty());
}

// A read fills the one set of boxes from a single machine, so it is not offered while "Todas" is
// checked. During a read the button is left alone; finish() sets it from the box as it then
// stands.
void Form_prog_maquinas::Check_todos_Click()
{
    const bool all = Check_todos->isChecked();
    Combo_maquinas->setEnabled(!all);
    if (running_ != Run::Read) Command_ler->setEnabled(!all);
}

void Form_prog_maquinas::Command_ler_Click()
{
    if (running()) return;
    Command_ler->setEnabled(false);
    targets_.clear();
    // Only an active machine is read; the last record with the chosen item wins.
    std::optional<Target> found;
    for (int r = 0; r < kMaxMachines; ++r) {
        const registo_maquina& m = ctx_.state.maquinas[r];
        if (m.activa && machineItem(m.numero) == Combo_maquinas->currentText()) found = Target{r, m.numero, m.endereco};
    }
    // An empty chooser also ends here, since every item text begins with "Máquina " and so none
    // equals an empty one.
    if (!found) {
        tell(kAtencao, kEscolha);
        Command_ler->setEnabled(!Check_todos->isChecked());
        return;
    }
    targets_.push_back(*found);
    begin(Run::Read);
}

// The machine is looked up before the hours are checked, so with both wrong the operator hears
// about the machine first. Each early return enables the button again, because only finish() would
// otherwise do so.
void Form_prog_maquinas::Command_programar_Click()
{
    if (running()) return;
    Command_programar->setEnabled(false);
    targets_.clear();
    if (Check_todos->isChecked()) {
        for (int r = 0; r < kMaxMachines; ++r) {
            const registo_maquina& m = ctx_.state.maquinas[r];
            if (m.activa) targets_.push_back({r, m.numero, m.endereco});
        }
    } else {
        // Any record with the chosen item, active or not; the last one wins.
        std::optional<Target> found;
        for (int r = 0; r < kMaxMachines; ++r) {
            const registo_maquina& m = ctx_.state.maquinas[r];
            // A record without a number would give the bare text "Máquina ", which could be typed,
            // so such records are passed over.
            if (!m.numero.isEmpty() && machineItem(m.numero) == Combo_maquinas->currentText())
                found = Target{r, m.numero, m.endereco};
        }
        if (!found) {
            tell(kAtencao, kEscolha);
            Command_programar->setEnabled(true);
            return;
        }
        targets_.push_back(*found);
    }
    // Every hour is checked before the first frame: a machine is never left half programmed
    // by a typing slip.
    QString badDay;
    const std::optional<happyhour::Week> week = weekFromScreen(&badDay);
    if (!week) {
        tell(kAtencao, QStringLiteral("Horas inválidas em %1: as horas de início e de fim são números inteiros de "
                                      "0 a 24 e a caixa do dia tem de estar marcada ou desmarcada.")
                           .arg(badDay));
        Command_programar->setEnabled(true);
        return;
    }
    // Reached only with "Todas" checked and no machine active, as a single choice that fails has
    // returned above. No run begins.
    if (targets_.empty()) {
        Command_programar->setEnabled(true);
        return;
    }
    week_ = *week;
    begin(Run::Program);
}

// Stops at the first day that is not complete and names it in badDay, which is left untouched on
// success. A greyed box counts as incomplete; readMachine leaves it so when the machine's answer
// is missing or is neither 0 nor 1.
std::optional<happyhour::Week> Form_prog_maquinas::weekFromScreen(QString* badDay) const
{
    happyhour::Week week{};
    for (int d = 0; d < 7; ++d) {
        const auto start = happyhour::hourOf(Text_ini[std::size_t(d)]->text());
        const auto end = happyhour::hourOf(Text_fim[std::size_t(d)]->text());
        const Qt::CheckState c = Check_dia[std::size_t(d)]->checkState();
        if (!start || !end || c == Qt::PartiallyChecked) {
            *badDay = happyhour::dayName(d).trimmed();
            return std::nullopt;
        }
        week[std::size_t(d)] = {*start, *end, c == Qt::Checked};
    }
    return week;
}

// running_ must be set before runMachines(), which chooses between reading and programming by it.
// The task is not awaited: it runs on from the event loop after its first wait. Without a link it
// does not wait at all, and finish() has already run when this returns.
void Form_prog_maquinas::begin(Run run)
{
    running_ = run;
    done_.clear();
    failed_.clear();
    Command2->setEnabled(false);
    if (ctx_.screens) showAguarde(*ctx_.screens);
    runMachines();
}

QCoro::Task<> Form_prog_maquinas::runMachines()
{
    if (!ctx_.link) {
        failed_ << QStringLiteral("Sem ligação às máquinas.");
        finish();
        co_return;
    }
    // An exception from any machine ends as a line in failed_, so finish() is still reached.
    // Without that running_ would stay set and the window would refuse to close. The line is given
    // back at the end of this block, before finish() shows a message.
    try {
        // The line is the run's until its last machine: the close of the screen waits for the
        // run's end, and the screen's end (the program's) drops it with the line.
        LineLease line = co_await ctx_.link->acquire(this);
        for (const Target& t : std::as_const(targets_)) {
            // The program is ending: the machine before was taken out of programming; no other starts.
            if (ctx_.link->windingDown()) break;
            // A read adds nothing to done_: its success shows only in the boxes.
            if (running_ == Run::Read) {
                co_await readMachine(t);
                continue;
            }
            const bool programmed = co_await programMachine(t, week_);
            if (programmed) done_ << machineText(t);
        }
    } catch (...) {
        const QString what = escapedText(std::current_exception());
        qCWarning(lcHappyHours).noquote() << "happy-hour run failed:" << what;
        failed_ << QStringLiteral("Erro interno: %1.").arg(what);
    }
    finish();
}

// The tile index is the machine number less one, so machine 7 uses tile 6. The serial is what
// follows the first four characters of the tile's Tip; when nothing follows, the brackets are left
// out.
QString Form_prog_maquinas::machineText(const Target& t) const
{
    const QString serial = ctx_.state.tiles_maquinas[t.numero.toInt() - 1].Tip.mid(4);
    return machineItem(t.numero) + (serial.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(serial));
}

// Sends one register command up to tries times and stops at the first result of 1; other results
// count as failures. The arguments are taken by value because the coroutine outlives its first
// suspension, when a reference might no longer be valid.
QCoro::Task<bool> Form_prog_maquinas::exchange(Target t, std::uint8_t command, std::uint8_t reg, std::string payload,
                                               int tries)
{
    for (int i = 0; i < tries; ++i) {
        // The wait stands between attempts only: three tries make at most two waits, and the first
        // frame goes out at once.
        if (i > 0) co_await espera(10, this);
        // The current machine and the payload are set again on each try, since other code may run
        // during the wait. The payload is passed without being moved from, so it is still whole
        // for the next try.
        ctx_.state.maquina_actual = t.record;
        ctx_.state.endereco_actual = t.endereco;
        if (command == frame::cmd_escrever) ctx_.link->setPayload(payload);
        const bool ok1 = co_await ctx_.link->ENVIATRAMA(t.endereco, command, reg, 1) == 1;
        if (ok1) co_return true;
    }
    co_return false;
}

// Goes through the 21 registers in number order, three to a day: start, end, active. Offset 14 is
// day 4, field 2, the Thursday box. Each answer is shown as it arrives, so the days before a
// failure stay filled.
QCoro::Task<> Form_prog_maquinas::readMachine(Target t)
{
    for (int reg = happyhour::reg_happy_hour; reg < happyhour::reg_happy_hour + 21; ++reg) {
        const int d = (reg - happyhour::reg_happy_hour) / 3;
        const int field = (reg - happyhour::reg_happy_hour) % 3;
        const bool ok = co_await exchange(t, frame::cmd_ler, std::uint8_t(reg), {}, kTentativas);
        if (!ok) {
            // Nothing of another reply may stand in a box: from here on the boxes are blanked.
            for (int r = reg; r < happyhour::reg_happy_hour + 21; ++r) {
                const int dd = (r - happyhour::reg_happy_hour) / 3;
                switch ((r - happyhour::reg_happy_hour) % 3) {
                case 0: Text_ini[std::size_t(dd)]->clear(); break;
                case 1: Text_fim[std::size_t(dd)]->clear(); break;
                default: Check_dia[std::size_t(dd)]->setCheckState(Qt::PartiallyChecked); break;
                }
            }
            failed_ << QStringLiteral("%1 não respondeu: por ler desde %2.").arg(machineText(t), fieldName(std::uint8_t(reg)));
            co_return;
        }
        // Taken before the next exchange, which brings a reply of its own.
        const std::uint8_t v = ctx_.link->replyData()[0];
        switch (field) {
        // The hour is shown as received, without a range check: a 30 would appear here and be
        // refused by hourOf when programming.
        case 0: Text_ini[std::size_t(d)]->setText(QString::number(v)); break;
        case 1: Text_fim[std::size_t(d)]->setText(QString::number(v)); break;
        // A byte other than 0 or 1 is neither on nor off: the box shows it greyed.
        default: Check_dia[std::size_t(d)]->setCheckState(v == 0 ? Qt::Unchecked : v == 1 ? Qt::Checked : Qt::PartiallyChecked);
        }
    }
}

// Returns true only when the opening, all the fields and the closing were accepted; otherwise one
// line about this machine goes into failed_. The run then goes on with the next machine.
QCoro::Task<bool> Form_prog_maquinas::programMachine(Target t, happyhour::Week week)
{
    const auto writes = happyhour::programmingWrites(week);
    QString failure;
    std::size_t i = 0;
    const bool ok2 = co_await exchange(t, frame::cmd_escrever, writes[0].first, byteText(writes[0].second), kTentativasModo);
    if (!ok2) {
        failure = QStringLiteral("modo de programação não aceite");
    } else {
        // The bounds leave out the two mode writes: with 23 pairs, i runs from 1 to 21. The first
        // field refused ends the loop, and the fields written before it are not undone.
        for (i = 1; i + 1 < writes.size(); ++i) {
            const bool ok = co_await exchange(t, frame::cmd_escrever, writes[i].first, byteText(writes[i].second), kTentativas);
            if (!ok) {
                failure = fieldName(writes[i].first) + QStringLiteral(" não aceite");
                break;
            }
        }
    }
    // The machine is taken out of programming mode whatever happened before.
    const bool closed = co_await exchange(t, frame::cmd_escrever, happyhour::reg_modo_programacao, byteText(0), kTentativasModo);
    // A failed closing is an error by itself, even with every field accepted. After an earlier
    // error it is added to it, as in "Ter fim não aceite; ficou em modo de programação".
    if (failure.isEmpty() && !closed) failure = QStringLiteral("fim do modo de programação não aceite");
    else if (!failure.isEmpty() && !closed) failure += QStringLiteral("; ficou em modo de programação");
    if (failure.isEmpty()) co_return true;
    failed_ << QStringLiteral("%1: %2.").arg(machineText(t), failure);
    co_return false;
}

// The run's kind is copied before running_ is cleared, since the branches below need it while
// closeEvent and the handlers must see the run as over. The wait screen goes before the message is
// shown.
void Form_prog_maquinas::finish()
{
    const Run run = running_;
    running_ = Run::None;
    if (ctx_.screens) closeAguarde(*ctx_.screens);
    Command2->setEnabled(true);
    if (run == Run::Read) {
        Command_ler->setEnabled(!Check_todos->isChecked());
        if (!failed_.isEmpty()) tell(kAtencao, failed_.join(QLatin1Char('\n')));
    } else {
        Command_programar->setEnabled(true);
        if (!failed_.isEmpty()) {
            QString text = QStringLiteral("Erro na programação!\n\n") + failed_.join(QLatin1Char('\n'));
            // With several targets the message also lists the machines that did succeed, so the
            // operator knows which ones need repeating.
            if (targets_.size() > 1)
                text += QStringLiteral("\n\nProgramadas: ") + (done_.isEmpty() ? QStringLiteral("nenhuma") : done_.join(QStringLiteral(", ")));
            tell(QStringLiteral("Atenção!"), text);
        }
    }
    emit runEnded();
    // Carries out a close refused during the run. It comes last because closing can unload this
    // screen; neither finish() nor runMachines() touches a member afterwards.
    if (closing_) close();
}

void Form_prog_maquinas::tell(const QString& title, const QString& text) { tellOperator(this, title, text); }

void Form_prog_maquinas::Command2_Click()
{
    if (running()) return;
    close();
}

void Form_prog_maquinas::closeEvent(QCloseEvent* e)
{
    // Not while a machine is being read or programmed: the window closes when the run ends.
    if (running()) {
        closing_ = true;
        e->ignore();
        return;
    }
    // The window's close button does what Voltar does.
    if (ctx_.main) ctx_.main->setHeaderButtonsEnabled(true);
    // Reached through the "Voltar" button too, which only calls close(). The main screen's buttons
    // and the polling are given back before the unload at the end.
    ctx_.destino_prog_maquinas = false;
    releasePolling();
    e->accept();
    // Unloads only when the registry's screen of this name is this very object, so another
    // instance registered under the name is left alone.
    if (ctx_.screens && ctx_.screens->find(QString::fromLatin1(kName)) == this)
        ctx_.screens->unload(QString::fromLatin1(kName));
}

} // namespace zozi
