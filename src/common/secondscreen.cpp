#include "secondscreen.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace zozi::secondscreen {

int pick(const QList<QRect>& screens, const QRect& counter, const QList<bool>& sameDesktop)
{
    for (int i = 0; i < screens.size(); ++i) {
        // Geometries of different desktops share one origin: they say nothing of overlap.
        if (i < sameDesktop.size() && !sameDesktop[i]) return i;
        if (!screens[i].intersects(counter)) return i;
    }
    return -1;
}

QScreen* playersScreen(const QWidget* counter)
{
    const QList<QScreen*> all = QGuiApplication::screens();
    const QScreen* own = counter && counter->screen() ? counter->screen() : QGuiApplication::primaryScreen();
    QList<QRect> rects;
    QList<bool> sameDesktop;
    const QList<QScreen*> siblings = own ? own->virtualSiblings() : QList<QScreen*>{};
    for (QScreen* s : all) {
        rects << s->geometry();
        sameDesktop << (!own || s == own || siblings.contains(s));
    }
    const int i = pick(rects, own ? own->geometry() : QRect(), sameDesktop);
    return i < 0 ? nullptr : all[i];
}

namespace {

void place(QWidget* window, const QWidget* counter)
{
    QScreen* target = playersScreen(counter);
    if (!target) {
        window->hide();
        return;
    }
    window->setScreen(target);
    window->setGeometry(target->geometry());
    window->show();
}

} // namespace

void keepApart(QWidget* window, QWidget* counter)
{
    place(window, counter);
    QPointer<QWidget> w(window), c(counter);
    // Queued: a screen that goes away is still listed while its signal is delivered.
    auto again = [w, c] {
        QTimer::singleShot(0, w, [w, c] {
            if (w) place(w, c);
        });
    };
    QObject::connect(qApp, &QGuiApplication::screenAdded, window, again);
    QObject::connect(qApp, &QGuiApplication::screenRemoved, window, again);
}

} // namespace zozi::secondscreen
