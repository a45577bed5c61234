/*
 * Builds the common frame of the operator screens and fits it to the display. A screen first puts
 * its controls down in 1024 x 768 coordinates with place and copies the main window's header and
 * footer with addFrame, then calls scale. The link between these steps is the "designRect"
 * property: place records it and scale reads it, so a control without it is left where it is.
 */
#include "menuframe.h"

#include "common/vbcolor.h"
#include "main/context.h"
#include "main/services.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTime>
#include <cmath>

namespace zozi::menuframe {

namespace {

constexpr double kDesignW = 1024.0;
constexpr double kDesignH = 768.0;

// Once a window has been scaled, its geometry is in screen pixels and no longer the design place.
// The recorded property is therefore preferred, and geometry serves only controls that were never
// given one.
QRect designRect(const QWidget* w)
{
    const QVariant r = w->property("designRect");
    return r.isValid() ? r.toRect() : w->geometry();
}

} // namespace

void place(QWidget* w, int x, int y, int width, int height)
{
    w->setGeometry(x, y, width, height);
    w->setProperty("designRect", QRect(x, y, width, height));
}

// The copies take captions and pictures as they are at this moment and do not follow later
// changes. A control missing from the main window is skipped, and the form owns all that is
// created.
void addFrame(QWidget* form, const MainContext& ctx)
{
    QWidget* main = ctx.main ? ctx.main->mainWindow() : nullptr;
    if (!main) return;
    for (const char* name : {"command_leiturax", "Command1", "Command_consulta", "Command_menu", "Command_anterior",
                             "Command_seguinte", "Command_sair"}) {
        const auto* src = main->findChild<QPushButton*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
        if (!src) continue;
        auto* b = new QPushButton(src->text(), form);
        b->setObjectName(QLatin1String(name));
        b->setEnabled(false);
        b->setFocusPolicy(Qt::NoFocus);
        const QRect r = designRect(src);
        place(b, r.x(), r.y(), r.width(), r.height());
    }
    // The pictures and the lamp sit exactly where the main screen has them.
    for (const char* name : {"Image2", "Image3", "Image4", "Shape_led"}) {
        const auto* src = main->findChild<QLabel*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
        if (!src) continue;
        auto* l = new QLabel(form);
        l->setObjectName(QLatin1String(name));
        // These labels take the current screen geometry and get no designRect, so scale leaves
        // them alone. Using place here would scale an already scaled position a second time.
        l->setGeometry(src->geometry());
        l->setScaledContents(true);
        if (qstrcmp(name, "Image4") == 0) l->setPixmap(QPixmap(ctx.main->textLogo()));
        else if (qstrcmp(name, "Shape_led") == 0) {
            l->setAutoFillBackground(true);
            setBackground(l, background(src));
        } else l->setPixmap(src->pixmap());
    }
    if (const auto* src = main->findChild<QLineEdit*>(QStringLiteral("Text1"), Qt::FindDirectChildrenOnly)) {
        auto* footer = new QLineEdit(QStringLiteral("Quorvila Zozi"), form);
        footer->setObjectName(QStringLiteral("Text1"));
        footer->setReadOnly(true);
        footer->setFocusPolicy(Qt::NoFocus);
        const QRect r = designRect(src);
        place(footer, r.x(), r.y(), r.width(), r.height());
    }
}

QRect mainDesignRect(const MainContext& ctx, const char* name, const QRect& fallback)
{
    QWidget* main = ctx.main ? ctx.main->mainWindow() : nullptr;
    const QWidget* w = main ? main->findChild<QWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly) : nullptr;
    return w ? designRect(w) : fallback;
}

// Call it after the controls are placed. Sizes are worked out from the recorded design values, so
// calling it again does not add up. On a 1280 x 1024 screen fx is 1.25 and fy is 1.333, and a
// control placed at 100, 90 with size 200 x 30 lands at 125, 120 with size 250 x 40.
void scale(QWidget* form)
{
    const QScreen* scr = QGuiApplication::primaryScreen();
    const QSize px = scr ? scr->geometry().size() : QSize(int(kDesignW), int(kDesignH));
    const double fx = px.width() / kDesignW;
    const double fy = px.height() / kDesignH;
    form->resize(px);
    // The search goes through nested controls too. Their places are relative to their parents, so
    // the same two factors fit at every depth.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const QVariant v = w->property("designRect");
        if (!v.isValid()) continue;
        const QRect d = v.toRect();
        w->setGeometry(int(std::lround(d.x() * fx)), int(std::lround(d.y() * fy)), int(std::lround(d.width() * fx)),
                       int(std::lround(d.height() * fy)));
    }
}

QString timeText() { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); }

} // namespace zozi::menuframe
