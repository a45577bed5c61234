/*
 * Gives the tournament screens the main screen's logo, header picture and lamp, and holds their
 * helpers for messages and for checking typed numbers.
 */
#include "frame.h"

#include "common/screenframe.h"
#include "app/context.h"
#include "app/services.h"

#include <QDebug>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace zozi::tournament {

Frame makeFrame(QWidget* screen)
{
    screenframe::MainFrameCopy copy(screen);
    // Only the pictures and the lamp: no header buttons, no footer.
    for (QWidget* w : std::initializer_list<QWidget*>{copy.Command_consulta, copy.Command_menu, copy.Command1,
                                                       copy.command_leiturax, copy.Command_anterior, copy.Command_seguinte,
                                                       copy.Command_sair, copy.Text1})
        delete w;
    return {copy.Image3, copy.Image4, copy.Shape_led};
}

void fitFrame(QWidget* screen, const Frame& f, MainServices* main)
{
    screenframe::fitToScreen(screen);
    if (!main) return;
    // An empty copy that only borrows the screen's three labels, so that follow() can place them
    // after the scaling. Without a main screen they stay where fitToScreen() left them.
    screenframe::MainFrameCopy copy;
    copy.Image3 = f.Image3;
    copy.Image4 = f.Image4;
    copy.Shape_led = f.Shape_led;
    copy.follow(main);
}

void tell(MainContext& ctx, const QString& title, const QString& text)
{
    if (ctx.main) ctx.main->showMessage(title, text);
    else qWarning().noquote() << title << text;
}

std::optional<int> wholeIn(const QString& text, int lo, int hi)
{
    // Signs, decimals and empty text do not match. Nine digits at most keeps toInt() from
    // overflowing, as 999999999 still fits an int.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch()) return std::nullopt;
    const int n = t.toInt();
    if (n < lo || n > hi) return std::nullopt;
    return n;
}

} // namespace zozi::tournament
