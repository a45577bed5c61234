#pragma once
// What the configuration screens share: design places scaled to the screen, the copy of the
// main screen's frame with its clock, message boxes, and the hold that stops the polling
// while a screen is up.
#include "common/language.h"
#include "link/polling.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace zozi {
struct MainContext;
}

namespace zozi::install {

// A control's place on the 1024 x 768 design, in pixels; fitToScreen scales it.
void place(QWidget* w, const QRect& design);
// The same from twips (15 to a design pixel).
QRect twips(int left, int top, int width, int height);
// Scales the window to the screen and every placed child by screen / design.
void fitToScreen(QWidget* screen);

struct Notice {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// The screens' message boxes. Offscreen nothing is shown; every message is recorded and
// questions are answered through ask (No when it is unset).
class Notices {
public:
    QList<Notice> shown;
    std::function<bool(const Notice&)> ask;
    void tell(QWidget* parent, const Notice& n);
    bool confirm(QWidget* parent, const Notice& n);
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
};

// Holds the polling under the screen's name while taken; a screen that goes away without
// its unload still gives it back. The poller is kept by a guarded pointer: while it lives,
// so do the main screen and the program's shared state, which a screen's destructor may
// then still touch.
class PollingHold {
public:
    PollingHold(QString who, Poller* poller) : who_(std::move(who)), poller_(poller) {}
    ~PollingHold() { give(); }
    PollingHold(const PollingHold&) = delete;
    PollingHold& operator=(const PollingHold&) = delete;
    void take();
    void give();
    bool taken() const { return taken_; }
    Poller* poller() const { return poller_; }

private:
    QString who_;
    QPointer<Poller> poller_;
    bool taken_ = false;
};

Poller* pollerOf(MainContext& ctx);

// The parts a configuration screen copies from the main screen: the logo and header picture,
// the link lamp, the bottom button row (disabled, for the look only), the footer and a clock.
struct MenuFrame {
    MenuFrame(QWidget* screen, const QRect& clockDesign);

    QLabel* Image3;
    QLabel* Image4;
    QLabel* Shape_led;
    QPushButton* command_leiturax;
    QPushButton* Command1;
    QPushButton* Command_consulta;
    QPushButton* Command_menu;
    QPushButton* Command_anterior;
    QPushButton* Command_seguinte;
    QPushButton* Command_sair;
    QLabel* Label6;
    QLabel* Label_horas;
    QLineEdit* Text1;
    QTimer* Timer1;

    // Captions by idioma; the spelling of the queries button differs between the screens.
    void setCaptions(int idioma, const Captions& consulta);
    // The logo from the main screen's path, and the header places the main screen has now.
    void copyMain(MainContext& ctx);
};

} // namespace zozi::install
