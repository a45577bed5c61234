#pragma once
// The screen frame the operator screens share with the main screen: designed on 1024 x 768
// and fitted to the screen, with inert copies of the main screen's header and its footer.
#include <QRect>
#include <QString>

class QWidget;

namespace zozi {

struct MainContext;

namespace menuframe {

// Background colours as BGR numbers.
inline constexpr quint32 kLightBlue = 0xFFC0C0;   // red 192, green 192, blue 255
inline constexpr quint32 kLightGreen = 0x80FF80;  // red 128, green 255, blue 128
inline constexpr quint32 kLightYellow = 0xC0FFFF; // red 255, green 255, blue 192
inline constexpr quint32 kLightOrange = 0x80C0FF; // red 255, green 192, blue 128
inline constexpr quint32 kRed = 0x0000FF;

// A control at its design place in pixels of the 1024 x 768 frame, relative to its parent.
void place(QWidget* w, int x, int y, int width, int height);

// Inert copies of the main screen's header buttons (its captions), its pictures at its
// places, the hall logo from Text_logo, and the footer line. Nothing when there is no main screen.
void addFrame(QWidget* form, const MainContext& ctx);

// The design place of the main screen's control of that name, or fallback.
QRect mainDesignRect(const MainContext& ctx, const char* name, const QRect& fallback);

// The form to the size of the primary screen and every placed control scaled with it.
// Its left and top are not set.
void scale(QWidget* form);

// The time of day as the clocks show it.
QString timeText();

} // namespace menuframe
} // namespace zozi
