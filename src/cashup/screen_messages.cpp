#include "screen_messages.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace zozi::cashup {

void ScreenMessages::tell(QWidget* parent, const QString& title, const QString& text)
{
    shown << ShownMessage{title, text};
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("reportMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

} // namespace zozi::cashup
