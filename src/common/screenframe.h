#pragma once
// The frame every full screen shares: controls placed on the 1024 x 768 design and scaled
// with the window to the screen, the header's clock and total, and the inert copy of the main
// screen's header and footer that the configuration screens show.
#include <QPoint>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScreen;
class QTimer;
class QWidget;

namespace zozi::screenframe {

// What the frame copies of the main screen: its window and its logo. The main screen's
// services provide it; the frame knows nothing more of them.
class MainLook {
public:
    virtual ~MainLook() = default;
    virtual QWidget* mainWindow() = 0;
    virtual QString textLogo() const = 0;
};

inline constexpr QSize kDesignSize{1024, 768};

// The control at its design place in pixels of the design, relative to its parent; the fit
// to the screen scales it.
void place(QWidget* w, const QRect& design);
inline void place(QWidget* w, int x, int y, int width, int height) { place(w, QRect(x, y, width, height)); }
// The control under its object name, which tests and the screens find it by.
template <typename W> W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}
template <typename W> W* named(W* w, const char* name) { return named(w, QString::fromLatin1(name)); }
// The same, at its design place.
template <typename W> W* named(W* w, const char* name, const QRect& design)
{
    place(named(w, name), design);
    return w;
}
// The control keeps its size; only its place follows the screen.
void placeAt(QWidget* w, const QPoint& design);
// The design place given to place, or the geometry of a control never placed.
QRect designRect(const QWidget* w);
// A design place from twips, 15 to a design pixel.
QRect twips(int left, int top, int width, int height);

// The window to the size of the screen (its own when none is given) and every placed control
// below it scaled by screen / design; windows of their own are left to their own fit. The
// window's left and top are not set. Returns the size of the screen.
QSize fitToScreen(QWidget* window, const QScreen* screen = nullptr);

// The time of day as the clocks show it.
QString timeText();

// The hall PC may lack a screen's typefaces and a substitute can run wider: the font shrinks
// until the text fits the width on one line rather than being cut off.
QFont fitFont(QFont f, const QString& text, int width);
// The label shows text in its own font, made smaller where the text would be cut off; a
// later fit to the screen fits it again to the label's new width.
void fitLabel(QLabel* label, const QString& text);
// The window to size and every placed control below it scaled from the design, as
// fitToScreen does for a screen of that size.
void fitToSize(QWidget* window, const QSize& size);
// A caption too long for its button goes on two lines, broken at the blank nearest the
// middle, and only then shrinks; a later fit to the screen fits it again.
void fitCaption(class QPushButton* button);

// The main screen's header clock and total are large; the copies on other screens may not be.
enum class Lettering { Large, Plain };
// An empty centred label at its design place, for the time.
QLabel* clockLabel(QWidget* parent, const QString& name, const QRect& design, Lettering lettering);
// The header's total, "- - -" until a total is shown.
QLabel* totalLabel(QWidget* parent, const QString& name, const QRect& design, Lettering lettering);
// The clock shows the time of day, once a second from now on.
QTimer* keepTime(QLabel* clock);

// Where the main screen's header and footer stand on the design, by control.
namespace mainPlace {
inline constexpr QRect Image4{12, 8, 170, 84};
inline constexpr QRect Image3{192, 8, 300, 84};
// The link lamp sits on the header picture, at this offset whatever the scale.
inline constexpr QPoint Shape_ledOnImage3{272, 62};
inline constexpr QRect Shape_led{Image3.topLeft() + Shape_ledOnImage3, QSize(14, 14)};
inline constexpr QRect Command_consulta{510, 10, 124, 38};
inline constexpr QRect Command_menu{640, 10, 124, 38};
inline constexpr QRect Command1{770, 10, 124, 38};
inline constexpr QRect Label_horas{900, 10, 96, 38};
inline constexpr QRect command_leiturax{510, 54, 124, 38};
inline constexpr QRect Label6{900, 54, 116, 38};
inline constexpr QRect Command_anterior{20, 676, 60, 34};
inline constexpr QRect Command_seguinte{86, 676, 60, 34};
inline constexpr QRect Text1{156, 680, 700, 28};
inline constexpr QRect Command_sair{866, 674, 150, 38};
} // namespace mainPlace

// The copy of the main screen's header and footer on another screen, under the main screen's
// names: the logo, the header picture, the link lamp, the header and page buttons (disabled,
// there for the look) and the footer line. Built at the main screen's design places.
struct MainFrameCopy {
    MainFrameCopy() = default;
    explicit MainFrameCopy(QWidget* screen);

    // Everything as the main screen has it now, captions and lamp included; none without it.
    static std::optional<MainFrameCopy> mirror(QWidget* screen, MainLook* main);

    // The main screen's logo, and its pictures and lamp exactly where it has them now (the
    // screen's own fit then leaves them there). Nothing without a main screen.
    void follow(MainLook* main);
    // The main screen's captions and lamp colour as they are now.
    void copyLook(MainLook* main);

    QLabel* Image4 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Shape_led = nullptr;
    QPushButton* Command_consulta = nullptr;
    QPushButton* Command_menu = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* command_leiturax = nullptr;
    QPushButton* Command_anterior = nullptr;
    QPushButton* Command_seguinte = nullptr;
    QPushButton* Command_sair = nullptr;
    QLineEdit* Text1 = nullptr;
};

} // namespace zozi::screenframe
