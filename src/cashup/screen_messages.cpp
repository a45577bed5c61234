/*
 * Keeps each message in a list and, where there is a real screen, also opens a box for it.
 */
#include "screen_messages.h"

#include <QGuiApplication>
#include "common/messagebox.h"

namespace zozi::cashup {

void ScreenMessages::tell(QWidget* parent, const QString& title, const QString& text)
{
    // Recorded before the platform check, so offscreen runs keep it.
    shown << ShownMessage{title, text};
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    auto* box = messagebox::make(parent, QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("reportMessage"));
    box->setWindowModality(Qt::NonModal);
    box->show();
}

} // namespace zozi::cashup
