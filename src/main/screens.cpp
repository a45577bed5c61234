/*
 * Supplies the program's screen registrations, a list holding registerMainStandIns alone.
 */
#include "services.h"

namespace zozi {

void registerMainStandIns(MainContext& ctx, Screens& screens);

std::vector<ScreenRegistration> screenRegistrations()
{
    return {registerMainStandIns};
}

} // namespace zozi
