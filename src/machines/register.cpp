// The game machines' screens by name; they replace the stand-ins registered before them.
#include "form_maquinas.h"
#include "form_prog_maquinas.h"
#include "app/context.h"
#include "app/services.h"

namespace zozi {

void registerMachinesScreens(MainContext& ctx, Screens& screens)
{
    screens.add(QString::fromLatin1(Form_maquinas::kName), [&ctx] { return new Form_maquinas(ctx); });
    screens.add(QString::fromLatin1(Form_prog_maquinas::kName), [&ctx] { return new Form_prog_maquinas(ctx); });
}

} // namespace zozi
