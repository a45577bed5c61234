#include "messagebox.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace zozi::messagebox {

namespace {

const char* const kNotOperator = "zoziNotOperatorWindow";
const char* const kFollows = "zoziFollowsFront";
const char* const kAbove = "zoziAboveBoxes";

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

    void add(QWidget* box) { boxes_ << box; }

    bool anyAbove() const
    {
        for (const QPointer<QWidget>& box : boxes_)
            if (box && box->isVisible() && box->property(kAbove).toBool()) return true;
        return false;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::Show:
        case QEvent::ZOrderChange:
            if (auto* w = qobject_cast<QWidget*>(o); candidate(w)) inFront(w);
            // A box opened later would cover one that is to stay above the others.
            else if (e->type() == QEvent::Show && w && boxes_.contains(w) && !w->property(kAbove).toBool() && anyAbove())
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
        for (bool above : {false, true})
            for (const QPointer<QWidget>& box : std::as_const(boxes_)) {
                if (!box || !box->isVisible() || box->property(kAbove).toBool() != above) continue;
                if (top && box->property(kFollows).toBool() && box->parentWidget() != top) moveTo(box, top);
                box->raise();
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

void notOperatorWindow(QWidget* window)
{
    if (window) window->setProperty(kNotOperator, true);
}

} // namespace zozi::messagebox
