// What the main screen does for its table tiles.
#include "form_aviso.h"
#include "form_contadores.h"
#include "common/messagebox.h"
#include "receipt.h"
#include "tariffs/form_programa_tarifas.h"

#include <QLabel>

namespace zozi {

namespace {
// The receipt printer lives with the screen, so "told once" holds for the whole run.
class ReceiptPrinterHolder : public QObject {
public:
    using QObject::QObject;
    ReceiptPrinter printer;
};
} // namespace

QPushButton* Form_contadores::lightButton(int index) { return Command_mesa(index); }

void Form_contadores::showAviso(const QString& text)
{
    // One notice window: a table counted while it is up adds its line to the ones before. It
    // stays above the window the operator looks at, and above the windows shown after it; the
    // messages of the same moment (no printer for its receipt) open beside it, never over it.
    if (aviso_ && !aviso_->isVisible()) aviso_ = nullptr; // closed with OK, on its way out
    if (!aviso_) {
        aviso_ = new Form_aviso(messagebox::frontWindow(this));
        messagebox::follow(aviso_);
        messagebox::keepClear(aviso_);
        if (!text.isNull()) aviso_->setAviso(text);
    } else if (!text.isNull()) {
        aviso_->addAviso(text);
    }
    aviso_->show();
    aviso_->raise();
}

void Form_contadores::openProgramaTarifas()
{
    auto* ecra = findChild<Form_programa_tarifas*>(QString(), Qt::FindDirectChildrenOnly);
    if (!ecra) {
        ecra = new Form_programa_tarifas(ctx_.state, ctx_.idioma,
                                         tariffLineFor(link_), this);
        ecra->avisar = [this](const QString& title, const QString& text) { showMessage(title, text); };
        ecra->Form_Load();
    } else {
        ecra->pedido();
    }
    ecra->show();
    ecra->raise();
}

void Form_contadores::tellOperator(const QString& title, const QString& text) { showMessage(title, text); }

ReceiptPrinter& Form_contadores::receiptPrinter()
{
    auto* holder = findChild<ReceiptPrinterHolder*>(QStringLiteral("receiptPrinter"), Qt::FindDirectChildrenOnly);
    if (!holder) {
        holder = new ReceiptPrinterHolder(this);
        holder->setObjectName(QStringLiteral("receiptPrinter"));
    }
    return holder->printer;
}

} // namespace zozi
