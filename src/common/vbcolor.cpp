#include "vbcolor.h"

#include <QRegularExpression>
#include <QWidget>

namespace zozi {

void setBackground(QWidget* w, quint32 bgr)
{
    w->setProperty("bgr", bgr);
    const QColor c = fromBgr(bgr);
    // Style sheets win over palettes on push buttons, so the colour goes through a sheet; the
    // selector keeps it on this widget instead of cascading into every child.
    if (w->objectName().isEmpty()) w->setObjectName(QStringLiteral("bg%1").arg(quintptr(w), 0, 16));
    QString sheet = w->styleSheet();
    const QString rule = QStringLiteral("#%1 { background-color: %2; }").arg(w->objectName(), c.name());
    if (sheet.endsWith(rule)) return; // the polling sets the same colour at every tick: no restyle
    static const QRegularExpression old(QStringLiteral("#[A-Za-z0-9_]+\\s*\\{\\s*background-color:[^}]*\\}"));
    sheet.remove(old);
    w->setStyleSheet(sheet + rule);
}

quint32 background(const QWidget* w)
{
    const QVariant v = w->property("bgr");
    return v.isValid() ? v.toUInt() : toBgr(w->palette().color(w->backgroundRole()));
}

} // namespace zozi
