#include "message.h"

#include <QMessageBox>

namespace zozi {

QMessageBox* tellOperator(QWidget* parent, const QString& title, const QString& text, std::function<void()> then)
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("operatorMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    if (then) QObject::connect(box, &QMessageBox::finished, box, [then = std::move(then)] { then(); });
    box->show();
    return box;
}

} // namespace zozi
