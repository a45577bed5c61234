/*
 * Paints a pixmap of pale, shaded balls in staggered rows, worked out from the requested size
 * alone. Nothing but a fixed colour table outlives a call, so equal sizes give equal pictures.
 */
#include "pictures.h"

#include <QPainter>
#include <QRadialGradient>
#include <array>

namespace zozi::machines {

QPixmap paleBalls(QSize size)
{
    // An empty size still gives a 1 x 1 pixmap, because a QPainter cannot begin on a null one.
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    pm.fill(QColor(236, 236, 255));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Washed-out ball colours, laid on a loose grid so that the tiles stay readable over them.
    static const std::array<QColor, 8> colours{QColor(255, 236, 160), QColor(170, 190, 255), QColor(255, 175, 175),
                                               QColor(215, 180, 240), QColor(255, 205, 160), QColor(170, 225, 185),
                                               QColor(220, 190, 170), QColor(205, 205, 205)};
    // A height of 450 gives a radius of 50, so the rows lie 150 apart and the balls of a row 200
    // apart; odd rows start further right.
    const int r = std::max(12, size.height() / 9);
    int k = 0;
    for (int y = r; y < size.height() + r; y += 3 * r) {
        for (int x = (y / (3 * r)) % 2 ? 2 * r : r / 2; x < size.width() + r; x += 4 * r, ++k) {
            const QPointF c(x, y);
            QRadialGradient g(c - QPointF(r * 0.35, r * 0.4), r * 1.3);
            g.setColorAt(0, QColor(255, 255, 255));
            g.setColorAt(0.35, colours[std::size_t(k) % colours.size()]);
            g.setColorAt(1, colours[std::size_t(k) % colours.size()].darker(112));
            p.setBrush(g);
            p.drawEllipse(c, r, r);
            p.setBrush(QColor(255, 255, 255, 200));
            p.drawEllipse(c, r * 0.4, r * 0.4);
        }
    }
    return pm;
}

} // namespace zozi::machines
