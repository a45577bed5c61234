// The main screen's side of the cash-up: what it lends the run, and the run inside the tick.
#include "common/language.h"
#include "common/vbcolor.h"
#include "common/wait.h"
#include "form_contadores.h"
#include "link/frame.h"
#include "link/requests.h"
#include "receipt.h"

#include <QEventLoop>
#include <QDir>

namespace zozi {

cashup::CashUpHost Form_contadores::cashUpHost()
{
    cashup::CashUpHost h;
    h.idioma = ctx_.idioma;
    h.message = [this](const QString& title, const QString& text) { showMessage(title, text); };
    h.showDaySum = [this](qint64 cents) {
        Label6->setVisible(true);
        Label6->setText(QString::fromStdString(frame::formata_valor(cents)) + QStringLiteral(" €"));
        setBackground(Shape1, 0xC0E0FF);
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
        h.printTicket = [this](const QList<cashup::TicketLine>& lines, const QString& job,
                               const std::function<void()>& beforeEnd) {
            QList<ReceiptLine> out;
            for (const cashup::TicketLine& l : lines) out.push_back({l.pontos > 0 ? l.pontos : 10, l.texto});
            // The cash-up holds the polling, so waiting here for the job to end stops no exchange.
            QString error = QStringLiteral("the print job did not end");
            QEventLoop loop;
            receiptPrinter().start(out, job, 0, &loop, [&](ReceiptPrinter::Result r, const QString& e) {
                error = r == ReceiptPrinter::Result::Printed ? QString() : (e.isEmpty() ? QStringLiteral("no printer") : e);
                loop.quit();
            });
            if (error == QStringLiteral("the print job did not end")) loop.exec();
            if (error.isEmpty() && beforeEnd) beforeEnd();
            return error;
        };
    h.pause = [](int ms) { espera(ms); };
    h.clock = cashUpClock ? cashUpClock : [] { return QDateTime::currentDateTime(); };
    h.dataFolder = QDir::currentPath();
    return h;
}

void Form_contadores::cashUpRequested()
{
    // The tick clears the request only after this returns: a second press finds this one running.
    if (cashUpRunning_) return;
    cashUpRunning_ = true;
    const std::unique_ptr<cashup::CashUpLine> line = cashup::lineFor(link_, ctx_.state);
    cashup::CashUpHost host = cashUpHost();
    cashup::CashUp run(ctx_.state, *line, host, cashUpTiming);
    try {
        runCashUpHeld(ctx_.state, *poller_, [&] { return run.run(); });
    } catch (const std::exception& e) {
        showMessage(QStringLiteral("Erro"), QString::fromLocal8Bit(e.what()));
    }
    lastCashUpEnding = run.ending();
    cashUpRunning_ = false;
}

void Form_contadores::recoverCashUp()
{
    const std::unique_ptr<cashup::CashUpLine> line = cashup::lineFor(link_, ctx_.state);
    cashup::CashUpHost host = cashUpHost();
    cashup::CashUp run(ctx_.state, *line, host, cashUpTiming);
    QStringList told;
    runCashUpHeld(ctx_.state, *poller_, [&] {
        told = run.recover();
        return !told.isEmpty();
    });
    if (!told.isEmpty())
        showMessage(tr4({"Fecho", "Cash-up", "Cierre de caja", "Clôture de caisse"}, ctx_.idioma), told.join(QLatin1Char('\n')));
}

} // namespace zozi
