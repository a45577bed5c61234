#include "vbcolor.h"

#include <QRegularExpression>
#include <QWidget>

namespace zozi {

void setBackground(QWidget* w, quint32 bgr)
{
    w->setProperty("bgr", bgr);
    const QColor c = fromBgr(bgr);
    // Style sheets win over palettes on push buttons, so the colour goes through both.
    QString sheet = w->styleSheet();
    static const QRegularExpression old(QStringLiteral("background-color:[^;]*;"));
    sheet.remove(old);
    w->setStyleSheet(sheet + QStringLiteral("background-color:%1;").arg(c.name()));
}

quint32 background(const QWidget* w)
{
    const QVariant v = w->property("bgr");
    return v.isValid() ? v.toUInt() : toBgr(w->palette().color(w->backgroundRole()));
}

} // namespace zozi
