// The main screen's side of the cash-up: what it lends the run, and the run inside the tick.
#include "common/language.h"
#include "common/vbcolor.h"
#include "common/wait.h"
#include "form_contadores.h"
#include "link/frame.h"
#include "link/requests.h"
#include "receipt.h"

#include <QPointer>
#include <QScopedValueRollback>
#include <QDir>

namespace zozi {

// Gathers what the run needs from this screen as callbacks, so the cash-up itself touches no
// widget. The callbacks that capture this are good only while the form lives, which is why the
// methods below check a QPointer after each wait.
cashup::CashUpHost Form_contadores::cashUpHost()
{
    cashup::CashUpHost h;
    h.idioma = ctx_.idioma;
    // The cash-up was asked for: why it failed is told every time, a file named before included.
    h.message = [this](const QString& title, const QString& text) {
        // The guard puts the former value back when the callback returns, so other messages keep
        // their own rule about repeating.
        const QScopedValueRollback<bool> again(tellAgain_, true);
        showMessage(title, text);
    };
    h.showDaySum = [this](qint64 cents) {
        Label6->setVisible(true);
        Label6->setText(QString::fromStdString(frame::formata_valor(cents)) + QStringLiteral(" €"));
        setBackground(Shape1, 0xC0E0FF);
        // The sum stays up until Timer3_Timer puts the dashes and the other colour back. A second
        // sum restarts the timer and so gets its full time.
        Timer3.start(ctx_.tempo_totais_ms);
    };
    h.showConfirmation = [this] {
        if (ctx_.screens) ctx_.screens->show(QStringLiteral("Form_fecho"));
    };
    h.closeConfirmation = [this] {
        if (!ctx_.screens) return;
        if (QWidget* w = ctx_.screens->find(QStringLiteral("Form_fecho"))) w->hide();
        ctx_.screens->unload(QStringLiteral("Form_fecho"));
    };
    h.lightingBack = [this] { applyLighting(ctx_.luzes); };
    h.resumePolling = [this] { poller_->retoma_leitura(); };
    h.headerButtons = [this](bool on) { setHeaderButtonsEnabled(on); };
    if (ctx_.epson_tm220 == 1)
        h.printTicket = [this](QList<cashup::TicketLine> lines, QString job,
                               std::function<QCoro::Task<>()> beforeEnd) {
            return printCashUpTicket(std::move(lines), std::move(job), std::move(beforeEnd));
        };
    h.pause = [this](int ms) { return espera(ms, this); };
    h.clock = cashUpClock ? cashUpClock : [] { return QDateTime::currentDateTime(); };
    h.dataFolder = QDir::currentPath();
    h.workbook = &workbook_;
    return h;
}

// Bridges the callback of ReceiptPrinter to a coroutine: it waits for the job's result and returns
// an empty text for success, otherwise the reason.
QCoro::Task<QString> Form_contadores::printCashUpTicket(QList<cashup::TicketLine> lines, QString job,
                                                       std::function<QCoro::Task<>()> beforeEnd)
{
    QList<ReceiptLine> out;
    // A size of zero or less falls back to 10 points: sizes 0 and 12 come out as 10 and 12.
    for (const cashup::TicketLine& l : lines) out.push_back({l.pontos > 0 ? l.pontos : 10, l.texto});
    // The cash-up holds the polling and the line: awaiting the job here stops no exchange.
    QPointer<Form_contadores> self(this);
    // Named, not a temporary of the co_await: GCC 12 destroys such a temporary twice.
    std::function<void(std::function<void(QString)>)> start = [this, out, job](std::function<void(QString)> done) {
        receiptPrinter().start(out, job, 0, this, [done](ReceiptPrinter::Result r, const QString& e) {
            // Empty text is the sign of success here, so a failure that brings no text is given
            // one.
            done(r == ReceiptPrinter::Result::Printed ? QString() : (e.isEmpty() ? QStringLiteral("no printer") : e));
        });
    };
    const QString error = co_await awaitCallback<QString>(std::move(start), this);
    // The form may go while the job is awaited. beforeEnd runs only after a good print, and the
    // result is returned only once it has ended.
    if (self && error.isEmpty() && beforeEnd) co_await beforeEnd();
    co_return error;
}

QCoro::Task<> Form_contadores::cashUpRequested()
{
    // The tick clears the request only after this has ended: a second press finds this one running.
    if (cashUpRunning_) co_return;
    cashUpRunning_ = true;
    QPointer<Form_contadores> self(this);
    // The line and the host are declared before the run built on them, so they are destroyed after
    // it. All three stay in this coroutine's frame while the work, which holds the run by
    // reference, is awaited.
    const std::unique_ptr<cashup::CashUpLine> line = cashup::lineFor(link_, ctx_.state);
    cashup::CashUpHost host = cashUpHost();
    cashup::CashUp run(ctx_.state, *line, host, cashUpTiming);
    try {
        std::function<QCoro::Task<bool>()> work = [&run] { return run.run(); };
        co_await runCashUpHeld(ctx_.state, *poller_, link_, std::move(work));
    } catch (const std::exception& e) {
        // The exception stops here, so the lines below still record the ending and release
        // cashUpRunning_ for the next request.
        if (self) showMessage(QStringLiteral("Erro"), QString::fromLocal8Bit(e.what()));
    }
    if (!self) co_return;
    lastCashUpEnding = run.ending();
    cashUpRunning_ = false;
}

// Takes the line the same way as cashUpRequested but calls recover(). An exception is not caught
// here and passes to the caller that awaits this.
QCoro::Task<> Form_contadores::recoverCashUp()
{
    QPointer<Form_contadores> self(this);
    const std::unique_ptr<cashup::CashUpLine> line = cashup::lineFor(link_, ctx_.state);
    cashup::CashUpHost host = cashUpHost();
    cashup::CashUp run(ctx_.state, *line, host, cashUpTiming);
    QStringList told;
    std::function<QCoro::Task<bool>()> work = [&run, &told]() -> QCoro::Task<bool> {
        told = co_await run.recover();
        // The work counts as done only when recover() had something to tell; the same texts then
        // go into one message, one per row.
        co_return !told.isEmpty();
    };
    co_await runCashUpHeld(ctx_.state, *poller_, link_, std::move(work));
    if (self && !told.isEmpty())
        showMessage(tr4({"Fecho", "Cash-up", "Cierre de caja", "Clôture de caisse"}, ctx_.idioma), told.join(QLatin1Char('\n')));
}

} // namespace zozi
