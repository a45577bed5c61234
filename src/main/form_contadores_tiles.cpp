// What the main screen does for its table tiles.
#include "form_aviso.h"
#include "form_contadores.h"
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
    // One notice window: a later table's message replaces the earlier one.
    auto* aviso = findChild<Form_aviso*>(QString(), Qt::FindDirectChildrenOnly);
    if (!aviso) aviso = new Form_aviso(this);
    if (!text.isNull()) aviso->setAviso(text);
    aviso->show();
    aviso->raise();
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
