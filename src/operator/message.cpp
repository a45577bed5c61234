/*
 * Shows a non-modal message box and returns at once, without waiting for the operator.
 */
#include "message.h"

#include "common/messagebox.h"

namespace zozi {

QMessageBox* tellOperator(QWidget* parent, const QString& title, const QString& text, std::function<void()> then)
{
    auto* box = messagebox::make(parent, QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("operatorMessage"));
    box->setWindowModality(Qt::NonModal);
    // finished also comes when the box is closed by other means than the button.
    if (then) QObject::connect(box, &QMessageBox::finished, box, [then = std::move(then)] { then(); });
    box->show();
    return box;
}

} // namespace zozi
