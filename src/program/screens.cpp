/*
 * Gathers the functions that register the program's screens into one ordered list. Building the
 * list registers nothing by itself; a function adds its screens when it is called with the context
 * and the registry.
 */
#include "app/services.h"

namespace zozi {

// Declared here without their headers: a signature that differs from its definition fails at link
// time.
void registerMainStandIns(MainContext& ctx, Screens& screens);
void registerOperatorScreens(MainContext& ctx, Screens& screens);
void registerInstallScreens(MainContext& ctx, Screens& screens);
void registerTariffScreens(MainContext& ctx, Screens& screens);
void registerCashupReportScreens(MainContext& ctx, Screens& screens);
void registerCashupScreens(MainContext& ctx, Screens& screens);
void registerMachinesScreens(MainContext& ctx, Screens& screens);
void registerDisplaysScreens(MainContext& ctx, Screens& screens);
void registerTournamentScreens(MainContext& ctx, Screens& screens);
void registerLivetvScreens(MainContext& ctx, Screens& screens);

std::vector<ScreenRegistration> screenRegistrations()
{
    // Later registrations replace the stand-ins of earlier ones.
    return {
        registerMainStandIns,
        registerOperatorScreens,
        registerInstallScreens,
        registerTariffScreens,
        registerCashupReportScreens,
        registerCashupScreens,
        registerMachinesScreens,
        registerDisplaysScreens,
        registerTournamentScreens,
        registerLivetvScreens,
    };
}

} // namespace zozi
