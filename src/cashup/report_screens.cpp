// The report screens by the names the login, the machines screen and the settings page open them by.
#include "form_consl_tal.h"
#include "form_consultas.h"
#include "app/context.h"
#include "app/services.h"

namespace zozi {

void registerCashupReportScreens(MainContext& ctx, Screens& screens)
{
    screens.add(QString::fromLatin1(Form_consultas::kName), [&ctx] { return new Form_consultas(ctx); });
    screens.add(QString::fromLatin1(form_consl_tal::kName), [&ctx] { return new form_consl_tal(ctx); });
}

} // namespace zozi
