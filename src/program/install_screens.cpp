// The installation screens get their preview tile from here: the table tile belongs to the
// main screen's library, which the installation library must not link.
#include "install/screens.h"
#include "app/services.h"
#include "main/usercontrol1.h"

namespace zozi {

void registerInstallScreens(MainContext& ctx, Screens& screens)
{
    registerInstallScreensWith(ctx, screens, [&ctx](QWidget* parent) { return new UserControl1(ctx, parent); });
}

} // namespace zozi
