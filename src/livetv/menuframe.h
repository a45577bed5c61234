#pragma once
// The frame the live-TV menu and its list screens share: the copy of the main screen's
// header and footer (buttons disabled), the pale background, scaled from the 1024 x 768
// design at every load. Each screen loads when shown after it was closed.
#include "common/language.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zozi {
struct MainContext;
class Form_livetv;

namespace livetv {

// The frame's captions: the header copies, the time label and the cash-up copy's design text.
// idioma outside 0 to 3 (or a screen without captions by language) keeps the design captions.
void frameCaptions(QWidget* screen, int idioma);

class MenuFrameScreen : public QWidget {
    Q_OBJECT
public:
    MenuFrameScreen(MainContext& ctx, const char* name, QWidget* parent = nullptr);

protected:
    // The screen's own load, after the frame is fitted.
    virtual void load() = 0;
    // The frame's captions by the operator's language; a screen that keeps the Portuguese
    // design captions (the messages screen) says no.
    virtual bool framesByLanguage() const { return true; }
    void showEvent(QShowEvent* e) override;

    // The running live screen; null before it is shown.
    Form_livetv* live() const;
    int idioma() const;
    // A message with its own title, through the main screen.
    void tell(const Captions& title, const QString& text);

    QPushButton* button(const char* name, const QRect& design, quint32 bgr);
    QListWidget* list(const char* name, const QRect& design);
    QLineEdit* edit(const char* name, const QRect& design);
    QLabel* caption(const char* name, const QRect& design);

    MainContext& ctx_;
};

// Lists show a missing file in red, with this role set on its entry.
inline constexpr int kMissingRole = Qt::UserRole + 1;
// Lists mark an entry the live screen set aside for the run (it made the player fail twice).
inline constexpr int kSetAsideRole = Qt::UserRole + 2;
// The row key of a list entry.
inline constexpr int kKeyRole = Qt::UserRole;

} // namespace livetv
} // namespace zozi
