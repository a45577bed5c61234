/*
 * Runs the machine editor window: it lists the TbMaquinas rows in a combo, copies the chosen one
 * into the fields, and adds, changes or removes rows through the installrows functions.
 * modo_edicao_ steers it: 0 is browsing, 1 adding, 2 changing. Focus on a field moves it from 0 to
 * 2, and Command_adicionar_Click sets 1. Ok checks the input with refusal, writes the row and
 * reloads; Cancelar reloads without writing. The polling hold is taken when the window is shown
 * and given back when it closes, so it lasts through the reloads in between.
 */
#include "form_maquina.h"

#include "common/db.h"
#include "link/polling.h"
#include "machines/usercontrol2.h"
#include "app/context.h"
#include "app/services.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zozi {

using install::Notice;

namespace {
const QString kTituloSerie = QStringLiteral("Mensagem de erro!");
// The system's own spelling of this title.
const QString kTituloNumero = QStringLiteral("Menasagem de erro!");
const QString kConfiguracao = QStringLiteral("Configuração de máquinas");

// Returns the widget it was given, with its own type, so creating, naming and placing a control
// fit in one expression.
template <typename W>
W* namedAt(W* w, const char* name, const QRect& r)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(r);
    return w;
}
} // namespace

Form_maquina::Form_maquina(MainContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window), ctx_(ctx), hold_(QString::fromLatin1(kName), install::pollerOf(ctx))
{
    setObjectName(QString::fromLatin1(kName));
    setWindowTitle(QStringLiteral("Quorvila Zozi - Configuração  de Máquinas"));
    setFixedSize(560, 360);

    UserControl21 = namedAt(new UserControl2(this), "UserControl21", {16, 16, 131, 260});
    UserControl21->setAttribute(Qt::WA_TransparentForMouseEvents);
    Shape1 = namedAt(new QFrame(this), "Shape1", {160, 12, 388, 276});
    Shape1->setFrameShape(QFrame::Box);
    Label_nserie = namedAt(new QLabel(QStringLiteral("Nº de Série"), this), "Label_nserie", {176, 28, 110, 24});
    Combo_nserie = namedAt(new QComboBox(this), "Combo_nserie", {292, 28, 240, 26});
    Combo_nserie->setPlaceholderText(QStringLiteral("Nº de Série"));
    // Takes the same rectangle as Combo_nserie. Only one of the two is visible at a time: the
    // combo normally, this box while adding.
    Text_nserie = namedAt(new QLineEdit(this), "Text_nserie", {292, 28, 240, 26});
    Label_descricao = namedAt(new QLabel(QStringLiteral("Descrição"), this), "Label_descricao", {176, 68, 110, 24});
    Text_descricao = namedAt(new QLineEdit(this), "Text_descricao", {292, 68, 240, 26});
    Label_nmesa = namedAt(new QLabel(QStringLiteral("Nº da Máquina"), this), "Label_nmesa", {176, 108, 110, 24});
    Text_nmesa = namedAt(new QLineEdit(this), "Text_nmesa", {292, 108, 80, 26});
    Check_activo = namedAt(new QCheckBox(QStringLiteral("Activa"), this), "Check_activo", {392, 108, 140, 26});
    Command_adicionar = namedAt(new QPushButton(QStringLiteral("&Adicionar"), this), "Command_adicionar", {176, 160, 170, 48});
    Command_remover = namedAt(new QPushButton(QStringLiteral("&Remover"), this), "Command_remover", {362, 160, 170, 48});
    Command_ok = namedAt(new QPushButton(QStringLiteral("&Ok"), this), "Command_ok", {176, 220, 170, 48});
    Command_cancelar = namedAt(new QPushButton(QStringLiteral("&Cancelar"), this), "Command_cancelar", {362, 220, 170, 48});
    Command2 = namedAt(new QPushButton(QStringLiteral("&Voltar"), this), "Command2", {362, 300, 170, 48});

    // Focus on one of these three starts a change. Text_nserie is left out: it is visible only
    // while adding, when the mode is already set.
    for (QWidget* w : std::initializer_list<QWidget*>{Check_activo, Text_descricao, Text_nmesa}) w->installEventFilter(this);
    // activated fires only on a choice by the operator, so filling the combo or resetting its
    // index in Form_Load does not run the handler.
    connect(Combo_nserie, &QComboBox::activated, this, &Form_maquina::Combo_nserie_Click);
    connect(Command_adicionar, &QPushButton::clicked, this, &Form_maquina::Command_adicionar_Click);
    connect(Command_ok, &QPushButton::clicked, this, &Form_maquina::Command_ok_Click);
    connect(Command_remover, &QPushButton::clicked, this, &Form_maquina::Command_remover_Click);
    connect(Command_cancelar, &QPushButton::clicked, this, &Form_maquina::Command_cancelar_Click);
    connect(Command2, &QPushButton::clicked, this, &Form_maquina::Command2_Click);

    Form_Load();
}

Form_maquina::~Form_maquina()
{
    // Destroyed without being closed: the polling is still given back, when it still exists.
    if (hold_.poller() && !unloaded_) unloadStep();
}

// Puts the window in its browsing look and reads the rows afresh. It leaves modo_edicao_ alone, so
// a caller that ends an edit must also call setMode(0). On a database error the message is shown
// and the combo keeps what was added so far.
void Form_maquina::Form_Load()
{
    // Hiding and disabling controls can move the focus into a field, which would otherwise start a
    // change in the middle of loading.
    quiet_ = true;
    ctx_.state.janela_config = janela_maquina;
    // What a freshly loaded screen shows.
    Combo_nserie->clear();
    Combo_nserie->setVisible(true);
    Combo_nserie->setEnabled(true);
    Text_nserie->clear();
    Text_nserie->setVisible(false);
    Text_descricao->clear();
    Text_nmesa->clear();
    Check_activo->setChecked(false);
    Command_ok->setText(QStringLiteral("&Ok"));
    Command_adicionar->setEnabled(true);
    Command_remover->setEnabled(true);
    rowIds_.clear();
    try {
        for (const install::MachineRow& r : install::readMachineRows()) {
            // Entry and id are added together, so combo index k always belongs to rowIds_[k].
            Combo_nserie->addItem(r.sn);
            rowIds_.push_back(r.id);
        }
    } catch (const db::DbError& e) {
        notices.tell(this, {kConfiguracao, e.message(), QMessageBox::Critical});
    }
    // Qt selects the first item added to an empty combo. Clearing the index makes the operator
    // choose a row before changing or removing one.
    Combo_nserie->setCurrentIndex(-1);
    Command_ok->setEnabled(false);
    Command_cancelar->setEnabled(false);
    quiet_ = false;
}

// Writes the member and the shared state together, so the rest of the program sees the same mode
// as this window.
void Form_maquina::setMode(int mode)
{
    modo_edicao_ = mode;
    ctx_.state.modo_edicao = mode;
}

bool Form_maquina::eventFilter(QObject* watched, QEvent* e)
{
    // Only watches: the event still goes on to the field, which takes the focus as usual.
    if (e->type() == QEvent::FocusIn && !quiet_) startEditing();
    return QWidget::eventFilter(watched, e);
}

// Moves from browsing to changing. In mode 1 it returns at once, so entering a field while adding
// does not turn the new row into a change.
void Form_maquina::startEditing()
{
    if (modo_edicao_ != 0) return;
    Command_ok->setText(QStringLiteral("Aplicar"));
    Command_ok->setEnabled(true);
    Command_cancelar->setEnabled(true);
    Command_adicionar->setEnabled(false);
    Command_remover->setEnabled(false);
    // The combo index must stay put until Ok, because Command_ok_Click finds the row to update
    // through it.
    Combo_nserie->setEnabled(false);
    setMode(2);
}

// Reads the table again instead of keeping the rows, and matches by id. If that id is gone the
// fields stay as they were. Setting the texts gives no field the focus, so the mode remains 0.
void Form_maquina::Combo_nserie_Click()
{
    const int k = Combo_nserie->currentIndex();
    if (k < 0 || k >= int(rowIds_.size())) return;
    try {
        for (const install::MachineRow& r : install::readMachineRows()) {
            if (r.id != rowIds_[std::size_t(k)]) continue;
            Text_nserie->setText(r.sn);
            Text_nmesa->setText(r.nmaq);
            Text_descricao->setText(r.descricao);
            Check_activo->setChecked(r.activa);
            UserControl21->setMaq(QStringLiteral("Máq ") + r.nmaq);
        }
    } catch (const db::DbError& e) {
        notices.tell(this, {kConfiguracao, e.message(), QMessageBox::Critical});
    }
}

void Form_maquina::Command_adicionar_Click()
{
    // Disabling the button just pressed can pass the focus to a field. Without this flag
    // startEditing would run and relabel Ok as "Aplicar".
    quiet_ = true;
    Combo_nserie->setVisible(false);
    Text_nserie->setVisible(true);
    Text_nmesa->clear();
    Text_nserie->clear();
    Check_activo->setChecked(true);
    Command_adicionar->setEnabled(false);
    Command_remover->setEnabled(false);
    Command_ok->setEnabled(true);
    Command_cancelar->setEnabled(true);
    setMode(1);
    quiet_ = false;
}

// Checks in order: serial form, number, number already in use, serial already in use. The first
// failure is returned. It may throw DbError while reading the rows, which Command_ok_Click
// catches.
Notice Form_maquina::refusal(const install::MachineRow& row, bool adding) const
{
    // The typed serial is checked as typed: the box is never changed, so a second try does
    // not gain a second letter.
    if (adding && !install::sixDigits(Text_nserie->text()))
        return {kTituloSerie, QStringLiteral("N.º de Série da Máquina Inválido!"), QMessageBox::Critical};
    int n = 0;
    switch (install::checkNumber(Text_nmesa->text(), kMaxMachines, &n)) {
    case install::NumberCheck::AboveMax:
        return {kTituloNumero,
                QStringLiteral("O nº da Máquina tem de ser igual ou inferior a ") + QString::number(kMaxMachines)
                    + QStringLiteral(" ! "),
                QMessageBox::Critical};
    // A typed 0 lands here too, since checkNumber reports anything below 1 as NotWhole.
    case install::NumberCheck::Empty:
    case install::NumberCheck::NotWhole:
        return {kTituloNumero, QStringLiteral("O nº da Máquina tem de ser um número inteiro de 1 a 102 ! "),
                QMessageBox::Critical};
    case install::NumberCheck::Ok: break;
    }
    const std::vector<install::MachineRow> rows = install::readMachineRows();
    // Leaves out the row being changed, so keeping its own number is no clash. When adding, row.id
    // is 0, which matches no stored row because the ids are numbered from 1.
    if (install::machineWithNumber(rows, n, row.id))
        return {kTituloNumero, QStringLiteral("A máquina %1 já existe!").arg(n), QMessageBox::Critical};
    // Only an added row needs this, as a change never writes the serial. row.sn already carries
    // its letter: 000123 typed is compared as B000123.
    if (adding)
        for (const install::MachineRow& other : rows)
            if (other.sn == row.sn)
                return {kTituloSerie, QStringLiteral("O N.º de Série %1 já está configurado!").arg(row.sn),
                        QMessageBox::Critical};
    return {};
}

// Stores the new or changed row. A refusal or a database error returns before the mode is touched,
// so the typed values stay for another try.
void Form_maquina::Command_ok_Click()
{
    if (modo_edicao_ == 0) return;
    const bool adding = modo_edicao_ == 1;
    const int k = Combo_nserie->currentIndex();
    // A change can begin with no row chosen, just by entering a field. There is then nothing to
    // update, so the input is dropped and browsing resumes.
    if (!adding && (k < 0 || k >= int(rowIds_.size()))) {
        notices.tell(this, {kConfiguracao, QStringLiteral("Máquina inválido!"), QMessageBox::NoIcon});
        reload();
        setMode(0);
        return;
    }
    install::MachineRow row;
    row.id = adding ? 0 : rowIds_[std::size_t(k)];
    // Matters only when adding: updateMachineRow does not write sn, so on a change this value is
    // not used.
    row.sn = QStringLiteral("B") + Text_nserie->text();
    row.descricao = Text_descricao->text();
    row.activa = Check_activo->isChecked();
    try {
        const Notice refused = refusal(row, adding);
        if (!refused.text.isEmpty()) {
            notices.tell(this, refused);
            return;
        }
        int n = 0;
        // Parses again to store the plain number: " 07" in the box becomes "7" in the row.
        install::checkNumber(Text_nmesa->text(), kMaxMachines, &n);
        row.nmaq = QString::number(n);
        if (adding) install::insertMachineRow(row);
        else install::updateMachineRow(row);
    } catch (const db::DbError& e) {
        notices.tell(this, {kConfiguracao, e.message(), QMessageBox::Critical});
        return;
    }
    setMode(0);
    reload();
}

void Form_maquina::Command_remover_Click()
{
    const int k = Combo_nserie->currentIndex();
    if (k < 0 || k >= int(rowIds_.size())) {
        notices.tell(this, {QStringLiteral("Configuração de Máquinas"),
                            QStringLiteral("Escolha a máquina que pretende remover!"), QMessageBox::NoIcon});
        return;
    }
    const Notice question{kConfiguracao,
                          QStringLiteral("Deseja remover a máquina ") + Combo_nserie->itemText(k) + QStringLiteral("?"),
                          QMessageBox::NoIcon};
    // The id is captured by value because the reload in the callback rebuilds rowIds_. The row is
    // deleted only when the callback runs, and a failed delete leaves the list as it is.
    notices.confirm(this, question, [this, id = rowIds_[std::size_t(k)]] {
        try {
            install::deleteMachineRow(id);
        } catch (const db::DbError& e) {
            notices.tell(this, {kConfiguracao, e.message(), QMessageBox::Critical});
            return;
        }
        reload();
    });
}

// Reloading discards the typed values and brings back the combo; nothing has been written before
// Ok.
void Form_maquina::Command_cancelar_Click()
{
    reload();
    setMode(0);
}

void Form_maquina::Command2_Click() { close(); }

void Form_maquina::unloadStep()
{
    // The polling on (still held while this screen is up), janela_config 0, a re-read asked.
    if (Poller* p = hold_.poller()) p->setEnabled(true);
    ctx_.state.janela_config = janela_nenhuma;
    ctx_.state.pedido_ler = true;
}

// hold_ is not given here. unloadStep clears janela_config and asks for a re-read, then Form_Load
// sets janela_config back to this window.
void Form_maquina::reload()
{
    unloadStep();
    Form_Load();
    show();
}

void Form_maquina::showEvent(QShowEvent* e)
{
    hold_.take();
    QWidget::showEvent(e);
}

void Form_maquina::closeEvent(QCloseEvent* e)
{
    // A second close event must not unload again or give the hold back twice. The destructor tests
    // the same flag.
    if (!unloaded_) {
        unloaded_ = true;
        unloadStep();
        hold_.give();
        if (ctx_.screens) ctx_.screens->unload(QString::fromLatin1(kName));
    }
    QWidget::closeEvent(e);
}

} // namespace zozi
