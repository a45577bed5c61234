/*
 * Lays screens out in pixels of the 1024 x 768 design and stretches them to the real size. Placing
 * a control leaves its design place on the widget as a property; a fit walks the widget tree and
 * computes each geometry afresh from it, so repeated fits pile up no rounding errors. Fonts work
 * alike: the one found at the first fit is kept, and later fits start from it. The copy of the
 * main screen's frame is placed the same way, then takes over places, captions and lamp colour
 * from the live window by object name.
 */
#include "screenframe.h"

#include <QEvent>

#include <QFontMetrics>

#include "common/media.h"
#include "common/vbcolor.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QWidget>
#include <cmath>

namespace zozi::screenframe {

namespace {

const char* const kDesignRect = "designRect";
const char* const kDesignPos = "designPos";

int scaled(int v, double f) { return int(std::lround(v * f)); }

const char* const kLabelFont = "fitLabelFont";
const char* const kCaptionFont = "fitCaptionFont";

// A label that never went through fitLabel has no kept font and is left alone. The widest line
// decides the size for the whole text; starting from the kept font lets a label that became wider
// grow its letters again.
void refitLabel(QLabel* l)
{
    const QVariant base = l->property(kLabelFont);
    if (!base.isValid()) return;
    QString longest;
    const QFontMetrics m(base.value<QFont>());
    for (const QString& line : l->text().split(QLatin1Char('\n')))
        if (m.horizontalAdvance(line) > m.horizontalAdvance(longest)) longest = line;
    const int room = l->contentsRect().width() - 2 * l->margin() - 2;
    l->setFont(fitFont(base.value<QFont>(), longest, room));
}

// Places are relative to the parent, so the same factors serve at every depth. A child with
// neither property stays where it is, but its own children are still visited; child windows are
// skipped with all they hold.
void fitChildren(QWidget* parent, double fx, double fy)
{
    for (QWidget* w : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isWindow()) continue;
        if (const QVariant r = w->property(kDesignRect); r.isValid()) {
            const QRect d = r.toRect();
            w->setGeometry(scaled(d.x(), fx), scaled(d.y(), fy), scaled(d.width(), fx), scaled(d.height(), fy));
            if (auto* l = qobject_cast<QLabel*>(w)) refitLabel(l);
            else if (auto* b = qobject_cast<QPushButton*>(w); b && b->property(kCaptionFont).isValid()) fitCaption(b);
        } else if (const QVariant p = w->property(kDesignPos); p.isValid()) {
            w->move(scaled(p.toPoint().x(), fx), scaled(p.toPoint().y(), fy));
        }
        fitChildren(w, fx, fy);
    }
}

template <typename W>
W* placed(QWidget* parent, const QString& name, const QRect& design)
{
    auto* w = new W(parent);
    w->setObjectName(name);
    place(w, design);
    return w;
}

QLabel* centred(QWidget* parent, const QString& name, const QRect& design, Lettering lettering)
{
    auto* l = placed<QLabel>(parent, name, design);
    l->setAlignment(Qt::AlignCenter);
    if (lettering == Lettering::Large) {
        QFont big = l->font();
        big.setPointSizeF(14);
        big.setBold(true);
        l->setFont(big);
    }
    return l;
}

// The copies get their captions from each screen after they are made: fitted when shown or
// resized, as the main screen fits its own.
class FitOnShow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show || e->type() == QEvent::Resize)
            if (auto* b = qobject_cast<QPushButton*>(o)) fitCaption(b);
        return false;
    }
};

QPushButton* inertButton(QWidget* parent, const char* name, const QRect& design)
{
    auto* b = placed<QPushButton>(parent, QLatin1String(name), design);
    b->setEnabled(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->installEventFilter(new FitOnShow(b));
    return b;
}

} // namespace

void place(QWidget* w, const QRect& design)
{
    w->setGeometry(design);
    w->setProperty(kDesignRect, design);
}

void placeAt(QWidget* w, const QPoint& design)
{
    w->move(design);
    w->setProperty(kDesignPos, design);
}

// A control given only to placeAt has no kept rectangle: it answers with its present geometry,
// scaled or not.
QRect designRect(const QWidget* w)
{
    const QVariant r = w->property(kDesignRect);
    return r.isValid() ? r.toRect() : w->geometry();
}

// Each value is rounded by itself, so neighbours can overlap by a pixel: left 1000 and width 1000
// give 67 + 67 = 134, while a control at left 2000 starts at 133.
QRect twips(int left, int top, int width, int height)
{
    auto px = [](int t) { return int(std::lround(t / 15.0)); };
    return {px(left), px(top), px(width), px(height)};
}

QSize fitToScreen(QWidget* window, const QScreen* screen)
{
    if (!screen) screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QSize px = screen ? screen->geometry().size() : kDesignSize;
    fitToSize(window, px);
    return px;
}

void fitToSize(QWidget* window, const QSize& px)
{
    window->resize(px);
    // Width and height have factors of their own, so proportions change on a wide screen: at 1920
    // x 1080 they are 1.875 and 1.40625, and the rectangle 12, 8, 170, 84 becomes 23, 11, 319,
    // 118.
    fitChildren(window, px.width() / double(kDesignSize.width()), px.height() / double(kDesignSize.height()));
}

void fitLabel(QLabel* label, const QString& text)
{
    // Kept at the first call only: a font set on the label after that is overwritten by the next
    // fit.
    if (!label->property(kLabelFont).isValid()) label->setProperty(kLabelFont, label->font());
    label->setText(text);
    refitLabel(label);
}

// Steps down by one pixel or half a point, whichever unit the font was set in. It stops at size 6
// even if the text is still too wide, and a font already that small comes back unchanged.
QFont fitFont(QFont f, const QString& text, int width)
{
    const bool pixels = f.pixelSize() > 0;
    auto size = [&] { return pixels ? double(f.pixelSize()) : f.pointSizeF(); };
    while (size() > 6 && QFontMetrics(f).horizontalAdvance(text) > width) {
        if (pixels) f.setPixelSize(f.pixelSize() - 1);
        else f.setPointSizeF(f.pointSizeF() - 0.5);
    }
    return f;
}

void fitCaption(QPushButton* button)
{
    // From the button's own font each time, so a new caption or a wider button may grow again.
    if (!button->property(kCaptionFont).isValid()) button->setProperty(kCaptionFont, button->font());
    button->setFont(button->property(kCaptionFont).value<QFont>());
    QString text = button->text().simplified();
    const int width = button->width() - 12;
    if (QFontMetrics(button->font()).horizontalAdvance(text) > width) {
        // The earlier blank wins a tie. In "Print all results now" (21 characters, middle 10) the
        // blanks stand at 5, 9 and 17, so it breaks after "all". A caption without a blank stays
        // on one line and can only shrink.
        int best = -1;
        for (int i = 0; i < text.size(); ++i)
            if (text[i] == QLatin1Char(' ') && (best < 0 || std::abs(i - text.size() / 2) < std::abs(best - text.size() / 2)))
                best = i;
        if (best > 0) text = text.left(best) + QLatin1Char('\n') + text.mid(best + 1);
        button->setText(text);
    }
    QString longest;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (QFontMetrics(button->font()).horizontalAdvance(line) > QFontMetrics(button->font()).horizontalAdvance(longest))
            longest = line;
    button->setFont(fitFont(button->font(), longest, width));
}

QString timeText() { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); }

QLabel* clockLabel(QWidget* parent, const QString& name, const QRect& design, Lettering lettering)
{
    return centred(parent, name, design, lettering);
}

QLabel* totalLabel(QWidget* parent, const QString& name, const QRect& design, Lettering lettering)
{
    QLabel* l = centred(parent, name, design, lettering);
    l->setText(QStringLiteral("- - -"));
    return l;
}

// The first time appears a second after the call; until then the label keeps its text. The timer
// belongs to the label and goes with it.
QTimer* keepTime(QLabel* clock)
{
    auto* t = new QTimer(clock);
    t->setInterval(1000);
    QObject::connect(t, &QTimer::timeout, clock, [clock] { clock->setText(timeText()); });
    t->start();
    return t;
}

// The widgets belong to screen. This struct holds bare pointers, so copies of it point at the same
// widgets, and none may be used after screen is gone.
MainFrameCopy::MainFrameCopy(QWidget* screen)
{
    Image4 = placed<QLabel>(screen, QStringLiteral("Image4"), mainPlace::Image4);
    Image4->setScaledContents(true);
    Image3 = placed<QLabel>(screen, QStringLiteral("Image3"), mainPlace::Image3);
    Image3->setScaledContents(true);
    Image3->setPixmap(media::builtin(media::Builtin::Tournament));
    // Not placed: the lamp keeps its size over the scaled picture.
    Shape_led = new QLabel(screen);
    Shape_led->setObjectName(QStringLiteral("Shape_led"));
    Shape_led->setAutoFillBackground(true);
    Shape_led->setGeometry(mainPlace::Shape_led);
    setBackground(Shape_led, 0x008000);

    Command_consulta = inertButton(screen, "Command_consulta", mainPlace::Command_consulta);
    Command_menu = inertButton(screen, "Command_menu", mainPlace::Command_menu);
    Command1 = inertButton(screen, "Command1", mainPlace::Command1);
    command_leiturax = inertButton(screen, "command_leiturax", mainPlace::command_leiturax);
    Command_anterior = inertButton(screen, "Command_anterior", mainPlace::Command_anterior);
    Command_anterior->setText(QStringLiteral("<<"));
    Command_seguinte = inertButton(screen, "Command_seguinte", mainPlace::Command_seguinte);
    Command_seguinte->setText(QStringLiteral(">>"));
    Command_sair = inertButton(screen, "Command_sair", mainPlace::Command_sair);

    Text1 = placed<QLineEdit>(screen, QStringLiteral("Text1"), mainPlace::Text1);
    Text1->setText(QStringLiteral("Quorvila Zozi"));
    Text1->setReadOnly(true);
    Text1->setFocusPolicy(Qt::NoFocus);
}

std::optional<MainFrameCopy> MainFrameCopy::mirror(QWidget* screen, MainLook* main)
{
    if (!main) return std::nullopt;
    MainFrameCopy copy(screen);
    copy.follow(main);
    copy.copyLook(main);
    return copy;
}

// An empty logo path leaves the picture already there, and a control that the main window lacks as
// a direct child keeps its present place.
void MainFrameCopy::follow(MainLook* main)
{
    if (!main) return;
    const QString logo = main->textLogo();
    if (!logo.isEmpty()) Image4->setPixmap(QPixmap(logo));
    const QWidget* window = main->mainWindow();
    for (QLabel* mine : {Image4, Image3, Shape_led}) {
        const auto* theirs = window->findChild<QWidget*>(mine->objectName(), Qt::FindDirectChildrenOnly);
        if (!theirs) continue;
        mine->setGeometry(theirs->geometry());
        // An invalid value removes the property, so fitChildren passes this control over;
        // otherwise the next fit would put it back at its scaled design place.
        mine->setProperty(kDesignRect, QVariant());
    }
}

// The buttons' filter fits captions at a show or resize, so those copied before the screen is
// shown are fitted as it appears.
void MainFrameCopy::copyLook(MainLook* main)
{
    if (!main) return;
    const QWidget* window = main->mainWindow();
    for (QPushButton* mine : {Command_consulta, Command_menu, Command1, command_leiturax, Command_anterior,
                              Command_seguinte, Command_sair})
        if (const auto* theirs = window->findChild<QPushButton*>(mine->objectName(), Qt::FindDirectChildrenOnly))
            mine->setText(theirs->text());
    if (const auto* lamp = window->findChild<QWidget*>(Shape_led->objectName(), Qt::FindDirectChildrenOnly))
        setBackground(Shape_led, background(lamp));
}

} // namespace zozi::screenframe
