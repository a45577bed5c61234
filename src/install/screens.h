#pragma once
// The screens of the installation and serial settings, by name: "Form_comunicacao",
// "Form_contador" and "Form_maquina".
#include "form_contador.h"

namespace zozi {

class Screens;
struct MainContext;

// The table tile lives with the main screen, so its maker hands the preview tile in.
void registerInstallScreensWith(MainContext& ctx, Screens& screens, TablePreviewFactory makePreview);

} // namespace zozi
