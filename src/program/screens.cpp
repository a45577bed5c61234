#include "app/services.h"

namespace zozi {

void registerMainStandIns(MainContext& ctx, Screens& screens);
void registerOperatorScreens(MainContext& ctx, Screens& screens);
void registerInstallScreens(MainContext& ctx, Screens& screens);
void registerCashupReportScreens(MainContext& ctx, Screens& screens);

std::vector<ScreenRegistration> screenRegistrations()
{
    return {registerMainStandIns, registerOperatorScreens, registerInstallScreens, registerCashupReportScreens};
}

} // namespace zozi
