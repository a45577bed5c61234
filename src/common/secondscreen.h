#pragma once
// The players' window belongs on a monitor of its own: never over the counter's screen.
#include <QList>
#include <QRect>

class QScreen;
class QWidget;

namespace zozi::secondscreen {

// Of the screens' geometries, the one for the players' window: the first that does not
// overlap the counter's screen, or that lies on another desktop (sameDesktop[i] false: not
// the counter's screen nor one of its virtual siblings, as a second X screen, which has its
// own 0,0); -1 when there is none (a single monitor, or mirrored ones).
int pick(const QList<QRect>& screens, const QRect& counter, const QList<bool>& sameDesktop = {});

// The screen for the players' window now; null with a single monitor.
QScreen* playersScreen(const QWidget* counter);

// Where the players' window goes for a trial on a single monitor: an ordinary window of half the
// screen's width at 16:9, in its bottom right-hand corner.
QRect trialGeometry(const QRect& available);

// Keeps window filling a screen other than counter's: shown there while there is one, and placed
// again when a monitor is connected or removed later. While there is none it is hidden, or, with
// trialWindow, shown as an ordinary framed window (trialGeometry) that never takes the focus nor
// stays above the counter's screen.
void keepApart(QWidget* window, QWidget* counter, bool trialWindow = false);

} // namespace zozi::secondscreen
