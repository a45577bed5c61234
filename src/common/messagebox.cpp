#include "messagebox.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace zozi::messagebox {

namespace {

const char* const kNotOperator = "zoziNotOperatorWindow";
const char* const kFollows = "zoziFollowsFront";
const char* const kAbove = "zoziAboveBoxes";
const char* const kClear = "zoziKeptClear";

// How high a box is kept: a notice kept clear over those kept above, over the others.
int rank(const QWidget* box)
{
    if (box->property(kClear).toBool()) return 2;
    return box->property(kAbove).toBool() ? 1 : 0;
}

// Moves box off the notice: under it, over it, to its right or its left, the first of these that
// fits on the notice's screen; on a screen too small for any, where it covers the least of it.
void moveClear(QWidget* box, const QWidget* notice)
{
    const QScreen* screen = notice->screen();
    if (!screen) return;
    constexpr int kGap = 8;
    const QRect area = screen->availableGeometry();
    const QRect n = notice->frameGeometry();
    const QSize size = box->frameGeometry().size();
    const int x = n.center().x() - size.width() / 2;
    const int y = n.center().y() - size.height() / 2;
    const QPoint places[] = {{x, n.bottom() + 1 + kGap}, {x, n.top() - kGap - size.height()},
                             {n.right() + 1 + kGap, y}, {n.left() - kGap - size.width(), y}};
    QPoint best = box->frameGeometry().topLeft();
    qint64 leastCovered = std::numeric_limits<qint64>::max();
    for (const QPoint& p : places) {
        const QPoint onScreen(std::max(area.left(), std::min(p.x(), area.right() + 1 - size.width())),
                              std::max(area.top(), std::min(p.y(), area.bottom() + 1 - size.height())));
        const QRect covered = QRect(onScreen, size).intersected(n);
        const qint64 c = covered.isEmpty() ? 0 : qint64(covered.width()) * covered.height();
        if (c < leastCovered) {
            leastCovered = c;
            best = onScreen;
        }
        if (c == 0) break;
    }
    box->move(best);
}

bool candidate(const QWidget* w)
{
    if (!w || !w->isWindow() || qobject_cast<const QMessageBox*>(w)) return false;
    if (w->property(kNotOperator).toBool() || w->property(kFollows).toBool()) return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

class Tracker : public QObject {
public:
    Tracker() : QObject(qApp)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (candidate(w) && w->isVisible()) order_ << w;
        qApp->installEventFilter(this);
    }

    QWidget* front(const QWidget* except = nullptr) const
    {
        for (qsizetype k = order_.size() - 1; k >= 0; --k) {
            QWidget* w = order_[k];
            if (w && w != except && w->isVisible() && candidate(w)) return w;
        }
        return nullptr;
    }

    void add(QWidget* box)
    {
        if (!boxes_.contains(box)) boxes_ << box;
    }

    bool anyAbove(int r) const
    {
        for (const QPointer<QWidget>& box : boxes_)
            if (box && box->isVisible() && rank(box) > r) return true;
        return false;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::Show:
        case QEvent::ZOrderChange:
            if (auto* w = qobject_cast<QWidget*>(o); candidate(w)) inFront(w);
            // A box opened later would cover one that is to stay above it; a notice kept clear
            // moves the boxes already up off itself.
            else if (e->type() == QEvent::Show && w && boxes_.contains(w) && (rank(w) == 2 || anyAbove(rank(w))))
                schedule();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // A notice kept clear that grows or moves may come over a box.
            if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow() && w->isVisible() && w->property(kClear).toBool())
                schedule();
            break;
        case QEvent::Hide:
        case QEvent::DeferredDelete:
            if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow() && !qobject_cast<QMessageBox*>(w) && !boxes_.contains(w))
                going(w);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void inFront(QWidget* w)
    {
        order_.removeAll(w);
        order_.removeAll(nullptr);
        order_ << w;
        schedule();
    }

    // Queued: a window being shown is mapped after its show event, and would cover them.
    void schedule()
    {
        if (!pending_) {
            pending_ = true;
            QTimer::singleShot(0, this, [this] { lift(); });
        }
    }

    void lift()
    {
        pending_ = false;
        boxes_.removeAll(nullptr);
        QWidget* top = front();
        // In the order they came, those that stay above the others last.
        for (int r : {0, 1, 2})
            for (const QPointer<QWidget>& box : std::as_const(boxes_)) {
                if (!box || !box->isVisible() || rank(box) != r) continue;
                if (top && box->property(kFollows).toBool() && box->parentWidget() != top) moveTo(box, top);
                box->raise();
            }
        // Once placed over their windows: none left lying under a notice kept clear.
        for (const QPointer<QWidget>& notice : std::as_const(boxes_)) {
            if (!notice || !notice->isVisible() || rank(notice) != 2) continue;
            for (const QPointer<QWidget>& box : std::as_const(boxes_))
                if (box && box->isVisible() && rank(box) < 2 && box->frameGeometry().intersects(notice->frameGeometry()))
                    moveClear(box, notice);
        }
    }

    void going(QWidget* w)
    {
        boxes_.removeAll(nullptr);
        QWidget* next = front(w);
        for (const QPointer<QWidget>& box : std::as_const(boxes_))
            if (box->parentWidget() == w && box->property(kFollows).toBool() && next) moveTo(box, next);
    }

    static void moveTo(QWidget* box, QWidget* parent)
    {
        const bool shown = box->isVisible();
        box->setParent(parent, box->windowFlags());
        if (shown) box->show();
    }

    QList<QPointer<QWidget>> order_;
    // As widgets: a box's own hide comes in while it is being destroyed, when it is no longer a
    // QMessageBox.
    QList<QPointer<QWidget>> boxes_;
    bool pending_ = false;
};

Tracker* tracker()
{
    static QPointer<Tracker> t;
    if (!t && qApp) t = new Tracker;
    return t;
}

} // namespace

void track() { tracker(); }

QWidget* frontWindow(QWidget* asker)
{
    QWidget* w = tracker() ? tracker()->front() : nullptr;
    return w ? w : (asker ? asker->window() : nullptr);
}

QMessageBox* make(QWidget* asker, QMessageBox::Icon icon, const QString& title, const QString& text,
                  QMessageBox::StandardButtons buttons, Parent parent)
{
    QWidget* over = parent == Parent::Front ? frontWindow(asker) : (asker ? asker->window() : nullptr);
    auto* box = new QMessageBox(icon, title, text, buttons, over);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setProperty(kFollows, parent == Parent::Front);
    if (Tracker* t = tracker()) t->add(box);
    return box;
}

void follow(QWidget* window)
{
    if (!window) return;
    window->setProperty(kFollows, true);
    if (Tracker* t = tracker()) t->add(window);
}

void keepAbove(QMessageBox* box)
{
    if (box) box->setProperty(kAbove, true);
}

void keepClear(QWidget* window)
{
    if (!window) return;
    window->setProperty(kClear, true);
    if (Tracker* t = tracker()) t->add(window);
}

void notOperatorWindow(QWidget* window)
{
    if (window) window->setProperty(kNotOperator, true);
}

} // namespace zozi::messagebox
