#pragma once
// The part of the main screen's frame the tournament and players screens carry: the logo, the
// header picture and the link lamp, where the main screen has them.
#include <QLabel>
#include <QString>
#include <QWidget>
#include <optional>

namespace zozi {
class MainServices;
struct MainContext;
}

namespace zozi::tournament {

struct Frame {
    QLabel* Image3 = nullptr;
    QLabel* Image4 = nullptr;
    QLabel* Shape_led = nullptr;
};

Frame makeFrame(QWidget* screen);
// Scales the screen from the design and puts the frame where the main screen has it.
void fitFrame(QWidget* screen, const Frame& f, MainServices* main);

// An operator message: through the main screen (recorded offscreen), in the log without it.
void tell(MainContext& ctx, const QString& title, const QString& text);

// A whole number lo..hi typed in a box (blanks around it allowed); nothing otherwise.
std::optional<int> wholeIn(const QString& text, int lo, int hi);

} // namespace zozi::tournament
