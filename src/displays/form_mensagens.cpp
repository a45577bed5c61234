/*
 * Edits the texts shown on the tables' displays and sends them to, or reads them from, one display
 * or all of them over the shared link. The buttons only raise request flags in the shared state;
 * startSend or startRead then arms a timer whose handler calls begin, and the coroutine runRows
 * serves the chosen rows one by one. Each row is opened for programming, written or read in frames
 * through exchange, and closed. Failures gather in notDone_, which finishSend or finishRead shows
 * before end reports the outcome. A close asked for during a job waits for end.
 */
#include "form_mensagens.h"

#include "common/db.h"
#include "common/failure.h"
#include "common/vbcolor.h"
#include "common/wait.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "link/messageblock.h"
#include "link/polling.h"
#include "app/context.h"
#include "app/services.h"
#include "operator/form_aguarde.h"
#include "operator/message.h"
#include "operator/settings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <limits>
#include <tuple>

namespace zozi {

namespace {
Q_LOGGING_CATEGORY(lcMessages, "zozi.displays.messages")
constexpr int kLimite = 80;
constexpr int kLimiteUmDisplay = 72;
// Milliseconds that exchange() waits before a repeated try, never before the first: this one for
// opening a display, kPausa for the other commands.
constexpr int kPausaAbrir = 20;
constexpr int kPausa = 10;

// Twips of the design to pixels.
QRect tw(int left, int top, int width, int height)
{
    // 15 twips make a pixel at 96 dpi, and the division truncates: tw(240, 840, 11580, 3060) is
    // 16,56 with size 772x204.
    return {left / 15, top / 15, width / 15, height / 15};
}

template <typename W>
W* at(W* w, const char* name, const QRect& r)
{
    w->setObjectName(QLatin1String(name));
    w->setGeometry(r);
    return w;
}

QFrame* box(QWidget* parent, const char* name, const QRect& r)
{
    auto* f = at(new QFrame(parent), name, r);
    f->setFrameShape(QFrame::Box);
    // Beneath its siblings, so that the frame does not cover the controls laid out inside it.
    f->lower();
    return f;
}

std::string zeros() { return std::string(frame::kPayloadChars, '0'); }
} // namespace

// Turns the six digits after the first character into three decimal numbers, last pair first; in
// each pair the low digit comes before the high one. "A412030" holds 1*16+4 = 20, then 2, then 3,
// and becomes "A030220". An address of another length is returned as it is.
QString serialOfAddress(const QString& address)
{
    if (address.size() != frame::kAddressChars) return address;
    const std::string a = address.toStdString();
    auto pair = [&](int low) { return frame::valor_digito_hex(a[std::size_t(low + 1)]) * 16 + frame::valor_digito_hex(a[std::size_t(low)]); };
    return address.left(1) + QStringLiteral("%1%2%3").arg(pair(5), 2, 10, QLatin1Char('0')).arg(pair(3), 2, 10, QLatin1Char('0'))
                                 .arg(pair(1), 2, 10, QLatin1Char('0'));
}

Form_mensagens::Form_mensagens(MainContext& ctx, QWidget* parent) : QWidget(parent, Qt::Window), ctx_(ctx)
{
    setObjectName(QString::fromLatin1(kName));
    setWindowTitle(QStringLiteral("Quorvila Zozi - Configuração de Mensagens"));
    setFixedSize(12060 / 15, 6645 / 15);

    box(this, "Shape1", tw(240, 840, 11580, 3060));
    box(this, "Shape2", tw(240, 3960, 11580, 1500));
    box(this, "Shape3", tw(240, 5520, 11580, 1020));

    at(new QLabel(QStringLiteral("Mesa:"), this), "Label_mesa", tw(3090, 390, 780, 315));
    Combo_displays = at(new QComboBox(this), "Combo_displays", tw(3900, 360, 2700, 360));
    Combo_displays->setEditable(true);
    Combo_displays->setInsertPolicy(QComboBox::NoInsert);
    // A typed name is taken as typed: no completion ("Mesa 1" is never "Mesa 12"), and Enter in
    // the box chooses nothing, so only a pick from the list enables Ler.
    Combo_displays->setCompleter(nullptr);
    Combo_displays->lineEdit()->installEventFilter(this);
    Check_todos = at(new QCheckBox(QStringLiteral("Todos"), this), "Check_todos", tw(6855, 345, 1500, 360));

    // One row: its send box at the left, the title over the text, the active box at the right.
    auto row = [this](int top, const char* label, const QString& title, const char* text, const char* send,
                      const char* active, const QString& activeCaption) {
        at(new QLabel(title, this), label, tw(1650, top - 300, 8355, 285));
        auto* e = at(new QLineEdit(this), text, tw(1650, top, 8355, 345));
        e->setMaxLength(kLimite);
        auto* s = at(new QCheckBox(QStringLiteral("Enviar"), this), send, tw(480, top, 1100, 345));
        auto* a = at(new QCheckBox(activeCaption, this), active, tw(10215, top, 1500, 345));
        return std::tuple{e, s, a};
    };
    const char* const labels[4] = {"Label_msg1", "Label_msg2", "Label_msg3", "Label_msg4"};
    const char* const texts[4] = {"Text_msg1", "Text_msg2", "Text_msg3", "Text_msg4"};
    const char* const sends[4] = {"Check_editar1", "Check_editar2", "Check_editar3", "Check_editar4"};
    const char* const actives[4] = {"Check_msg1", "Check_msg2", "Check_msg3", "Check_msg4"};
    const int tops[4] = {1230, 1905, 2580, 3240};
    for (int i = 0; i < 4; ++i) {
        const QString title = i < 3 ? QStringLiteral("Mensagem %1").arg(i + 1) : QStringLiteral("Mensagem de Boas Vindas");
        auto [e, s, a] = row(tops[i], labels[i], title, texts[i], sends[i], actives[i], QStringLiteral("Activa"));
        Text_msg[std::size_t(i)] = e;
        Check_editar[std::size_t(i)] = s;
        Check_msg[std::size_t(i)] = a;
        e->setEnabled(false);
        s->setEnabled(false);
        a->setEnabled(false);
    }
    std::tie(Text_publicidade, Check_editar_pub, Check_activa_pub) =
        row(4410, "Label_publicidade", QStringLiteral("Publicidade"), "Text_publicidade", "Check_editar_pub",
            "Check_activa_pub", QStringLiteral("Activa"));
    std::tie(Text_personalizada, Check_editar_per, Check_activa_per) =
        row(5070, "Label_personalizada", QStringLiteral("Mensagem Personalizada"), "Text_personalizada",
            "Check_editar_per", "Check_activa_per", QStringLiteral("Activa"));
    Check_env_tarifario = at(new QCheckBox(QStringLiteral("Enviar"), this), "Check_env_tarifario", tw(480, 5970, 1100, 345));
    at(new QLabel(QStringLiteral("Mostrar Sempre o Tarifário"), this), "Label1", tw(1650, 5970, 3600, 345))
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter); // its words end right beside Check_tarifario
    Check_tarifario = at(new QCheckBox(this), "Check_tarifario", tw(5300, 5970, 400, 345));
    Check_tarifario->setEnabled(false);
    Command_programar = at(new QPushButton(QStringLiteral("&Enviar"), this), "Command_programar", tw(8640, 5700, 1440, 600));
    Command_ler = at(new QPushButton(QStringLiteral("&Ler"), this), "Command_ler", tw(10170, 5700, 1440, 600));
    // The way out that the close button gives, as a button too: the window waits for a running job.
    Command_voltar = at(new QPushButton(QStringLiteral("&Voltar"), this), "Command_voltar", tw(7110, 5700, 1440, 600));
    Command_programar->setEnabled(false);
    Command_ler->setEnabled(false);

    Timer_enviar.setInterval(1);
    // Single shot: startSend and startRead return to their caller first, and the job begins from
    // the event loop.
    Timer_enviar.setSingleShot(true);
    Timer_ler.setInterval(1);
    Timer_ler.setSingleShot(true);
    connect(&Timer_enviar, &QTimer::timeout, this, &Form_mensagens::Timer_enviar_Timer);
    connect(&Timer_ler, &QTimer::timeout, this, &Form_mensagens::Timer_ler_Timer);

    // The personal and advertising texts are written to the same register, so at most one of them
    // may be marked active. Unticking the other fires its toggled(false), which does nothing, so
    // the two handlers cannot loop.
    connect(Check_activa_per, &QCheckBox::toggled, this, [this](bool on) {
        if (on) Check_activa_pub->setChecked(false);
    });
    connect(Check_activa_pub, &QCheckBox::toggled, this, [this](bool on) {
        if (on) Check_activa_per->setChecked(false);
    });
    // toggled fires in both directions, so unticking enables Enviar as well. The clearing of the
    // ticks in finishSend also comes through here and turns the button back on after a send.
    for (QCheckBox* send : {Check_editar[0], Check_editar[1], Check_editar[2], Check_editar[3], Check_editar_per,
                            Check_editar_pub, Check_env_tarifario})
        connect(send, &QCheckBox::toggled, this, [this] { Command_programar->setEnabled(true); });
    // activated comes only from the operator's own pick; the setCurrentIndex in Form_Load does not
    // raise it, so Ler stays disabled at the start.
    connect(Combo_displays, &QComboBox::activated, this, &Form_mensagens::Combo_displays_Click);
    connect(Command_voltar, &QPushButton::clicked, this, &QWidget::close);
    connect(Check_todos, &QCheckBox::toggled, this, &Form_mensagens::Check_todos_Click);
    connect(Command_programar, &QPushButton::clicked, this, &Form_mensagens::Command_programar_Click);
    connect(Command_ler, &QPushButton::clicked, this, &Form_mensagens::Command_ler_Click);

    Form_Load();
}

Form_mensagens::~Form_mensagens()
{
    // Destroyed with a job waiting on it: the tick's wait ends on the destruction itself.
    running_ = Run::None;
}

void Form_mensagens::Form_Load()
{
    Combo_displays->clear();
    for (int r = 0; r < kMaxTables; ++r)
        if (ctx_.state.mesas[r].activo_disp) Combo_displays->addItem(QStringLiteral("Mesa ") + ctx_.state.mesas[r].numero);
    // The first item added to an empty combo box becomes current; undoing that makes the operator
    // name a table instead of sending to the first by default.
    Combo_displays->setCurrentIndex(-1);
    Combo_displays->setEditText(QString());
    Text_publicidade->setText(ctx_.state.mensagem_publicitaria);
}

// Nothing is sent here: the flag stays up until the job ends, or until closeEvent drops it.
void Form_mensagens::Command_programar_Click() { ctx_.state.pedido_envio_mensagens = true; }
void Form_mensagens::Command_ler_Click() { ctx_.state.pedido_leitura_mensagens = true; }
void Form_mensagens::Combo_displays_Click() { Command_ler->setEnabled(true); }

bool Form_mensagens::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Combo_displays->lineEdit() && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return QWidget::eventFilter(watched, e);
}

void Form_mensagens::Check_todos_Click()
{
    for (int i = 0; i < 4; ++i) {
        Text_msg[std::size_t(i)]->setEnabled(true);
        Check_editar[std::size_t(i)]->setEnabled(true);
        Check_msg[std::size_t(i)]->setEnabled(true);
    }
    Command_ler->setEnabled(!Check_todos->isChecked());
    Combo_displays->setEditText(QString());
}

// The order matters to sendTo: the first four are the boxes it may shorten to 72 characters, and
// index + 1 is the message number in its reports. The first three blocks lie 80 apart in message
// memory. The last two share one register, with the advertising sent second.
std::array<Form_mensagens::Item, 6> Form_mensagens::items() const
{
    using namespace msgblock;
    return {{{Text_msg[0], Check_editar[0], Check_msg[0], frame::cmd_escrever_mensagem, mem_mensagem},
             {Text_msg[1], Check_editar[1], Check_msg[1], frame::cmd_escrever_mensagem, std::uint8_t(mem_mensagem + 80)},
             {Text_msg[2], Check_editar[2], Check_msg[2], frame::cmd_escrever_mensagem, std::uint8_t(mem_mensagem + 160)},
             {Text_msg[3], Check_editar[3], Check_msg[3], frame::cmd_escrever, reg_mensagem_boas_vindas},
             {Text_personalizada, Check_editar_per, Check_activa_per, frame::cmd_escrever, reg_mensagem_personalizada},
             {Text_publicidade, Check_editar_pub, Check_activa_pub, frame::cmd_escrever, reg_mensagem_personalizada}}};
}

// Matches the whole entry, so "Mesa 1" does not find table 12. Tables without a number are
// skipped, or a bare "Mesa " would match them.
std::vector<int> Form_mensagens::rowsNamed(const QString& entry) const
{
    // The chooser alone decides, whatever the record says of its display; two rows with the
    // same table number are both served.
    std::vector<int> rows;
    for (int r = 0; r < kMaxTables; ++r)
        if (!ctx_.state.mesas[r].numero.isEmpty() && entry == QStringLiteral("Mesa ") + ctx_.state.mesas[r].numero)
            rows.push_back(r);
    return rows;
}

// Without all, the chooser's current text counts, typed or picked; a name that matches no table
// gives an empty list.
std::vector<int> Form_mensagens::targetRows(bool all) const
{
    if (!all) return rowsNamed(Combo_displays->currentText());
    std::vector<int> rows;
    for (int i = 0; i < Combo_displays->count(); ++i)
        for (int r : rowsNamed(Combo_displays->itemText(i))) rows.push_back(r);
    return rows;
}

// An upper limit in milliseconds for a job started now, taking the larger of the two possible
// target lists and at least one display. If an exchange may take 1000 ms, two displays give 2 *
// (88000 + kEsperaLeituraMs) + 10000. The sum is made in 64 bits and capped at the largest int.
int Form_mensagens::runBoundMs() const
{
    const int displays = std::max<int>(1, int(std::max(targetRows(true).size(), targetRows(false).size())));
    const LinkTiming t = ctx_.link ? ctx_.link->timing() : LinkTiming{};
    // Each exchange may take every try with its timeout and pauses; 88 exchanges at most a display.
    const qint64 exchange = qint64(kTentativas) * t.maxAttempts * (t.replyTimeoutMs + t.afterWaitMs + t.afterRejectMs + kPausaAbrir + 50);
    const qint64 bound = displays * (88 * exchange + kEsperaLeituraMs) + 10000;
    return int(std::min<qint64>(bound, std::numeric_limits<int>::max()));
}

void Form_mensagens::startSend(WorkDone done)
{
    // Held here because the timer's handler takes no argument; end() calls it when the job is
    // over.
    done_ = std::move(done);
    Timer_enviar.start();
}

void Form_mensagens::startRead(WorkDone done)
{
    done_ = std::move(done);
    Timer_ler.start();
}

void Form_mensagens::Timer_enviar_Timer()
{
    if (running()) return;
    // Emptied before the early exit below, because end() derives the outcome from it: entries of
    // an earlier job would turn this one into a failure.
    notDone_.clear();
    const bool all = Check_todos->isChecked();
    if (!all && Combo_displays->currentText().isEmpty()) {
        tellOperator(this, QStringLiteral("Atenção!"), QStringLiteral("Mesa(s) desconhecida(s)!"));
        ctx_.state.pedido_envio_mensagens = false;
        end();
        return;
    }
    Command_ler->setEnabled(false);
    Command_programar->setEnabled(false);
    begin(Run::Send, std::move(done_), all);
}

void Form_mensagens::Timer_ler_Timer()
{
    if (running()) return;
    Command_ler->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{
             Text_msg[0], Text_msg[1], Text_msg[2], Text_msg[3], Text_publicidade, Text_personalizada, Check_editar[0],
             Check_editar[1], Check_editar[2], Check_editar[3], Check_editar_pub, Check_editar_per, Check_msg[0],
             Check_msg[1], Check_msg[2], Check_msg[3], Check_activa_pub, Check_activa_per, Check_tarifario})
        w->setEnabled(true);
    begin(Run::Read, std::move(done_), false);
}

void Form_mensagens::stopRun()
{
    // The polling stopped waiting: the job ends at its next exchange.
    if (running()) stopping_ = true;
}

void Form_mensagens::begin(Run run, WorkDone done, bool all)
{
    running_ = run;
    done_ = std::move(done);
    all_ = all;
    // The rows are fixed here, so a later change in the chooser does not alter a running job. The
    // ticks and texts are not copied: sendTo looks at them when it reaches each display.
    rows_ = targetRows(all);
    stopping_ = false;
    notDone_.clear();
    if (ctx_.screens) showAguarde(*ctx_.screens);
    // Last, because a QCoro task runs at once up to its first suspension and goes on after the
    // returned Task is dropped. Without a link the whole job, end() included, is over before this
    // call returns.
    runRows();
}

QCoro::Task<> Form_mensagens::runRows()
{
    // The window can be destroyed while the coroutine is suspended; this pointer then turns null,
    // and it is tested before members are used again.
    QPointer<Form_mensagens> vivo(this);
    // One display after another, the line taken for the whole job; the close of the screen waits
    // for the job's end, and the screen's end (the program's) drops the job with the line.
    try {
        if (ctx_.link) {
            LineLease line = co_await ctx_.link->acquire(this);
            // The program is ending: the display before was closed; no other is opened.
            for (std::size_t i = 0; i < rows_.size() && !stopping_ && !ctx_.link->windingDown(); ++i) {
                // The result is ignored on purpose of the loop: a display that fails has already
                // put its reason in notDone_, and the next one is still served.
                if (running_ == Run::Send) co_await sendTo(rows_[i]);
                else co_await readFrom(rows_[i]);
                if (!vivo) co_return;
            }
        }
    } catch (...) {
        // Turned into a line of the report, so that the job still reaches end(); otherwise
        // running_ would stay set, done would not be called and the window could not close.
        const QString what = escapedText(std::current_exception());
        qCWarning(lcMessages).noquote() << "display message run failed:" << what;
        notDone_ << QStringLiteral("erro interno: %1").arg(what);
    }
    if (!vivo) co_return;
    // Also makes notDone_ non-empty, so a job cut short by stopRun is reported as failed even if
    // no display was.
    if (stopping_) notDone_ << QStringLiteral("o tempo do trabalho esgotou-se");
    if (running_ == Run::Send) finishSend();
    else finishRead();
}

// True as soon as one try is answered with 1; false without a link, after kTentativas tries, or
// once stopping_ is set. It sends to address_, so openDisplay must have set that for the current
// row.
QCoro::Task<bool> Form_mensagens::exchange(std::uint8_t command, std::uint8_t p2, std::uint8_t p3, std::string payload, int pauseMs)
{
    if (!ctx_.link) co_return false;
    for (int i = 0; i < kTentativas && !stopping_; ++i) {
        if (i > 0) co_await espera(pauseMs, this);
        // Set again for each try, right before the frame that carries it.
        if (frame::carriesPayload(command)) ctx_.link->setPayload(payload);
        const bool ok1 = co_await ctx_.link->ENVIATRAMA(address_, command, p2, p3) == 1;
        if (ok1) co_return true;
    }
    co_return false;
}

// Adds a line to the final report, and any line there makes the outcome Failed. The three-argument
// arg() replaces all markers in one pass, so a % sign inside a table's number or reason is not
// taken for a marker.
void Form_mensagens::giveUp(int row, const QString& what)
{
    const registo_mesa& m = ctx_.state.mesas[row];
    notDone_ << QStringLiteral("Mesa %1 (%2): %3").arg(m.numero, serialOfAddress(m.endereco_disp), what);
}

// On false the reason is already in notDone_ and the caller just returns. There is no abandon()
// here, as the display did not confirm that it opened.
QCoro::Task<bool> Form_mensagens::openDisplay(int row)
{
    const registo_mesa& m = ctx_.state.mesas[row];
    if (m.endereco_disp.isEmpty()) {
        notDone_ << QStringLiteral("Mesa %1: sem display").arg(m.numero);
        co_return false;
    }
    ctx_.state.mesa_actual = row;
    // A copy, so all frames of this row go to the display that was opened even if the table's
    // record changes meanwhile.
    address_ = m.endereco_disp;
    ctx_.state.endereco_actual = address_;
    const bool ok2 = co_await exchange(frame::cmd_abrir_programacao, 0, 0, {}, kPausaAbrir);
    if (!ok2) {
        giveUp(row, QStringLiteral("não abriu a programação"));
        co_return false;
    }
    co_return true;
}

// A display that does not confirm the close counts as failed, even when it accepted all that was
// written before.
QCoro::Task<bool> Form_mensagens::closeDisplay(int row)
{
    const bool ok3 = co_await exchange(frame::cmd_fechar_programacao, 0, 0, {}, kPausa);
    if (!ok3) {
        giveUp(row, QStringLiteral("não fechou a programação"));
        co_return false;
    }
    co_return true;
}

// Used after a failure on an opened display. It calls ENVIATRAMA directly because exchange() sends
// nothing once stopping_ is set, so a stopped job still sends its close command. It needs
// ctx_.link, which runRows has checked. The result is always false, for the caller to pass on.
QCoro::Task<bool> Form_mensagens::abandon(int row, QString what)
{
    // A best-effort close: one try, the display is given up either way.
    co_await ctx_.link->ENVIATRAMA(address_, frame::cmd_fechar_programacao, 0, 0);
    giveUp(row, what);
    co_return false;
}

QCoro::Task<bool> Form_mensagens::sendTo(int row)
{
    using namespace msgblock;
    const bool ok4 = co_await openDisplay(row);
    if (!ok4) co_return false;
    // A send to one display includes the tariff setting every time; a send to all only when its
    // Enviar box is ticked, so the displays otherwise keep their own.
    if (!all_ || Check_env_tarifario->isChecked()) {
        std::string flag = zeros();
        if (Check_tarifario->isChecked()) flag[0] = '1';
        const bool ok5 = co_await exchange(frame::cmd_escrever, reg_mostra_tarifario, 1, flag, kPausa);
        if (!ok5)
            co_return co_await abandon(row, QStringLiteral("o tarifário não foi aceite"));
    }
    const std::array<Item, 6> list = items();
    for (std::size_t k = 0; k < list.size(); ++k) {
        const Item& it = list[k];
        if (!it.send->isChecked()) continue;
        // A send to one display keeps the four message boxes to 72 characters from then on.
        if (!all_ && k < 4) it.text->setMaxLength(kLimiteUmDisplay);
        // setMaxLength cuts a longer text in the box at once, so 78 characters become 72. The
        // shorter length stays with the box, and a later send to all displays builds its block
        // with 72 too; boxes not shortened use kMaxChars.
        const int limit = it.text->maxLength() == kLimiteUmDisplay ? kLimiteUmDisplay : kMaxChars;
        const Block block = buildBlock(it.text->text().toStdString(), it.active->isChecked(), limit);
        // Each frame is written at the block's start plus its own offset: a part at offset 20 of
        // the second message goes to mem_mensagem + 100.
        for (int f = 0; f < kFrames; ++f) {
            const FramePart part = framePart(f);
            const bool ok6 = co_await exchange(it.command, std::uint8_t(it.first + part.offset), std::uint8_t(part.count), framePayload(block, f), kPausa);
            // One refused frame ends the work on this display: the messages after it are not
            // tried. The personal text is reported as message 5 and the advertising as 6.
            if (!ok6)
                co_return co_await abandon(row, QStringLiteral("a mensagem %1 não foi aceite").arg(k + 1));
        }
    }
    co_return co_await closeDisplay(row);
}

QCoro::Task<bool> Form_mensagens::readFrom(int row)
{
    using namespace msgblock;
    const bool ok7 = co_await openDisplay(row);
    if (!ok7) co_return false;
    // Comes once per display, before the first read; runBoundMs counts it in its limit.
    co_await espera(kEsperaLeituraMs, this);
    const bool ok8 = co_await exchange(frame::cmd_ler, reg_mostra_tarifario, 1, {}, kPausa);
    if (!ok8)
        co_return co_await abandon(row, QStringLiteral("o tarifário não foi lido"));
    // The reply has to be used here, before the exchanges below bring others.
    Check_tarifario->setChecked(ctx_.link->replyData()[0] != 0);

    struct Source {
        std::uint8_t command;
        std::uint8_t first;
        QLineEdit* text;
        QCheckBox* active;
    };
    // The same blocks as the first five of items(). The advertising has no entry: it shares the
    // personal text's register, so whatever is stored there appears in the personal box.
    const Source sources[5] = {{frame::cmd_ler_mensagem, mem_mensagem, Text_msg[0], Check_msg[0]},
                               {frame::cmd_ler_mensagem, std::uint8_t(mem_mensagem + 80), Text_msg[1], Check_msg[1]},
                               {frame::cmd_ler_mensagem, std::uint8_t(mem_mensagem + 160), Text_msg[2], Check_msg[2]},
                               {frame::cmd_ler, reg_mensagem_boas_vindas, Text_msg[3], Check_msg[3]},
                               {frame::cmd_ler, reg_mensagem_personalizada, Text_personalizada, Check_activa_per}};
    for (int b = 0; b < 5; ++b) {
        const Source& src = sources[b];
        for (int f = 0; f < kFrames; ++f) {
            const FramePart part = framePart(f);
            const bool ok9 = co_await exchange(src.command, std::uint8_t(src.first + part.offset), std::uint8_t(part.count), {}, kPausa);
            if (!ok9)
                co_return co_await abandon(row, QStringLiteral("a mensagem %1 não foi lida").arg(b + 1));
            const auto data = ctx_.link->replyData();
            // The box fills frame by frame; a zero byte ends its frame's share.
            const QString chars = QString::fromStdString(frameText(data.data(), part.count, f == 0));
            // Byte 0 of the first frame is the active mark, not text. That frame replaces what the
            // box held, and the later ones are appended to it.
            if (f == 0) {
                src.active->setChecked(data[0] != 0);
                src.text->setText(chars);
            } else {
                src.text->setText(src.text->text() + chars);
            }
        }
        // Only after the last frame: spaces at the end of an earlier one may lie between two words
        // of the message.
        src.text->setText(QString::fromStdString(stripTrailingSpaces(src.text->text().toStdString())));
    }
    co_return co_await closeDisplay(row);
}

void Form_mensagens::finishSend()
{
    // Stored only when the advertising was both sent and active. This must come before the ticks
    // are cleared below, since it reads them. A database error joins the report and does not stop
    // the rest.
    if (Check_editar_pub->isChecked() && Check_activa_pub->isChecked()) {
        const QString text = Text_publicidade->text();
        try {
            writeMensagem(text);
        } catch (const db::DbError& e) {
            notDone_ << e.message();
        }
        // The ticker and the displays' advertising block use it from now on, stored or not.
        ctx_.state.mensagem_publicitaria = text;
    }
    Command_ler->setEnabled(true);
    for (QCheckBox* c : {Check_msg[0], Check_msg[1], Check_msg[2], Check_msg[3], Check_editar_pub, Check_editar_per,
                         Check_editar[0], Check_editar[1], Check_editar[2], Check_editar[3], Check_activa_per,
                         Check_activa_pub, Check_env_tarifario})
        c->setChecked(false);
    // The advertising text is left in its box, unlike the others.
    for (QLineEdit* e : {Text_msg[0], Text_msg[1], Text_msg[2], Text_msg[3], Text_personalizada}) e->clear();
    if (!notDone_.isEmpty())
        tellOperator(this, QStringLiteral("Atenção!"),
                     QStringLiteral("As mensagens não foram enviadas a:\n") + notDone_.join(QLatin1Char('\n')));
    ctx_.state.pedido_envio_mensagens = false;
    end();
}

// The boxes keep what arrived, including the first frames of a message whose reading failed.
void Form_mensagens::finishRead()
{
    Command_ler->setEnabled(true);
    if (!notDone_.isEmpty())
        tellOperator(this, QStringLiteral("Atenção!"),
                     QStringLiteral("As mensagens não foram lidas de:\n") + notDone_.join(QLatin1Char('\n')));
    ctx_.state.pedido_leitura_mensagens = false;
    end();
}

void Form_mensagens::end()
{
    // First, so that the close() below is not refused by closeEvent as if the job were still
    // running.
    running_ = Run::None;
    if (ctx_.screens) closeAguarde(*ctx_.screens);
    // Moved out and emptied before the call, so that a callback which starts another job can store
    // its own without losing it here.
    WorkDone done = std::move(done_);
    done_ = nullptr;
    emit runEnded();
    if (done) done(notDone_.isEmpty() ? WorkOutcome::Done : WorkOutcome::Failed);
    // Last, because closing may unload this window from the screens; no member is used after it.
    if (closing_) close();
}

void Form_mensagens::closeEvent(QCloseEvent* e)
{
    // Not in the middle of a send or read: the window closes when it ends.
    if (running()) {
        // Remembered for end(), which calls close() again once the job is over; that second call
        // passes this test.
        closing_ = true;
        e->ignore();
        return;
    }
    // A request left for the polling is dropped with the screen that made it.
    ctx_.state.pedido_envio_mensagens = false;
    ctx_.state.pedido_leitura_mensagens = false;
    if (ctx_.main) ctx_.main->polling().setEnabled(true);
    e->accept();
    // Unloads only when the name is registered to this very window, so another instance under the
    // same name is left alone.
    if (ctx_.screens && ctx_.screens->find(QString::fromLatin1(kName)) == this)
        ctx_.screens->unload(QString::fromLatin1(kName));
}

void registerDisplaysScreens(MainContext& ctx, Screens& screens)
{
    // The factory keeps a reference to ctx, which must therefore outlive screens.
    screens.add(QString::fromLatin1(Form_mensagens::kName), [&ctx] { return new Form_mensagens(ctx); });
}

} // namespace zozi
