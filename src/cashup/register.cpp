/*
 * Registers a factory for Form_fecho; it holds ctx by reference, so ctx must outlive it.
 */
#include "form_fecho.h"
#include "app/context.h"
#include "app/services.h"

namespace zozi {

void registerCashupScreens(MainContext& ctx, Screens& screens)
{
    screens.add(QLatin1String(Form_fecho::kName), [&ctx] { return new Form_fecho(ctx); });
}

} // namespace zozi
