/*
 * Paints the shipped pictures and the screens' own ones in memory, at fixed pixel sizes. drawAsset
 * chooses a painter by catalogue kind and drawBuiltin by enum value; the painters take a blank
 * image from canvas, set the QPainter up with begin and then paint from back to front, so the
 * order of the statements is the order of the layers. Balls, stars, centred text and glowing
 * frames come from shared helpers, which expect a painter already set up. The one state kept
 * between calls is the pixmap cache in builtin.
 */
#include "media.h"
#include "media_parts.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <algorithm>
#include <cmath>

// Every shipped picture, drawn with QPainter.
namespace zozi::media {
namespace {

// ---------------------------------------------------------------- drawing helpers

QFont font(qreal px, bool bold = true, bool italic = false)
{
    // The size is in pixels, so text keeps its place in the fixed-size pictures whatever the
    // screen's resolution. setPixelSize refuses zero and below, hence the floor of 1.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(qMax(1, qRound(px)));
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Text as an outline, filled with the painter's brush rather than its pen. It is centred by the
// box of the ink itself, not by the font's line height, so a digit sits in the true middle of its
// ball.
QPainterPath textPath(const QString& text, const QFont& f, QPointF centre)
{
    QPainterPath p;
    p.addText(0, 0, f, text);
    const QRectF b = p.boundingRect();
    return p.translated(centre - b.center());
}

QImage canvas(int w, int h, QColor fill = Qt::transparent)
{
    // Premultiplied alpha is the form QPainter blends fastest in; code that touches the pixels
    // directly, as desaturate does, must keep every channel at or below its alpha.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

// To be called once on a new painter. The drawing code counts on the pen being off, so that shapes
// have no outline; a step that sets a pen for an outline turns it off again before later fills.
void begin(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(Qt::NoPen);
}

QPainterPath star(QPointF c, qreal outer, qreal inner, int points = 5)
{
    QPainterPath p;
    for (int i = 0; i < points * 2; ++i) {
        // The first point is straight up, since y grows downwards, and outer and inner points
        // alternate. With 5 points the step is 36 degrees: tip at -90, notch at -54, next tip at
        // -18.
        const qreal a = -M_PI / 2 + i * M_PI / points;
        const qreal r = (i % 2) ? inner : outer;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        i ? p.lineTo(pt) : p.moveTo(pt);
    }
    p.closeSubpath();
    return p;
}

// Dims a region towards grey, for the "not in play" look.
void desaturate(QImage& img, const QRect& area, qreal keep, qreal lift)
{
    // Clipping to the image keeps scanLine and the column index in range when the area reaches
    // outside it; an area wholly outside gives an empty rectangle and no pass of the loops.
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = line[x];
            const int a = qAlpha(c);
            // A fully transparent pixel has no colour to dim, and in premultiplied form it must
            // stay zero.
            if (!a) continue;
            const qreal l = 0.30 * qRed(c) + 0.59 * qGreen(c) + 0.11 * qBlue(c);
            // Pulls the channel towards the grey l, then blends in a light grey of 0.85 alpha.
            // With keep and lift at 0.18, an opaque (200, 100, 50) has l = 124.5: red goes to
            // 138.1, then 138.1 * 0.82 + 39 = 152, and the whole pixel becomes (152, 137, 130).
            // The upper bound is a, not 255, because the values are premultiplied.
            auto mix = [&](int v) { return qBound(0, qRound((l + (v - l) * keep) * (1 - lift) + a * lift * 0.85), a); };
            line[x] = qRgba(mix(qRed(c)), mix(qGreen(c)), mix(qBlue(c)), a);
        }
    }
}

// ---------------------------------------------------------------- balls

QColor ballColour(int n)
{
    static const QColor c[] = {QColor(250, 250, 244), QColor(250, 196, 18), QColor(22, 62, 196),
                               QColor(214, 32, 32), QColor(98, 40, 156), QColor(246, 118, 18),
                               QColor(18, 132, 62), QColor(128, 28, 30), QColor(22, 22, 24)};
    if (n <= 0) return c[0];
    // A stripe shares the colour of the solid eight below it: 11 takes entry 3. The table ends at
    // 8, so n may not go past 16.
    return c[n > 8 ? n - 8 : n];
}

// n = 0 is the cue ball; 9..15 are stripes. label: the number printed, when it is not n.
void drawBall(QPainter& p, QPointF c, qreal r, int n, int label = -1)
{
    // The pen and brush set below must not leak into the caller's drawing; restore at the end
    // gives both back.
    p.save();
    p.setPen(Qt::NoPen);
    QPainterPath circle;
    circle.addEllipse(c, r, r);

    // shadow on the cloth or backdrop
    QRadialGradient sh(c + QPointF(r * 0.18, r * 0.28), r * 1.1);
    sh.setColorAt(0.75, QColor(0, 0, 0, 90));
    sh.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.setBrush(sh);
    p.drawEllipse(c + QPointF(r * 0.18, r * 0.28), r * 1.1, r * 1.1);

    const bool stripe = n >= 9;
    // A stripe starts as a white ball and gets its colour from the band painted next; a solid is
    // filled with its colour at once.
    p.setBrush(stripe || n == 0 ? QColor(250, 249, 242) : ballColour(n));
    p.drawPath(circle);
    if (stripe) {
        QPainterPath band;
        band.addRect(QRectF(c.x() - r, c.y() - r * 0.56, 2 * r, r * 1.12));
        p.setBrush(ballColour(n));
        // Cutting the band with the circle gives it the ball's own curved ends. It covers 0.56 of
        // the radius above and below the centre.
        p.drawPath(circle.intersected(band));
    }
    // Below a radius of 9 a number could not be read. Smaller solids get a plain pale dot instead,
    // except the 8; small stripes show their band alone.
    if (n > 0 && r >= 9) {
        const qreal dr = r * 0.47;
        p.setBrush(QColor(252, 252, 248));
        p.drawEllipse(c, dr, dr);
        const QString t = QString::number(label >= 0 ? label : n);
        p.setBrush(QColor(18, 18, 18));
        // Two or more digits take a smaller font to fit the white disc: at radius 62 one digit is
        // 38 pixels high, two are 31.
        p.drawPath(textPath(t, font(r * (t.size() > 1 ? 0.50 : 0.62)), c + QPointF(0, r * 0.01)));
    } else if (n > 0 && !stripe && n != 8 && r >= 4) {
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawEllipse(c, r * 0.38, r * 0.38);
    }

    // body shading: light from the upper left
    QRadialGradient shade(c + QPointF(-r * 0.35, -r * 0.4), r * 1.55);
    shade.setColorAt(0.0, QColor(255, 255, 255, 40));
    shade.setColorAt(0.45, QColor(0, 0, 0, 0));
    shade.setColorAt(0.85, QColor(0, 0, 0, 90));
    shade.setColorAt(1.0, QColor(0, 0, 0, 150));
    p.setBrush(shade);
    p.drawPath(circle);

    const QPointF hc = c + QPointF(-r * 0.36, -r * 0.46);
    QRadialGradient spec(hc, r * 0.34);
    spec.setColorAt(0.0, QColor(255, 255, 255, 235));
    spec.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(spec);
    p.drawEllipse(hc, r * 0.34, r * 0.24);
    p.restore();
}

// ---------------------------------------------------------------- digits (12 x 17, red on white)

QImage drawDigit(int d)
{
    // Opaque white, because the digits are saved as GIF through a conversion that drops alpha.
    QImage img = canvas(12, 17, Qt::white);
    QPainter p(&img);
    begin(p);
    // segments a..g as bits, for 0..9
    static const int mask[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    // A value outside 0 to 9 lights bit 6 alone, the middle bar, and so shows a dash. For 1 the
    // mask 0x06 lights bits 1 and 2, the two on the right.
    const int m = (d >= 0 && d <= 9) ? mask[d] : 0x40;
    // The x and y values are the centre lines of the segments, h is half their thickness and g the
    // gap left at each corner, so that neighbouring segments do not run together.
    const qreal x0 = 2.6, x1 = 9.4, y0 = 2.1, y1 = 8.5, y2 = 14.9, h = 1.05, g = 0.55;
    auto horiz = [&](qreal y) {
        QPainterPath s;
        s.moveTo(x0 + g, y);
        s.lineTo(x0 + g + h, y - h);
        s.lineTo(x1 - g - h, y - h);
        s.lineTo(x1 - g, y);
        s.lineTo(x1 - g - h, y + h);
        s.lineTo(x0 + g + h, y + h);
        s.closeSubpath();
        return s;
    };
    auto vert = [&](qreal x, qreal ya, qreal yb) {
        QPainterPath s;
        s.moveTo(x, ya + g);
        s.lineTo(x + h, ya + g + h);
        s.lineTo(x + h, yb - g - h);
        s.lineTo(x, yb - g);
        s.lineTo(x - h, yb - g - h);
        s.lineTo(x - h, ya + g + h);
        s.closeSubpath();
        return s;
    };
    // The order must follow the mask's bits: top, upper right, lower right, bottom, lower left,
    // upper left, middle.
    const QPainterPath seg[7] = {horiz(y0), vert(x1, y0, y1), vert(x1, y1, y2), horiz(y2),
                                 vert(x0, y1, y2), vert(x0, y0, y1), horiz(y1)};
    // a slight lean, as on LED displays
    QTransform lean(1, 0, -0.07, 1, 0.07 * y1, 0);
    // The shear moves x by 0.07 * (8.5 - y): the top bar goes about 0.45 to the right, the bottom
    // one as far to the left, and the middle one stays. Unlit segments are painted too, in a faint
    // pink.
    for (int i = 0; i < 7; ++i) {
        const bool on = m & (1 << i);
        p.setBrush(on ? QColor(226, 14, 14) : QColor(252, 238, 238));
        p.drawPath(lean.map(seg[i]));
    }
    return img;
}

// ---------------------------------------------------------------- table pictures (151 x 215)

void drawCue(QPainter& p, QPointF tip, QPointF butt)
{
    // Unit vector along the cue; nrm is the same turned by a right angle. The tip and the butt
    // must be different points, or this divides by zero.
    const QPointF dir = (butt - tip) / std::hypot(butt.x() - tip.x(), butt.y() - tip.y());
    const QPointF nrm(-dir.y(), dir.x());
    const qreal len = std::hypot(butt.x() - tip.x(), butt.y() - tip.y());
    // A slice of the cue between distances a and b from the tip, with half-widths wa and wb at its
    // ends. Slices that meet use the same half-width there, so the taper has no steps.
    auto quad = [&](qreal a, qreal b, qreal wa, qreal wb) {
        QPolygonF q;
        q << tip + dir * a + nrm * wa << tip + dir * b + nrm * wb << tip + dir * b - nrm * wb
          << tip + dir * a - nrm * wa;
        return q;
    };
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawPolygon(quad(0, len, 1.2, 2.6).translated(1.5, 2));
    p.setBrush(QColor(70, 130, 200));
    p.drawPolygon(quad(0, 2, 1.0, 1.05));
    p.setBrush(QColor(244, 238, 220));
    p.drawPolygon(quad(2, 5, 1.05, 1.15));
    QLinearGradient wood(tip + nrm * 2, tip - nrm * 2);
    wood.setColorAt(0, QColor(236, 200, 140));
    wood.setColorAt(0.5, QColor(210, 160, 96));
    wood.setColorAt(1, QColor(160, 110, 60));
    p.setBrush(wood);
    // The shaft runs to 0.6 of the length and the dark handle from there. For the cue on the
    // table, 57 long, the change comes at about 34.
    p.drawPolygon(quad(5, len * 0.6, 1.15, 1.9));
    p.setBrush(QColor(40, 24, 18));
    p.drawPolygon(quad(len * 0.6, len, 1.9, 2.6));
}

QImage drawTable(bool active)
{
    const int W = 151, H = 215;
    QImage img = canvas(W, H);
    QPainter p(&img);
    begin(p);

    QLinearGradient bg(0, 0, 0, H);
    bg.setColorAt(0, QColor(234, 238, 255));
    bg.setColorAt(1, QColor(196, 200, 250));
    p.fillRect(img.rect(), bg);

    // light plaque behind the caption, so every caption colour reads
    const QRectF plaque(4.5, 4.5, 142, 33);
    QLinearGradient pg(plaque.topLeft(), plaque.bottomLeft());
    pg.setColorAt(0, QColor(255, 255, 255));
    pg.setColorAt(1, QColor(226, 232, 252));
    p.setPen(QPen(QColor(150, 160, 220), 1));
    p.setBrush(pg);
    p.drawRoundedRect(plaque, 7, 7);
    p.setPen(Qt::NoPen);

    const QRectF outer(6, 43, 139, 168);
    p.setBrush(QColor(40, 40, 90, 70));
    p.drawRoundedRect(outer.translated(2, 3), 12, 12);
    QLinearGradient wood(outer.topLeft(), outer.bottomRight());
    wood.setColorAt(0.0, QColor(150, 74, 38));
    wood.setColorAt(0.5, QColor(104, 46, 22));
    wood.setColorAt(1.0, QColor(136, 64, 32));
    p.setBrush(wood);
    p.drawRoundedRect(outer, 12, 12);
    p.setPen(QPen(QColor(255, 220, 180, 90), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(outer.adjusted(1.5, 1.5, -1.5, -1.5), 11, 11);
    p.setPen(Qt::NoPen);

    // The cloth is the frame less 13 on each side: from (19, 56), 113 wide and 142 high. The
    // sights, pockets and spots are placed from it; the balls in play have fixed coordinates and
    // must be moved by hand if it changes.
    const QRectF felt = outer.adjusted(13, 13, -13, -13);
    p.setBrush(QColor(14, 84, 38));
    p.drawRect(felt.adjusted(-4, -4, 4, 4));
    QRadialGradient cloth(felt.center() - QPointF(0, 10), felt.height() * 0.72);
    cloth.setColorAt(0.0, QColor(74, 186, 96));
    cloth.setColorAt(0.6, QColor(30, 140, 64));
    cloth.setColorAt(1.0, QColor(18, 100, 44));
    p.setBrush(cloth);
    p.drawRect(felt);

    // sights on the rails
    p.setBrush(QColor(242, 232, 204));
    auto sight = [&](QPointF c) {
        QPolygonF d;
        d << c + QPointF(0, -2.2) << c + QPointF(2.2, 0) << c + QPointF(0, 2.2) << c + QPointF(-2.2, 0);
        p.drawPolygon(d);
    };
    for (int k = 1; k <= 3; ++k) {
        const qreal x = felt.left() + felt.width() * k / 4;
        sight({x, outer.top() + 6.5});
        sight({x, outer.bottom() - 6.5});
    }
    // The fourth eighth is left out because the side pocket is there: 56 + 142 * 4 / 8 = 127, the
    // cloth's middle height.
    for (int k : {1, 2, 3, 5, 6, 7}) {
        const qreal y = felt.top() + felt.height() * k / 8;
        sight({outer.left() + 6.5, y});
        sight({outer.right() - 6.5, y});
    }

    // pockets
    auto pocket = [&](QPointF c, qreal r) {
        QRadialGradient g(c, r);
        g.setColorAt(0, QColor(0, 0, 0));
        g.setColorAt(0.8, QColor(20, 20, 20));
        g.setColorAt(1, QColor(60, 60, 60));
        p.setPen(QPen(QColor(50, 26, 12), 1.5));
        p.setBrush(g);
        p.drawEllipse(c, r, r);
        p.setPen(Qt::NoPen);
    };
    pocket(felt.topLeft() + QPointF(0.5, 0.5), 7.5);
    pocket(felt.topRight() + QPointF(-0.5, 0.5), 7.5);
    pocket(felt.bottomLeft() + QPointF(0.5, -0.5), 7.5);
    pocket(felt.bottomRight() + QPointF(-0.5, -0.5), 7.5);
    pocket({felt.left() - 1.5, felt.center().y()}, 6.5);
    pocket({felt.right() + 1.5, felt.center().y()}, 6.5);

    const qreal cx = felt.center().x();
    p.setBrush(QColor(255, 255, 255, 120));
    // The spot is where the front ball of the rack stands, and the line at 140 is where the
    // waiting cue ball lies; the other branch below uses the same two heights.
    p.drawEllipse(QPointF(cx, 100), 1.2, 1.2);
    p.setPen(QPen(QColor(255, 255, 255, 50), 0.8));
    p.drawLine(QPointF(felt.left(), 140), QPointF(felt.right(), 140));
    p.setPen(Qt::NoPen);

    const qreal r = 5;
    if (active) {
        // a game on: balls spread, cue lined up
        const struct { qreal x, y; int n; } balls[] = {
            {48, 74, 1}, {96, 70, 3}, {70, 90, 9}, {40, 112, 5}, {112, 96, 11},
            {62, 118, 8}, {88, 104, 14}, {34, 86, 6}, {118, 124, 2}};
        for (const auto& b : balls) drawBall(p, {b.x, b.y}, r, b.n);
        drawBall(p, {100, 128}, r, 0);
        // The tip stops about 2.4 short of the cue ball's edge. The butt, at x = 158, lies past
        // the 151-wide picture and is cut off by it.
        drawCue(p, {106.5, 131.5}, {158, 156});
        // Painted after the balls and the cue so that the light falls on them too, but only within
        // the cloth.
        QRadialGradient lamp(felt.center() - QPointF(0, 20), felt.height() * 0.6);
        lamp.setColorAt(0, QColor(255, 255, 220, 40));
        lamp.setColorAt(1, QColor(255, 255, 220, 0));
        p.setBrush(lamp);
        p.drawRect(felt);
    } else {
        // racked and waiting
        static const int rack[5][5] = {{1}, {9, 2}, {10, 8, 3}, {11, 4, 12, 5}, {6, 13, 7, 14, 15}};
        // Height of the triangle between three touching balls: 8.66 for a radius of 5, so
        // neighbouring rows touch without overlapping.
        const qreal rowStep = std::sqrt(3.0) * r;
        // Rows go from the back, at y = 65.4, to the single front ball at y = 100. Row k holds k +
        // 1 balls centred on cx; the back row starts at 75.5 - 20 = 55.5.
        for (int k = 4; k >= 0; --k)
            for (int i = 0; i <= k; ++i)
                drawBall(p, {cx + (i - k / 2.0) * 2 * r, 100 - k * rowStep}, r, rack[k][i]);
        drawBall(p, {cx, 140}, r, 0);
    }
    // The painter must let go of the image before desaturate writes to its pixels directly. The
    // area starts at 41, just under the caption plaque, which keeps its full brightness.
    p.end();
    if (!active) desaturate(img, QRect(0, 41, W, H - 41), 0.18, 0.18);
    return img;
}

// ---------------------------------------------------------------- euro pictures (120 x 140, on the button colour)

QImage drawEuro(bool bright)
{
    // Filled with an opaque colour, since these are saved as BMP without alpha.
    QImage img = canvas(120, 140, QColor(192, 192, 255));
    QPainter p(&img);
    begin(p);
    const QPointF c(60, 66);
    const qreal R = 44;

    if (bright) {
        QRadialGradient glow(c, 66);
        glow.setColorAt(0.55, QColor(255, 244, 150, 230));
        glow.setColorAt(1.0, QColor(255, 244, 150, 0));
        p.setBrush(glow);
        p.drawEllipse(c, 66, 66);
        p.setBrush(QColor(255, 214, 60, 150));
        // Sixteen rays, one every 22.5 degrees, each 4.5 degrees to either side of its axis. They
        // start 2 outside the coin's edge and end at 66, where the glow has faded out.
        for (int i = 0; i < 16; ++i) {
            const qreal a = i * M_PI / 8, w = M_PI / 40;
            QPolygonF ray;
            ray << c + QPointF(std::cos(a - w), std::sin(a - w)) * (R + 2)
                << c + QPointF(std::cos(a), std::sin(a)) * (R + 22)
                << c + QPointF(std::cos(a + w), std::sin(a + w)) * (R + 2);
            p.drawPolygon(ray);
        }
    }
    p.setBrush(QColor(40, 40, 110, 80));
    p.drawEllipse(c + QPointF(3, 4), R, R);

    // Both coins share one set of colours. The dim one divides their brightness by 1.35, so 255
    // becomes about 189, and a colour changed here changes in both pictures.
    auto tone = [&](int r, int g, int b) { return bright ? QColor(r, g, b) : QColor(r, g, b).darker(135); };
    QRadialGradient rim(c - QPointF(R * 0.4, R * 0.4), R * 2);
    rim.setColorAt(0, tone(255, 236, 140));
    rim.setColorAt(0.5, tone(214, 160, 36));
    rim.setColorAt(1, tone(150, 100, 14));
    p.setPen(QPen(tone(130, 86, 10), 1.5));
    p.setBrush(rim);
    p.drawEllipse(c, R, R);

    const qreal F = R * 0.84;
    QRadialGradient face(c - QPointF(F * 0.3, F * 0.35), F * 1.5);
    face.setColorAt(0, tone(255, 240, 160));
    face.setColorAt(0.5, tone(240, 190, 60));
    face.setColorAt(1, tone(196, 140, 26));
    p.setPen(QPen(tone(170, 120, 20), 1));
    p.setBrush(face);
    p.drawEllipse(c, F, F);
    p.setPen(Qt::NoPen);

    p.setBrush(tone(176, 122, 18));
    for (int i = 0; i < 12; ++i) {
        // Twelve stars, 30 degrees apart and beginning at the top, as on a clock face.
        const qreal a = -M_PI / 2 + i * M_PI / 6;
        p.drawPath(star(c + QPointF(std::cos(a), std::sin(a)) * (F - 6.5), 3.2, 1.3));
    }

    // One outline painted three times looks raised: dark towards the lower right, light towards
    // the upper left, and the face colour over the middle of both.
    const QPainterPath sign = textPath(QString(QChar(0x20AC)), font(40), c);
    p.setBrush(tone(140, 92, 8));
    p.drawPath(sign.translated(1.2, 1.2));
    p.setBrush(tone(255, 248, 210));
    p.drawPath(sign.translated(-0.9, -0.9));
    p.setBrush(tone(214, 154, 30));
    p.drawPath(sign);
    return img;
}

// ---------------------------------------------------------------- live screen ball pictures (563 x 140, alpha)

QImage drawBallBanner(int picture);
QImage drawTableBanner(int table, bool free);

QImage drawBallBanner(int picture)
{
    // Pictures 1 to 15 show a table in use, 16 to 30 the same tables free: 18 is table 3, free.
    const bool free = picture > 15;
    return drawTableBanner(free ? picture - 15 : picture, free);
}

// Tables past 15 take the colours of balls 1 to 15 again, with their own number.
QImage drawTableBanner(int table, bool free)
{
    // Tables 15, 16 and 17 give balls 15, 1 and 2. The table must be at least 1: 0 would give the
    // cue ball, which carries no number.
    const int n = (table - 1) % 15 + 1;
    QImage img = canvas(563, 140);
    QPainter p(&img);
    begin(p);

    const QRectF plate(104, 22, 452, 96);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawRoundedRect(plate.translated(3, 5), 22, 22);
    QLinearGradient body(plate.topLeft(), plate.bottomLeft());
    body.setColorAt(0, QColor(34, 40, 64, 235));
    body.setColorAt(1, QColor(8, 10, 20, 235));
    // The one colour that tells the state, green for free and orange for in use; the plate's
    // border and the lamp both take it.
    const QColor accent = free ? QColor(46, 204, 96) : QColor(255, 150, 20);
    p.setPen(QPen(accent, 3));
    p.setBrush(body);
    p.drawRoundedRect(plate, 22, 22);
    p.setPen(Qt::NoPen);
    QLinearGradient gloss(plate.topLeft(), plate.center());
    gloss.setColorAt(0, QColor(255, 255, 255, 60));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(gloss);
    // The shine covers only the upper half: the bottom edge is raised by 48, half of the plate's
    // 96.
    p.drawRoundedRect(plate.adjusted(4, 4, -4, -plate.height() / 2), 18, 18);

    // state lamp at the right end
    const QPointF lamp(522, 70);
    QRadialGradient halo(lamp, 22);
    halo.setColorAt(0, QColor(accent.red(), accent.green(), accent.blue(), 160));
    halo.setColorAt(1, QColor(accent.red(), accent.green(), accent.blue(), 0));
    p.setBrush(halo);
    p.drawEllipse(lamp, 22, 22);
    QRadialGradient bulb(lamp - QPointF(3, 3), 12);
    bulb.setColorAt(0, accent.lighter(170));
    bulb.setColorAt(1, accent.darker(120));
    p.setBrush(bulb);
    p.drawEllipse(lamp, 10, 10);

    // Painted last because it overlaps the plate, which starts at 104 while the ball reaches to
    // 132. The colour comes from n and the printed number from table.
    drawBall(p, {70, 70}, 62, n, table);
    return img;
}

// ---------------------------------------------------------------- default player photo (188 x 196)

QImage drawNoPhoto()
{
    // The same 188 x 196 as the two photo openings on the tournament scoreboard, so it fills one
    // without scaling.
    QImage img = canvas(188, 196);
    QPainter p(&img);
    begin(p);
    QLinearGradient bg(0, 0, 0, 196);
    bg.setColorAt(0, QColor(228, 232, 240));
    bg.setColorAt(1, QColor(186, 192, 206));
    p.fillRect(img.rect(), bg);
    QLinearGradient fig(0, 40, 0, 196);
    fig.setColorAt(0, QColor(160, 168, 184));
    fig.setColorAt(1, QColor(120, 128, 146));
    p.setBrush(fig);
    QPainterPath body;
    body.moveTo(18, 196);
    body.cubicTo(22, 140, 60, 124, 94, 124);
    body.cubicTo(128, 124, 166, 140, 170, 196);
    body.closeSubpath();
    p.drawPath(body);
    p.drawEllipse(QPointF(94, 78), 34, 38);
    p.setPen(QPen(QColor(150, 156, 172), 2));
    p.setBrush(Qt::NoBrush);
    // The line is 2 wide and centred on the rectangle, so an inset of 1 keeps its whole width
    // inside the picture.
    p.drawRect(QRectF(1, 1, 186, 194));
    return img;
}

// ---------------------------------------------------------------- default hall logo (170 x 84)

QImage drawLogo()
{
    QImage img = canvas(170, 84);
    QPainter p(&img);
    begin(p);
    QLinearGradient g(0, 0, 0, 84);
    g.setColorAt(0, QColor(32, 50, 108));
    g.setColorAt(1, QColor(10, 16, 44));
    // Covers the transparent canvas completely; the logo is saved as JPEG, which has no alpha.
    p.fillRect(img.rect(), g);
    p.setPen(QPen(QColor(222, 180, 70), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 3, 164, 78), 10, 10);
    p.setPen(Qt::NoPen);
    drawBall(p, {36, 42}, 23, 8);
    p.setBrush(Qt::white);
    QPainterPath name;
    // Placed by its left end and baseline rather than through textPath, so both lines of the name
    // start near the same left edge.
    name.addText(68, 40, font(19), QStringLiteral("Quorvila"));
    p.drawPath(name);
    p.setBrush(QColor(232, 190, 80));
    QFont f = font(17);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 5);
    QPainterPath zozi;
    zozi.addText(70, 64, f, QStringLiteral("ZOZI"));
    p.drawPath(zozi);
    return img;
}

// ---------------------------------------------------------------- component and screen pictures

QImage drawWaiterCall()
{
    QImage img = canvas(153, 213);
    QPainter p(&img);
    begin(p);
    QLinearGradient bg(0, 0, 0, 213);
    bg.setColorAt(0, QColor(255, 222, 130));
    bg.setColorAt(1, QColor(246, 150, 48));
    p.fillRect(img.rect(), bg);
    QRadialGradient halo(QPointF(76, 90), 90);
    halo.setColorAt(0, QColor(255, 255, 230, 170));
    halo.setColorAt(1, QColor(255, 255, 230, 0));
    p.setBrush(halo);
    p.drawEllipse(QPointF(76, 90), 90, 90);

    // waiter: jacket, shirt, bow tie, head, raised tray
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawEllipse(QPointF(78, 132), 46, 6);
    QPainterPath jacket;
    jacket.moveTo(34, 130);
    jacket.cubicTo(36, 98, 52, 86, 76, 86);
    jacket.cubicTo(100, 86, 116, 98, 118, 130);
    jacket.closeSubpath();
    p.setBrush(QColor(28, 30, 40));
    p.drawPath(jacket);
    QPolygonF shirt;
    shirt << QPointF(64, 87) << QPointF(88, 87) << QPointF(76, 124);
    p.setBrush(Qt::white);
    p.drawPolygon(shirt);
    p.setBrush(QColor(200, 20, 30));
    QPolygonF bow;
    bow << QPointF(66, 86) << QPointF(76, 91) << QPointF(86, 86) << QPointF(86, 98) << QPointF(76, 93)
        << QPointF(66, 98);
    p.drawPolygon(bow);
    // The raised arm is one thick line with round ends, which saves a shape for the sleeve. The
    // hand covers its upper end, and the tray painted later covers part of the hand.
    p.setPen(QPen(QColor(28, 30, 40), 9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(106, 96), QPointF(120, 56));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 198, 160));
    p.drawEllipse(QPointF(121, 52), 5.5, 5.5);
    QRadialGradient skin(QPointF(70, 56), 26);
    skin.setColorAt(0, QColor(252, 218, 186));
    skin.setColorAt(1, QColor(226, 176, 136));
    p.setBrush(skin);
    p.drawEllipse(QPointF(76, 62), 20, 22);
    p.setBrush(QColor(60, 40, 30));
    QPainterPath hair;
    hair.moveTo(56, 58);
    hair.cubicTo(56, 34, 96, 34, 96, 58);
    hair.cubicTo(90, 46, 64, 46, 56, 58);
    p.drawPath(hair);
    p.setBrush(QColor(40, 30, 24));
    p.drawEllipse(QPointF(69, 63), 2, 2.4);
    p.drawEllipse(QPointF(83, 63), 2, 2.4);
    p.setPen(QPen(QColor(150, 70, 50), 1.6, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise from the right. From 200 over 140
    // degrees passes through the bottom, which makes a smile.
    p.drawArc(QRectF(69, 64, 14, 10), 200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    // tray with a glass
    QLinearGradient tray(0, 42, 0, 50);
    tray.setColorAt(0, QColor(240, 240, 246));
    tray.setColorAt(1, QColor(150, 152, 166));
    p.setBrush(tray);
    p.drawEllipse(QPointF(122, 46), 26, 5);
    QPolygonF glass;
    glass << QPointF(112, 18) << QPointF(124, 18) << QPointF(121, 42) << QPointF(115, 42);
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawPolygon(glass);
    QPolygonF drink;
    // The drink keeps to the sloping sides of the glass: 8 below the rim they have moved in from
    // 112 to 113 and from 124 to 123.
    drink << QPointF(113, 26) << QPointF(123, 26) << QPointF(121, 42) << QPointF(115, 42);
    p.setBrush(QColor(230, 120, 40, 200));
    p.drawPolygon(drink);

    // service bell with ring marks
    const QPointF bc(76, 182);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawEllipse(bc + QPointF(2, 8), 48, 6);
    p.setBrush(QColor(70, 46, 30));
    p.drawRoundedRect(QRectF(bc.x() - 46, bc.y(), 92, 8), 3, 3);
    QRadialGradient dome(bc + QPointF(-12, -26), 50);
    dome.setColorAt(0, QColor(255, 246, 200));
    dome.setColorAt(0.4, QColor(236, 190, 60));
    dome.setColorAt(1, QColor(150, 100, 14));
    p.setBrush(dome);
    QPainterPath d;
    d.moveTo(bc.x() - 36, bc.y());
    // The curve rises only three quarters of the way to its control points, 33 of the 44. The stem
    // below spans 32 to 40 above the base, so its foot just enters the dome.
    d.cubicTo(bc.x() - 36, bc.y() - 44, bc.x() + 36, bc.y() - 44, bc.x() + 36, bc.y());
    d.closeSubpath();
    p.drawPath(d);
    p.setBrush(QColor(120, 80, 12));
    p.drawRect(QRectF(bc.x() - 2.5, bc.y() - 40, 5, 8));
    p.setBrush(QColor(236, 190, 60));
    p.drawEllipse(QPointF(bc.x(), bc.y() - 41), 6, 3.5);
    // ring marks either side of the dome
    p.setPen(QPen(QColor(120, 40, 10), 3, Qt::SolidLine, Qt::RoundCap));
    const QPointF ring(bc.x(), bc.y() - 22);
    for (int deg : {160, 180, 200, 20, 0, -20}) {
        // The sine is negated because y grows downwards, so 20 points to the upper right. The
        // marks run from 42 to 52 from the centre, clear of the dome's half-width of 36.
        const QPointF d(std::cos(qDegreesToRadians(qreal(deg))), -std::sin(qDegreesToRadians(qreal(deg))));
        p.drawLine(ring + d * 42, ring + d * 52);
    }
    return img;
}

QImage drawCabinet()
{
    QImage img = canvas(128, 258, QColor(192, 192, 255));
    QPainter p(&img);
    begin(p);
    QLinearGradient side(0, 0, 128, 0);
    side.setColorAt(0, QColor(20, 40, 130));
    side.setColorAt(0.5, QColor(44, 86, 210));
    side.setColorAt(1, QColor(20, 40, 130));
    QPainterPath body;
    // The outline goes clockwise from the top left and swells by 4 on each side at y = 188, just
    // below the control panel. The later parts lie on top of it at fixed positions.
    body.moveTo(6, 2);
    body.lineTo(122, 2);
    body.lineTo(122, 150);
    body.lineTo(126, 188);
    body.lineTo(122, 256);
    body.lineTo(6, 256);
    body.lineTo(2, 188);
    body.lineTo(6, 150);
    body.closeSubpath();
    p.setPen(QPen(QColor(120, 220, 255), 2));
    p.setBrush(side);
    p.drawPath(body);
    p.setPen(Qt::NoPen);

    const QRectF marquee(12, 6, 104, 34);
    QLinearGradient mg(marquee.topLeft(), marquee.bottomLeft());
    mg.setColorAt(0, QColor(255, 250, 200));
    mg.setColorAt(1, QColor(255, 190, 40));
    p.setBrush(mg);
    p.drawRoundedRect(marquee, 5, 5);
    p.setBrush(QColor(220, 40, 120));
    // Centres at 22, 43, 64, 85 and 106; the third is the middle of the marquee.
    for (int i = 0; i < 5; ++i) p.drawPath(star({22.0 + i * 21, 23}, 7, 3));

    p.setBrush(QColor(12, 12, 20));
    p.drawRoundedRect(QRectF(12, 46, 104, 104), 6, 6);
    const QRectF screen(20, 76, 88, 66);
    QLinearGradient sg(screen.topLeft(), screen.bottomLeft());
    sg.setColorAt(0, QColor(20, 30, 90));
    sg.setColorAt(1, QColor(10, 120, 160));
    p.setBrush(sg);
    p.drawRoundedRect(screen, 4, 4);
    p.setBrush(QColor(120, 255, 140));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j) p.drawRect(QRectF(30 + i * 18, 84 + j * 12, 9, 6));
    p.setBrush(QColor(255, 240, 90));
    p.drawRect(QRectF(60, 128, 10, 6));
    // The reflection comes after the figures on the screen, so it lies over them like glass.
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawRoundedRect(QRectF(22, 78, 84, 20), 4, 4);

    QPolygonF panel;
    panel << QPointF(6, 152) << QPointF(122, 152) << QPointF(118, 186) << QPointF(10, 186);
    QLinearGradient pg(0, 152, 0, 186);
    pg.setColorAt(0, QColor(90, 130, 240));
    pg.setColorAt(1, QColor(40, 70, 170));
    p.setBrush(pg);
    p.drawPolygon(panel);
    p.setPen(QPen(QColor(30, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(36, 176), QPointF(36, 164));
    p.setPen(Qt::NoPen);
    QRadialGradient knob(QPointF(34, 161), 7);
    knob.setColorAt(0, QColor(255, 150, 150));
    knob.setColorAt(1, QColor(190, 20, 20));
    p.setBrush(knob);
    p.drawEllipse(QPointF(36, 163), 6, 6);
    const QColor buttons[] = {QColor(250, 210, 30), QColor(40, 200, 90), QColor(240, 60, 60)};
    for (int i = 0; i < 3; ++i) {
        // The same button 1.5 lower and darker is painted first and shows beneath it as its side.
        p.setBrush(buttons[i].darker(150));
        p.drawEllipse(QPointF(66 + i * 16, 171), 6, 5);
        p.setBrush(buttons[i]);
        p.drawEllipse(QPointF(66 + i * 16, 169.5), 6, 5);
    }

    p.setBrush(QColor(16, 28, 90));
    p.drawRoundedRect(QRectF(12, 192, 104, 60), 4, 4);
    for (int i = 0; i < 2; ++i) {
        p.setBrush(QColor(255, 140, 20));
        p.drawRoundedRect(QRectF(40 + i * 36, 243, 12, 6), 2, 2);
        p.setBrush(QColor(20, 20, 20));
        p.drawRect(QRectF(45 + i * 36, 244, 2, 4));
    }
    return img;
}

void drawTrophy(QPainter& p, QPointF at, qreal k)
{
    p.save();
    p.translate(at);
    p.scale(k, k);
    // The last transform set is the first applied to a point: the cup's centre (60, 38) moves to
    // the origin, is scaled by k and then lands on at. With k = 1.05 and at = (44, 42), the rim's
    // left end (42, 10) goes to (25.1, 12.6). restore below puts the caller's coordinates back.
    p.translate(-60, -38);
    QLinearGradient gold(40, 0, 80, 0);
    gold.setColorAt(0, QColor(200, 140, 20));
    gold.setColorAt(0.4, QColor(255, 234, 140));
    gold.setColorAt(1, QColor(180, 120, 10));
    p.setBrush(gold);
    QPainterPath cup;
    cup.moveTo(42, 10);
    cup.lineTo(78, 10);
    cup.cubicTo(78, 34, 70, 42, 60, 44);
    cup.cubicTo(50, 42, 42, 34, 42, 10);
    p.drawPath(cup);
    p.drawRect(QRectF(57, 43, 6, 10));
    p.drawRoundedRect(QRectF(48, 52, 24, 6), 2, 2);
    p.setBrush(QColor(60, 34, 20));
    p.drawRoundedRect(QRectF(44, 58, 32, 9), 2, 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(210, 160, 40), 3));
    // Half circles for the handles: from 90 degrees over 180 is the left half, from -90 the right.
    p.drawArc(QRectF(33, 14, 14, 16), 90 * 16, 180 * 16);
    p.drawArc(QRectF(73, 14, 14, 16), -90 * 16, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawPath(star({60, 24}, 7, 3));
    p.restore();
}

// The main screen's header picture that opens the tournament; the lower right
// corner stays plain because the link lamp may sit there.
QImage drawTournament()
{
    QImage img = canvas(300, 84);
    QPainter p(&img);
    begin(p);
    const QRectF card(1, 1, 298, 82);
    QLinearGradient g(card.topLeft(), card.bottomLeft());
    g.setColorAt(0, QColor(34, 52, 112));
    g.setColorAt(1, QColor(10, 16, 44));
    p.setPen(QPen(QColor(222, 180, 70), 2));
    p.setBrush(g);
    p.drawRoundedRect(card, 12, 12);
    p.setPen(Qt::NoPen);
    QLinearGradient gloss(0, 2, 0, 40);
    gloss.setColorAt(0, QColor(255, 255, 255, 50));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(gloss);
    p.drawRoundedRect(QRectF(4, 3, 292, 38), 10, 10);

    drawTrophy(p, {44, 42}, 1.05);
    // At radius 8 these balls are under drawBall's limit for numbers: the 1 shows a pale dot, the
    // 9 only its stripe.
    drawBall(p, {20, 66}, 8, 1);
    drawBall(p, {68, 66}, 8, 9);
    p.setBrush(Qt::white);
    p.drawPath(textPath(QStringLiteral("Quorvila Zozi"), font(26, true, true), QPointF(178, 34)));
    p.setBrush(QColor(232, 190, 80));
    // The stars run from 130 to 226, so their middle is 178, the centre of the title above.
    for (int i = 0; i < 5; ++i) p.drawPath(star({130.0 + i * 24, 62}, 7, 3));
    return img;
}

QImage drawPowerIcon()
{
    QImage img = canvas(40, 40);
    QPainter p(&img);
    begin(p);
    QRadialGradient g(QPointF(15, 13), 26);
    g.setColorAt(0, QColor(255, 120, 110));
    g.setColorAt(1, QColor(170, 16, 20));
    p.setPen(QPen(QColor(110, 10, 10), 1.5));
    p.setBrush(g);
    p.drawEllipse(QPointF(20, 20), 18, 18);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(11, 12, 18, 18), 125 * 16, -250 * 16);
    p.drawLine(QPointF(20, 9), QPointF(20, 20));
    return img;
}

// Outlines a box with a soft glow and leaves its inside alone. Callers fill the box first; the
// brush is left off afterwards, so they must set it again before the next fill.
void glowFrame(QPainter& p, const QRectF& r, qreal radius, QColor colour)
{
    for (int i = 4; i >= 1; --i) {
        QColor c = colour;
        // From the widest line to the narrowest: widths 8, 6, 4, 2 with alpha 30, 50, 70, 90. They
        // lie on one another, so the light builds up towards the edge.
        c.setAlpha(30 + (4 - i) * 20);
        p.setPen(QPen(c, i * 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, radius, radius);
    }
    p.setPen(QPen(colour.lighter(140), 1.2));
    p.drawRoundedRect(r, radius, radius);
    p.setPen(Qt::NoPen);
}

QImage drawLiveBackground()
{
    QImage img = canvas(1280, 720);
    QPainter p(&img);
    begin(p);
    QLinearGradient bg(0, 0, 0, 720);
    bg.setColorAt(0, QColor(16, 24, 56));
    bg.setColorAt(1, QColor(4, 6, 18));
    p.fillRect(img.rect(), bg);
    QRadialGradient glow(QPointF(340, 120), 700);
    glow.setColorAt(0, QColor(60, 90, 200, 90));
    glow.setColorAt(1, QColor(60, 90, 200, 0));
    // Filling the whole picture is harmless: past 700 from its centre the gradient keeps its last
    // colour, fully transparent, so no border shows.
    p.fillRect(img.rect(), glow);
    p.setPen(QPen(QColor(255, 255, 255, 7), 1));
    // The lines climb to the right at 45 degrees, 720 across for 720 up. They start a full height
    // left of the picture, or the upper left corner would stay bare.
    for (int x = -720; x < 1280; x += 24) p.drawLine(QPointF(x, 720), QPointF(x + 720, 0));
    p.setPen(Qt::NoPen);

    const QColor cyan(60, 190, 255);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawRoundedRect(QRectF(40, 62, 610, 94), 14, 14);
    glowFrame(p, QRectF(40, 62, 610, 94), 14, cyan);
    p.setBrush(Qt::black);
    p.drawRect(QRectF(43, 179, 600, 453));
    // 6 outside the black area on every side, so the glow, 4 wide at most on its inner side, never
    // reaches into it.
    glowFrame(p, QRectF(37, 173, 612, 465), 10, cyan);
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawRoundedRect(QRectF(676, 60, 592, 576), 18, 18);
    glowFrame(p, QRectF(676, 60, 592, 576), 18, QColor(40, 110, 220));
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawRoundedRect(QRectF(1133, 5, 133, 51), 8, 8);
    glowFrame(p, QRectF(1133, 5, 133, 51), 8, cyan);
    p.setBrush(QColor(0, 0, 0, 160));
    p.drawRect(QRectF(8, 656, 721, 65));
    glowFrame(p, QRectF(5, 652, 727, 66), 6, QColor(230, 170, 40));

    p.setBrush(QColor(255, 255, 255, 90));
    p.drawPath(textPath(QStringLiteral("Quorvila Zozi"), font(22, true, true), QPointF(1010, 682)));
    drawBall(p, {1200, 682}, 20, 8);
    return img;
}

QImage drawScoreboard()
{
    QImage img = canvas(600, 450);
    QPainter p(&img);
    begin(p);
    QLinearGradient wood(0, 0, 600, 450);
    wood.setColorAt(0, QColor(130, 62, 28));
    wood.setColorAt(1, QColor(80, 34, 14));
    p.fillRect(img.rect(), wood);
    QRadialGradient cloth(QPointF(300, 210), 380);
    cloth.setColorAt(0, QColor(48, 160, 80));
    cloth.setColorAt(1, QColor(12, 80, 36));
    p.setBrush(cloth);
    p.drawRoundedRect(QRectF(10, 10, 580, 430), 12, 12);

    // A dark, slightly see-through box with a coloured edge. It turns the pen off again, which the
    // fills after it rely on.
    auto plate = [&](const QRectF& r, QColor edge) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(30, 36, 60, 230));
        g.setColorAt(1, QColor(6, 8, 18, 230));
        p.setPen(QPen(edge, 2));
        p.setBrush(g);
        p.drawRoundedRect(r, 8, 8);
        p.setPen(Qt::NoPen);
    };
    const QColor gold(226, 184, 70);
    plate(QRectF(126, 34, 349, 53), gold);
    plate(QRectF(12, 116, 273, 49), QColor(120, 200, 255));
    plate(QRectF(316, 116, 273, 49), QColor(120, 200, 255));
    for (const QRectF& r : {QRectF(58, 164, 188, 196), QRectF(357, 164, 188, 196)}) {
        p.setBrush(Qt::black);
        p.drawRect(r);
        p.setPen(QPen(gold, 3));
        p.setBrush(Qt::NoBrush);
        // The 3-wide line, centred 3 outside the opening, starts 1.5 away from it and leaves the
        // full 188 x 196 for the photo.
        p.drawRect(r.adjusted(-3, -3, 3, 3));
        p.setPen(Qt::NoPen);
    }
    plate(QRectF(58, 366, 189, 45), QColor(255, 90, 60));
    plate(QRectF(354, 366, 197, 45), QColor(255, 90, 60));
    plate(QRectF(252, 322, 97, 39), gold);

    const QPainterPath vs = textPath(QStringLiteral("VS"), font(38, true, true), QPointF(301, 252));
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawPath(vs.translated(2, 3));
    // The gradient is set in picture coordinates, 20 above and 20 below the text's centre at 252.
    // If the text moves, these numbers must move with it.
    QLinearGradient vg(0, 232, 0, 272);
    vg.setColorAt(0, QColor(255, 240, 160));
    vg.setColorAt(1, QColor(210, 150, 30));
    p.setBrush(vg);
    p.drawPath(vs);
    return img;
}

} // namespace

// Of the kinds, only digits and balls use arg. The picture is drawn anew on each call; picture()
// and assetData() in media.cpp keep the results.
QImage parts::drawAsset(const Asset& a)
{
    using parts::Kind;
    switch (a.kind) {
    case Kind::Digit: return drawDigit(a.arg);
    case Kind::TableActive: return drawTable(true);
    case Kind::TableInactive: return drawTable(false);
    case Kind::Euro1: return drawEuro(true);
    case Kind::Euro2: return drawEuro(false);
    case Kind::Ball: return drawBallBanner(a.arg);
    case Kind::NoPhoto: return drawNoPhoto();
    case Kind::Logo: return drawLogo();
    // Named instead of left to a default, so that a compiler can warn when a new kind has no case
    // here.
    case Kind::Sound: break;
    }
    return {};
}

QImage drawBuiltin(Builtin which)
{
    switch (which) {
    case Builtin::WaiterCall: return drawWaiterCall();
    case Builtin::MachineCabinet: return drawCabinet();
    case Builtin::Tournament: return drawTournament();
    case Builtin::PowerIcon: return drawPowerIcon();
    case Builtin::LiveBackground: return drawLiveBackground();
    case Builtin::Scoreboard: return drawScoreboard();
    }
    return {};
}

// Draws each picture on first use and keeps it for the rest of the run. The cache has no lock, in
// keeping with QPixmap's own tie to the GUI thread.
QPixmap builtin(Builtin which)
{
    static QHash<int, QPixmap> cache;
    auto it = cache.find(int(which));
    if (it == cache.end()) it = cache.insert(int(which), QPixmap::fromImage(drawBuiltin(which)));
    return it.value();
}

QImage drawTableBall(int table, bool free)
{
    // Zero and negative tables are drawn as table 1, which keeps the ball sum in drawTableBanner
    // within 1 to 15.
    return drawTableBanner(std::max(1, table), free);
}

} // namespace zozi::media
