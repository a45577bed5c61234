/*
 * Builds a scoreboard out of child labels and keeps it in proportion to the widget's size. The
 * constructor creates the children with placeholder texts, fill() puts one table's values into
 * them, and layOut() places them again after a resize. The last view is kept in shown_, because a
 * resize has to scale the photos anew from their paths.
 */
#include "scoreboard.h"

#include "common/media.h"
#include "tables.h"

#include <QFont>

namespace zozi::tournament {

namespace {
QLabel* label(QWidget* parent, const char* name, const QString& text, int pixels, Qt::Alignment align = Qt::AlignCenter)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(align);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return l;
}

QLabel* picture(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("background: black;"));
    return l;
}

void setPhoto(QLabel* l, const QString& path)
{
    // The picture is scaled to the label's present size, so the label needs its geometry before
    // this runs.
    const QPixmap p = photoPixmap(path);
    l->setPixmap(p.scaled(l->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
} // namespace

Scoreboard::Scoreboard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Scoreboard"));
    // Created first, so that the labels made after it are stacked above the background.
    wallpaper_comp = new QLabel(this);
    wallpaper_comp->setObjectName(QStringLiteral("wallpaper_comp"));
    wallpaper_comp->setScaledContents(true);
    wallpaper_comp->setPixmap(media::builtin(media::Builtin::Scoreboard));
    Label_mesa = label(this, "Label_mesa", QStringLiteral("Mesa 1"), 40);
    Label_jogador1 = label(this, "Label_jogador1", QStringLiteral("Jogador 1"), 24);
    Label_jogador2 = label(this, "Label_jogador2", QStringLiteral("Jogador 2"), 24);
    Picture_jogador1 = picture(this, "Picture_jogador1");
    Picture_jogador2 = picture(this, "Picture_jogador2");
    Label_pontos1 = label(this, "Label_pontos1", QStringLiteral("00"), 64);
    Label_pontos2 = label(this, "Label_pontos2", QStringLiteral("00"), 64);
    Label_sets = label(this, "Label_sets", QStringLiteral("0"), 40);
    // Values go by position in ScoreView's field order; the two empty ones are the photo paths.
    shown_ = {Label_mesa->text(), Label_jogador1->text(), Label_jogador2->text(), {}, {},
              Label_pontos1->text(), Label_pontos2->text(), Label_sets->text()};
    resize(kWidth, kHeight);
    // Qt holds back the resize event of a widget that is still hidden, so the first layout is done
    // directly.
    layOut();
}

void Scoreboard::fill(const ScoreView& v)
{
    shown_ = v;
    Label_mesa->setText(v.mesa);
    Label_jogador1->setText(v.jogador1);
    Label_jogador2->setText(v.jogador2);
    setPhoto(Picture_jogador1, v.foto1);
    setPhoto(Picture_jogador2, v.foto2);
    Label_pontos1->setText(v.pontos1);
    Label_pontos2->setText(v.pontos2);
    Label_sets->setText(v.sets);
}

void Scoreboard::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    layOut();
}

void Scoreboard::layOut()
{
    // Drawn on 600 x 450 and stretched with the board.
    const double fx = width() / double(kWidth), fy = height() / double(kHeight);
    // Width and height scale separately and fractions are cut off. On a 1200 x 900 board both
    // factors are 2, so Label_mesa goes to 200, 24 with size 800 x 104.
    auto at = [&](QWidget* w, int x, int y, int wd, int ht) {
        w->setGeometry(int(x * fx), int(y * fy), int(wd * fx), int(ht * fy));
    };
    at(wallpaper_comp, 0, 0, kWidth, kHeight);
    at(Label_mesa, 100, 12, 400, 52);
    at(Label_jogador1, 10, 72, 280, 36);
    at(Label_jogador2, 310, 72, 280, 36);
    at(Picture_jogador1, 75, 114, 150, 156);
    at(Picture_jogador2, 375, 114, 150, 156);
    at(Label_pontos1, 70, 282, 160, 80);
    at(Label_pontos2, 370, 282, 160, 80);
    at(Label_sets, 225, 372, 150, 60);
    // Runs after the labels have their new geometry, since each photo is fitted to its label.
    // Without any path, as during construction, no photo is loaded.
    if (!shown_.foto1.isEmpty() || !shown_.foto2.isEmpty()) {
        setPhoto(Picture_jogador1, shown_.foto1);
        setPhoto(Picture_jogador2, shown_.foto2);
    }
}

} // namespace zozi::tournament
