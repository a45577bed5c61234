#pragma once
// Clicks on labels and pictures, which have no clicked signal of their own.
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>
#include <functional>

namespace zozi {

class ClickFilter : public QObject {
public:
    ClickFilter(QWidget* target, std::function<void()> onClick) : QObject(target), onClick_(std::move(onClick))
    {
        target->installEventFilter(this);
        target->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            onClick_();
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> onClick_;
};

// The widget's clicks call onClick; the filter lives as long as the widget.
inline void onClick(QWidget* w, std::function<void()> f) { new ClickFilter(w, std::move(f)); }

} // namespace zozi
