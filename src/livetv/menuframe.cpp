/*
 * Builds the frame once in the constructor as named child widgets and refreshes it at each show
 * that the program itself asks for. The object names tie it together: frameCaptions() and
 * showEvent() find the copies again as direct children by name, so a renamed or nested widget
 * silently drops out. A show runs in a fixed order: captions by language, fit to the screen,
 * header taken from the main screen, the derived screen's load(), then the fitting of button
 * captions. The protected helpers create the derived screens' own controls in the same design
 * coordinates.
 */
#include "menuframe.h"

#include "common/media.h"
#include "common/screenframe.h"
#include "common/vbcolor.h"
#include "livetv/form_livetv.h"
#include "app/context.h"
#include "app/services.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>

namespace zozi::livetv {

using screenframe::place;

namespace {

// The one non-zero byte is the middle one, green at 128, so the value reads the same in BGR and
// RGB order.
constexpr quint32 kBgrGreenLamp = 0x008000;

// The name given here is the key that kFrameCaptions looks up later. The text is read as UTF-8
// because captions carry accents, while the names are plain ASCII.
QPushButton* copyButton(QWidget* screen, const char* name, const QRect& design, const char* text)
{
    auto* b = new QPushButton(QString::fromUtf8(text), screen);
    b->setObjectName(QString::fromLatin1(name));
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(13);
    f.setBold(true);
    b->setFont(f);
    // A copy for the look only: no action, no focus.
    b->setEnabled(false);
    b->setFocusPolicy(Qt::NoFocus);
    place(b, design);
    return b;
}

// An outline with no fill of its own, so boxes may overlap and what lies beneath stays visible;
// mouse events pass through it.
QLabel* box(QWidget* screen, const char* name, const QRect& design)
{
    auto* l = new QLabel(screen);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Box);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    place(l, design);
    return l;
}

QLabel* text(QWidget* screen, const char* name, const QRect& design, const char* caption)
{
    auto* l = new QLabel(QString::fromUtf8(caption), screen);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(14);
    f.setBold(true);
    l->setFont(f);
    place(l, design);
    return l;
}

// The bottom right picture: the hall's name on a dark band, drawn here.
QPixmap bottomPicture()
{
    // The size equals Image2's design rectangle, so the picture is not stretched at design scale.
    // A new QImage holds undefined pixels, which is why the gradient has to cover the whole of it
    // before the text is drawn.
    QImage img(179, 59, QImage::Format_RGB32);
    QLinearGradient g(0, 0, 0, img.height());
    g.setColorAt(0, QColor(20, 40, 90));
    g.setColorAt(1, QColor(5, 10, 30));
    QPainter p(&img);
    p.fillRect(img.rect(), g);
    p.setPen(QColor(255, 226, 120));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(20);
    f.setBold(true);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("Zozi TV"));
    return QPixmap::fromImage(img);
}

// Pairs a widget's object name with its texts in the order Portuguese, English, Spanish, French,
// which idioma 0 to 3 selects.
struct FrameCaption {
    const char* name;
    Captions text;
};

// The header copies and the time label by language; the design captions are the Portuguese
// ones but the cash-up copy's.
const FrameCaption kFrameCaptions[] = {
    {"command_leiturax", {"Total Facturado", "Sub Total", "Sub Total", "Sous-Total"}},
    {"Command1", {"Fecho do Dia", "Cash-Up", "Cierre de Caja", "Cash-Up"}},
    {"Command_consulta", {"Consultas", "Queries", "Histórico de Caja", "Recherche"}},
    {"Command_menu", {"Menu", "Menu", "Menú", "Menu"}},
    {"Command_sair", {"Desligar Computador", "Turn Off Computer", "Apagar Ordenador", "Déconnecter l'ordinateur"}},
    {"Label_horas", {"Horas", "Time", "Hora", "Heure"}},
};

} // namespace

// A name the screen does not have gives a null widget, both casts fail and the entry is skipped,
// so a screen may lack some of the copies. With idioma 2, Command1 changes from the design's
// "Fecho / Dia" to "Cierre de Caja"; with 0 it becomes "Fecho do Dia".
void frameCaptions(QWidget* screen, int idioma)
{
    if (idioma < 0 || idioma > 3) return;
    for (const FrameCaption& c : kFrameCaptions) {
        QWidget* w = screen->findChild<QWidget*>(QString::fromLatin1(c.name), Qt::FindDirectChildrenOnly);
        if (auto* b = qobject_cast<QPushButton*>(w)) b->setText(tr4(c.text, idioma));
        else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(tr4(c.text, idioma));
    }
}

// Qt::Window keeps the screen a top-level window even when it has a parent, which then still owns
// it. Captions start as the design ones and stay so until the first show.
MenuFrameScreen::MenuFrameScreen(MainContext& ctx, const char* name, QWidget* parent)
    : QWidget(parent, Qt::Window), ctx_(ctx)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(QStringLiteral("Quorvila Zozi - Configuração de contadores"));
    setAutoFillBackground(true);
    setBackground(this, kBgrLightBlue);
    resize(screenframe::kDesignSize);

    auto* image3 = new QLabel(this);
    image3->setObjectName(QStringLiteral("Image3"));
    image3->setScaledContents(true);
    image3->setPixmap(media::builtin(media::Builtin::Tournament));
    image3->setGeometry(16, 0, 280, 100);
    auto* image4 = new QLabel(this);
    image4->setObjectName(QStringLiteral("Image4"));
    image4->setScaledContents(true);
    image4->setGeometry(352, 0, 443, 99);
    // The lamp's colour is its design colour on these screens, whatever the link does.
    auto* led = new QLabel(this);
    led->setObjectName(QStringLiteral("Shape_led"));
    led->setAutoFillBackground(true);
    setBackground(led, kBgrGreenLamp);
    // The lamp overlaps the right edge of Image3, which spans x 16 to 295, and stays visible
    // because later siblings stack above earlier ones.
    led->setGeometry(288, 75, 10, 10);

    auto* back = box(this, "Shape10", QRect(16, 105, 987, 488));
    back->setAutoFillBackground(true);
    setBackground(back, kBgrLightYellow);
    // Takes back the mouse transparency that box() sets, so this panel receives mouse events
    // itself.
    back->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // These four boxes share their left edge, top and height; only the widths differ. Their right
    // edges, at 787, 569, 401 and 217, act as the dividers of a four-column footer, so moving a
    // column means changing a width here and the controls placed within it.
    box(this, "Shape12", QRect(16, 608, 771, 99));
    box(this, "Shape11", QRect(16, 608, 553, 99));
    box(this, "Shape2", QRect(16, 608, 385, 99));
    box(this, "Shape1", QRect(16, 608, 201, 99));
    copyButton(this, "command_leiturax", QRect(40, 624, 151, 33), "Total Facturado");
    text(this, "Label_horas", QRect(240, 624, 131, 23), "Horas");
    copyButton(this, "Command_consulta", QRect(424, 624, 123, 33), "Consultas");
    text(this, "Label6", QRect(40, 664, 153, 33), "- - -");
    copyButton(this, "Command1", QRect(240, 664, 133, 33), "Fecho / Dia");
    copyButton(this, "Command_menu", QRect(424, 664, 121, 33), "Menu");
    copyButton(this, "Command_anterior", QRect(592, 630, 77, 57), "<<");
    copyButton(this, "Command_seguinte", QRect(688, 630, 77, 57), ">>");
    auto* image2 = new QLabel(this);
    image2->setObjectName(QStringLiteral("Image2"));
    image2->setScaledContents(true);
    image2->setPixmap(bottomPicture());
    place(image2, QRect(816, 632, 179, 59));
    auto* band = box(this, "Shape9", QRect(16, 720, 772, 34));
    band->setAutoFillBackground(true);
    setBackground(band, kBgrLightYellow);
    auto* footer = new QLineEdit(QStringLiteral("Quorvila Zozi"), this);
    footer->setObjectName(QStringLiteral("Text1"));
    footer->setReadOnly(true);
    footer->setFocusPolicy(Qt::NoFocus);
    place(footer, QRect(24, 724, 755, 26));
    copyButton(this, "Command_sair", QRect(800, 720, 205, 34), "Desligar Computador");
    // Sends the filled panel beneath its siblings, including the header pictures created before
    // it; controls that a derived constructor adds later stack above it anyway.
    back->lower();
}

// Captions come before the last step because their length decides the fit, and Image2 is moved
// after fitToScreen() so that the fitting cannot undo the move.
void MenuFrameScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A spontaneous show comes from the window system, such as restoring a minimised window.
    // Stopping here keeps load() from running again over what the operator is doing.
    if (e->spontaneous()) return;
    if (framesByLanguage()) frameCaptions(this, idioma());
    screenframe::fitToScreen(this);
    if (ctx_.main) {
        screenframe::MainFrameCopy copy;
        copy.Image3 = findChild<QLabel*>(QStringLiteral("Image3"), Qt::FindDirectChildrenOnly);
        copy.Image4 = findChild<QLabel*>(QStringLiteral("Image4"), Qt::FindDirectChildrenOnly);
        copy.Shape_led = findChild<QLabel*>(QStringLiteral("Shape_led"), Qt::FindDirectChildrenOnly);
        // All three labels have to be found before the copy starts following the main screen;
        // without a main screen the frame keeps its own pictures.
        if (copy.Image3 && copy.Image4 && copy.Shape_led) copy.follow(ctx_.main);
        // The main screen's bottom right picture, where it has one; the messages screen
        // keeps its own place.
        if (framesByLanguage())
            if (const QWidget* theirs = ctx_.main->mainWindow()->findChild<QWidget*>(QStringLiteral("Image2"),
                                                                                     Qt::FindDirectChildrenOnly))
                if (auto* mine = findChild<QLabel*>(QStringLiteral("Image2"), Qt::FindDirectChildrenOnly))
                    mine->move(theirs->pos());
    }
    load();
    // Runs after load() because that may set button texts too. Buttons made by button() are direct
    // children and are covered as well.
    for (QPushButton* b : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) screenframe::fitCaption(b);
}

// Also null when no screen registry exists or when the widget under that name is of another class.
Form_livetv* MenuFrameScreen::live() const
{
    return ctx_.screens ? qobject_cast<Form_livetv*>(ctx_.screens->get(QString::fromLatin1(Form_livetv::kName))) : nullptr;
}

int MenuFrameScreen::idioma() const { return ctx_.idioma; }

// Without a main screen the message goes to the log instead of being lost.
void MenuFrameScreen::tell(const Captions& title, const QString& text)
{
    if (ctx_.main) ctx_.main->showMessage(tr4(title, ctx_.idioma), text);
    else qWarning().noquote() << tr4(title, ctx_.idioma) << text;
}

// Unlike copyButton(), this one stays enabled and has no text yet: the derived screen sets its
// caption and connects it. The screen owns it as its Qt parent.
QPushButton* MenuFrameScreen::button(const char* name, const QRect& design, quint32 bgr)
{
    auto* b = new QPushButton(this);
    b->setObjectName(QString::fromLatin1(name));
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(16);
    f.setBold(true);
    b->setFont(f);
    setBackground(b, bgr);
    place(b, design);
    return b;
}

QListWidget* MenuFrameScreen::list(const char* name, const QRect& design)
{
    auto* l = new QListWidget(this);
    l->setObjectName(QString::fromLatin1(name));
    place(l, design);
    return l;
}

QLineEdit* MenuFrameScreen::edit(const char* name, const QRect& design)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    place(e, design);
    return e;
}

// Filled with the same light yellow as the Shape10 panel, so a caption lying on that panel blends
// into it.
QLabel* MenuFrameScreen::caption(const char* name, const QRect& design)
{
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    l->setAutoFillBackground(true);
    setBackground(l, kBgrLightYellow);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(13);
    f.setBold(true);
    l->setFont(f);
    place(l, design);
    return l;
}

} // namespace zozi::livetv
