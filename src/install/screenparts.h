#pragma once
// What the configuration screens share: their copy of the main screen's frame with its clock,
// message boxes, and the hold that stops the polling while a screen is up.
#include "common/language.h"
#include "common/screenframe.h"
#include "link/polling.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <functional>

class QLabel;
class QWidget;

namespace zozi {
struct MainContext;
}

namespace zozi::install {

struct Notice {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// The screens' message boxes, opened without waiting for them: a box belongs to its parent
// and goes with it. Offscreen nothing is shown; every message is recorded and questions are
// answered through ask (No when it is unset).
class Notices {
public:
    QList<Notice> shown;
    std::function<bool(const Notice&)> ask;
    void tell(QWidget* parent, const Notice& n);
    // onYes runs when the answer is Yes, and never after the parent is gone.
    void confirm(QWidget* parent, const Notice& n, std::function<void()> onYes);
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

// A configuration screen's frame: its pale blue background on the design size, and the copy of
// the main screen's frame with the total, a running clock and these screens' own captions.
// Without a main screen the copy stands at the design places; follow(ctx.main) puts its
// pictures and lamp where the main screen has them.
struct ConfigFrame : screenframe::MainFrameCopy {
    ConfigFrame(QWidget* screen, const QRect& clockDesign);

    QLabel* Label6;
    QLabel* Label_horas;

    // Captions by idioma; the spelling of the queries button differs between the screens.
    void setCaptions(int idioma, const Captions& consulta);
};

} // namespace zozi::install
