#pragma once
// The lighting switch: stored in Parametros.luzes, held in MainContext::luzes (the second
// menu's check mark), mirrored by the lights buttons of the two menus and of the main screen.
#include <QString>

class QWidget;

namespace zozi {

struct MainContext;

enum class LightingFrom { ConfigMenu, SecondMenu };

// Texts and colours (BGR) of the mirror buttons for one state.
struct LightingLook {
    QString menuCaption;  // Form_menu1.Command6 / Form_menu.Command6
    QString mainCaption;  // Form_contadores.Command2
    quint32 menuColour;
    quint32 mainColour;
};
LightingLook lightingLook(LightingFrom from, bool on, int idioma);

// The toggle. The new value is stored first; only when that worked do the mark, the per-table
// light buttons and the mirrors change. A failed write is told to the operator and changes
// nothing. Returns whether the switch changed.
bool toggleLighting(MainContext& ctx, LightingFrom from);

} // namespace zozi
