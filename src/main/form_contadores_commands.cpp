// The operator's commands on the main screen: header buttons, lighting, turning off, ending.
#include "common/db.h"
#include "common/messagebox.h"
#include "common/screenframe.h"
#include "common/language.h"
#include "common/vbcolor.h"
#include "form_contadores.h"
#include "operator/form_menu.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QProcess>

namespace zozi {

namespace {
Q_LOGGING_CATEGORY(lcEnd, "zozi.end")
// How often the end looks again whether the tick and the runs are over.
constexpr int kEndRecheckMs = 50;
// The longest the end waits for them.
constexpr qint64 kEndWaitMs = 30000;
} // namespace

void Form_contadores::Command_consulta_Click()
{
    ctx_.destino_consultas = true;
    if (QWidget* login = ctx_.screens ? ctx_.screens->get(QStringLiteral("form_login")) : nullptr) {
        login->setWindowTitle(tr4({"Consulta", "Queries", "Consultar", "Recherche"}, ctx_.idioma));
        ctx_.screens->show(QStringLiteral("form_login"), ctx_.state.usa_monitor2);
    }
    setHeaderButtonsEnabled(false);
}

void Form_contadores::Command_menu_Click()
{
    ctx_.destino_consultas = false;
    ctx_.destino_menu = true;
    if (QWidget* login = ctx_.screens ? ctx_.screens->get(QStringLiteral("form_login")) : nullptr) {
        login->setWindowTitle(QStringLiteral("Menu"));
        ctx_.screens->show(QStringLiteral("form_login"), ctx_.state.usa_monitor2);
    }
    setHeaderButtonsEnabled(false);
}

void Form_contadores::Command1_Click()
{
    setHeaderButtonsEnabled(false);
    if (ctx_.screens) ctx_.screens->show(QStringLiteral("Form_fecho"), ctx_.state.usa_monitor2);
}

void Form_contadores::Image3_Click()
{
    if (ctx_.screens) ctx_.screens->show(QStringLiteral("Form_menu_torneio"));
}

void Form_contadores::Command2_Click()
{
    poller_->retoma_leitura();
    const bool on = !ctx_.luzes;
    // The stored value first: the screen changes only when the hall's setting really did.
    try {
        db::Db d(QString::fromLatin1(db::kComunicacao));
        d.exec(QStringLiteral("UPDATE Parametros SET luzes=? WHERE id=(SELECT min(id) FROM Parametros)"), {on ? 1 : 0});
    } catch (const db::DbError& e) {
        showMessage(tr4({"Erro na base de dados", "Database Error", "Error de Base de Datos", "Erreur de Base de Données"},
                        ctx_.idioma),
                    e.message());
        return;
    }
    applyLighting(on);
    showLightingOnSecondMenu(ctx_, Command2->text());
}

void Form_contadores::Timer3_Timer()
{
    Timer3.stop();
    screenframe::fitLabel(Label6, QStringLiteral("- - -"));
    setBackground(Shape1, 0xFFC0C0);
}

void Form_contadores::Command_sair_Click()
{
    const Qt::KeyboardModifiers mods = modifiers ? modifiers() : QGuiApplication::queryKeyboardModifiers();
    if (mods & Qt::ShiftModifier) {
        requestEnd();
        return;
    }
    const QString question = tr4({"Deseja mesmo desligar o computador?", "Do you want to turn off computer?",
                                  "Quieres apagar el ordenador?", "Voulez-vous d'éteindre l'ordinateur?"},
                                 ctx_.idioma);
    if (askYesNo) {
        if (askYesNo(question)) powerOffConfirmed();
        return;
    }
    // Asked without stopping anything: the polling goes on while the question is open.
    auto* box = messagebox::make(this, QMessageBox::Question, QString(), question, QMessageBox::Yes | QMessageBox::No,
                                 messagebox::Parent::Asker);
    connect(box, &QMessageBox::finished, this, [this, box] {
        if (box->standardButton(box->clickedButton()) == QMessageBox::Yes) powerOffConfirmed();
    });
    box->open();
}

void Form_contadores::powerOffConfirmed()
{
    if (ctx_.state.fecho_em_curso) {
        showMessage(tr4({"Atenção", "Attention", "Atención", "Attention"}, ctx_.idioma),
                    tr4({"Aguarde o fim da operação em curso.", "Wait for the operation in progress to end.",
                         "Espere al fin de la operación en curso.", "Attendez la fin de l'opération en cours."},
                        ctx_.idioma));
        return;
    }
    // No new tick starts; the tick and the run in progress end first.
    if (powerOffPending_ || ending_) return;
    powerOffPending_ = true;
    poller_->stopTicks();
    beginEndWait();
    powerOffWhenIdle();
}

void Form_contadores::powerOffWhenIdle()
{
    if (endMustWait()) {
        QTimer::singleShot(kEndRecheckMs, this, &Form_contadores::powerOffWhenIdle);
        return;
    }
    powerOffPending_ = false;
    endWaiting_ = false;
    if (powerOff) {
        powerOff();
        return;
    }
    // Fixed program and arguments, never a shell.
    QProcess::startDetached(powerOffProgram, powerOffArguments);
    // The program does not wait to be killed by the shutdown: it ends now, in order.
    finishEnd();
}

bool Form_contadores::busyForEnd() const
{
    // A run between two exchanges of a device's bracket holds the line too; one that let the
    // line go between tries at a device it may have opened has marked it. The serial settings
    // wait for the same before they reopen the port.
    return ctx_.state.fecho_em_curso || !poller_->lineIdle();
}

void Form_contadores::beginEndWait()
{
    if (!endWaiting_) endClock_.start();
    endWaiting_ = true;
    // A run closes the bracket of the device it is at and stops.
    link_.setWindingDown(true);
}

bool Form_contadores::endMustWait() const
{
    if (!busyForEnd()) return false;
    // Every exchange is bounded, so a run ends its device well within this; past it something
    // holds the line for good, and the hall must still be able to end the program.
    if (endClock_.elapsed() < kEndWaitMs || ctx_.state.fecho_em_curso) return true;
    const QObject* owner = link_.lineOwner() ? link_.lineOwner() : link_.bracketOwner();
    qCWarning(lcEnd).noquote() << "the program ends with the line still held by"
                               << (owner ? owner->objectName() : QStringLiteral("(unnamed)"));
    return false;
}

void Form_contadores::refuseEndDuringCashUp()
{
    // A cash-up is never cut in the middle: the operator ends the program after it.
    showMessage(tr4({"Atenção", "Attention", "Atención", "Attention"}, ctx_.idioma),
                tr4({"O fecho de caixa está em curso. Feche o programa quando terminar.",
                     "The cash-up is running. Close the program when it has ended.",
                     "El cierre de caja está en curso. Cierre el programa cuando termine.",
                     "La clôture de caisse est en cours. Fermez le programme quand elle sera finie."},
                    ctx_.idioma));
    endRequested_ = false;
}

void Form_contadores::requestEnd()
{
    if (ending_) return;
    endRequested_ = true;
    if (ctx_.state.fecho_em_curso) {
        refuseEndDuringCashUp();
        return;
    }
    // One end at a time: a second request joins the one that waits.
    if (endWaiting_) return;
    // No new tick starts; the one running ends its exchange and its bookings first.
    poller_->setEnabled(false);
    beginEndWait();
    endWhenIdle();
}

void Form_contadores::endWhenIdle()
{
    // A power-off asked meanwhile ends the program through its own wait.
    if (powerOffPending_ || ending_) return;
    if (ctx_.state.fecho_em_curso) {
        // Begun by the tick that was running: the hall goes on.
        refuseEndDuringCashUp();
        endWaiting_ = false;
        link_.setWindingDown(false);
        poller_->setEnabled(true);
        return;
    }
    if (endMustWait()) {
        QTimer::singleShot(kEndRecheckMs, this, &Form_contadores::endWhenIdle);
        return;
    }
    endWaiting_ = false;
    finishEnd();
}

void Form_contadores::finishEnd()
{
    ending_ = true;
    poller_->setEnabled(false);
    link_.closePort();
    close();
    // The players' screen and the event loop go with it (the program connects this): never
    // through a quit that every window is asked about first, which any screen could refuse.
    emit programEnded();
}

void Form_contadores::closeEvent(QCloseEvent* event)
{
    if (ending_) {
        event->accept();
        return;
    }
    event->ignore();
    requestEnd();
}

void Form_contadores::Timer_aux_Timer()
{
    const QString window = letreiro_.show();
    if (window.isNull()) return;
    if (Text1->text() != window) Text1->setText(window); // an empty message costs no repaint
    // The step on follows at once: a 1 ms timer for it would wake the program once more each time.
    Timer_mensagem_Timer();
}

void Form_contadores::Timer_mensagem_Timer()
{
    letreiro_.advance(ctx_.state.mensagem_publicitaria, ctx_.largura_letreiro);
    Timer_aux.start();
}

} // namespace zozi
