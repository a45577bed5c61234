#pragma once
// The least of a screen whose own issue is still open: its name, a title and a Voltar that
// does the screen's duties on closing. The screen's own registration replaces it.
#include <QWidget>
#include <functional>

namespace zozi {

class Screens;

QWidget* makeStandIn(Screens& screens, const QString& name, const QString& title, std::function<void()> onVoltar);

} // namespace zozi
