/*
 * Draws three welcome slides in code and puts them on disk for a picture list that names them.
 * ensureSampleSlides() does the file work: for each slide that is listed but absent it calls
 * drawSampleSlide(), keeps the PNG bytes in memory and writes them out. The paths are relative, so
 * everything depends on the current directory.
 */
#include "samples.h"

#include "common/media.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace zozi::livetv {

// The position in this list is also the number passed to drawSampleSlide(), so reordering it
// changes which picture lands in which file.
QStringList sampleSlides()
{
    return {QStringLiteral("imagens/zozitv/1.png"), QStringLiteral("imagens/zozitv/2.png"),
            QStringLiteral("imagens/zozitv/3.png")};
}

namespace {

// Shrinks the font by 2 pixels at a time until the text fits the width, stopping at 12 even if it
// is still too wide. The dark copy, shifted by 3 pixels, is drawn first so that it lies under the
// text as a shadow.
void title(QPainter& p, const QRectF& r, const QString& text, int px, QColor colour)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(px);
    while (QFontMetrics(f).horizontalAdvance(text) > r.width() && f.pixelSize() > 12) f.setPixelSize(f.pixelSize() - 2);
    p.setFont(f);
    p.setPen(QColor(0, 0, 0, 150));
    p.drawText(r.translated(3, 3), Qt::AlignCenter, text);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

// A table seen from above: rails, cloth, pockets and a few balls.
void table(QPainter& p, const QRectF& r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(92, 48, 20));
    p.drawRoundedRect(r, 18, 18);
    const QRectF cloth = r.adjusted(22, 22, -22, -22);
    QRadialGradient felt(cloth.center(), cloth.width() * 0.7);
    felt.setColorAt(0, QColor(30, 150, 70));
    felt.setColorAt(1, QColor(10, 90, 40));
    p.setBrush(felt);
    p.drawRect(cloth);
    p.setBrush(QColor(8, 8, 8));
    for (QPointF c : {cloth.topLeft(), cloth.topRight(), cloth.bottomLeft(), cloth.bottomRight(),
                      QPointF(cloth.center().x(), cloth.top()), QPointF(cloth.center().x(), cloth.bottom())})
        p.drawEllipse(c, 14, 14);
    const QColor balls[] = {QColor(240, 200, 20), QColor(20, 60, 200), QColor(210, 30, 30), QColor(110, 30, 140),
                            QColor(240, 120, 20), QColor(20, 120, 50), QColor(130, 20, 20), QColor(15, 15, 15)};
    // The apex of a triangle of 1 + 2 + 3 + 4 = 10 balls opening to the right. Each row is centred
    // on the apex: the fourth has offsets -28.5, -9.5, 9.5 and 28.5. There are eight colours, so
    // the last two balls reuse the first two.
    const QPointF apex(cloth.left() + cloth.width() * 0.68, cloth.center().y());
    int k = 0;
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i <= row; ++i) {
            const QPointF c = apex + QPointF(row * 17.0, (i - row / 2.0) * 19.0);
            p.setBrush(balls[k++ % 8]);
            p.drawEllipse(c, 9, 9);
        }
    p.setBrush(QColor(250, 250, 245));
    p.drawEllipse(QPointF(cloth.left() + cloth.width() * 0.25, cloth.center().y()), 9, 9);
    // The cue starts outside the cloth and its tip ends just short of the white ball: on a cloth
    // 376 wide the ball's centre is about 11 pixels further right and its radius is 9.
    p.setPen(QPen(QColor(230, 200, 150), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(cloth.left() - 60, cloth.center().y() + 40), QPointF(cloth.left() + cloth.width() * 0.22, cloth.center().y() + 4));
}

// Everything is measured from c: the cup reaches from 80 above to 30 below, the stem to 70 and the
// base to 92. At (300, 250) the base ends at y 342, clear of the lower title at 370.
void trophy(QPainter& p, QPointF c)
{
    QLinearGradient gold(c - QPointF(60, 0), c + QPointF(60, 0));
    gold.setColorAt(0, QColor(170, 120, 20));
    gold.setColorAt(0.5, QColor(255, 225, 110));
    gold.setColorAt(1, QColor(170, 120, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(gold);
    QPainterPath cup;
    cup.moveTo(c + QPointF(-60, -80));
    cup.lineTo(c + QPointF(60, -80));
    cup.cubicTo(c + QPointF(60, 0), c + QPointF(20, 20), c + QPointF(10, 30));
    cup.lineTo(c + QPointF(-10, 30));
    cup.cubicTo(c + QPointF(-20, 20), c + QPointF(-60, 0), c + QPointF(-60, -80));
    p.drawPath(cup);
    p.drawRect(QRectF(c + QPointF(-8, 30), QSizeF(16, 40)));
    p.drawRoundedRect(QRectF(c + QPointF(-45, 70), QSizeF(90, 22)), 4, 4);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(gold, 10));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise. The left handle runs from
    // the top round the left side and the right one from the bottom round the right, so both open
    // towards the cup.
    p.drawArc(QRectF(c + QPointF(-95, -75), QSizeF(60, 60)), 90 * 16, 180 * 16);
    p.drawArc(QRectF(c + QPointF(35, -75), QSizeF(60, 60)), 270 * 16, 180 * 16);
}

} // namespace

// n is reduced modulo 3, so 4 draws the same slide as 1; it must not be negative, since the
// remainder also indexes the background colours.
QImage drawSampleSlide(int n)
{
    QImage img(600, 450, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 600, 450);
    const QColor tops[] = {QColor(20, 40, 100), QColor(70, 20, 60), QColor(10, 70, 70)};
    bg.setColorAt(0, tops[n % 3]);
    bg.setColorAt(1, QColor(6, 8, 18));
    p.fillRect(img.rect(), bg);
    switch (n % 3) {
    case 0:
        table(p, QRectF(90, 150, 420, 230));
        title(p, QRectF(20, 30, 560, 90), QStringLiteral("Bem-vindos!"), 64, QColor(255, 226, 120));
        break;
    case 1:
        trophy(p, QPointF(300, 250));
        title(p, QRectF(20, 25, 560, 80), QStringLiteral("Torneios todas as semanas"), 44, QColor(255, 240, 200));
        title(p, QRectF(20, 370, 560, 60), QStringLiteral("Inscreva-se no balcão"), 34, QColor(200, 220, 255));
        break;
    default: {
        // The banner of table 8 in its occupied state, from the same drawing function as the table
        // rotation uses.
        const QImage ball = media::drawTableBall(8, false);
        p.drawImage(QPointF(20, 160), ball);
        title(p, QRectF(20, 40, 560, 80), QStringLiteral("Mesas livres?"), 56, QColor(120, 255, 170));
        title(p, QRectF(20, 340, 560, 70), QStringLiteral("Veja aqui ao lado, mesa a mesa"), 34, QColor(230, 230, 240));
        break;
    }
    }
    return img;
}

void ensureSampleSlides(const QStringList& listed)
{
    const QStringList files = sampleSlides();
    // Drawn and compressed once per run, as the shipped pictures are.
    static QList<QByteArray> encoded(files.size());
    for (int i = 0; i < files.size(); ++i) {
        // Slides the list does not name are not created, and a file already there is kept whatever
        // it contains, so a hall's own picture under this name survives.
        if (!listed.contains(files[i]) || QFile::exists(files[i])) continue;
        QDir().mkpath(QFileInfo(files[i]).path());
        if (encoded[i].isEmpty()) {
            QBuffer buf(&encoded[i]);
            buf.open(QIODevice::WriteOnly);
            drawSampleSlide(i).save(&buf, "PNG");
        }
        QFile f(files[i]);
        // NewOnly makes the open fail if the file has appeared since the check above, instead of
        // overwriting it.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) continue;
        // A partly written file is removed, because the existence check would accept it at the
        // next call and the slide would stay broken.
        if (f.write(encoded[i]) != encoded[i].size() || !f.flush()) {
            f.close();
            f.remove();
        }
    }
}

} // namespace zozi::livetv
