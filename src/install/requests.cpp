/*
 * Serves two kinds of request against the program's screens: showing a configuration screen by its
 * code, and running the display-message send or read-back on a screen that is already open. The
 * message run is a coroutine that starts the work, waits within a time limit and, when the work
 * does not end normally, stops what is left and clears the please-wait state.
 */
#include "requests.h"

#include "common/language.h"

#include "form_comunicacao.h"
#include "form_contador.h"
#include "form_maquina.h"
#include "link/state.h"
#include "app/context.h"
#include "app/services.h"

#include <QPointer>

namespace zozi {

void showConfigScreen(MainContext& ctx, int code)
{
    if (!ctx.screens) return;
    switch (code) {
    case janela_comunicacao: ctx.screens->show(QString::fromLatin1(Form_comunicacao::kName)); break;
    case janela_contador: ctx.screens->show(QString::fromLatin1(Form_contador::kName)); break;
    case janela_maquina: ctx.screens->show(QString::fromLatin1(Form_maquina::kName)); break;
    default: break;
    }
}

QCoro::Task<WorkOutcome> serveMessageRequest(MainContext& ctx, MessageRun run, QObject* context)
{
    const QString name = QStringLiteral("Form_mensagens");
    // Only a screen that is open: a closed one is not loaded again to run against empty boxes.
    QWidget* screen = ctx.screens ? ctx.screens->find(name) : nullptr;
    // The cast gives null for a null screen as well, so the one test below covers both a closed
    // screen and one that cannot run messages.
    auto* runs = dynamic_cast<DisplayMessageRuns*>(screen);
    if (!runs) co_return WorkOutcome::Done;
    // The screen may be destroyed while this coroutine is suspended, and runs points into the same
    // object. After the wait, runs may be used only while guard is still set.
    QPointer<QWidget> guard(screen);
    // Named, not a temporary of the co_await: GCC 12 destroys such a temporary twice.
    WorkStart start = [runs, run](WorkDone done) {
        if (run == MessageRun::Send) runs->startSend(std::move(done));
        else runs->startRead(std::move(done));
    };
    const WorkOutcome outcome = co_await waitForWork(std::move(start), runs->runBoundMs(), screen, context);
    // Out of time: the run stops at its next step and gives the line back.
    if (outcome == WorkOutcome::TimedOut && guard) runs->stopRun();
    // Covers every outcome except Done, but only a timeout also brings a message to the operator.
    if (outcome != WorkOutcome::Done) {
        const QString aguarde = QStringLiteral("Form_Aguarde");
        if (QWidget* w = ctx.screens ? ctx.screens->find(aguarde) : nullptr) {
            w->close();
            ctx.screens->unload(aguarde);
        }
        // Cleared even when no please-wait window was found, so the flag cannot outlast the
        // window.
        ctx.aguardeVisible = false;
        if (outcome == WorkOutcome::TimedOut && ctx.main)
            ctx.main->showMessage(tr4({"Atenção", "Attention", "Atención", "Attention"}, ctx.idioma),
                                  run == MessageRun::Send
                                      ? tr4({"O envio das mensagens não terminou!", "Sending the messages did not end!",
                                             "¡El envío de los mensajes no terminó!",
                                             "L'envoi des messages ne s'est pas terminé !"},
                                            ctx.idioma)
                                      : tr4({"A leitura das mensagens não terminou!", "Reading the messages did not end!",
                                             "¡La lectura de los mensajes no terminó!",
                                             "La lecture des messages ne s'est pas terminée !"},
                                            ctx.idioma));
    }
    co_return outcome;
}

} // namespace zozi
