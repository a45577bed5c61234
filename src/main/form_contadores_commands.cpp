// The operator's commands on the main screen: header buttons, lighting, turning off, ending.
#include "common/db.h"
#include "common/screenframe.h"
#include "common/language.h"
#include "common/vbcolor.h"
#include "form_contadores.h"
#include "operator/form_menu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include "common/messagebox.h"
#include <QMessageBox>
#include <QProcess>

namespace zozi {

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
    // No new tick starts; the exchange in progress and its bookings end first.
    if (powerOffPending_) return;
    powerOffPending_ = true;
    poller_->stopTicks();
    powerOffWhenIdle();
}

void Form_contadores::powerOffWhenIdle()
{
    if (busyForEnd()) {
        // A tick in progress says when it is over; a payment or an exchange of a screen's run
        // ends by itself within its bounds.
        if (poller_->inTick())
            connect(poller_, &Poller::ticksStopped, this, &Form_contadores::powerOffWhenIdle, Qt::SingleShotConnection);
        else
            QTimer::singleShot(50, this, &Form_contadores::powerOffWhenIdle);
        return;
    }
    if (powerOff) {
        powerOff();
        return;
    }
    // Fixed program and arguments, never a shell.
    QProcess::startDetached(powerOffProgram, powerOffArguments);
}

bool Form_contadores::busyForEnd() const
{
    return ctx_.state.fecho_em_curso || poller_->inTick() || link_.busy() || paymentsInProgress > 0;
}

void Form_contadores::requestEnd()
{
    endRequested_ = true;
    if (ctx_.state.fecho_em_curso) {
        // A cash-up is never cut in the middle: the operator ends the program after it.
        showMessage(tr4({"Atenção", "Attention", "Atención", "Attention"}, ctx_.idioma),
                    tr4({"O fecho de caixa está em curso. Feche o programa quando terminar.",
                         "The cash-up is running. Close the program when it has ended.",
                         "El cierre de caja está en curso. Cierre el programa cuando termine.",
                         "La clôture de caisse est en cours. Fermez le programme quand elle sera finie."},
                        ctx_.idioma));
        endRequested_ = false;
        return;
    }
    // No new tick starts; the one running ends its exchange and its bookings first.
    poller_->setEnabled(false);
    if (busyForEnd()) {
        QTimer::singleShot(50, this, &Form_contadores::requestEnd);
        return;
    }
    finishEnd();
}

void Form_contadores::finishEnd()
{
    ending_ = true;
    poller_->setEnabled(false);
    link_.closePort();
    close();
    if (qApp) QApplication::quit();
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
