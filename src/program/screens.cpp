#include "app/services.h"

namespace zozi {

void registerMainStandIns(MainContext& ctx, Screens& screens);
void registerOperatorScreens(MainContext& ctx, Screens& screens);
void registerInstallScreens(MainContext& ctx, Screens& screens);
void registerTariffScreens(MainContext& ctx, Screens& screens);
void registerTournamentScreens(MainContext& ctx, Screens& screens);
void registerLivetvScreens(MainContext& ctx, Screens& screens);

std::vector<ScreenRegistration> screenRegistrations()
{
    return {registerMainStandIns, registerOperatorScreens, registerInstallScreens, registerTariffScreens,
            registerTournamentScreens, registerLivetvScreens};
}

} // namespace zozi
