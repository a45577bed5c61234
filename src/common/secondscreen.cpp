/*
 * Puts the players' window on a screen clear of the counter's and keeps it there as monitors come
 * and go. keepApart places the window once and again after each screen signal; place gets its
 * target from playersScreen, which turns the current screens into rectangles and desktop flags for
 * pick to choose from. Without a target the window is hidden or, for a trial, shrunk into a
 * corner.
 */
#include "secondscreen.h"
#include "messagebox.h"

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
        // Edges that only touch do not intersect: with the counter at 0,0 1920x1080, a screen at
        // 1920,0 is taken and a mirrored one at 0,0 is passed over.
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

QRect trialGeometry(const QRect& available)
{
    const int w = available.width() / 2;
    const int h = w * 9 / 16;
    // right() and bottom() are the last pixels inside, hence the + 1: 1920x1040 at 0,0 gives w
    // 960, h 540 and a corner at 960,500.
    return QRect(available.right() + 1 - w, available.bottom() + 1 - h, w, h);
}

namespace {

void place(QWidget* window, const QWidget* counter, bool trialWindow, Qt::WindowFlags own)
{
    QScreen* target = playersScreen(counter);
    if (!target && !trialWindow) {
        window->hide();
        return;
    }
    if (!target) {
        const QScreen* one = counter && counter->screen() ? counter->screen() : QGuiApplication::primaryScreen();
        if (window->windowFlags() != Qt::Window) window->setWindowFlags(Qt::Window);
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->setGeometry(trialGeometry(one ? one->availableGeometry() : QRect(0, 0, 1024, 768)));
        window->show();
        // Behind the counter's screen until the operator brings it forward.
        window->lower();
        return;
    }
    // setWindowFlags hides a visible window, so it runs only on a difference, and before show().
    if (window->windowFlags() != own) window->setWindowFlags(own);
    window->setScreen(target);
    window->setGeometry(target->geometry());
    window->show();
}

} // namespace

void keepApart(QWidget* window, QWidget* counter, bool trialWindow)
{
    // Read before the first place(), which may set plain Qt::Window for a trial; this copy
    // restores the flags once a second monitor appears.
    const Qt::WindowFlags own = window->windowFlags();
    messagebox::notOperatorWindow(window);
    place(window, counter, trialWindow, own);
    QPointer<QWidget> w(window), c(counter);
    // Queued: a screen that goes away is still listed while its signal is delivered.
    auto again = [w, c, trialWindow, own] {
        QTimer::singleShot(0, w, [w, c, trialWindow, own] {
            if (w) place(w, c, trialWindow, own);
        });
    };
    QObject::connect(qApp, &QGuiApplication::screenAdded, window, again);
    QObject::connect(qApp, &QGuiApplication::screenRemoved, window, again);
}

} // namespace zozi::secondscreen
